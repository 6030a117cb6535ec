#include "features/booster/BoosterController.h"

#include "features/booster/BenchmarkRun.h"
#include "features/booster/BoostPolicy.h"
#include "features/booster/BoostSessionStats.h"
#include "features/booster/BoostTuning.h"
#include "features/booster/FrameCapture.h"
#include "features/booster/GameProfileEdits.h"
#include "features/booster/GameProfileStore.h"
#include "features/booster/GameProfileTransfer.h"
#include "features/booster/GameScan.h"
#include "features/booster/GpuPreferences.h"
#include "features/booster/KillList.h"
#include "features/booster/PowerPlans.h"
#include "features/booster/PowerQueries.h"
#include "features/booster/ProcessQueries.h"
#include "features/booster/ProcessTuner.h"
#include "features/booster/SessionInsightProbes.h"
#include "features/booster/WinSatReport.h"
#include "features/core/AppContext.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/core/NvmlSessions.h"
#include "features/core/WindowProbes.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/SystemCounters.h"
#include "platform/statefile/SettingsFile.h"
#include "platform/statefile/StateFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtConcurrent>

#include <utility>

namespace {

const QString kBoosting = QStringLiteral("boosting");
const QString kArmed = QStringLiteral("armed");
const QString kOff = QStringLiteral("off");
const QString kKillListKey = QStringLiteral("boosterBackgroundAppsV101");

GameProfileRules profileRules()
{
    return {[](const QString &mode) { return boostModes().contains(mode); }, isNeverGame};
}

double monotonicMs()
{
    return double(platform::clock().tickCount());
}

} // namespace

