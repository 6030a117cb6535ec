#include "features/booster/GameDetection.h"

#include <QRegularExpression>
#include <QVariantMap>

bool isNeverGame(const QString &name)
{
    static const QSet<QString> never = {
        QStringLiteral("explorer"),         QStringLiteral("steam"),          QStringLiteral("steamwebhelper"),
        QStringLiteral("steamservice"),     QStringLiteral("epicgameslauncher"), QStringLiteral("epicwebhelper"),
        QStringLiteral("battle.net"),       QStringLiteral("battle.net helper"), QStringLiteral("riotclientservices"),
        QStringLiteral("riotclientux"),     QStringLiteral("riotclientuxrender"), QStringLiteral("eadesktop"),
        QStringLiteral("eabackgroundservice"), QStringLiteral("origin"),      QStringLiteral("upc"),
        QStringLiteral("ubisoftconnect"),   QStringLiteral("galaxyclient"),   QStringLiteral("pacefire"),
        QStringLiteral("cmd"),              QStringLiteral("powershell"),     QStringLiteral("pwsh"),
        QStringLiteral("conhost"),          QStringLiteral("rundll32"),       QStringLiteral("dwm"),
        QStringLiteral("svchost"),          QStringLiteral("wscript"),        QStringLiteral("cscript"),
        QStringLiteral("mshta"),            QStringLiteral("msiexec"),        QStringLiteral("gamebar"),
        QStringLiteral("xboxpcapp"),        QStringLiteral("applicationframehost"),
    };
    QString normalised = name.trimmed();
    normalised = normalised.mid(std::max(normalised.lastIndexOf(QLatin1Char('\\')), normalised.lastIndexOf(QLatin1Char('/'))) + 1)
                     .toLower();
    if (normalised.endsWith(QLatin1String(".exe")))
        normalised.chop(4);
    return never.contains(normalised);
}

bool isFiveMGameProcess(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^fivem_(b\\d+_)?gtaprocess$"));
    return name.startsWith(QLatin1String("fivem_")) && pattern.match(name).hasMatch();
}

