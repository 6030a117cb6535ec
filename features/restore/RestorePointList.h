#pragma once

#include "platform/statefile/StateFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

// The list of every point the user can return to: the machine's Windows restore points, as the
// restore point query prints them, and the soft restore files of the program. Each entry is a
// map; its point time sorts the list, newest first.

using RestorePointRows = QList<std::pair<QDateTime, QVariantMap>>;

// What the list and the restore read of a soft restore file: its tweaks, without which it is no
// restore point (whatever else it holds, the restore would put nothing back).
const StateFile::JsonMembers &softRestoreMembers();

// Adds the entry of one Windows restore point of the query's output ({SequenceNumber,
// Description, CreationTime} with the time in UTC without a zone), with its creation time
// (invalid when it does not parse).
void appendWindowsRestorePoint(RestorePointRows &rows, const QJsonObject &point);
// The entry of one soft restore file of the given content, with its point time: savedAtUtc, or
// the file's modification time when that is not a valid time.
std::pair<QDateTime, QVariantMap> softRestoreEntry(const QFileInfo &file, const QJsonObject &content);
// The whole list: the Windows points of the query's output (an array, one object, or nothing),
// then the soft files of the folder (*.json, not hidden, newest modification first; a file that
// cannot be read, is far too large, holds no JSON object or not the members of one, or anything
// else in a file's place, is left out, kept aside under ".bad" and told through the reporter);
// sorted by point time, newest first, with entries of no valid time last and the order above
// among equals.
QVariantList buildRestorePointList(const QString &windowsOutput, const QString &softFolder, const StateFileReporter &reporter = {});
