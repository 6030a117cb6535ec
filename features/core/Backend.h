#pragma once

#include "playbook/PlaybookEngine.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QTimer;

class FrameCapture;
class ProcessTuner;
struct NvmlSessions;

// Called once on the GUI thread when an asynchronous PowerShell run ends: its standard output
// and its error text, both trimmed.
using PowerShellCallback = std::function<void(const QString &output, const QString &errorText)>;

// The central service of the program: one instance for the process's life, published to the
// interface as "backend". Its properties are read-only for the interface; invokable methods
// start work and signals report it. The member bodies live in the feature folders
// (features/<feature>/Backend<Topic>.cpp); this header groups the members the same way.
class Backend : public QObject
{
    Q_OBJECT

    // Settings store (features/core/BackendSettings.cpp)
    Q_PROPERTY(QVariantMap settingsMap READ settingsMap NOTIFY settingsChanged)
    Q_PROPERTY(bool minimizeToTray READ minimizeToTray NOTIFY settingsChanged)
    Q_PROPERTY(QString appLanguage READ appLanguage NOTIFY appLanguageChanged)
    Q_PROPERTY(QString appTheme READ appTheme NOTIFY appThemeChanged)

    // Application core interface (features/core/BackendInterface.cpp)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)

    // Live statistics (features/core/BackendStats.cpp)
    Q_PROPERTY(double systemHealth READ systemHealth NOTIFY systemHealthChanged)
    Q_PROPERTY(double cpuUsage READ cpuUsage NOTIFY statsUpdated)
    Q_PROPERTY(double ramUsage READ ramUsage NOTIFY statsUpdated)
    Q_PROPERTY(double ramUsedGb READ ramUsedGb NOTIFY statsUpdated)
    Q_PROPERTY(double ramTotalGb READ ramTotalGb NOTIFY statsUpdated)
    Q_PROPERTY(double gpuTemp READ gpuTemp NOTIFY statsUpdated)
    Q_PROPERTY(bool gpuTempAvailable READ gpuTempAvailable NOTIFY statsUpdated)
    Q_PROPERTY(double networkLatency READ networkLatency NOTIFY statsUpdated)
    Q_PROPERTY(bool latencyAvailable READ latencyAvailable NOTIFY statsUpdated)
    Q_PROPERTY(bool cpuSampleValid READ cpuSampleValid NOTIFY statsUpdated)
    Q_PROPERTY(double selfCpuPercent READ selfCpuPercent NOTIFY statsUpdated)
    Q_PROPERTY(double selfMemoryMb READ selfMemoryMb NOTIFY statsUpdated)
    Q_PROPERTY(bool uiActive READ uiActive NOTIFY uiActiveChanged)

    // Notifications and busy state (features/core/BackendNotifications.cpp)
    Q_PROPERTY(QString lastNotification READ lastNotification NOTIFY notificationReady)
    Q_PROPERTY(bool systemChangeRunning READ systemChangeRunning NOTIFY systemChangeRunningChanged)

    // Scheduler (features/core/BackendScheduler.cpp)
    Q_PROPERTY(QString scheduleInterval READ scheduleInterval NOTIFY scheduleIntervalChanged)
    Q_PROPERTY(bool scheduleEnabled READ scheduleEnabled NOTIFY scheduleEnabledChanged)
    Q_PROPERTY(QString scheduleNextRun READ scheduleNextRun NOTIFY scheduleNextRunChanged)
    Q_PROPERTY(QString scheduleLastRun READ scheduleLastRun NOTIFY scheduleLastRunChanged)
    Q_PROPERTY(QStringList scheduleCleanItems READ scheduleCleanItems NOTIFY scheduleCleanItemsChanged)

    // Optimization runs (features/optimization)
    Q_PROPERTY(QVariantList playbookTweaks READ playbookTweaks NOTIFY playbookChanged)
    Q_PROPERTY(QVariantList playbookCategories READ playbookCategories NOTIFY playbookChanged)
    Q_PROPERTY(int playbookCount READ playbookCount NOTIFY playbookChanged)
    Q_PROPERTY(bool playbookLoaded READ playbookLoaded NOTIFY playbookChanged)
    Q_PROPERTY(QString playbookPath READ playbookPath NOTIFY playbookChanged)
    Q_PROPERTY(bool isOptimizing READ isOptimizing NOTIFY isOptimizingChanged)
    Q_PROPERTY(bool optimizationPreflight READ optimizationPreflight NOTIFY optimizationPreflightChanged)
    Q_PROPERTY(bool advancedOptimizing READ advancedOptimizing NOTIFY advancedOptimizingChanged)
    Q_PROPERTY(QVariantMap proReport READ proReport NOTIFY proReportChanged)

