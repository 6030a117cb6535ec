#pragma once

#include "platform/statefile/StateFile.h"

#include <QString>

// The folders and files every service derives its own files from. Callable from any thread.

// The per-user application-data folder of the program, created when missing.
QString appDataDir();
// The Windows folder, with forward slashes.
QString windowsDir();
// The root of the system drive, ending in a slash.
QString systemDriveRoot();
// The Windows path of this program's executable, as Windows names the running image (what the
// Run key and the installer are given); empty when it cannot be read.
QString programImagePath();
QString gamesCachePath();
// What every reader of the games cache reads of it: its list of games.
const StateFile::JsonMembers &gamesCacheMembers();
QString sessionHistoryPath();
// The selective optimization's journal, its last performance report and its log.
QString optimizationJournalPath();
QString performanceReportPath();
QString optimizationLogPath();
