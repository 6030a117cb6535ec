#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The kill list: the background apps, out of a fixed set, that a boost session lowers, and the
// rows of its editor. The sets are the booster's (killListAllowList, killListEfficiencySet).

// The stored list with every name outside the allowed set left out (compared exactly); order and
// repeats stay.
QStringList loadedKillList(const QStringList &stored, const QSet<QString> &allowList);

// The list with the name added (trimmed, lower case, without ".exe"), or nothing when the name is
// not an allowed app or is already listed (letter case ignored).
std::optional<QStringList> killListWithAdded(const QStringList &list, const QString &name, const QSet<QString> &allowList);

// One running process of a snapshot, with its working set when it could be read.
struct KillListProcess
{
    QString name; // lower case, without ".exe"
    std::optional<quint64> workingSetBytes;
};

// The machine's running processes of the allowed apps, each with its working set where the
// process lets itself be asked, for the rows below.
QList<KillListProcess> runningKillListProcesses(const QSet<QString> &allowList);

// One row per allowed app {name, inList, running, ramMb, efficiency}: running apps first, then
// by memory, largest first, then by name.
QVariantList killListRows(const QList<KillListProcess> &processes, const QStringList &killList, const QSet<QString> &allowList,
                          const QSet<QString> &efficiencySet);
// The order of the rows: a running one before a stopped one, else the larger ramMb first.
bool killListRowBefore(const QVariantMap &a, const QVariantMap &b);
