#pragma once

#include "features/booster/BenchmarkReportFolder.h"
#include "features/booster/BoostSession.h"
#include "features/booster/FpsMeasurement.h"
#include "features/booster/GameDetection.h"
#include "features/booster/RamBoost.h"
#include "features/booster/SessionHistory.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class BenchmarkRun;
class Backend;
class FrameCapture;
class GameScanRun;
enum class GameScanFailure;
class GpuPreferences;
class BoostTuning;
class SessionInsightProbes;
struct BoosterNotice;
struct NvmlSessions;
template <typename T>
class QFutureWatcher;

// The game booster behind the facade: the switch and its detection tick, the boost session with
// the process tuner (on its own thread) and its journal, its insight probes, the session history, the boost modes and
// game profiles, and the tools beside it (frame rate, benchmark, RAM boost, power plans, GPU
// preference, kill list, game scan, profile import and export). It emits the facade's signals;
// what it needs of the facade's own state comes through FacadeHooks.
class BoosterController : public QObject
{
    Q_OBJECT

public:
    // What the booster asks of the facade beyond the shared context.
    struct FacadeHooks
    {
        std::function<void(const QString &text)> setLastError;
        // A busy flag of the booster changed.
        std::function<void()> systemChangeRunningChanged;
        std::function<void()> refreshAdvancedTaskStatus;
        std::function<void()> sampleStats;
    };

    // nvml outlives the controller; its insight session serves the session probes.
    BoosterController(AppContext &context, NvmlSessions &nvml, FacadeHooks hooks);
    ~BoosterController() override;

    // --- Switch, detection and sessions ---
    void toggleGameMode();
    // The detection tick: every 3 s while the booster is on, and once when it is switched on.
    void detectRunningGame();
    void endBoostSession();
    void refreshBackgroundPolicy();
    void updateBoosterStatus(bool force);
    QString boosterPolicy() const;
    QString shieldStatus() const;
    void setBoostMode(const QString &mode);
    void setEcoHelpersEnabled(bool enabled);
    void openGamingSettings(const QString &page);
    const KnownGames &knownGames();
    void clearSessionHistory();
    // Everything the booster keeps in the settings back to its default (the facade removed the
    // keys already).
    void resetSettings();
    // What holds automatic work: the name of a running game that counts as in use, and whether
    // the boosted game counts as in use.
    QString runningGameInUse();
    bool boostedGameInUse();
    // Ends the measurement and the session: at quit, and when the facade goes (which also waits
    // for the jobs that still run).
    void stop(bool destroying);

    // --- Profiles ---
    void loadGameProfiles();
    void saveGameProfiles();
    void setGameProfile(const QString &game, const QString &profile);
    void removeGameProfile(const QString &game);
    void optimizeGame(const QString &gameName);
    QString exportGameProfiles();
    void importGameProfiles(const QString &json);

    // --- Tools ---
    void startFpsMeasurement();
    void stopFpsMeasurement();
    void runBenchmark();
    void openBenchmarkReport();
    void boostRAM();
    void createPacefirePowerPlan();
    void restorePreviousPowerPlan();
    void updatePowerPlanState();
    void syncPCoreAcValues(bool force);
    void refreshGpuPreferences();
    void refreshGpuPreferenceStates();
    void setGameHighPerformanceGpu(const QString &exePath);
    void undoGameHighPerformanceGpu(const QString &exePath);
    void loadKillList();
    void addKillListItem(const QString &name);
    void removeKillListItem(const QString &name);
    void refreshRunningProcessesForKill();
    void scanForGames();
    void ensureGamesScanned();

    // The published state, read by the facade's getters.
    QString boostMode = QStringLiteral("balanced");
    bool ecoHelpersEnabled = true;
    bool gameModeActive = false;
    QString detectedGame;
    QString gameModeStatus = QStringLiteral("off");
    QVariantMap gameSessionReport;
    QVariantList gameProfiles;
    QVariantList scannedGames;
    bool scanningGames = false;
    QStringList killList;
    QVariantList runningProcessesForKill;
    QStringList hardwareGpus;
    QVariantMap gpuPreferenceStates;
    QVariantList gpuPreferenceEntries;
    bool boostingRam = false;
    QString ramBoostStatus;
    double ramBoostFreedMb = 0.0;
    double ramBoostAvailableGainMb = 0.0;
    bool benchmarkRunning = false;
    int benchmarkProgress = 0;
    QString benchmarkStep;
    QVariantMap benchmarkResults;
    bool powerPlanBusy = false;
    bool pacefirePowerPlanReady = false;
    FpsMeasurement fps;

    const BoostSession &session() const { return m_session; }
    const QVariantList &sessionHistory() const { return m_history.entries(); }
    BoostTuning &tuning() const { return *m_tuning; }
    // A detection or a policy pass is on the tuner's thread, or its answer on the way.
    bool tuningInFlight() const { return m_detectionInFlight || m_passInFlight; }
    SessionInsightProbes &insights() { return *m_insights; }
    const QTimer &detectTimer() const { return m_detectTimer; }
    // Starts a session as the detection tick would, for tests that set up a boosted game.
    void startBoostSession(quint32 pid, const QString &name, const QList<ProcessEntry> &processes);

private:
    Backend &facade();
    // The session's policy pass over the tick's snapshot, or over a fresh one the tuner's thread
    // takes.
    void tickBoostSession(std::optional<QList<ProcessEntry>> processes);
    // The rest of a detection tick, on the GUI thread, with the snapshot the tuner's thread took.
    void onGameDetected(const QList<ProcessEntry> &processes, const DetectedGame &chosen);
    void notify(const BoosterNotice &notice);
    void setDetectedGame(const QString &name);
    void markGamesChanged();
    void emitSampleSignals(const FpsMeasurement::Applied &applied);
    void stopCapture();
    void finishBenchmark(const QVariantMap &results);
    void finishRamBoost();
    void finishPowerPlanScript();
    void finishGameScan(const QString &output, std::optional<GameScanFailure> failure);
    void afterProfilesChanged(bool refreshPolicy);
    void loadScannedGamesCache();

    AppContext &m_context;
    FacadeHooks m_hooks;
    std::unique_ptr<BoostTuning> m_tuning;
    BoostSession m_session;
    // The session the pass in flight belongs to; a start counts a new one.
    quint64 m_sessionSerial = 0;
    bool m_detectionInFlight = false;
    bool m_passInFlight = false;
    // A tick came while a pass ran: one more pass follows it.
    bool m_passPending = false;
    std::unique_ptr<SessionInsightProbes> m_insights;
    SessionHistory m_history;
    QTimer m_detectTimer;
    QString m_statusSignature;
    KnownGames m_knownGames;
    bool m_knownGamesDirty = true;

    std::unique_ptr<FrameCapture> m_capture;
    BenchmarkReportFolder m_reportFolder;
    QPointer<BenchmarkRun> m_benchmark;
    QFutureWatcher<RamBoostResult> *m_ramBoostWatcher = nullptr;
    QFutureWatcher<QStringList> *m_gpuListWatcher = nullptr;
    bool m_gpuListLoaded = false;
    std::unique_ptr<GpuPreferences> m_gpuPreferences;
    QPointer<GameScanRun> m_gameScan;
};
