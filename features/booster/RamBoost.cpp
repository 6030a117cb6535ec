#include "features/booster/RamBoost.h"

#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/SystemCounters.h"

#include <cmath>

RamBoostExclusions ramBoostExclusions(const QList<ProcessEntry> &processes, quint32 ownPid, quint32 foregroundPid, quint32 sessionPid,
                                      const QHash<QString, QString> &knownGames,
                                      const std::function<bool(const QString &)> &isFiveMGameProcess)
{
    RamBoostExclusions exclusions;
    exclusions.pids = {ownPid, foregroundPid, sessionPid};
    exclusions.names = {QStringLiteral("dwm"), QStringLiteral("audiodg"), QStringLiteral("csrss"), QStringLiteral("winlogon"),
                        QStringLiteral("fontdrvhost"), QStringLiteral("explorer")};
    for (const ProcessEntry &process : processes) {
        const bool inFront = foregroundPid != 0 && process.pid == foregroundPid;
        const bool boosted = sessionPid != 0 && process.pid == sessionPid;
        if (inFront || boosted || knownGames.contains(process.name) || (isFiveMGameProcess && isFiveMGameProcess(process.name)))
            exclusions.names.insert(process.name);
    }
    return exclusions;
}

bool shouldTrimProcess(const RamBoostCandidate &candidate, const RamBoostExclusions &exclusions, quint32 ownSessionId)
{
    return candidate.pid != 0 && candidate.pid != 4 && !exclusions.pids.contains(candidate.pid)
        && !exclusions.names.contains(candidate.name.toLower()) && candidate.sessionId && *candidate.sessionId == ownSessionId;
}

RamBoostResult trimWorkingSets(const RamBoostExclusions &exclusions, quint32 ownSessionId, const WorkingSetApi &api)
{
    RamBoostResult result;
    const std::optional<quint64> availableBefore = api.availablePhysicalBytes();
    QList<RamBoostCandidate> candidates;
    if (api.snapshot(&candidates)) {
        for (const RamBoostCandidate &candidate : std::as_const(candidates)) {
            if (!shouldTrimProcess(candidate, exclusions, ownSessionId))
                continue;
            std::optional<quint64> before;
            std::optional<quint64> after;
            if (!api.trim(candidate.pid, &before, &after))
                continue;
            ++result.trimmedCount;
            if (before && *before != 0 && after && *after < *before)
                result.freedMb += double(*before - *after) / 1048576.0;
        }
    }
    if (availableBefore) {
        if (const std::optional<quint64> availableAfter = api.availablePhysicalBytes()) {
            result.availableMeasured = true;
            result.availableGainMb = (double(*availableAfter) - double(*availableBefore)) / 1048576.0;
        }
    }
    return result;
}

BoosterNotice ramBoostNotice(const RamBoostResult &result)
{
    const QString mb = QString::number(qint64(std::round(result.freedMb)));
    const QString apps = QString::number(result.trimmedCount);
    return {QStringLiteral("success"),
            QStringLiteral("RAM Booster: przeniesiono %1 MB z zestawów roboczych %2 aplikacji. Windows wczyta strony ponownie, gdy będą potrzebne.")
                .arg(mb, apps),
            QStringLiteral("RAM Booster: moved %1 MB out of the working sets of %2 apps. Windows reloads pages when they are needed.")
                .arg(mb, apps)};
}

WorkingSetApi machineWorkingSetApi()
{
    WorkingSetApi api;
    api.availablePhysicalBytes = []() -> std::optional<quint64> {
        platform::MemoryStatus status;
        if (!platform::counters().memoryStatus(&status))
            return std::nullopt;
        return status.availPhys;
    };
    api.snapshot = [](QList<RamBoostCandidate> *candidates) {
        platform::Processes &processes = platform::processes();
        QList<platform::ProcessSnapshotEntry> entries;
        if (processes.snapshot(&entries) != 0)
            return false;
        candidates->clear();
        candidates->reserve(entries.size());
        for (const platform::ProcessSnapshotEntry &entry : std::as_const(entries)) {
            RamBoostCandidate candidate;
            candidate.pid = entry.processId;
            candidate.name = entry.exeFile.toLower();
            if (candidate.name.endsWith(QLatin1String(".exe")))
                candidate.name.chop(4);
            quint32 session = 0;
            if (processes.sessionId(entry.processId, &session) == 0)
                candidate.sessionId = session;
            candidates->append(candidate);
        }
        return true;
    };
    api.trim = [](quint32 pid, std::optional<quint64> *before, std::optional<quint64> *after) {
        platform::Processes &processes = platform::processes();
        platform::ProcessHandle handle = 0;
        if (processes.openProcess(pid, platform::ProcessAccess::QueryLimitedInformation | platform::ProcessAccess::SetQuota, &handle) != 0)
            return false;
        const platform::ProcessHandleGuard guard(processes, handle);
        quint64 bytes = 0;
        if (processes.workingSetSize(handle, &bytes) == 0)
            *before = bytes;
        if (processes.setWorkingSetSize(handle, platform::kEmptyWorkingSet, platform::kEmptyWorkingSet) != 0)
            return false;
        if (processes.workingSetSize(handle, &bytes) == 0)
            *after = bytes;
        return true;
    };
    return api;
}
