#pragma once

#include "playbook/PlaybookAction.h"
#include "platform/sim/SimMachine.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

// Helpers of the playbook tests.
namespace PlaybookTestSupport {

// One line per action that shows what it changes: its snapshot key, then "=" and the data as
// text with its kind for a registry value, the command for a command, the start type for a
// service, "enable"/"disable" for a task.
QString describe(const PlaybookAction &action);
QStringList describe(const QList<PlaybookAction> &actions);

// "key=value" pairs as an item's key map.
QHash<QString, QString> keyMap(const QStringList &pairs);

// The QString message call throws; empty when it throws none.
QString thrownBy(const std::function<void()> &call);

// Writes a file (and its folders) below root; false when it cannot.
bool writeFile(const QString &root, const QString &relativePath, const QByteArray &content);

// Two power plans of the simulated machine, and its "Sleep after" setting (seconds; 1800 in
// Balanced, 0 in High performance).
inline const QUuid kBalanced{QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e")};
inline const QUuid kHighPerformance{QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c")};
inline const QString kSleepSubgroup = QStringLiteral("238c9fa8-0aad-41ed-83f4-97be242c8f20");
inline const QString kSleepSetting = QStringLiteral("29f6c1db-86da-48c5-9fdb-f2b67b1f44da");
PlaybookAction powerAction(const QString &subgroup, const QString &setting, quint32 value = 0);
PlaybookAction sleepAction(quint32 seconds);

// A fault of the simulated machine: every call (times -1) or the next times calls of facility
// and op on targets that start with target answer error.
platform::sim::Fault fault(const QString &facility, const QString &op, long error, const QString &target = QString(), int times = -1);
// The next call of facility and op on target waits, then goes on as usual, once the file gate
// no longer exists.
platform::sim::Fault heldCall(const QString &facility, const QString &op, const QString &target, const QString &gate);
// A canned answer of a Windows program to exactly this command text.
void addCanned(platform::sim::SimMachine &machine, const QString &program, const QString &exactCommand, int exitCode,
               const QString &errorOutput = QString(), bool oem = false);

} // namespace PlaybookTestSupport