    // Restore points and undo (features/restore)
    Q_PROPERTY(QString systemProtectionState READ systemProtectionState NOTIFY systemProtectionChanged)
    Q_PROPERTY(bool restoreWorking READ restoreWorking NOTIFY restoreWorkingChanged)
    Q_PROPERTY(bool undoWorking READ undoWorking NOTIFY undoStateChanged)

    // Cleaning (features/cleaning)
    Q_PROPERTY(bool cleanWorking READ cleanWorking NOTIFY cleanWorkingChanged)

    // Game booster (features/booster)
    Q_PROPERTY(QString boostMode READ boostMode NOTIFY boostModeChanged)
    Q_PROPERTY(bool ecoHelpersEnabled READ ecoHelpersEnabled NOTIFY ecoHelpersEnabledChanged)
    Q_PROPERTY(QString gameModeStatus READ gameModeStatus NOTIFY gameModeStatusChanged)
    Q_PROPERTY(QVariantList scannedGames READ scannedGames NOTIFY scannedGamesChanged)
    Q_PROPERTY(QVariantMap gameSessionReport READ gameSessionReport NOTIFY gameSessionReportChanged)
    Q_PROPERTY(QVariantList sessionHistory READ sessionHistory NOTIFY sessionHistoryChanged)
    Q_PROPERTY(bool boostingRam READ boostingRam NOTIFY boostingRamChanged)
    Q_PROPERTY(bool fpsMeasuring READ fpsMeasuring NOTIFY fpsMeasuringChanged)

    // System tools (features/systools)
    Q_PROPERTY(bool repairRunning READ repairRunning NOTIFY repairRunningChanged)

public:
    explicit Backend(QObject *parent = nullptr);
    ~Backend() override;

    // --- Settings store ---
    QVariantMap settingsMap() const;
    // The settings key "minimizeToTray", true when absent; read on each access.
    bool minimizeToTray() const;
    QString appLanguage() const { return m_appLanguage; }
    QString appTheme() const { return m_appTheme; }
    Q_INVOKABLE void setSetting(const QString &key, bool value);
    Q_INVOKABLE void resetAllSettings();
    Q_INVOKABLE void setSelection(const QString &group, const QString &name, bool selected);
    Q_INVOKABLE void setSelections(const QString &group, const QStringList &selectedNames);

    // --- Application core interface ---
    QString lastError() const { return m_lastError; }
    QString currentVersion() const { return QStringLiteral("1.1.0"); }
    Q_INVOKABLE void refreshStats();
    Q_INVOKABLE void setAppLanguage(const QString &lang);
    Q_INVOKABLE void setAppTheme(const QString &theme);
    // The page to open again after the restart as administrator.
    Q_INVOKABLE void saveReturnPage(int page);
    Q_INVOKABLE int takeReturnPage();
    // Whether this process runs elevated; asked anew on every call.
    Q_INVOKABLE bool isAdmin() const;
    // Restarts the program elevated, through the busy gates and the elevation prompt.
    Q_INVOKABLE void requestAdminElevation();
    // Quits unless the system is being changed; returns whether the program is quitting.
    Q_INVOKABLE bool requestQuit();
    Q_INVOKABLE QString formatSize(double mb) const;
    Q_INVOKABLE void copyTextToClipboard(const QString &text);
    Q_INVOKABLE void trackScreenView(int page);

    // --- Notifications and busy state ---
    QString lastNotification() const { return m_lastNotification; }
    // Computed on each read from the live task flags of the features.
    bool systemChangeRunning() const;
    bool changeTaskRunning() const;
    // Keeps the English text when the language is "en", the Polish one otherwise.
    QString localizedText(const QString &polish, const QString &english) const;
    void notifyUser(const QString &polish, const QString &english, const QString &type);
    // The busy gates: true when refused, after posting their own warning.
    bool warnIfExternalWorkRunning();
    bool warnIfSystemChangeRunning();
    bool warnIfSystemBusy(bool quitting);
    // Set by the external-activity relay while another component changes the system.
    void setExternalWork(bool active, const QString &kind);

    // --- Process and PowerShell runners ---
    // Runs a PowerShell script on the GUI thread's event loop: killed when it passes timeoutMs,
    // callback (may be empty) called once with its output and error text, one audit line when
    // audit is on. The blocking form for worker threads is runPowerShellBlocking
    // (features/core/ProcessRunner.h).
    void runPowerShellAsync(const QString &script, const PowerShellCallback &callback, int timeoutMs, bool audit);

