// The game booster.
// Placeholder until the game booster lands: the interface steps that only check, store and hand
// over are in place, and the known-games table holds the built-in games and the scanned ones (the
// profiles join with the booster); no game is detected and nothing is tuned yet.

#include "features/core/Backend.h"

#include "features/core/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// The benchmark's report, written by the Windows assessment tool.
QString winSatReportPath()
{
    return QDir::toNativeSeparators(QDir(QDir::tempPath()).filePath(QStringLiteral("PacefireWinSat.xml")));
}

// The key of a game's executable in the known-games table: the lower-case file name without
// folders and without its last extension.
QString gameKey(const QString &exe)
{
    QString name = exe.mid(std::max(exe.lastIndexOf(QLatin1Char('\\')), exe.lastIndexOf(QLatin1Char('/'))) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name.toLower();
}

} // namespace

QStringList Backend::boostModes()
{
    static const QStringList modes = {QStringLiteral("balanced"), QStringLiteral("fps"),    QStringLiteral("competitive"),
                                      QStringLiteral("streaming"), QStringLiteral("smooth"), QStringLiteral("light"),
                                      QStringLiteral("aggressive")};
    return modes;
}

const QHash<QString, QString> &Backend::knownGames()
{
    if (!m_gameDataChanged)
        return m_knownGameTable;
    static const QList<std::pair<QString, QString>> builtIn = {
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
    m_knownGameTable.clear();
    m_scanOnlyGameKeys.clear();
    for (const auto &[key, name] : builtIn)
        m_knownGameTable.insert(key, name);
    for (const QVariant &game : std::as_const(m_scannedGames)) {
        const QVariantMap entry = game.toMap();
        const QString key = gameKey(entry.value(QStringLiteral("exe")).toString());
        const QString name = entry.value(QStringLiteral("name")).toString();
        if (key.isEmpty() || name.isEmpty())
            continue;
        if (!m_knownGameTable.contains(key))
            m_scanOnlyGameKeys.insert(key);
        m_knownGameTable.insert(key, name);
    }
    m_gameDataChanged = false;
    return m_knownGameTable;
}

QString Backend::boosterPolicy() const
{
    return {};
}

QString Backend::shieldStatus() const
{
    // The process tuner does not probe efficiency mode yet.
    return QStringLiteral("unsupported");
}

void Backend::detectRunningGame()
{
}

void Backend::endBoostSession()
{
}

void Backend::loadGameProfiles()
{
}

void Backend::saveGameProfiles()
{
}

void Backend::refreshGpuPreferenceStates()
{
}

void Backend::loadKillList()
{
}

void Backend::refreshBackgroundPolicy()
{
}

void Backend::updateBoosterStatus(bool force)
{
    if (force)
        emit gameModeStatusChanged();
}

void Backend::updatePowerPlanState()
{
}

void Backend::syncPCoreAcValues(bool)
{
}

void Backend::setBoostMode(const QString &mode)
{
    if (!boostModes().contains(mode))
        return;
    if (mode != m_boostMode) {
        m_boostMode = mode;
        settings().setValue(QStringLiteral("boostMode"), mode);
        trackEvent(QStringLiteral("boost_mode_changed"), mode);
        emit boostModeChanged();
    }
    if (m_gameModeStatus == QLatin1String("boosting"))
        refreshBackgroundPolicy();
    updateBoosterStatus(true);
}

void Backend::setEcoHelpersEnabled(bool enabled)
{
    if (enabled == m_ecoHelpersEnabled)
        return;
    m_ecoHelpersEnabled = enabled;
    settings().setValue(QStringLiteral("boosterEcoHelpers"), enabled);
    emit ecoHelpersEnabledChanged();
    if (m_gameModeStatus == QLatin1String("boosting"))
        refreshBackgroundPolicy();
}

void Backend::toggleGameMode()
{
}

void Backend::optimizeGame(const QString &)
{
}

void Backend::openGamingSettings(const QString &)
{
}

void Backend::createPacefirePowerPlan()
{
}

void Backend::restorePreviousPowerPlan()
{
}

void Backend::scanForGames()
{
}

void Backend::ensureGamesScanned()
{
    if (m_scanningGames)
        return;
    static constexpr qint64 dayMs = 86400000;
    const QFileInfo cache(gamesCachePath());
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    if (m_scannedGames.isEmpty() || !cache.exists() || now - cache.lastModified().toMSecsSinceEpoch() > dayMs)
        scanForGames();
}

void Backend::setGameProfile(const QString &, const QString &)
{
}

void Backend::removeGameProfile(const QString &game)
{
    for (qsizetype i = 0; i < m_gameProfiles.size(); ++i) {
        if (m_gameProfiles.at(i).toMap().value(QStringLiteral("name")).toString() == game) {
            m_gameProfiles.removeAt(i);
            break;
        }
    }
    saveGameProfiles();
    emit gameProfilesChanged();
    if (m_gameModeStatus == QLatin1String("boosting"))
        refreshBackgroundPolicy();
    updateBoosterStatus(true);
}

QString Backend::exportGameProfiles()
{
    return {};
}

void Backend::importGameProfiles(const QString &)
{
}

void Backend::clearSessionHistory()
{
    m_sessionHistory.clear();
    QFile::remove(sessionHistoryPath());
    emit sessionHistoryChanged();
}

void Backend::refreshGpuPreferences()
{
}

void Backend::setGameHighPerformanceGpu(const QString &)
{
}

void Backend::undoGameHighPerformanceGpu(const QString &)
{
}

void Backend::addKillListItem(const QString &)
{
}

void Backend::removeKillListItem(const QString &name)
{
    const QString key = name.trimmed().toLower();
    const qsizetype at = m_killList.lastIndexOf(key);
    if (at >= 0)
        m_killList.removeAt(at);
    settings().setValue(QStringLiteral("boosterBackgroundAppsV101"), m_killList);
    if (m_gameModeStatus == QLatin1String("boosting"))
        refreshBackgroundPolicy();
    emit killListChanged();
    refreshRunningProcessesForKill();
}

void Backend::refreshRunningProcessesForKill()
{
}

void Backend::boostRAM()
{
}

void Backend::startFpsMeasurement()
{
}

void Backend::stopFpsMeasurement()
{
}

void Backend::runBenchmark()
{
}

void Backend::openBenchmarkReport()
{
    const QString report = winSatReportPath();
    if (QFile::exists(report)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(report));
        return;
    }
    m_lastNotification = QStringLiteral("benchmark_report_missing");
    emit notificationReady(m_lastNotification, QStringLiteral("warning"));
}
