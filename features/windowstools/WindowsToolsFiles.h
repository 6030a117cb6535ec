#pragma once

#include "platform/Registry.h"
#include "platform/statefile/StateFile.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>

// Where the Windows tools keep their files, and small readers they share.

// The application-data folder: APPDATA joined with "Pacefire", or the home folder's
// "AppData/Roaming/Pacefire" when APPDATA is empty. Not created here.
QString toolsAppDataDir();
// settings.ini in that folder.
QString toolsSettingsFilePath();
// The script's backup folder, "WindowsTools" in that folder.
QString toolBackupFolder();
// The backup file of a setting id of the script ("taskbarLeft" gives "…/WindowsTools/taskbarLeft.json");
// empty for an id that is not a plain name of letters and digits.
QString toolBackupPath(const QString &id);
// A backup larger than this is none the script wrote: it reads it as damaged ($BackupLimit).
constexpr qint64 kToolBackupMaxBytes = 64 * 1024;
// The ids of the script's backups: the base names of the "*.json" entries of the backup folder
// (files, or anything else in a file's place), in directory order; empty when the folder is
// missing.
QVariantList listToolBackups();
// What an undo reads of a backup, as a script text says it ($ValueBackupMembers, or for a token
// value's backup $TokenBackupMembers: "member:type", the type as .NET names it).
StateFile::JsonMembers parseToolBackupMembers(const QString &script, bool token);
// Those of the script the program ships, for the backup (a token value's when its Type is
// "token"); none when the script says none.
const StateFile::JsonMembers &toolBackupMembers(const QJsonObject &backup);

// A REG_SZ value as text up to its first NUL; empty when it is missing, not a string, cannot be
// read or holds fewer than 2 bytes.
QString readRegistryString(platform::RegHive hive, const QString &subKey, const QString &name);
// The value of a token in a text such as "A=1;B=2;": parts split at ";", a part without "=" or
// with "=" first skipped, the name before the first "=" trimmed and compared ignoring case; the
// trimmed rest of the first match, or an empty text.
QString tokenValue(const QString &text, const QString &token);