    // --- Audit log ---
    // One line per system change, written only while the setting "auditLog" is on.
    void appendAuditLog(const QString &category, const QString &message);
    Q_INVOKABLE void exportAuditLog();

    // --- Scheduler ---
    QString scheduleInterval() const { return m_scheduleInterval; }
    bool scheduleEnabled() const { return m_scheduleEnabled; }
    QString scheduleNextRun() const { return m_scheduleNextRun; }
    QString scheduleLastRun() const { return m_scheduleLastRun; }
    QStringList scheduleCleanItems() const { return m_scheduleCleanItems; }
    Q_INVOKABLE void setScheduleInterval(const QString &interval);
    Q_INVOKABLE void setScheduleCleanItem(const QString &name, bool enabled);

    // --- Optimization runs ---
    QVariantList playbookTweaks() const { return m_playbookTweaks; }
    QVariantList playbookCategories() const { return m_playbookCategories; }
    int playbookCount() const { return int(m_playbookTweaks.size()); }
    bool playbookLoaded() const { return m_playbookLoaded; }
    QString playbookPath() const { return m_engine.catalogueRoot(); }
    // Loads the tweak catalogue into the engine and publishes it; waits while a change runs.
    Q_INVOKABLE void reloadPlaybook();
    bool isOptimizing() const { return m_isOptimizing; }
    bool optimizationPreflight() const { return m_optimizationPreflight; }
    bool advancedOptimizing() const { return m_advancedOptimizing; }
    QVariantMap proReport() const { return m_proReport; }
    void loadOptimizationLog();
    void saveOptimizationLog();

    // --- Restore points and undo ---
    QString systemProtectionState() const { return m_systemProtectionState; }
    bool restoreWorking() const { return m_restoreWorking; }
    bool undoWorking() const { return m_undoWorking; }

    // --- Cleaning ---
    bool cleanWorking() const { return m_cleanWorking; }

    // --- Game booster ---
    QString boostMode() const { return m_boostMode; }
    bool ecoHelpersEnabled() const { return m_ecoHelpersEnabled; }
    QString gameModeStatus() const { return m_gameModeStatus; }
    QVariantList scannedGames() const { return m_scannedGames; }
    QVariantMap gameSessionReport() const { return m_gameSessionReport; }
    QVariantList sessionHistory() const { return m_sessionHistory; }
    bool boostingRam() const { return m_boostingRam; }
    bool fpsMeasuring() const { return m_fpsMeasuring; }
    bool benchmarkRunning() const { return m_benchmarkRunning; }
    // Whether a game or a full-screen program is in front.
    bool gameOrFullScreenAppActive() const;
    // The name of what holds automatic work (a game, a full-screen program); empty when nothing.
    QString blockingAppName() const;

    // --- System tools ---
    bool repairRunning() const { return m_repairRunning; }

    // --- Vendor services ---
    void trackEvent(const QString &name, const QString &item);
    void scheduleAnalyticsFlush(int delayMs);
    Q_INVOKABLE void relayUsageEvent(const QString &eventName, const QString &item);

    // --- Live statistics ---
    double systemHealth() const { return m_systemHealth; }
    double cpuUsage() const { return m_cpuUsage; }
    double ramUsage() const { return m_ramUsage; }
    double ramUsedGb() const { return m_ramUsedGb; }
    double ramTotalGb() const { return m_ramTotalGb; }
    double gpuTemp() const { return m_gpuTemp; }
    bool gpuTempAvailable() const { return m_gpuTempAvailable; }
    double networkLatency() const { return m_networkLatency; }
    bool latencyAvailable() const { return m_latencyAvailable; }
    bool cpuSampleValid() const { return m_cpuSampleValid; }
    double selfCpuPercent() const { return m_selfCpuPercent; }
    double selfMemoryMb() const { return m_selfMemoryMb; }
    bool uiActive() const { return m_uiActive; }
    Q_INVOKABLE void setUiActive(bool active);
    // The tray icon's tooltip of the moment.
    QString trayTooltipText() const;

    // --- Start-up wiring read by the other services ---
    bool proOptimizing() const { return m_proOptimizing; }