QString gameExecutableKey(const QString &exe)
{
    QString name = exe.mid(std::max(exe.lastIndexOf(QLatin1Char('\\')), exe.lastIndexOf(QLatin1Char('/'))) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name.toLower();
}

const QList<std::pair<QString, QString>> &builtInGames()
{
    static const QList<std::pair<QString, QString>> games = {
        {QStringLiteral("cs2"), QStringLiteral("Counter-Strike 2")},
        {QStringLiteral("valorant-win64-shipping"), QStringLiteral("VALORANT")},
        {QStringLiteral("cyberpunk2077"), QStringLiteral("Cyberpunk 2077")},
        {QStringLiteral("fortniteclient-win64-shipping"), QStringLiteral("Fortnite")},
        {QStringLiteral("cod"), QStringLiteral("Call of Duty")},
        {QStringLiteral("gta5"), QStringLiteral("GTA V")},
        {QStringLiteral("eldenring"), QStringLiteral("Elden Ring")},
        {QStringLiteral("witcher3"), QStringLiteral("The Witcher 3")},
        {QStringLiteral("bg3"), QStringLiteral("Baldur's Gate 3")},
        {QStringLiteral("r5apex"), QStringLiteral("Apex Legends")},
        {QStringLiteral("overwatch"), QStringLiteral("Overwatch 2")},
        {QStringLiteral("league of legends"), QStringLiteral("League of Legends")},
        {QStringLiteral("dota2"), QStringLiteral("Dota 2")},
        {QStringLiteral("rocketleague"), QStringLiteral("Rocket League")},
        {QStringLiteral("starfield"), QStringLiteral("Starfield")},
        {QStringLiteral("fivem"), QStringLiteral("FiveM")},
        {QStringLiteral("rdr2"), QStringLiteral("Red Dead Redemption 2")},
        {QStringLiteral("minecraft.windows"), QStringLiteral("Minecraft")},
    };
    return games;
}

KnownGames buildKnownGames(const QVariantList &scannedGames, const QVariantList &gameProfiles)
{
    KnownGames known;
    QSet<QString> ownKeys;
    for (const auto &[key, name] : builtInGames()) {
        known.table.insert(key, name);
        ownKeys.insert(key);
    }
    for (const QVariant &profile : gameProfiles) {
        const QString key = gameExecutableKey(profile.toMap().value(QStringLiteral("exe")).toString());
        if (!key.isEmpty())
            ownKeys.insert(key);
    }
    for (const QVariantList *games : {&scannedGames, &gameProfiles}) {
        for (const QVariant &game : *games) {
            const QVariantMap entry = game.toMap();
            const QString key = gameExecutableKey(entry.value(QStringLiteral("exe")).toString());
            const QString name = entry.value(QStringLiteral("name")).toString();
            if (!key.isEmpty() && !name.isEmpty() && !isNeverGame(key))
                known.table.insert(key, name);
        }
    }
    for (auto it = known.table.cbegin(); it != known.table.cend(); ++it) {
        if (!ownKeys.contains(it.key()))
            known.scanOnlyKeys.insert(it.key());
    }
    return known;
}

QList<GameCandidate> findGameCandidates(const QList<ProcessEntry> &processes, const QHash<QString, QString> &table)
{
    static const QString fiveM = QStringLiteral("FiveM");
    QList<GameCandidate> candidates;
    bool fiveMGameSeen = false;
    for (const ProcessEntry &process : processes) {
        if (isFiveMGameProcess(process.name)) {
            candidates.append({process.pid, fiveM, true});
            fiveMGameSeen = true;
            continue;
        }
        const auto game = table.constFind(process.name);
        if (game != table.cend())
            candidates.append({process.pid, *game, false});
    }
    if (fiveMGameSeen)
        candidates.removeIf([](const GameCandidate &c) { return !c.viaFiveMPattern && c.name == fiveM; });
    return candidates;
}

DetectedGame chooseDetectedGame(const QList<GameCandidate> &candidates, quint32 foregroundPid, quint32 boostedPid,
                                const std::function<std::optional<quint64>(quint32 pid)> &creationTime)
{
    if (candidates.isEmpty())
        return {};
    const auto withPid = [&](quint32 pid) -> const GameCandidate * {
        for (const GameCandidate &candidate : candidates) {
            if (candidate.pid == pid)
                return &candidate;
        }
        return nullptr;
    };
    const GameCandidate *chosen = foregroundPid != 0 ? withPid(foregroundPid) : nullptr;
    if (!chosen && boostedPid != 0)
        chosen = withPid(boostedPid);
    if (!chosen) {
        std::optional<quint64> latest;
        for (const GameCandidate &candidate : candidates) {
            const std::optional<quint64> created = creationTime(candidate.pid);
            if (created && (!latest || *created > *latest)) {
                latest = created;
                chosen = &candidate;
            }
        }
    }
    if (!chosen)
        chosen = &candidates.first();
    return {chosen->pid, chosen->name};
}

DetectionActions detectionActions(bool boosterOn, quint32 chosenPid, quint32 sessionPid)
{
    DetectionActions actions;
    if (!boosterOn) {
        actions.endSession = sessionPid != 0;
    } else if (chosenPid == 0) {
        actions.endSession = sessionPid != 0;
        actions.arm = true;
    } else if (chosenPid == sessionPid) {
        actions.tickSession = true;
    } else {
        actions.endSession = sessionPid != 0;
        actions.startSession = true;
    }
    return actions;
}

QString gamingSettingsUri(const QString &page)
{
    static const QHash<QString, QString> pages = {
        {QStringLiteral("gameMode"), QStringLiteral("ms-settings:gaming-gamemode")},
        {QStringLiteral("captures"), QStringLiteral("ms-settings:gaming-gamedvr")},
        {QStringLiteral("startup"), QStringLiteral("ms-settings:startupapps")},
        {QStringLiteral("power"), QStringLiteral("ms-settings:powersleep")},
    };
    return pages.value(page);
}
