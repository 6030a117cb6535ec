// The game booster's state behind the facade: what it loads at start, the work it adds to the busy
// registry, what it ends at quit, and whether a game or a full-screen program is in use (which
// holds the automatic tasks).

#include "features/core/Backend.h"

#include "features/booster/FrameCapture.h"
#include "features/booster/GameSessionReport.h"
#include "features/booster/ProcessList.h"
#include "features/booster/ProcessTuner.h"
#include "features/core/AppPaths.h"
#include "features/core/BusyRegistry.h"
#include "features/core/WindowProbes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void ControllerDeleter::operator()(ProcessTuner *tuner) const
{
    delete tuner;
}

void ControllerDeleter::operator()(FrameCapture *capture) const
{
    delete capture;
}

void Backend::attachBooster()
{
    m_processTuner.reset(new ProcessTuner(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json"))));
    m_processTuner->recoverJournal();

    // Game booster state.
    m_ecoHelpersEnabled = settings().value(QStringLiteral("boosterEcoHelpers"), true).toBool();
    m_gameSessionReport = settings().value(QStringLiteral("gameSessionReport")).toMap();
    {
        QFile cache(gamesCachePath());
        if (cache.open(QIODevice::ReadOnly)) {
            m_scannedGames = QJsonDocument::fromJson(cache.readAll()).object().value(QStringLiteral("games")).toArray().toVariantList();
            m_gameDataChanged = true;
        }
    }
    loadGameProfiles();
    connect(this, &Backend::scannedGamesChanged, this, [this] { m_gameDataChanged = true; });
    connect(this, &Backend::gameProfilesChanged, this, [this] { m_gameDataChanged = true; });
    loadSessionHistory();
    m_gpuPreferenceBackups = settings().value(QStringLiteral("gpuPreferenceBackups")).toMap();
    refreshGpuPreferenceStates();
    connect(this, &Backend::scannedGamesChanged, this, &Backend::refreshGpuPreferenceStates);
    connect(this, &Backend::gameProfilesChanged, this, &Backend::refreshGpuPreferenceStates);
    loadKillList();

    m_pacefirePowerPlanReady = false; // set once the power plans of the game booster land
    syncPCoreAcValues(false);

    const BusyGates changing = BusyGate::SystemChange | BusyGate::AutomaticTasks | BusyGate::OtherServices;
    BusyRegistry &busy = busyRegistry();
    busy.add(QStringLiteral("ramBoost"), changing, [this] { return m_boostingRam; });
    // Switching the power plan changes the system but does not hold the automatic tasks.
    busy.add(QStringLiteral("powerPlan"), BusyGate::SystemChange | BusyGate::OtherServices, [this] { return m_powerPlanBusy; });
    busy.add(QStringLiteral("benchmark"), BusyGate::AutomaticTasks | BusyGate::OtherServices, [this] { return m_benchmarkRunning; });
    // A boost session closes no gate of the facade; the services beside it ask for it by name.
    busy.add(QStringLiteral("boosting"), {}, [this] { return m_gameModeStatus == QLatin1String("boosting"); });
}

void Backend::stopBooster(bool destroying)
{
    if (destroying) {
        if (ControllerPtr<FrameCapture> capture = std::move(m_frameCapture))
            capture->stop();
        endBoostSession();
        return;
    }
    ++m_fpsGeneration;
    if (m_frameCapture)
        m_frameCapture->stop();
    if (m_fpsMeasuring) {
        m_fpsMeasuring = false;
        m_fpsPaused = false;
        emit fpsMeasuringChanged();
        emit fpsSampleChanged();
    }
    endBoostSession();
}

void Backend::loadSessionHistory()
{
    static constexpr qint64 maxBytes = 1048576;
    static constexpr int maxSessions = 20;
    QFile file(sessionHistoryPath());
    if (!file.exists() || file.size() > maxBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return;
    const QJsonArray sessions = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("sessions")).toArray();
    for (const QJsonValue &session : sessions) {
        const QVariantMap report = buildGameSessionReport(session.toObject().toVariantMap());
        if (!report.isEmpty())
            m_sessionHistory.append(report);
        if (m_sessionHistory.size() >= maxSessions)
            break;
    }
}

QString Backend::blockingAppName()
{
    if (fullScreenProgramInFront())
        return localizedText(QStringLiteral("aplikacja pełnoekranowa"), QStringLiteral("a full-screen app"));

    const QHash<QString, QString> &games = knownGames();
    for (const ProcessEntry &process : listProcesses()) {
        const auto game = games.constFind(process.name);
        if (game == games.cend())
            continue;
        // A game the user only scanned may be a launcher left open in the background: it holds
        // work only while it is on screen. The built-in games hold it whenever they run.
        if (m_scanOnlyGameKeys.contains(process.name) && !processWindowInUse(process.pid))
            continue;
        return game.value();
    }
    return {};
}

bool Backend::detectedGameVisible()
{
    if (m_detectedGamePid == 0)
        return false;
    knownGames();
    if (!m_scanOnlyGameKeys.contains(m_detectedGameExe))
        return true;
    return processWindowInUse(m_detectedGamePid);
}

bool Backend::gameOrFullScreenAppActive()
{
    return detectedGameVisible() || !blockingAppName().isEmpty();
}