    PlaybookEngine &engine() { return m_engine; }
    QSettings &settings() { return m_settings; }

signals:
    void settingsChanged();
    void appLanguageChanged();
    void appThemeChanged();
    void lastErrorChanged();
    void systemHealthChanged();
    void statsUpdated();
    void uiActiveChanged();
    void trayTooltipUpdated(const QString &tip);
    void trayMessageRequested(const QString &title, const QString &message);
    // The window shell shows, raises and activates the window.
    void showWindowRequested();
    // An operation needs administrator rights; the window shell offers the restart.
    void adminRequired(const QString &operation);
    void notificationReady(const QString &message, const QString &type);
    void systemChangeRunningChanged();
    void scheduleIntervalChanged();
    void scheduleEnabledChanged();
    void scheduleNextRunChanged();
    void scheduleLastRunChanged();
    void scheduleCleanItemsChanged();
    void isOptimizingChanged();
    void optimizationPreflightChanged();
    void advancedOptimizingChanged();
    void proReportChanged();
    void playbookChanged();
    void systemProtectionChanged();
    void restoreWorkingChanged();
    void undoStateChanged();
    void cleanWorkingChanged();
    void boostModeChanged();
    void ecoHelpersEnabledChanged();
    void gameModeStatusChanged();
    void scannedGamesChanged();
    void gameProfilesChanged();
    void gameSessionReportChanged();
    void sessionHistoryChanged();
    void boostingRamChanged();
    void fpsMeasuringChanged();
    void fpsSampleChanged();
    void repairRunningChanged();
    void quickOptimizationChanged();
    void quickOptimizationFinished(const QVariantMap &result);
    void feedbackPromptRequested();

private:
    // Tests set task flags directly to reach states a real run passes through only briefly.
    friend class BackendTestAccess;

    // Construction helpers (features/core/Backend.cpp)
    void onAboutToQuit();
    void onSystemChangeRunningChangedForGuard();
    void loadSessionHistory();

    // Settings defaults and migrations at start-up (features/core/BackendStartupSettings.cpp)
    void importOlderSettingsStore();
    void applyStartupSettingsEarly(); // items 1 to 6
    void applyStartupSettingsSchedule(); // items 7 to 13
    QString systemLanguageSetting() const;
    QString windowsThemeSetting() const;

    // Application core interface (features/core/BackendInterface.cpp)
    void setLastError(const QString &text);
    // Stores a choice of the interface (language, theme) and queues its usage event; false when
    // value is not one of the allowed ones or is the current one.
    bool switchChoice(QString &current, const QString &value, const QStringList &allowed, const QString &key,
                      const QString &usageEvent);

    // Notifications and busy state (features/core/BackendNotifications.cpp)
    void updateSystemChangeRunning();
    void postExternalWorkWarning(bool quitting, bool fromBusyGate);

    // Autostart entry (features/core/BackendAutostart.cpp)
    bool applyAutostart(bool enable, bool approve);
    bool autostartDisabledInWindows() const;
    void syncAutostartAtStart();

    // Deferral of automatic tasks (features/core/BackendDeferral.cpp)
    void warnTasksHeldLong(const QString &name);

    // Scheduler (features/core/BackendScheduler.cpp)
    void schedulerTick();
    void computeScheduleNextRun();

    // Audit log (features/core/BackendAuditLog.cpp)
    void openAuditLog();
    void rotateAuditLog();

    // Live statistics and slow probe (features/core/BackendStats.cpp)
    void sampleStats();
    void sampleSystemCpu(double *usage);
    void maybeStartSlowProbe(bool force);
    qint64 ownProcessCpuTime() const;

    // Start-up recovery (features/core/BackendRecovery.cpp)
    void runStartupRecovery();

    // Optimization runs (features/optimization)
    void onOptimizationStep();
    void onProOptStep();
    void updateSchedulerTimer();
    void runAutoOptimizeIfDue();

    // Quick optimization and tweak guard (features/quick)
    void loadQuickState();
    void tweakGuardTimerTick();
    void requestTweakGuardCheck(bool manual);

    // Cleaning (features/cleaning)
    void onCleanStep();
    bool requestClean(const QStringList &items, bool scheduled);

    // Game booster (features/booster)
    void detectRunningGame();
    void endBoostSession();
    void loadGameProfiles();
    void refreshGpuPreferenceStates();
    void loadKillList();
    void refreshBackgroundPolicy();
    void updateBoosterStatus(bool force);
    void syncPCoreAcValues(bool force);

    // Vendor services (features/vendor)
    void checkForUpdates();
    void checkUpdateOutcome();
    void retryUpdateInstall();
    void cancelUpdateDownload();
    void maybeRequestFeedbackPrompt(bool forced);
    void flushAnalytics();

    // Members, in the order they are built. The playbook engine and the settings come first;
    // the process tuner and the NVML sessions are released after every task was awaited.
    PlaybookEngine m_engine;
    QNetworkAccessManager *m_network = nullptr;
    QSettings m_settings;
    std::unique_ptr<NvmlSessions> m_nvml;
    std::unique_ptr<ProcessTuner> m_processTuner;
    std::unique_ptr<FrameCapture> m_frameCapture;

