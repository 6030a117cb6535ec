#include "features/booster/RamBoost.h"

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
