#include "features/booster/KillList.h"

#include "features/booster/ProcessList.h"
#include "platform/Machine.h"
#include "platform/Processes.h"

#include <QHash>

#include <algorithm>

QStringList loadedKillList(const QStringList &stored, const QSet<QString> &allowList)
{
    QStringList list;
    for (const QString &name : stored) {
        if (allowList.contains(name))
            list.append(name);
    }
    return list;
}

std::optional<QStringList> killListWithAdded(const QStringList &list, const QString &name, const QSet<QString> &allowList)
{
    QString n = name.trimmed().toLower();
    if (n.endsWith(QLatin1String(".exe")))
        n.chop(4);
    if (!allowList.contains(n) || list.contains(n, Qt::CaseInsensitive))
        return std::nullopt;
    QStringList added = list;
    added.append(n);
    return added;
}

bool killListRowBefore(const QVariantMap &a, const QVariantMap &b)
{
    const bool aRunning = a.value(QStringLiteral("running")).toBool();
    const bool bRunning = b.value(QStringLiteral("running")).toBool();
    if (aRunning != bRunning)
        return aRunning;
    return a.value(QStringLiteral("ramMb")).toDouble() > b.value(QStringLiteral("ramMb")).toDouble();
}

QVariantList killListRows(const QList<KillListProcess> &processes, const QStringList &killList, const QSet<QString> &allowList,
                          const QSet<QString> &efficiencySet)
{
    QSet<QString> running;
    QHash<QString, double> ramMb;
    for (const KillListProcess &process : processes) {
        if (!allowList.contains(process.name))
            continue;
        running.insert(process.name);
        if (process.workingSetBytes)
            ramMb[process.name] += double(*process.workingSetBytes) / 1048576.0;
    }
    QStringList names = allowList.values();
    names.sort(Qt::CaseSensitive);
    QList<QVariantMap> rows;
    for (const QString &name : std::as_const(names)) {
        rows.append({{QStringLiteral("name"), name},
                     {QStringLiteral("inList"), killList.contains(name, Qt::CaseInsensitive)},
                     {QStringLiteral("running"), running.contains(name)},
                     {QStringLiteral("ramMb"), ramMb.value(name, 0.0)},
                     {QStringLiteral("efficiency"), efficiencySet.contains(name)}});
    }
    std::stable_sort(rows.begin(), rows.end(), killListRowBefore);
    QVariantList result;
    for (const QVariantMap &row : std::as_const(rows))
        result.append(row);
    return result;
}

QList<KillListProcess> runningKillListProcesses(const QSet<QString> &allowList)
{
    platform::Processes &processes = platform::processes();
    QList<KillListProcess> result;
    for (const ProcessEntry &entry : listProcesses()) {
        if (!allowList.contains(entry.name))
            continue;
        KillListProcess process{entry.name, std::nullopt};
        platform::ProcessHandle handle = 0;
        if (processes.openProcess(entry.pid, platform::ProcessAccess::QueryLimitedInformation, &handle) == 0) {
            const platform::ProcessHandleGuard guard(processes, handle);
            quint64 bytes = 0;
            if (processes.workingSetSize(handle, &bytes) == 0)
                process.workingSetBytes = bytes;
        }
        result.append(process);
    }
    return result;
}