    QTimer *m_stepTimer = nullptr;
    QTimer *m_proStepTimer = nullptr;
    QTimer *m_statsTimer = nullptr;
    QTimer *m_slowProbeTimer = nullptr;
    QTimer *m_gameDetectTimer = nullptr;
    QTimer *m_cleanStepTimer = nullptr;
    QTimer *m_feedbackTimer = nullptr;
    QTimer *m_updateTimer = nullptr;
    QTimer *m_updateRetryTimer = nullptr;
    QTimer *m_statsRefreshTimer = nullptr;
    QTimer *m_schedulerTimer = nullptr;
    QTimer *m_tweakGuardTimer = nullptr;
    QTimer *m_analyticsFlushTimer = nullptr;

    std::shared_ptr<std::atomic<bool>> m_scanCancel;
    std::shared_ptr<std::atomic<bool>> m_cleanCancel;

    QElapsedTimer m_probeClock;
    QElapsedTimer m_selfCpuClock;
    qint64 m_selfCpuTime = 0;
    bool m_statsRefreshPending = false;
    bool m_uiActive = false;
    double m_systemHealth = 0.0;
    double m_cpuUsage = 0.0;
    double m_ramUsage = 0.0;
    double m_ramUsedGb = 0.0;
    double m_ramTotalGb = 0.0;
    double m_gpuTemp = 0.0;
    bool m_gpuTempAvailable = false;
    double m_networkLatency = 0.0;
    bool m_latencyAvailable = false;
    bool m_cpuSampleValid = false;
    double m_selfCpuPercent = 0.0;
    double m_selfMemoryMb = 0.0;

    // Settings mirrored in members
    QString m_appLanguage;
    QString m_appTheme;
    QString m_lastNotification;
    QString m_lastError;
    bool m_systemChangeRunning = false;

    // Audit log
    bool m_auditLogEnabled = false;
    std::unique_ptr<QFile> m_auditFile;
    // Started (the machine's tick count) when a rotation failed; none is tried again for a
    // minute after one. Empty while no rotation has failed.
    std::optional<quint64> m_auditRotateClock;
    // Another component (Disk Cleanup handlers, game-leftover removal, a Windows-tools task)
    // changes the system; set by the external-activity relay.
    bool m_externalWorkActive = false;
    QString m_externalWorkKind;

    // Scheduler
    QString m_scheduleInterval = QStringLiteral("off");
    bool m_scheduleEnabled = false;
    QString m_scheduleNextRun;
    QString m_scheduleLastRun;
    QStringList m_scheduleCleanItems;

    // Optimization runs
    QVariantList m_playbookTweaks;
    QVariantList m_playbookCategories;
    bool m_playbookLoaded = false;
    bool m_isOptimizing = false;
    bool m_optimizationPreflight = false;
    bool m_optimizationStepInFlight = false;
    bool m_advancedOptimizing = false;
    bool m_advancedPreflight = false;
    bool m_advancedStepInFlight = false;
    bool m_proOptimizing = false;
    QVariantMap m_proReport;

    // Restore points and undo
    QString m_systemProtectionState = QStringLiteral("unknown");
    bool m_restoreWorking = false;
    bool m_undoWorking = false;

    // Quick optimization and tweak guard
    QJsonObject m_quickState;
    bool m_quickOptimizing = false;
    bool m_tweakGuardCheckPending = false;

    // Cleaning
    bool m_cleanWorking = false;
    // A cleaning request waits for the user to confirm the Downloads folder.
    bool m_cleanConfirmPending = false;
    int m_cleanItemIndex = -1;

    // Game booster
    QString m_boostMode = QStringLiteral("balanced");
    bool m_ecoHelpersEnabled = true;
    quint32 m_detectedGamePid = 0;
    QString m_gameModeStatus = QStringLiteral("off");
    QVariantList m_scannedGames;
    QVariantMap m_gameSessionReport;
    QVariantList m_sessionHistory;
    QVariantMap m_gpuPreferenceBackups;
    bool m_gameDataChanged = true;
    bool m_boostingRam = false;
    bool m_benchmarkRunning = false;
    bool m_fpsMeasuring = false;
    bool m_fpsPaused = false;
    int m_fpsGeneration = 0;
    bool m_powerPlanBusy = false;
    bool m_pacefirePowerPlanReady = false;

    // System tools
    bool m_repairRunning = false;

    // Vendor services
    QJsonArray m_analyticsQueue;
};
