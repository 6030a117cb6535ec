#include "features/booster/BoostPolicy.h"

#include "features/booster/GameDetection.h"

#include <QVariantMap>

const QSet<QString> &boostModes()
{
    static const QSet<QString> modes = {QStringLiteral("balanced"), QStringLiteral("fps"),    QStringLiteral("competitive"),
                                        QStringLiteral("streaming"), QStringLiteral("smooth"), QStringLiteral("light"),
                                        QStringLiteral("aggressive")};
    return modes;
}

QString effectiveBoostMode(const BoostModeInput &input)
{
    if (input.sessionRunning) {
        for (const QVariant &item : input.gameProfiles) {
            const QVariantMap profile = item.toMap();
            const bool byName = profile.value(QStringLiteral("name")).toString().compare(input.sessionGameName, Qt::CaseInsensitive) == 0;
            const bool byExe = !input.sessionProcessName.isEmpty()
                && gameExecutableKey(profile.value(QStringLiteral("exe")).toString()) == input.sessionProcessName;
            if (!byName && !byExe)
                continue;
            const QString mode = profile.value(QStringLiteral("profile")).toString();
            if (boostModes().contains(mode))
                return mode;
            // The first profile of the game decides; one with no mode leaves the global mode.
            break;
        }
    }
    return boostModes().contains(input.globalMode) ? input.globalMode : QStringLiteral("balanced");
}

bool completeProfileExecutables(QVariantList &profiles, const QVariantList &scannedGames)
{
    bool changed = false;
    for (QVariant &item : profiles) {
        QVariantMap profile = item.toMap();
        if (!profile.value(QStringLiteral("exePath")).toString().isEmpty())
            continue;
        const QString name = profile.value(QStringLiteral("name")).toString();
        for (const QVariant &scanned : scannedGames) {
            const QVariantMap game = scanned.toMap();
            const QString exe = game.value(QStringLiteral("exe")).toString();
            if (exe.isEmpty() || game.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            profile.insert(QStringLiteral("exe"), exe);
            profile.insert(QStringLiteral("exePath"), game.value(QStringLiteral("exePath")).toString());
            item = profile;
            changed = true;
            break;
        }
    }
    return changed;
}

const QSet<QString> &launcherHelperNames()
{
    static const QSet<QString> names = {QStringLiteral("steamwebhelper"), QStringLiteral("epicwebhelper"),
                                        QStringLiteral("riotclientuxrender"), QStringLiteral("battle.net helper")};
    return names;
}

const QHash<QString, QString> &launcherHelperOf()
{
    static const QHash<QString, QString> helpers = {
        {QStringLiteral("steam"), QStringLiteral("steamwebhelper")},
        {QStringLiteral("epicgameslauncher"), QStringLiteral("epicwebhelper")},
        {QStringLiteral("riotclientservices"), QStringLiteral("riotclientuxrender")},
        {QStringLiteral("riotclientux"), QStringLiteral("riotclientuxrender")},
        {QStringLiteral("battle.net"), QStringLiteral("battle.net helper")},
    };
    return helpers;
}

const QSet<QString> &killListAllowList()
{
    static const QSet<QString> names = {QStringLiteral("chrome"),  QStringLiteral("firefox"), QStringLiteral("msedge"),
                                        QStringLiteral("brave"),   QStringLiteral("opera"),   QStringLiteral("spotify"),
                                        QStringLiteral("onedrive"), QStringLiteral("dropbox"), QStringLiteral("ccxprocess")};
    return names;
}

const QSet<QString> &killListEfficiencySet()
{
    static const QSet<QString> names = {QStringLiteral("onedrive"), QStringLiteral("dropbox"), QStringLiteral("ccxprocess")};
    return names;
}

PolicyPlan buildPolicyRequests(const PolicyInput &input)
{
    using namespace platform;
    const quint32 gameClass = input.policy == QLatin1String("smooth") || input.policy == QLatin1String("light") ? 0 : PriorityClass::AboveNormal;
    const bool efficiency = input.ecoHelpersEnabled && input.policy != QLatin1String("streaming");

    QString foregroundName;
    if (input.foregroundPid != 0) {
        for (const ProcessEntry &process : input.processes) {
            if (process.pid == input.foregroundPid) {
                foregroundName = process.name;
                break;
            }
        }
    }
    const QString foregroundCompanion = launcherHelperOf().value(foregroundName, foregroundName);
    const QSet<QString> killList(input.killList.cbegin(), input.killList.cend());

    PolicyPlan plan;
    for (const ProcessEntry &process : input.processes) {
        ProcessTuningRequest request{process.pid, 0, 0, false, process.parentPid};
        if (process.pid == input.sessionPid) {
            request.priorityClass = gameClass;
            request.qos = 1;
        } else {
            const bool helper = launcherHelperNames().contains(process.name);
            if (!helper && !(killList.contains(process.name) && killListAllowList().contains(process.name)))
                continue;
            if (process.pid == input.foregroundPid
                || (!foregroundName.isEmpty() && (process.name == foregroundName || process.name == foregroundCompanion)))
                continue;
            request.priorityClass = PriorityClass::BelowNormal;
            if (efficiency && (helper || killListEfficiencySet().contains(process.name))) {
                request.qos = 2;
                request.lowMemoryPriority = true;
            }
        }
        if (process.pid == input.ownPid)
            continue;
        const std::optional<quint32> session = input.sessionIdOf ? input.sessionIdOf(process.pid) : std::nullopt;
        if (!session || *session != input.ownSessionId)
            continue;
        plan.requests.append(request);
        plan.keep.insert(process.pid);
    }
    return plan;
}

QString boosterStatusSignature(const BoosterStatusFacts &facts)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringList{facts.gameModeStatus,
                       facts.sessionGameName,
                       facts.policy,
                       QString::number(facts.tuner.limitedBackgroundProcesses),
                       QString::number(facts.tuner.ecoBackgroundProcesses),
                       QString::number(facts.tuner.memoryShieldProcesses),
                       QString::number(facts.peakLimitedProcesses),
                       QString::number(facts.peakEcoProcesses),
                       QString::number(facts.peakMemoryShieldProcesses),
                       flag(facts.tuner.gamePriorityApplied),
                       flag(facts.tuner.gameQosApplied),
                       flag(facts.pacefirePowerPlanReady),
                       QString::number(facts.sessionPid)}
        .join(QLatin1Char('|'));
}