BoosterController::BoosterController(AppContext &context, NvmlSessions &nvml, FacadeHooks hooks)
    : m_context(context)
    , m_hooks(std::move(hooks))
    , m_tuning(std::make_unique<BoostTuning>(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json"))))
    , m_session(nullptr)
    , m_insights(std::make_unique<SessionInsightProbes>(nvml, this))
    , m_history(sessionHistoryPath())
{
    SettingsFile &settings = m_context.settings();
    boostMode = settings.value(QStringLiteral("boostMode"), QStringLiteral("balanced")).toString();
    // A stored mode that is none of the modes (damaged, or edited by hand) is the default one.
    if (!boostModes().contains(boostMode)) {
        settings.refuseValue(QStringLiteral("boostMode"));
        boostMode = QStringLiteral("balanced");
        settings.remove(QStringLiteral("boostMode"));
    }
    ecoHelpersEnabled = settings.value(QStringLiteral("boosterEcoHelpers"), true).toBool();
    gameSessionReport = settings.value(QStringLiteral("gameSessionReport")).toMap();
    m_session.setLiveReport(gameSessionReport);
    loadScannedGamesCache();
    loadGameProfiles();
    Backend &f = facade();
    connect(&f, &Backend::scannedGamesChanged, this, &BoosterController::markGamesChanged);
    connect(&f, &Backend::gameProfilesChanged, this, &BoosterController::markGamesChanged);
    m_history.load();

    m_gpuPreferences = std::make_unique<GpuPreferences>(
        platform::registry(), settings.value(QLatin1String(kGpuPreferenceBackupsKey)).toMap(), [this](const QVariantMap &backups) {
            SettingsFile &store = m_context.settings();
            store.setValue(QLatin1String(kGpuPreferenceBackupsKey), backups);
            // The backup is on disk before the preference it backs up changes.
            store.flush();
            return store.status() == SettingsFile::NoError;
        });
    refreshGpuPreferenceStates();
    connect(&f, &Backend::scannedGamesChanged, this, &BoosterController::refreshGpuPreferenceStates);
    connect(&f, &Backend::gameProfilesChanged, this, &BoosterController::refreshGpuPreferenceStates);
    loadKillList();

    // What an interrupted run left lowered or raised is given back before anything tunes. When
    // its journal cannot tell, the processes the booster lowers (launcher helpers, the kill
    // list) and raises (the games it knows) are looked at instead; the lists are loaded by now.
    const QHash<QString, QString> games = knownGames().table;
    const QSet<QString> killed(killList.cbegin(), killList.cend());
    // The facade's reporter tells on the GUI thread whichever thread it is called on.
    m_tuning->recover(f.stateFileReporter(),
                      {[killed](const QString &name) {
                           return launcherHelperNames().contains(name) || (killed.contains(name) && killListAllowList().contains(name));
                       },
                       [games](const QString &name) { return games.contains(name) || isFiveMGameProcess(name); }});

    pacefirePowerPlanReady = ownPowerPlanActive().value_or(false);
    syncPCoreAcValues(false);

    m_detectTimer.setInterval(3000);
    connect(&m_detectTimer, &QTimer::timeout, this, &BoosterController::detectRunningGame);
}

// The facade has called stop(true) by now: nothing here may emit its signals.
BoosterController::~BoosterController() = default;

Backend &BoosterController::facade()
{
    return m_context.facade();
}

void BoosterController::notify(const BoosterNotice &notice)
{
    if (!notice.type.isEmpty())
        m_context.notifyUser(notice.pl, notice.en, notice.type);
}

void BoosterController::stop(bool destroying)
{
    stopFpsMeasurement();
    endBoostSession();
    if (!destroying)
        return;
    m_detectTimer.stop();
    if (m_benchmark) {
        m_benchmark->disconnect(this);
        delete m_benchmark;
    }
    if (m_gameScan) {
        m_gameScan->disconnect(this);
        delete m_gameScan;
    }
    for (QFutureWatcherBase *watcher : std::initializer_list<QFutureWatcherBase *>{m_ramBoostWatcher, m_gpuListWatcher}) {
        if (watcher) {
            watcher->disconnect(this);
            watcher->waitForFinished();
        }
    }
    m_insights->waitForIdle();
}

// --- Switch, detection and sessions ---

const KnownGames &BoosterController::knownGames()
{
    if (m_knownGamesDirty) {
        m_knownGames = buildKnownGames(scannedGames, gameProfiles);
        m_knownGamesDirty = false;
    }
    return m_knownGames;
}

void BoosterController::markGamesChanged()
{
    m_knownGamesDirty = true;
}

void BoosterController::setDetectedGame(const QString &name)
{
    if (name == detectedGame)
        return;
    detectedGame = name;
    emit facade().detectedGameChanged();
}

void BoosterController::toggleGameMode()
{
    gameModeActive = !gameModeActive;
    m_context.trackEvent(gameModeActive ? QStringLiteral("game_mode_on") : QStringLiteral("game_mode_off"), QString());
    if (gameModeActive) {
        gameModeStatus = kArmed;
        m_detectTimer.start();
        detectRunningGame();
    } else {
        m_detectTimer.stop();
        endBoostSession();
        gameModeStatus = kOff;
        setDetectedGame(QString());
    }
    emit facade().gameModeActiveChanged();
    updateBoosterStatus(true);
}

void BoosterController::detectRunningGame()
{
    // The snapshot (hundreds of processes read from the machine) is taken on the tuner's thread;
    // one detection at a time, the timer brings the next.
    if (m_detectionInFlight)
        return;
    m_detectionInFlight = true;
    struct Detection
    {
        QList<ProcessEntry> processes;
        DetectedGame chosen;
    };
    const QHash<QString, QString> table = knownGames().table;
    const quint32 previousPid = m_session.pid();
    m_tuning->run<Detection>(
        [table, previousPid] {
            Detection detection;
            detection.processes = listProcesses();
            const QList<GameCandidate> candidates = findGameCandidates(detection.processes, table);
            detection.chosen =
                chooseDetectedGame(candidates, candidates.isEmpty() ? 0 : foregroundProcessId(), previousPid, processCreationTime);
            return detection;
        },
        [this](const Detection &detection) {
            m_detectionInFlight = false;
            // Switched off meanwhile: the session has ended and the name is cleared already.
            if (gameModeActive)
                onGameDetected(detection.processes, detection.chosen);
        });
}

void BoosterController::onGameDetected(const QList<ProcessEntry> &processes, const DetectedGame &chosen)
{
    setDetectedGame(chosen.name);

    const DetectionActions actions = detectionActions(gameModeActive, chosen.pid, m_session.pid());
    if (actions.endSession)
        endBoostSession();
    if (actions.arm) {
        gameModeStatus = kArmed;
        updateBoosterStatus(false);
    }
    if (actions.tickSession) {
        tickBoostSession(processes);
        if (m_insights->stats() && !m_insights->probeInFlight())
            m_insights->startProbe();
    }
    if (actions.startSession)
        startBoostSession(chosen.pid, chosen.name, processes);
}

void BoosterController::startBoostSession(quint32 pid, const QString &name, const QList<ProcessEntry> &processes)
{
    m_session.start(pid, name, processes);
    ++m_sessionSerial;
    m_insights->beginSession(pid, m_session.processName());
    gameModeStatus = kBoosting;
    tickBoostSession(processes);
    updateBoosterStatus(true);
    const QString text = QStringLiteral("Game Booster: %1").arg(name);
    m_context.notifyUser(text, text, QStringLiteral("success"));
}

void BoosterController::tickBoostSession(std::optional<QList<ProcessEntry>> processes)
{
    if (!m_session.running())
        return;
    // One pass at a time; a tick meanwhile has one more follow it, over a fresh snapshot.
    if (m_passInFlight) {
        m_passPending = true;
        return;
    }
    m_passInFlight = true;
    const QString policy = boosterPolicy();
    const quint64 serial = m_sessionSerial;
    m_tuning->pass(m_session.pid(), std::move(processes), {policy, ecoHelpersEnabled, killList}, [this, serial, policy](std::optional<TunerStatus> status) {
        m_passInFlight = false;
        // A session that ended meanwhile takes nothing of its pass; the tuner gave back since.
        if (status && m_session.running() && serial == m_sessionSerial) {
            m_session.takePass(*status, policy);
            gameSessionReport = m_session.liveReport();
            updateBoosterStatus(false);
        }
        if (m_passPending) {
            m_passPending = false;
            refreshBackgroundPolicy();
        }
    });
}

void BoosterController::refreshBackgroundPolicy()
{
    if (m_session.running())
        tickBoostSession(std::nullopt);
}

void BoosterController::endBoostSession()
{
    const std::unique_ptr<BoostSessionStats> stats = m_insights->endSession();
    const BoostSessionEnd ending = m_session.end(stats.get(), platform::counters().activeProcessorCount());
    m_passPending = false;
    m_tuning->restoreAll();
    if (!ending.report.isEmpty()) {
        // A history that cannot be written keeps the entry in memory for the next write.
        m_history.add(ending.report);
        emit facade().sessionHistoryChanged();
    }
    if (ending.liveReportFrozen) {
        gameSessionReport = ending.liveReport;
        m_context.settings().setValue(QStringLiteral("gameSessionReport"), gameSessionReport);
    }
    gameModeStatus = gameModeActive ? kArmed : kOff;
    updateBoosterStatus(true);
}

void BoosterController::updateBoosterStatus(bool force)
{
    BoosterStatusFacts facts;
    facts.gameModeStatus = gameModeStatus;
    facts.sessionGameName = m_session.gameName();
    facts.policy = boosterPolicy();
    facts.tuner = m_session.tunerStatus();
    facts.peakLimitedProcesses = m_session.peakLimitedProcesses();
    facts.peakEcoProcesses = m_session.peakEcoProcesses();
    facts.peakMemoryShieldProcesses = m_session.peakMemoryShieldProcesses();
    facts.pacefirePowerPlanReady = pacefirePowerPlanReady;
    facts.sessionPid = m_session.pid();
    const QString signature = boosterStatusSignature(facts);
    if (!force && signature == m_statusSignature)
        return;
    m_statusSignature = signature;
    emit facade().gameModeStatusChanged();
}

QString BoosterController::boosterPolicy() const
{
    BoostModeInput input;
    input.sessionRunning = m_session.running();
    input.sessionGameName = m_session.gameName();
    input.sessionProcessName = m_session.processName();
    input.gameProfiles = gameProfiles;
    input.globalMode = boostMode;
    return effectiveBoostMode(input);
}

QString BoosterController::shieldStatus() const
{
    return m_tuning->shieldStatus();
}

void BoosterController::setBoostMode(const QString &mode)
{
    if (!boostModes().contains(mode))
        return;
    if (mode != boostMode) {
        boostMode = mode;
        m_context.settings().setValue(QStringLiteral("boostMode"), mode);
        m_context.trackEvent(QStringLiteral("boost_mode_changed"), mode);
        emit facade().boostModeChanged();
    }
    refreshBackgroundPolicy();
    updateBoosterStatus(true);
}

void BoosterController::setEcoHelpersEnabled(bool enabled)
{
    if (enabled == ecoHelpersEnabled)
        return;
    ecoHelpersEnabled = enabled;
    m_context.settings().setValue(QStringLiteral("boosterEcoHelpers"), enabled);
    emit facade().ecoHelpersEnabledChanged();
    refreshBackgroundPolicy();
}

void BoosterController::resetSettings()
{
    boostMode = QStringLiteral("balanced");
    ecoHelpersEnabled = true;
    loadKillList();
    emit facade().ecoHelpersEnabledChanged();
    refreshBackgroundPolicy();
    updateBoosterStatus(true);
}

void BoosterController::openGamingSettings(const QString &page)
{
    const QString uri = gamingSettingsUri(page);
    if (uri.isEmpty())
        return;
    if (!QDesktopServices::openUrl(QUrl(uri, QUrl::TolerantMode)))
        m_context.notifyUser(QStringLiteral("Nie udało się otworzyć ustawień Windows."), QStringLiteral("Could not open Windows Settings."),
                             QStringLiteral("warning"));
}

void BoosterController::clearSessionHistory()
{
    if (m_history.entries().isEmpty())
        return;
    // A file that cannot be deleted is overwritten with an empty history, so the old sessions
    // do not come back at the next start.
    m_history.clear();
    emit facade().sessionHistoryChanged();
}

QString BoosterController::runningGameInUse()
{
    const KnownGames &games = knownGames();
    for (const ProcessEntry &process : listProcesses()) {
        const auto game = games.table.constFind(process.name);
        if (game == games.table.cend())
            continue;
        // A game the user only scanned may be a launcher left open in the background: it holds
        // work only while it is on screen. The built-in games hold it whenever they run.
        if (games.scanOnlyKeys.contains(process.name) && !processWindowInUse(process.pid))
            continue;
        return game.value();
    }
    return {};
}

bool BoosterController::boostedGameInUse()
{
    if (!m_session.running())
        return false;
    if (!knownGames().scanOnlyKeys.contains(m_session.processName()))
        return true;
    return processWindowInUse(m_session.pid());
}

// --- Profiles ---

void BoosterController::loadGameProfiles()
{
    gameProfiles = readGameProfiles(m_context.settings());
    if (completeProfileExecutables(gameProfiles, scannedGames))
        saveGameProfiles();
    m_knownGamesDirty = true;
}

void BoosterController::saveGameProfiles()
{
    writeGameProfiles(m_context.settings(), gameProfiles);
    m_knownGamesDirty = true;
}

void BoosterController::afterProfilesChanged(bool refreshPolicy)
{
    saveGameProfiles();
    emit facade().gameProfilesChanged();
    if (refreshPolicy) {
        refreshBackgroundPolicy();
        updateBoosterStatus(true);
    }
}

void BoosterController::setGameProfile(const QString &game, const QString &profile)
{
    if (!setGameProfileMode(gameProfiles, scannedGames, game, profile, profileRules()))
        return;
    afterProfilesChanged(true);
}

void BoosterController::removeGameProfile(const QString &game)
{
    for (qsizetype i = 0; i < gameProfiles.size(); ++i) {
        if (gameProfiles.at(i).toMap().value(QStringLiteral("name")).toString() == game) {
            gameProfiles.removeAt(i);
            break;
        }
    }
    afterProfilesChanged(true);
}

void BoosterController::optimizeGame(const QString &gameName)
{
    const QString name = gameName.trimmed();
    if (name.isEmpty())
        return;
    m_context.trackEvent(QStringLiteral("game_optimized"), QString());
    const GameProfileRules rules = profileRules();
    const GameExecutable executable = resolveGameExecutable(name, gameProfiles, scannedGames, knownGames().table, rules);
    if (executable.exe.isEmpty()) {
        notify(unknownGameExecutableNotice(name));
        return;
    }
    prepareOptimizedGameProfile(gameProfiles, name, executable, rules);
    afterProfilesChanged(false);

    if (!gameModeActive)
        toggleGameMode();

    const QString target = gameProcessName(executable.exe);
    const QList<ProcessEntry> processes = listProcesses();
    for (const ProcessEntry &process : processes) {
        if (process.name != target)
            continue;
        if (process.pid != m_session.pid()) {
            if (m_session.running())
                endBoostSession();
            setDetectedGame(name);
            startBoostSession(process.pid, name, processes);
        }
        return;
    }
    notify(waitingForGameNotice(name));
}

QString BoosterController::exportGameProfiles()
{
    const QByteArray json = gameProfilesJson(gameProfiles);
    const QString folder = gameProfilesExportFolder();
    const QString path = writeGameProfilesExport(folder, platform::clock().currentDateTime(), json);
    if (path.isEmpty()) {
        m_context.notifyUser(QStringLiteral("profiles_export_failed"), QStringLiteral("profiles_export_failed"), QStringLiteral("error"));
    } else {
        m_context.notifyUser(QStringLiteral("profiles_exported"), QStringLiteral("profiles_exported"), QStringLiteral("success"));
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    }
    return QString::fromUtf8(json);
}

void BoosterController::importGameProfiles(const QString &json)
{
    const GameProfileImport result = ::importGameProfiles(json, gameProfiles, profileRules());
    if (result.refusal != GameProfileImport::Refusal::None) {
        m_hooks.setLastError(m_context.localizedText(gameProfileImportRefusal(result.refusal, false),
                                                     gameProfileImportRefusal(result.refusal, true)));
        return;
    }
    gameProfiles = result.profiles;
    afterProfilesChanged(false);
}

// --- Frame rate ---

void BoosterController::emitSampleSignals(const FpsMeasurement::Applied &applied)
{
    Backend &f = facade();
    if (applied.unsupportedChanged)
        emit f.fpsUnsupportedChanged();
    if (applied.sampleChanged) {
        emit f.realFpsChanged();
        emit f.fpsSampleChanged();
    }
    if (applied.ended) {
        stopCapture();
        emit f.fpsMeasuringChanged();
        emit f.fpsSampleChanged();
    }
}

void BoosterController::stopCapture()
{
    if (m_capture)
        m_capture->stop();
}

void BoosterController::startFpsMeasurement()
{
    if (!fps.start(monotonicMs()))
        return;
    Backend &f = facade();
    emit f.fpsMeasuringChanged();
    emit f.fpsUnsupportedChanged();
    emit f.realFpsChanged();
    emit f.fpsSampleChanged();
    m_context.trackEvent(QStringLiteral("fps_measure_started"), QString());
    stopCapture();
    if (!m_capture)
        m_capture = std::make_unique<FrameCapture>();
    const int generation = fps.generation();
    // The capture thread only hands the sample over; the GUI thread drops it when its measurement
    // has ended by then. The capture is joined before this object goes, and a queued call to an
    // object that has gone is never delivered.
    m_capture->start([this, generation](const FrameCapture::Sample &sample) {
        QMetaObject::invokeMethod(
            this, [this, generation, sample] { emitSampleSignals(fps.apply(generation, sample, monotonicMs())); },
            Qt::QueuedConnection);
    });
}

void BoosterController::stopFpsMeasurement()
{
    const bool wasMeasuring = fps.stop();
    stopCapture();
    if (wasMeasuring) {
        emit facade().fpsMeasuringChanged();
        emit facade().fpsSampleChanged();
    }
}

// --- Benchmark ---

void BoosterController::runBenchmark()
{
    Backend &f = facade();
    if (f.warnIfExternalWorkRunning() || benchmarkRunning)
        return;
    if (!f.isAdmin()) {
        emit f.adminRequired(QStringLiteral("runBenchmark"));
        return;
    }
    m_context.trackEvent(QStringLiteral("benchmark_started"), QString());
    // A fresh private folder per run: the tool runs elevated and writes wherever it is told.
    const QString reportPath = m_reportFolder.prepare();
    benchmarkRunning = true;
    benchmarkProgress = -1;
    benchmarkStep.clear();
    benchmarkResults.clear();
    emit f.benchmarkRunningChanged();
    emit f.benchmarkProgressChanged();
    emit f.benchmarkResultsChanged();
    if (reportPath.isEmpty()) {
        finishBenchmark(::benchmarkResults(false, QString()));
        return;
    }
    auto *run = new BenchmarkRun(reportPath, platform::clock().currentDateTimeUtc(), this);
    m_benchmark = run;
    run->setStateFileReporter(f.stateFileReporter());
    connect(run, &BenchmarkRun::stepChanged, this, [this](const QString &step) {
        benchmarkStep = step;
        emit facade().benchmarkProgressChanged();
    });
    connect(run, &BenchmarkRun::finished, this, [this, run](const QVariantMap &results) {
        run->deleteLater();
        finishBenchmark(results);
    });
    run->start();
}

void BoosterController::finishBenchmark(const QVariantMap &results)
{
    const bool scored = results.value(QStringLiteral("scoreCount")).toInt() > 0;
    benchmarkResults = results;
    benchmarkRunning = false;
    benchmarkProgress = scored ? 100 : 0;
    benchmarkStep.clear();
    Backend &f = facade();
    emit f.benchmarkRunningChanged();
    emit f.benchmarkProgressChanged();
    emit f.benchmarkResultsChanged();
    // A report refused for its size or damaged before its first score was told as such where it
    // was read: a notice that the benchmark did not finish would blame the run for it.
    const QString failure = results.value(QStringLiteral("failure")).toString();
    if (failure == QLatin1String("reportTooLarge") || failure == QLatin1String("reportDamaged"))
        return;
    const QString code = scored ? QStringLiteral("benchmark_done") : QStringLiteral("benchmark_failed");
    m_context.notifyUser(code, code, scored ? QStringLiteral("success") : QStringLiteral("error"));
}

void BoosterController::openBenchmarkReport()
{
    const QString report = m_reportFolder.reportPath();
    if (!report.isEmpty() && isRegularReportFile(report)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(report));
        return;
    }
    const QString code = QStringLiteral("benchmark_report_missing");
    m_context.notifyUser(code, code, QStringLiteral("warning"));
}

// --- RAM boost ---

void BoosterController::boostRAM()
{
    Backend &f = facade();
    if (f.warnIfExternalWorkRunning() || boostingRam)
        return;
    const quint32 ownPid = ownProcessId();
    const std::optional<quint32> ownSession = processSessionId(ownPid);
    if (!ownSession)
        return;
    m_context.trackEvent(QStringLiteral("ram_boost_started"), QString());
    const RamBoostExclusions exclusions =
        ramBoostExclusions(listProcesses(), ownPid, foregroundProcessId(), m_session.pid(), knownGames().table, isFiveMGameProcess);
    boostingRam = true;
    ramBoostStatus = QStringLiteral("running");
    emit f.boostingRamChanged();
    emit f.ramBoostStatusChanged();
    m_ramBoostWatcher = new QFutureWatcher<RamBoostResult>(this);
    connect(m_ramBoostWatcher, &QFutureWatcherBase::finished, this, &BoosterController::finishRamBoost);
    const quint32 session = *ownSession;
    m_ramBoostWatcher->setFuture(QtConcurrent::run([exclusions, session] { return trimWorkingSets(exclusions, session, machineWorkingSetApi()); }));
}

void BoosterController::finishRamBoost()
{
    QFutureWatcher<RamBoostResult> *watcher = std::exchange(m_ramBoostWatcher, nullptr);
    const RamBoostResult result = watcher->result();
    watcher->deleteLater();
    ramBoostFreedMb = result.freedMb;
    ramBoostAvailableGainMb = result.availableMeasured ? result.availableGainMb : 0.0;
    boostingRam = false;
    ramBoostStatus = QStringLiteral("done");
    emit facade().boostingRamChanged();
    emit facade().ramBoostStatusChanged();
    if (m_hooks.sampleStats)
        m_hooks.sampleStats();
    notify(ramBoostNotice(result));
}

// --- Power plans ---

void BoosterController::createPacefirePowerPlan()
{
    Backend &f = facade();
    if (f.warnIfExternalWorkRunning() || f.warnIfSystemChangeRunning() || powerPlanBusy)
        return;
    updatePowerPlanState();
    if (pacefirePowerPlanReady)
        return;
    rememberPlanBeforeOwn(m_context.settings());
    powerPlanBusy = true;
    m_hooks.systemChangeRunningChanged();
    QPointer<BoosterController> self(this);
    f.runPowerShellAsync(
        ownPowerPlanScript(mainsPowerValues()),
        [self](const QString &, const QString &) {
            if (self)
                self->finishPowerPlanScript();
        },
        60000, true);
}

void BoosterController::finishPowerPlanScript()
{
    powerPlanBusy = false;
    m_hooks.systemChangeRunningChanged();
    // Only the plan active now decides: a script that failed may still have left it active.
    pacefirePowerPlanReady = ownPowerPlanActive().value_or(false);
    syncPCoreAcValues(true);
    m_hooks.refreshAdvancedTaskStatus();
    updateBoosterStatus(true);
    const BoosterNotice notice = ownPowerPlanOutcome(pacefirePowerPlanReady);
    if (notice.type == QLatin1String("error"))
        m_hooks.setLastError(m_context.localizedText(notice.pl, notice.en));
    notify(notice);
}

void BoosterController::restorePreviousPowerPlan()
{
    Backend &f = facade();
    if (f.warnIfExternalWorkRunning() || f.warnIfSystemChangeRunning() || powerPlanBusy)
        return;
    const bool ownActive = ownPowerPlanActive().value_or(false);
    const PowerPlanRestore outcome = ::restorePreviousPowerPlan(m_context.settings(), ownActive);
    const bool wasReady = pacefirePowerPlanReady;
    pacefirePowerPlanReady = ownPowerPlanActive().value_or(false);
    if (pacefirePowerPlanReady != wasReady) {
        syncPCoreAcValues(false);
        m_hooks.refreshAdvancedTaskStatus();
    }
    notify(powerPlanRestoreNotice(outcome));
    updateBoosterStatus(true);
}

void BoosterController::updatePowerPlanState()
{
    const std::optional<bool> active = ownPowerPlanActive();
    if (!active || *active == pacefirePowerPlanReady)
        return;
    pacefirePowerPlanReady = *active;
    syncPCoreAcValues(false);
    m_hooks.refreshAdvancedTaskStatus();
    updateBoosterStatus(true);
}

void BoosterController::syncPCoreAcValues(bool force)
{
    if (::syncPCoreAcValues(m_context.settings(), pacefirePowerPlanReady, force, cpuHasEfficiencyClasses()))
        m_context.appendAuditLog(QStringLiteral("powerplan:p-cores"), QStringLiteral("class-1 AC values synced"));
}

// --- GPU preference ---

void BoosterController::refreshGpuPreferences()
{
    if (m_gpuListLoaded) {
        refreshGpuPreferenceStates();
        return;
    }
    if (m_gpuListWatcher)
        return;
    m_gpuListWatcher = new QFutureWatcher<QStringList>(this);
    connect(m_gpuListWatcher, &QFutureWatcherBase::finished, this, [this] {
        QFutureWatcher<QStringList> *watcher = std::exchange(m_gpuListWatcher, nullptr);
        hardwareGpus = watcher->result();
        watcher->deleteLater();
        m_gpuListLoaded = true;
        refreshGpuPreferenceStates();
        emit facade().gpuPreferencesChanged();
    });
    m_gpuListWatcher->setFuture(QtConcurrent::run(listHardwareGpus));
}

void BoosterController::refreshGpuPreferenceStates()
{
    const GpuPreferences::View view = m_gpuPreferences->view(gameProfiles, scannedGames, int(hardwareGpus.size()), isNeverGame);
    if (view.states == gpuPreferenceStates && view.entries == gpuPreferenceEntries)
        return;
    gpuPreferenceStates = view.states;
    gpuPreferenceEntries = view.entries;
    emit facade().gpuPreferencesChanged();
}

void BoosterController::setGameHighPerformanceGpu(const QString &exePath)
{
    const GpuPreferences::SetResult result =
        m_gpuPreferences->setHighPerformance(exePath, gameProfiles, scannedGames, int(hardwareGpus.size()), isNeverGame);
    if (result.outcome == GpuPreferences::SetOutcome::Ignored)
        return;
    refreshGpuPreferenceStates();
    notify(GpuPreferences::notice(result));
}

void BoosterController::undoGameHighPerformanceGpu(const QString &exePath)
{
    const GpuPreferences::UndoOutcome outcome = m_gpuPreferences->undo(exePath);
    if (outcome == GpuPreferences::UndoOutcome::Ignored)
        return;
    refreshGpuPreferenceStates();
    notify(GpuPreferences::notice(outcome));
}

// --- Kill list ---

void BoosterController::loadKillList()
{
    killList = loadedKillList(m_context.settings().value(kKillListKey).toStringList(), killListAllowList());
    emit facade().killListChanged();
}

void BoosterController::addKillListItem(const QString &name)
{
    const std::optional<QStringList> list = killListWithAdded(killList, name, killListAllowList());
    if (!list)
        return;
    killList = *list;
    m_context.settings().setValue(kKillListKey, killList);
    refreshBackgroundPolicy();
    emit facade().killListChanged();
    refreshRunningProcessesForKill();
}

void BoosterController::removeKillListItem(const QString &name)
{
    const QString key = name.trimmed().toLower();
    for (qsizetype i = killList.size() - 1; i >= 0; --i) {
        if (killList.at(i).compare(key, Qt::CaseInsensitive) == 0) {
            killList.removeAt(i);
            break;
        }
    }
    m_context.settings().setValue(kKillListKey, killList);
    refreshBackgroundPolicy();
    emit facade().killListChanged();
    refreshRunningProcessesForKill();
}

void BoosterController::refreshRunningProcessesForKill()
{
    const QSet<QString> &allowed = killListAllowList();
    runningProcessesForKill = killListRows(runningKillListProcesses(allowed), killList, allowed, killListEfficiencySet());
    emit facade().runningProcessesForKillChanged();
}

// --- Game scan ---

void BoosterController::loadScannedGamesCache()
{
    // Far above what a scan of any machine writes: a larger file is refused unread.
    constexpr qint64 kGamesCacheMaxBytes = 16 * 1024 * 1024;
    StateFile cache(gamesCachePath(), kGamesCacheMaxBytes);
    cache.setReporter(facade().stateFileReporter());
    QJsonDocument document;
    // The next scan replaces a cache that does not read; it is kept aside first, and told.
    if (cache.readJson(StateFile::JsonShape::Object, &document, gamesCacheMembers()) == StateFile::ReadStatus::Absent)
        return;
    QVariantList games;
    for (const QJsonValue &game : document.object().value(QStringLiteral("games")).toArray()) {
        if (game.isObject())
            games.append(game.toObject().toVariantMap());
    }
    scannedGames = games;
    m_knownGamesDirty = true;
}

void BoosterController::scanForGames()
{
    m_context.trackEvent(QStringLiteral("game_scan_started"), QString());
    if (scanningGames)
        return;
    scanningGames = true;
    emit facade().scanningGamesChanged();
    auto *run = new GameScanRun(this);
    m_gameScan = run;
    connect(run, &GameScanRun::finished, this, [this, run](const QString &output) {
        run->deleteLater();
        finishGameScan(output, run->failure());
    });
    run->start();
}

void BoosterController::finishGameScan(const QString &output, std::optional<GameScanFailure> failure)
{
    Backend &f = facade();
    // Empty or unreadable output leaves the games found before.
    const std::optional<QVariantList> games = parseGameScanOutput(output, isNeverGame);
    if (games) {
        scannedGames = *games;
        writeGamesCache(gamesCachePath(), scannedGames);
        m_knownGamesDirty = true;
        emit f.scannedGamesChanged();
        if (completeProfileExecutables(gameProfiles, scannedGames)) {
            saveGameProfiles();
            emit f.gameProfilesChanged();
        }
    }
    scanningGames = false;
    emit f.scanningGamesChanged();
    // The user learns why: the list left as it was would otherwise read as the scan's finding,
    // and an empty one as a machine without games.
    if (!games)
        notify(gameScanFailureNotice(failure.value_or(output.trimmed().isEmpty() ? GameScanFailure::NoAnswer : GameScanFailure::Unreadable)));
}

void BoosterController::ensureGamesScanned()
{
    if (scanningGames)
        return;
    static constexpr qint64 dayMs = 86400000;
    const QFileInfo cache(gamesCachePath());
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    if (scannedGames.isEmpty() || !cache.exists() || now - cache.lastModified().toMSecsSinceEpoch() > dayMs)
        scanForGames();
}
