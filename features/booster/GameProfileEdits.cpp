#include "features/booster/GameProfileEdits.h"

#include <QVariantMap>

namespace {

const QString kName = QStringLiteral("name");
const QString kExe = QStringLiteral("exe");
const QString kExePath = QStringLiteral("exePath");
const QString kProfile = QStringLiteral("profile");

std::optional<GameExecutable> findGameExecutable(const QString &name, const QVariantList &list, const GameProfileRules &rules)
{
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        if (map.value(kName).toString().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString exe = fileNameOfPath(map.value(kExe).toString());
        if (!isExecutableFileName(exe) || rules.isNeverGame(exe))
            continue;
        return GameExecutable{exe, map.value(kExePath).toString()};
    }
    return std::nullopt;
}

} // namespace

bool setGameProfileMode(QVariantList &profiles, const QVariantList &scannedGames, const QString &game, const QString &mode,
                        const GameProfileRules &rules)
{
    if (game.trimmed().isEmpty() || !rules.isBoostMode(mode))
        return false;
    for (QVariant &entry : profiles) {
        QVariantMap profile = entry.toMap();
        if (profile.value(kName).toString() == game) {
            profile.insert(kProfile, mode);
            entry = profile;
            return true;
        }
    }
    QVariantMap profile{{kName, game}, {kProfile, mode}, {QStringLiteral("detected"), false}};
    for (const QVariant &entry : scannedGames) {
        const QVariantMap scanned = entry.toMap();
        if (scanned.value(kName).toString().compare(game, Qt::CaseInsensitive) != 0 || rules.isNeverGame(scanned.value(kExe).toString()))
            continue;
        profile.insert(kExe, scanned.value(kExe));
        profile.insert(kExePath, scanned.value(kExePath));
        profile.insert(QStringLiteral("installPath"), scanned.value(QStringLiteral("installPath")));
        break;
    }
    profiles.append(profile);
    return true;
}

GameExecutable resolveGameExecutable(const QString &name, const QVariantList &profiles, const QVariantList &scannedGames,
                                     const QHash<QString, QString> &knownGames, const GameProfileRules &rules)
{
    if (const auto found = findGameExecutable(name, profiles, rules))
        return *found;
    if (const auto found = findGameExecutable(name, scannedGames, rules))
        return *found;
    for (auto it = knownGames.cbegin(); it != knownGames.cend(); ++it) {
        if (it.value().compare(name, Qt::CaseInsensitive) == 0)
            return {it.key() + QStringLiteral(".exe"), QString()};
    }
    return {};
}

void prepareOptimizedGameProfile(QVariantList &profiles, const QString &name, const GameExecutable &executable,
                                 const GameProfileRules &rules)
{
    for (QVariant &entry : profiles) {
        QVariantMap profile = entry.toMap();
        if (profile.value(kName).toString().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        profile.insert(kExe, executable.exe);
        if (!executable.exePath.isEmpty())
            profile.insert(kExePath, executable.exePath);
        if (!rules.isBoostMode(profile.value(kProfile).toString()))
            profile.insert(kProfile, QStringLiteral("fps"));
        entry = profile;
        return;
    }
    profiles.append(QVariantMap{{kName, name},
                                {kExe, executable.exe},
                                {kExePath, executable.exePath},
                                {kProfile, QStringLiteral("fps")},
                                {QStringLiteral("detected"), false}});
}

QString gameProcessName(const QString &exe)
{
    const QString file = fileNameOfPath(exe);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? file.left(dot) : file).toLower();
}

BoosterNotice unknownGameExecutableNotice(const QString &name)
{
    return {QStringLiteral("warning"), QStringLiteral("Nie znam pliku .exe gry „%1”. Uruchom skanowanie gier, aby go znaleźć.").arg(name),
            QStringLiteral("The .exe of \"%1\" is unknown. Run the game scan to find it.").arg(name)};
}

BoosterNotice waitingForGameNotice(const QString &name)
{
    return {QStringLiteral("success"), QStringLiteral("Booster czeka na %1 i zadziała po uruchomieniu gry.").arg(name),
            QStringLiteral("The booster is waiting for %1 and starts when the game runs.").arg(name)};
}
