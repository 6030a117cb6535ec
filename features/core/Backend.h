#pragma once

#include "platform/SystemCounters.h"
#include "platform/TickTimer.h"
#include "platform/statefile/SettingsFile.h"
#include "platform/statefile/StateFile.h"

#include <QFutureWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QTimer;

class AppContext;
class BoosterController;
class BusyRegistry;
class CauseNotices;
class CleaningController;
class OptimizationController;
class PlaybookEngine;
class QuickController;
class RestoreController;
class StatsController;
class SystemToolsController;
class TweakGuardController;
class UpdatesController;
struct NvmlSessions;
struct PlaybookResult;
struct PlaybookTweak;
struct QuickInputs;
struct QuickStep;
struct RestoreJobResult;
struct SlowProbeResult;

// Deletes what a feature owns behind the facade. Each operator is defined in its feature's
// folder, so that the facade holds the object without including the feature's header.
struct ControllerDeleter
{
    void operator()(QuickController *controller) const;
    void operator()(StatsController *controller) const;
    void operator()(TweakGuardController *controller) const;
    void operator()(BoosterController *controller) const;
    void operator()(UpdatesController *controller) const;
    void operator()(SystemToolsController *controller) const;
    void operator()(CleaningController *controller) const;
    void operator()(OptimizationController *controller) const;
    void operator()(RestoreController *controller) const;
};
template <class T>
using ControllerPtr = std::unique_ptr<T, ControllerDeleter>;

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
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayAvailableChanged)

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

    // Scheduler (features/cleaning/BackendScheduler.cpp)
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
    Q_PROPERTY(bool optimizationDone READ optimizationDone NOTIFY optimizationDoneChanged)
    Q_PROPERTY(bool optimizationPreflight READ optimizationPreflight NOTIFY optimizationPreflightChanged)
    Q_PROPERTY(QVariantMap taskStatus READ taskStatus NOTIFY taskStatusChanged)
    Q_PROPERTY(int appliedChangesCount READ appliedChangesCount NOTIFY appliedChangesCountChanged)
    Q_PROPERTY(QVariantList advancedSteps READ advancedSteps CONSTANT)
    Q_PROPERTY(bool advancedOptimizing READ advancedOptimizing NOTIFY advancedOptimizingChanged)
    Q_PROPERTY(bool advancedPreflight READ advancedPreflight NOTIFY advancedOptimizingChanged)
    Q_PROPERTY(QVariantMap advancedTaskStatus READ advancedTaskStatus NOTIFY advancedTaskStatusChanged)
    Q_PROPERTY(bool proOptimizing READ proOptimizing NOTIFY proOptimizingChanged)
    Q_PROPERTY(QVariantMap proTaskStatus READ proTaskStatus NOTIFY proTaskStatusChanged)
    Q_PROPERTY(QVariantMap proReport READ proReport NOTIFY proReportChanged)
    Q_PROPERTY(QVariantList optimizationLog READ optimizationLog NOTIFY optimizationLogChanged)
    Q_PROPERTY(QString lastOptimizationTime READ lastOptimizationTime NOTIFY optimizationLogChanged)
    Q_PROPERTY(QVariantMap lastPerformanceReport READ lastPerformanceReport NOTIFY performanceReportChanged)

    // Restore points and undo (features/restore)
    Q_PROPERTY(bool restoreWorking READ restoreWorking NOTIFY restoreWorkingChanged)
    Q_PROPERTY(bool restoreDone READ restoreDone NOTIFY restoreDoneChanged)
    Q_PROPERTY(QVariantList restorePoints READ restorePoints NOTIFY restorePointsChanged)
    Q_PROPERTY(QString systemProtectionState READ systemProtectionState NOTIFY systemProtectionStateChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStateChanged)
    Q_PROPERTY(bool canUndoAdvanced READ canUndoAdvanced NOTIFY undoStateChanged)
    Q_PROPERTY(bool undoWorking READ undoWorking NOTIFY undoStateChanged)

    // Quick optimization and tweak guard (features/quick, features/tweakguard)
    Q_PROPERTY(QVariantMap tweakGuard READ tweakGuard NOTIFY tweakGuardChanged)
    Q_PROPERTY(QVariantMap quickOptimizationPlan READ quickOptimizationPlan NOTIFY quickOptimizationPlanChanged)
    Q_PROPERTY(QVariantMap quickOptimization READ quickOptimization NOTIFY quickOptimizationChanged)
    Q_PROPERTY(bool quickOptimizing READ quickOptimizing NOTIFY quickOptimizationChanged)
    Q_PROPERTY(bool canUndoQuick READ canUndoQuick NOTIFY undoStateChanged)

    // Cleaning (features/cleaning)
    Q_PROPERTY(QVariantMap cleanCatalogue READ cleanCatalogue CONSTANT)
    Q_PROPERTY(QVariantMap cleanSizes READ cleanSizes NOTIFY cleanSizesChanged)
    Q_PROPERTY(bool cleaningScanning READ cleaningScanning NOTIFY cleaningScanningChanged)
    Q_PROPERTY(bool cleanWorking READ cleanWorking NOTIFY cleanWorkingChanged)
    Q_PROPERTY(double cleanedMb READ cleanedMb NOTIFY cleanedMbChanged)
    Q_PROPERTY(double cleanProgress READ cleanProgress NOTIFY cleanProgressChanged)
    Q_PROPERTY(bool cleanCancelling READ cleanCancelling NOTIFY cleanProgressChanged)
    Q_PROPERTY(double cleanTrashedMb READ cleanTrashedMb NOTIFY cleanProgressChanged)
    Q_PROPERTY(QVariantList cleanNotes READ cleanNotes NOTIFY cleanProgressChanged)
    Q_PROPERTY(QString currentCleaningItem READ currentCleaningItem NOTIFY currentCleaningItemChanged)
    Q_PROPERTY(bool shaderResetSuggested READ shaderResetSuggested NOTIFY shaderResetSuggestedChanged)

    // Game booster (features/booster)
    Q_PROPERTY(QString boostMode READ boostMode NOTIFY boostModeChanged)
    Q_PROPERTY(bool ecoHelpersEnabled READ ecoHelpersEnabled NOTIFY ecoHelpersEnabledChanged)
    Q_PROPERTY(bool gameModeActive READ gameModeActive NOTIFY gameModeActiveChanged)
    Q_PROPERTY(QString detectedGame READ detectedGame NOTIFY detectedGameChanged)
    Q_PROPERTY(QString gameModeStatus READ gameModeStatus NOTIFY gameModeStatusChanged)
    Q_PROPERTY(QString boosterPolicy READ boosterPolicy NOTIFY gameModeStatusChanged)
    Q_PROPERTY(QVariantMap gameSessionReport READ gameSessionReport NOTIFY gameModeStatusChanged)
    Q_PROPERTY(bool gamePriorityApplied READ gamePriorityApplied NOTIFY gameModeStatusChanged)
    Q_PROPERTY(bool gameQosApplied READ gameQosApplied NOTIFY gameModeStatusChanged)
    Q_PROPERTY(int ecoBackgroundProcesses READ ecoBackgroundProcesses NOTIFY gameModeStatusChanged)
    Q_PROPERTY(int memoryShieldProcesses READ memoryShieldProcesses NOTIFY gameModeStatusChanged)
    Q_PROPERTY(int limitedBackgroundProcesses READ limitedBackgroundProcesses NOTIFY gameModeStatusChanged)
    Q_PROPERTY(bool powerPlanCanRestore READ powerPlanCanRestore NOTIFY gameModeStatusChanged)
    Q_PROPERTY(bool pacefirePowerPlanReady READ pacefirePowerPlanReady NOTIFY gameModeStatusChanged)
    Q_PROPERTY(QString shieldStatus READ shieldStatus CONSTANT)
    Q_PROPERTY(QVariantList sessionHistory READ sessionHistory NOTIFY sessionHistoryChanged)
    Q_PROPERTY(QStringList hardwareGpus READ hardwareGpus NOTIFY gpuPreferencesChanged)
    Q_PROPERTY(QVariantMap gpuPreferenceStates READ gpuPreferenceStates NOTIFY gpuPreferencesChanged)
    Q_PROPERTY(QVariantList gpuPreferenceEntries READ gpuPreferenceEntries NOTIFY gpuPreferencesChanged)
    Q_PROPERTY(QVariantList gameProfiles READ gameProfiles NOTIFY gameProfilesChanged)
    Q_PROPERTY(QVariantList scannedGames READ scannedGames NOTIFY scannedGamesChanged)
    Q_PROPERTY(bool scanningGames READ scanningGames NOTIFY scanningGamesChanged)
    Q_PROPERTY(QStringList killList READ killList NOTIFY killListChanged)
    Q_PROPERTY(QVariantList runningProcessesForKill READ runningProcessesForKill NOTIFY runningProcessesForKillChanged)
    Q_PROPERTY(bool boostingRam READ boostingRam NOTIFY boostingRamChanged)
    Q_PROPERTY(QString ramBoostStatus READ ramBoostStatus NOTIFY ramBoostStatusChanged)
    Q_PROPERTY(double ramBoostFreedMb READ ramBoostFreedMb NOTIFY ramBoostStatusChanged)
    Q_PROPERTY(double ramBoostAvailableGainMb READ ramBoostAvailableGainMb NOTIFY ramBoostStatusChanged)
    Q_PROPERTY(bool fpsMeasuring READ fpsMeasuring NOTIFY fpsMeasuringChanged)
    Q_PROPERTY(double realFps READ realFps NOTIFY realFpsChanged)
    Q_PROPERTY(bool fpsUnsupported READ fpsUnsupported NOTIFY fpsUnsupportedChanged)
    Q_PROPERTY(double fpsSampleMin READ fpsSampleMin NOTIFY fpsSampleChanged)
    Q_PROPERTY(double fpsSampleAvg READ fpsSampleAvg NOTIFY fpsSampleChanged)
    Q_PROPERTY(double fpsSampleMax READ fpsSampleMax NOTIFY fpsSampleChanged)
    Q_PROPERTY(int fpsSampleFrames READ fpsSampleFrames NOTIFY fpsSampleChanged)
    Q_PROPERTY(double fpsLow1 READ fpsLow1 NOTIFY fpsSampleChanged)
    Q_PROPERTY(double fpsLow01 READ fpsLow01 NOTIFY fpsSampleChanged)
    Q_PROPERTY(bool fpsLow01Available READ fpsLow01Available NOTIFY fpsSampleChanged)
    Q_PROPERTY(int fpsStutters READ fpsStutters NOTIFY fpsSampleChanged)
    Q_PROPERTY(double displayRefreshHz READ displayRefreshHz NOTIFY fpsSampleChanged)
    Q_PROPERTY(bool fpsPaused READ fpsPaused NOTIFY fpsSampleChanged)
    Q_PROPERTY(bool benchmarkRunning READ benchmarkRunning NOTIFY benchmarkRunningChanged)
    Q_PROPERTY(int benchmarkProgress READ benchmarkProgress NOTIFY benchmarkProgressChanged)
    Q_PROPERTY(QString benchmarkStep READ benchmarkStep NOTIFY benchmarkProgressChanged)
    Q_PROPERTY(QVariantMap benchmarkResults READ benchmarkResults NOTIFY benchmarkResultsChanged)

    // System tools (features/systools)
    Q_PROPERTY(QVariantList systemInfoDetailed READ systemInfoDetailed NOTIFY systemInfoDetailedChanged)
    Q_PROPERTY(bool systemInfoLoading READ systemInfoLoading NOTIFY systemInfoLoadingChanged)
    // Why the last scan's answer gave no rows: "answerTooLarge", or empty.
    Q_PROPERTY(QString systemInfoError READ systemInfoError NOTIFY systemInfoDetailedChanged)
    Q_PROPERTY(QVariantList diskHealthData READ diskHealthData NOTIFY diskHealthDataChanged)
    Q_PROPERTY(QString diskHealthError READ diskHealthError NOTIFY diskHealthDataChanged)
    Q_PROPERTY(QVariantList diskDriveLetters READ diskDriveLetters NOTIFY diskDriveLettersChanged)
    Q_PROPERTY(bool scanningDisks READ scanningDisks NOTIFY scanningDisksChanged)
    Q_PROPERTY(QVariantList startupItems READ startupItems NOTIFY startupItemsChanged)
    Q_PROPERTY(bool scanningStartup READ scanningStartup NOTIFY scanningStartupChanged)
    Q_PROPERTY(QVariantList gameReadiness READ gameReadiness NOTIFY gameReadinessChanged)
    Q_PROPERTY(int gameReadinessChecksOk READ gameReadinessChecksOk NOTIFY gameReadinessChanged)
    Q_PROPERTY(int gameReadinessChecksTotal READ gameReadinessChecksTotal NOTIFY gameReadinessChanged)
    Q_PROPERTY(bool gameReadinessScanning READ gameReadinessScanning NOTIFY gameReadinessScanningChanged)
    Q_PROPERTY(QVariantList netDiagResults READ netDiagResults NOTIFY netDiagResultsChanged)
    Q_PROPERTY(bool netDiagRunning READ netDiagRunning NOTIFY netDiagRunningChanged)
    Q_PROPERTY(QVariantList repairResults READ repairResults NOTIFY repairResultsChanged)
    Q_PROPERTY(bool repairRunning READ repairRunning NOTIFY repairRunningChanged)

    // Vendor services (features/updates)
    Q_PROPERTY(bool updateChecking READ updateChecking NOTIFY updateCheckingChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY updateRequiredChanged)
    Q_PROPERTY(QString updateError READ updateError NOTIFY updateErrorChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY updateDataChanged)
    Q_PROPERTY(QString updateUrl READ updateUrl NOTIFY updateDataChanged)
    Q_PROPERTY(QString updateNotesPl READ updateNotesPl NOTIFY updateDataChanged)
    Q_PROPERTY(QString updateNotesEn READ updateNotesEn NOTIFY updateDataChanged)
    Q_PROPERTY(bool feedbackSending READ feedbackSending NOTIFY feedbackSendingChanged)

public:
    // Which changes an undo takes back: the normal undo of the optimization page, the advanced
    // steps, or the last one-click optimization.
    enum class UndoScope { Normal = 0, Advanced = 1, Quick = 2 };
    // What an undo did, by item name: each item lands in exactly one of the first five lists.
    struct UndoOutcome
    {
        // Taken back: at least one value changed back (or nothing was left to take back).
        QStringList reverted;
        // Its records were settled, but every value already held its previous state, so nothing
        // changed back: not counted as reverted.
        QStringList unchanged;
        // At least one change was not taken back and keeps its snapshot.
        QStringList failed;
        // A change cannot be rolled back automatically; only a Windows restore point can.
        QStringList restorePointOnly;
        // Every change it recorded was of a service or scheduled task that no longer exists:
        // its records ended with nothing left to put back. Not counted as reverted.
        QStringList gone;
        // Beside the lists above, not instead of them: the items taken back (reverted, unchanged
        // or gone) of which some change found its service or scheduled task gone. An item that
        // failed or needs the restore point is named there and not here.
        QStringList targetsGone;
        // The record that a change was taken back could not be put on disk (diskFull: for want
        // of room): refused, nothing was taken back; stopped, the undo went no further than the
        // item that met it (whose records stay on disk, so that a later undo puts the same
        // values back again) and the items after it keep their records.
        bool refused = false;
        bool stopped = false;
        bool diskFull = false;
        qsizetype notReached = 0;
    };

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
    // Every way out of the program: the window's and the tray's quit (through requestQuit), the
    // restart as administrator, the update's installation and the desktop session's end. Ends
    // the event loop at once, or, while work that holds the quit runs (BusyGate::QuitHold),
    // takes the program out of sight (quitDeferred) and ends the loop once that work has ended;
    // kQuitHoldLimitMs bounds the wait should such work never say so.
    void quitProgram();
    // Work that holds the quit has ended: a quit that waited for it goes on (AppContext).
    void continueQuit();
    // A quit waits for work that holds it.
    bool quitDeferredNow() const { return m_quitDeferred; }
    // Longer than the longest deadline of work that holds the quit (a review's 15 s).
    static constexpr int kQuitHoldLimitMs = 20000;
    // Whether the program's icon shows in the desktop's notification area, told by the tray once
    // it is put up; false until then. Without it a hidden window could not be brought back.
    bool trayAvailable() const { return m_trayAvailable; }
    void setTrayAvailable(bool available);
    Q_INVOKABLE QString formatSize(double mb) const;
    Q_INVOKABLE void copyTextToClipboard(const QString &text);
    // Whether an installed font draws every character of the text in the interface's font: a
    // symbol none draws falls back to the icon font's glyph of the same meaning.
    Q_INVOKABLE bool glyphDrawable(const QString &text) const;
    Q_INVOKABLE void trackScreenView(int page);

    // --- Notifications and busy state ---
    QString lastNotification() const { return m_lastNotification; }
    // Computed on each read from the live task flags of the features.
    bool systemChangeRunning() const;
    bool changeTaskRunning() const;
    // Keeps the English text when the language is "en", the Polish one otherwise.
    QString localizedText(const QString &polish, const QString &english) const;
    void notifyUser(const QString &polish, const QString &english, const QString &type);
    // An action's own message of the cause its change met (a full disk, a folder that may not be
    // written; UnsavedRecordText::causeKey): told once per action, in place of the reports of the
    // files that met the same cause on the way. False when the cause was told already.
    bool notifyCause(const QString &cause, const QString &polish, const QString &english, const QString &type);
    // The cause is told by a message of the action's own that the caller posts whatever else was
    // told (a run's summary): the files' reports of it are not told.
    void claimCause(const QString &cause);
    // The busy gates: true when refused, after posting their own warning.
    bool warnIfExternalWorkRunning();
    bool warnIfSystemChangeRunning();
    bool warnIfSystemBusy(bool quitting);
    // Set by the external-activity relay while another component changes the system.
    void setExternalWork(bool active, const QString &kind);
    // Another component changes the system (set through setExternalWork).
    bool externalWorkActive() const { return m_externalWorkActive; }

    // --- Deferral of automatic tasks ---
    // The name of what holds automatic work (a full-screen program, a running game); empty when
    // nothing does.
    QString blockingAppName();
    // Whether the game of the boost session counts as in use.
    bool detectedGameVisible();
    // Whether a game or a full-screen program is in front.
    bool gameOrFullScreenAppActive();
    // Whether automatic work (update installation, scheduled cleaning, automatic optimization…)
    // must wait: other work changes the system, or a game or full-screen program is in use.
    bool shouldDeferAutomaticTasks();
    // Called with the current blocking name whenever an automatic task is held or let go; warns
    // once when the hold has lasted six hours.
    void warnTasksHeldLong(const QString &name);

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
    QString scheduleInterval() const;
    bool scheduleEnabled() const;
    QString scheduleNextRun() const;
    QString scheduleLastRun() const;
    QStringList scheduleCleanItems() const;
    Q_INVOKABLE void setScheduleInterval(const QString &interval);
    Q_INVOKABLE void setScheduleCleanItem(const QString &name, bool enabled);

    // --- Live statistics ---
    double systemHealth() const;
    double cpuUsage() const;
    double ramUsage() const;
    double ramUsedGb() const;
    double ramTotalGb() const;
    double gpuTemp() const;
    bool gpuTempAvailable() const;
    double networkLatency() const;
    bool latencyAvailable() const;
    bool cpuSampleValid() const;
    double selfCpuPercent() const;
    double selfMemoryMb() const;
    bool uiActive() const;
    Q_INVOKABLE void setUiActive(bool active);
    // The tray icon's tooltip of the moment.
    QString trayTooltipText() const;
    // The health score from the figures available now, 0..1.
    double computeSystemHealth() const;
    // What other features ask of the live statistics: a sample now, a slow probe now (unless
    // one runs), the slow probe pacing kept while a run lasts and let go after it unless the
    // window is active, the age of the slow figures (-1 while missing), the score taken again
    // (its change signal is the caller's), and their own steps after a resume or a sample, or
    // their wish for fresh figures while the window is hidden.
    void sampleStats();
    void startSlowProbe(bool force);
    void keepSlowProbePacing();
    void releaseSlowProbePacing();
    bool slowProbeRunning() const;
    qint64 gpuTempAgeMs() const;
    qint64 latencyAgeMs() const;
    void rescoreSystemHealth();
    void onStatsResume(std::function<void()> step);
    void afterStatsSample(std::function<void()> step);
    void wantFreshStats(std::function<bool()> wanted);

    // --- Optimization runs ---
    QVariantList playbookTweaks() const;
    QVariantList playbookCategories() const;
    int playbookCount() const;
    bool playbookLoaded() const;
    QString playbookPath() const;
    // Loads the tweak catalogue into the engine and publishes it; waits while a change runs.
    Q_INVOKABLE void reloadPlaybook();
    bool isOptimizing() const;
    bool optimizationDone() const;
    bool optimizationPreflight() const;
    QVariantMap taskStatus() const;
    // Every tweak applied and not undone, counted at each read.
    int appliedChangesCount() const;
    QVariantList advancedSteps() const;
    bool advancedOptimizing() const;
    bool advancedPreflight() const;
    QVariantMap advancedTaskStatus() const;
    bool proOptimizing() const;
    QVariantMap proTaskStatus() const;
    QVariantMap proReport() const;
    QVariantList optimizationLog() const;
    QString lastOptimizationTime() const;
    QVariantMap lastPerformanceReport() const;
    Q_INVOKABLE void startOptimization();
    Q_INVOKABLE void startOptimizationChecked(const QStringList &tweakIds);
    Q_INVOKABLE QVariantMap playbookTweakStatus(const QString &tweakId);
    Q_INVOKABLE void cancelOptimization();
    Q_INVOKABLE void startAdvancedOptimization();
    Q_INVOKABLE void cancelAdvancedOptimization();
    Q_INVOKABLE void startProOptimization();
    Q_INVOKABLE void cancelProOptimization();
    Q_INVOKABLE void saveOptimizationLog();
    Q_INVOKABLE void loadOptimizationLog();
    Q_INVOKABLE void clearOptimizationLog();
    Q_INVOKABLE void exportOptimizationLog();
    Q_INVOKABLE void exportPerformanceReport();

    // --- Restore points and undo ---
    bool restoreWorking() const;
    bool restoreDone() const;
    QVariantList restorePoints() const;
    QString systemProtectionState() const;
    bool canUndo() const;
    bool canUndoAdvanced() const;
    bool undoWorking() const;
    Q_INVOKABLE void createRestorePoint();
    Q_INVOKABLE void createSoftRestorePoint(const QString &name, const QString &notes);
    Q_INVOKABLE void createSoftRestorePoint(const QString &name);
    Q_INVOKABLE void createSoftRestorePoint();
    Q_INVOKABLE void createHardRestorePoint(const QString &description);
    Q_INVOKABLE void createHardRestorePoint();
    Q_INVOKABLE void deleteRestorePoint(int index);
    Q_INVOKABLE void restoreToPoint(int index);
    Q_INVOKABLE void deleteRestorePointByKey(const QString &key);
    Q_INVOKABLE void restoreToPointByKey(const QString &key);
    Q_INVOKABLE void refreshRestorePoints();
    Q_INVOKABLE void refreshSystemProtection();
    Q_INVOKABLE void enableSystemProtection();
    Q_INVOKABLE void undoLastOptimization();
    Q_INVOKABLE void undoAdvancedOptimization();

    // --- Quick optimization and tweak guard ---
    QVariantMap tweakGuard() const;
    QVariantMap quickOptimizationPlan() const;
    QVariantMap quickOptimization() const;
    bool quickOptimizing() const;
    bool canUndoQuick() const;
    Q_INVOKABLE void restoreTweakGuardDrift();
    Q_INVOKABLE void dismissTweakGuardDrift();
    Q_INVOKABLE void undismissTweakGuardDrift();
    Q_INVOKABLE void checkTweakGuardNow();
    Q_INVOKABLE void refreshQuickOptimizationPlan();
    Q_INVOKABLE void startQuickOptimization(const QStringList &confirmedIds);
    Q_INVOKABLE void cancelQuickOptimization();
    Q_INVOKABLE void undoQuickOptimization();
    Q_INVOKABLE void dismissQuickOptimizationResult();
    // What the external-activity relay saw: stores it and, when a Windows-tools task or all
    // outside work ended, lets the tweak guard catch up.
    void relayOutsideActivity(bool active, const QString &kind);

    // --- Cleaning ---
    QVariantMap cleanCatalogue() const;
    QVariantMap cleanSizes() const;
    bool cleaningScanning() const;
    bool cleanWorking() const;
    double cleanedMb() const;
    double cleanProgress() const;
    bool cleanCancelling() const;
    double cleanTrashedMb() const;
    QVariantList cleanNotes() const;
    QString currentCleaningItem() const;
    bool shaderResetSuggested() const;
    Q_INVOKABLE void cleanSystemChecked(const QVariantList &items, const QVariantList &checked);
    Q_INVOKABLE void startClean();
    Q_INVOKABLE void cancelPendingClean();
    Q_INVOKABLE void cancelCleaning();
    Q_INVOKABLE void refreshCleanSizes();
    Q_INVOKABLE double cleanSelectionMb(const QStringList &names);
    Q_INVOKABLE double cleanSelectionTrashMb(const QStringList &names);
    Q_INVOKABLE void dismissShaderResetSuggestion();

    // --- Game booster ---
    QString boostMode() const;
    bool ecoHelpersEnabled() const;
    bool gameModeActive() const;
    QString detectedGame() const;
    QString gameModeStatus() const;
    QString boosterPolicy() const;
    QVariantMap gameSessionReport() const;
    bool gamePriorityApplied() const;
    bool gameQosApplied() const;
    int ecoBackgroundProcesses() const;
    int memoryShieldProcesses() const;
    int limitedBackgroundProcesses() const;
    bool powerPlanCanRestore() const;
    bool pacefirePowerPlanReady() const;
    QString shieldStatus() const;
    QVariantList sessionHistory() const;
    QStringList hardwareGpus() const;
    QVariantMap gpuPreferenceStates() const;
    QVariantList gpuPreferenceEntries() const;
    QVariantList gameProfiles() const;
    QVariantList scannedGames() const;
    bool scanningGames() const;
    QStringList killList() const;
    QVariantList runningProcessesForKill() const;
    bool boostingRam() const;
    QString ramBoostStatus() const;
    double ramBoostFreedMb() const;
    double ramBoostAvailableGainMb() const;
    bool fpsMeasuring() const;
    double realFps() const;
    bool fpsUnsupported() const;
    double fpsSampleMin() const;
    double fpsSampleAvg() const;
    double fpsSampleMax() const;
    int fpsSampleFrames() const;
    double fpsLow1() const;
    double fpsLow01() const;
    bool fpsLow01Available() const;
    int fpsStutters() const;
    double displayRefreshHz() const;
    bool fpsPaused() const;
    bool benchmarkRunning() const;
    int benchmarkProgress() const;
    QString benchmarkStep() const;
    QVariantMap benchmarkResults() const;
    Q_INVOKABLE void setBoostMode(const QString &mode);
    Q_INVOKABLE void setEcoHelpersEnabled(bool enabled);
    Q_INVOKABLE void toggleGameMode();
    Q_INVOKABLE void optimizeGame(const QString &gameName);
    Q_INVOKABLE void openGamingSettings(const QString &page);
    Q_INVOKABLE void createPacefirePowerPlan();
    Q_INVOKABLE void restorePreviousPowerPlan();
    Q_INVOKABLE void scanForGames();
    Q_INVOKABLE void ensureGamesScanned();
    Q_INVOKABLE void setGameProfile(const QString &game, const QString &profile);
    Q_INVOKABLE void removeGameProfile(const QString &game);
    Q_INVOKABLE QString exportGameProfiles();
    Q_INVOKABLE void importGameProfiles(const QString &json);
    Q_INVOKABLE void clearSessionHistory();
    Q_INVOKABLE void refreshGpuPreferences();
    Q_INVOKABLE void setGameHighPerformanceGpu(const QString &exePath);
    Q_INVOKABLE void undoGameHighPerformanceGpu(const QString &exePath);
    Q_INVOKABLE void addKillListItem(const QString &name);
    Q_INVOKABLE void removeKillListItem(const QString &name);
    Q_INVOKABLE void refreshRunningProcessesForKill();
    Q_INVOKABLE void boostRAM();
    Q_INVOKABLE void startFpsMeasurement();
    Q_INVOKABLE void stopFpsMeasurement();
    Q_INVOKABLE void runBenchmark();
    Q_INVOKABLE void openBenchmarkReport();
    // The machine's wall clock in milliseconds since the epoch: the clock session start times
    // are taken from, so that a page counting a session's play time agrees with the booster.
    Q_INVOKABLE double currentTimeMs() const;
    // The boost modes setBoostMode accepts.
    static QStringList boostModes();

    // --- System tools ---
    QVariantList systemInfoDetailed() const;
    bool systemInfoLoading() const;
    QString systemInfoError() const;
    QVariantList diskHealthData() const;
    QString diskHealthError() const;
    QVariantList diskDriveLetters() const;
    bool scanningDisks() const;
    QVariantList startupItems() const;
    bool scanningStartup() const;
    QVariantList gameReadiness() const;
    int gameReadinessChecksOk() const;
    int gameReadinessChecksTotal() const;
    bool gameReadinessScanning() const;
    QVariantList netDiagResults() const;
    bool netDiagRunning() const;
    QVariantList repairResults() const;
    bool repairRunning() const;
    Q_INVOKABLE void scanDetailedSystemInfo();
    Q_INVOKABLE void scanDiskHealth();
    Q_INVOKABLE void scanStartupItems();
    Q_INVOKABLE void toggleStartupItem(const QString &id, bool enable);
    Q_INVOKABLE void runGameReadinessScan();
    Q_INVOKABLE void runNetworkDiagnostics();
    Q_INVOKABLE void runSystemRepair(bool applyRepairs);
    Q_INVOKABLE void runSystemRepair();
    Q_INVOKABLE void runRepairAction(const QString &action);
    Q_INVOKABLE void exportSupportBundle();

    // --- Vendor services ---
    bool updateChecking() const;
    bool updateAvailable() const;
    bool updateRequired() const;
    QString updateError() const;
    QString latestVersion() const;
    QString updateUrl() const;
    QString updateNotesPl() const;
    QString updateNotesEn() const;
    bool feedbackSending() const;
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void downloadUpdate();
    Q_INVOKABLE void downloadUpdateAndQuit();
    Q_INVOKABLE void sendFeedback(int rating, const QString &message, const QString &signature);
    Q_INVOKABLE void feedbackPromptAnswered(const QString &action);
    Q_INVOKABLE void feedbackUiReady();
    Q_INVOKABLE void openTrustpilotReview();
    void trackEvent(const QString &name, const QString &item);
    void scheduleAnalyticsFlush(int delayMs);
    Q_INVOKABLE void relayUsageEvent(const QString &eventName, const QString &item);

    // The shared services of the features (features/core/AppContext.h).
    AppContext &context() const { return *m_context; }
    PlaybookEngine &engine() const;
    SettingsFile &settings() const;
    // Who is busy: the gates of the program's own work (features/core/BusyRegistry.h).
    BusyRegistry &busyRegistry() const;
    // What the keeper of a state file reports (a file kept aside, a save that failed), told to
    // the user once per file and kind; for the features' own files and the services beside the
    // facade. Callable from any thread.
    StateFileReporter stateFileReporter();

signals:
    void settingsChanged();
    void appLanguageChanged();
    void appThemeChanged();
    void lastErrorChanged();
    void systemHealthChanged();
    void statsUpdated();
    void uiActiveChanged();
    void trayAvailableChanged();
    void trayTooltipUpdated(const QString &tip);
    void trayMessageRequested(const QString &title, const QString &message);
    // The window shell shows, raises and activates the window.
    void showWindowRequested();
    // The program is ending but lets work on its way finish first: the shell takes its windows
    // and its tray icon away at once, and a later start learns that this one is closing.
    void quitDeferred();
    // An operation needs administrator rights; the window shell offers the restart.
    void adminRequired(const QString &operation);
    void notificationReady(const QString &message, const QString &type);
    void systemChangeRunningChanged();
    void scheduleIntervalChanged();
    void scheduleEnabledChanged();
    void scheduleNextRunChanged();
    void scheduleLastRunChanged();
    void scheduleCleanItemsChanged();

    // Optimization runs
    void playbookChanged();
    void isOptimizingChanged();
    void optimizationDoneChanged();
    void optimizationPreflightChanged();
    void taskStatusChanged();
    void appliedChangesCountChanged();
    void optimizationStep(int index, const QString &status);
    void advancedOptimizingChanged();
    void advancedTaskStatusChanged();
    void advancedOptStep(int index, const QString &status);
    void proOptimizingChanged();
    void proTaskStatusChanged();
    void proOptStep(int index, const QString &status);
    void proReportChanged();
    void optimizationLogChanged();
    void performanceReportChanged();

    // Restore points and undo
    void restoreWorkingChanged();
    void restoreDoneChanged();
    void restorePointsChanged();
    void systemProtectionStateChanged();
    void restorePointFinished(bool success);
    // A job that makes a point (a settings snapshot or a Windows restore point) ended; a restore
    // to a point does not emit it.
    void restorePointCreated(bool success);
    void undoStateChanged();
    void confirmUndoRequested();

    // Quick optimization and tweak guard
    void tweakGuardChanged();
    void quickOptimizationPlanChanged();
    void quickOptimizationChanged();
    void quickOptimizationFinished(const QVariantMap &result);

    // Cleaning
    void cleanSizesChanged();
    void cleaningScanningChanged();
    void cleanWorkingChanged();
    void cleanedMbChanged();
    void cleanProgressChanged();
    void currentCleaningItemChanged();
    void shaderResetSuggestedChanged();
    void cleanStep(int index, bool done);
    void confirmCleanDownloadsRequested(const QVariantList &items, const QVariantList &checked);

    // Game booster
    void boostModeChanged();
    void ecoHelpersEnabledChanged();
    void gameModeActiveChanged();
    void detectedGameChanged();
    void gameModeStatusChanged();
    void sessionHistoryChanged();
    void gpuPreferencesChanged();
    void gameProfilesChanged();
    void scannedGamesChanged();
    void scanningGamesChanged();
    void killListChanged();
    void runningProcessesForKillChanged();
    void boostingRamChanged();
    void ramBoostStatusChanged();
    void fpsMeasuringChanged();
    void realFpsChanged();
    void fpsUnsupportedChanged();
    void fpsSampleChanged();
    void benchmarkRunningChanged();
    void benchmarkProgressChanged();
    void benchmarkResultsChanged();

    // System tools
    void systemInfoDetailedChanged();
    void systemInfoLoadingChanged();
    void diskHealthDataChanged();
    void diskDriveLettersChanged();
    void scanningDisksChanged();
    void startupItemsChanged();
    void scanningStartupChanged();
    void gameReadinessChanged();
    void gameReadinessScanningChanged();
    void netDiagResultsChanged();
    void netDiagRunningChanged();
    void repairResultsChanged();
    void repairRunningChanged();

    // Vendor services
    void updateCheckingChanged();
    void updateAvailableChanged();
    void updateRequiredChanged();
    void updateErrorChanged();
    void updateDataChanged();
    void updateCheckFinished();
    void feedbackSendingChanged();
    void feedbackFinished(bool ok, const QString &errorKey);
    void feedbackPromptRequested();

private:
    // Tests set task flags directly to reach states a real run passes through only briefly.
    friend class BackendTestAccess;
    // A feature's controller is the facade's private side (as Qt's Q_DECLARE_PRIVATE makes it):
    // it emits the facade's signals, and calls what the features whose code still lives in the
    // facade keep here.
    friend class TweakGuardController;

    // Construction helpers (features/core/Backend.cpp)
    void onAboutToQuit();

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
    // The stored choice under key, written back as one of choices (its letter case aside) or, when
    // it is none of them (damaged, edited by hand, or missing), as fallback.
    QString storedChoice(const QString &key, const QStringList &choices, const QString &fallback);

    // Notifications and busy state (features/core/BackendNotifications.cpp)
    void updateSystemChangeRunning();
    void postExternalWorkWarning(bool quitting, bool fromBusyGate);

    // Autostart entry (features/core/BackendAutostart.cpp)
    bool applyAutostart(bool enable, bool approve);
    // Whether the Run entry is there (whatever Windows' own switch says of it).
    bool autostartRegistered() const;
    bool autostartDisabledInWindows() const;
    void syncAutostartAtStart();

    // The scheduler's tick: scheduled cleaning, then automatic optimization
    // (features/cleaning/BackendScheduler.cpp).
    void schedulerTick();

    // Audit log (features/core/BackendAuditLog.cpp)
    // The log and its older generations are kept within their size from the start on.
    void checkAuditLogAtStart(const StateFileReporter &reporter);
    void openAuditLog();
    void rotateAuditLog();

    // Start-up recovery (features/core/BackendRecovery.cpp): runs the steps the features add
    // once nothing that holds the settling runs.
    void runStartupRecovery();
    // (features/quick/BackendQuickRecovery.cpp)
    void recoverInterruptedQuickOptimization();
    // Tells the user what of an interrupted one-click run can be undone, and where.
    void postQuickRecoveryNotice();
    // (features/restore/BackendRestoreRecovery.cpp)
    void recoverRestoreFrequency();
    void noticeWithdrawnChanges();

    // Each feature sets itself up behind the facade: its state, the work it adds to the busy
    // registry and its start-up recovery steps (in the feature's folder). The constructor calls
    // them in the order the recovery steps run.
    void attachOptimization();
    void attachQuick();
    void attachTweakGuard();
    void attachRestore();
    void attachCleaning();
    void attachBooster();
    void attachSystemTools();
    void attachUpdates();
    // Ends the clean runs and the size scan at quit (features/cleaning/BackendCleaning.cpp).
    void stopCleaning();
    // Ends the game booster's session and frame capture: at quit, and again (dropping the
    // capture) when the facade is destroyed (features/booster/BackendBoosterState.cpp).
    void stopBooster(bool destroying);
    // What the other features ask of the game booster, so that none of them reads
    // BoosterController's state: the process id of the boost session's game, 0 while no session
    // runs (features/booster/BackendBoosterState.cpp).
    quint32 boostedGamePid() const;
    // What the other features ask of the vendor services, so that none of them reads
    // UpdatesController's state: something went well, and the feedback prompt's rules run 3 s
    // later (features/updates/BackendUpdates.cpp).
    void startFeedbackCheck();

    // Optimization runs (features/optimization)
    // What the other features ask of the runs (features/optimization/BackendOptimizationState.cpp),
    // so that none of them reads OptimizationController's state: statuses measured elsewhere taken
    // in and published.
    void acceptTweakStatuses(const QHash<QString, QString> &statuses);
    // The status probe's last word for a tweak (fallback when it has none), whether the probe
    // runs, and the counter whose step marks its answer stale.
    QString tweakStatusWord(const QString &id, const QString &fallback = {}) const;
    bool tweakStatusProbeRunning() const;
    int tweakStatusGeneration() const;
    void markTweakStatusesStale();
    // The one-click run's protection step shows as the optimization's preflight; releasing it
    // tells whether a cancel came meanwhile.
    void holdOptimizationPreflight();
    bool releaseOptimizationPreflight();
    // The tweak ids of the selective run in progress, in its order.
    QStringList optimizationRunIds() const;
    // The step indexes of the last advanced run that ended without and with errors.
    QList<int> advancedAppliedSteps() const;
    QList<int> advancedFailedSteps() const;
    // The advanced run was undone: its failures no longer describe the machine.
    void advancedRunUndone();
    // Removes undone tweaks (names) from the run's lists and settles the journal, after a normal
    // or a one-click undo; nothingFailed: no item of the undo failed.
    void settleUndoneTweaks(const QStringList &names, bool normalScope, bool nothingFailed);
    // Catalogue view and status probe (features/optimization/BackendCatalogue.cpp)
    // Probes every tweak's status on the thread pool; a request while one runs makes one more.
    void refreshPlaybookStatuses();
    // The same once the program itself has changed the machine (a run or an undo has ended): a
    // probe that read the machine before or during the change answers for what is no longer
    // there, so its answer is dropped for the one asked here.
    void refreshPlaybookStatusesAfterChange();
    void onPlaybookStatusesProbed(QFutureWatcher<QHash<QString, QString>> *watcher, int generation);
    // Brings the applied tweaks (their count, finished cards, "fully optimized" and the journal)
    // to what the machine and the records hold, from a fresh status probe; not while a change runs.
    void settleAppliedFromMachine(const QHash<QString, QString> &statuses);
    // Writes the status words into the published catalogue; playbookChanged when one changed.
    void publishTweakStatuses(const QHash<QString, QString> &statuses);

    // Journal and interrupted-run recovery (features/optimization/BackendOptimizationJournal.cpp)
    void recoverOptimizationJournal();
    // Asks for the journal to be written; the ticket tells when it is on disk, or that it failed.
    StateFileWriter::Ticket writeOptimizationJournal(const QString &state);

    // Performance report and log (features/optimization/BackendPerformanceReport.cpp)
    // The six statistics of the moment a run starts or ends.
    QVariantMap performanceSnapshot() const;
    void buildPerformanceReport();
    void appendOptimizationLogEntry(const QString &id, int index, int total, const QString &name, const QString &status);
    void appendOptimizationCancelEntry(int applied, int skipped);

    // Selective run (features/optimization/BackendOptimizationRun.cpp)
    QStringList selectedTweakIds() const;
    void beginOptimization(const QStringList &tweakIds, bool preflightDone, bool automatic);
    void onOptimizationPreflightFinished(bool success, const QStringList &tweakIds, bool hardPoint, bool automatic);
    // The error that nothing was changed because the protection was not made: a Windows restore
    // point (hardPoint) or a soft restore file.
    void notifyProtectionFailed(bool hardPoint);
    void startOptimizationSteps(const QStringList &tweakIds, bool automatic);
    void onOptimizationStep();
    void onOptimizationStepFinished(QFutureWatcher<PlaybookResult> *watcher, const QString &id, const QString &title, int index,
                                    int total);
    void finishOptimizationRun();
    // What a run stopped before its end had applied, and how many of its tweaks it did not run.
    struct OptimizationStop
    {
        int applied = 0;
        int skipped = 0;
    };
    // Stops the run's steps: those from firstNotRun on are marked cancelled, and the run ends.
    OptimizationStop stopOptimizationSteps(int firstNotRun);
    // What follows a stop once the user is told: the log, the journal, the statuses, and the
    // one-click stage it belonged to (stepInFlight: a step still runs to its end).
    void settleStoppedOptimization(const OptimizationStop &stop, bool stepInFlight);
    // Ends the run before its next step because a record that must be on disk first was not
    // (diskFull: for want of room in folder; journal: the run's journal, else the record of
    // previous values); the step that met it changed nothing.
    void stopOptimizationUnrecorded(const QString &folder, bool diskFull, bool journal);

    // Advanced steps and their run (features/optimization/BackendAdvancedRun.cpp)
    void refreshAdvancedTaskStatus();
    // Continues or abandons the advanced run once its preflight restore point is settled.
    void onAdvancedPreflightFinished(bool restorePointMade);
    // Runs the given steps (table indexes) that exist and apply; false, with nothing changed, when
    // a gate refuses or none is left.
    bool beginAdvancedSteps(const QList<int> &steps);
    void runNextAdvancedStep();
    void onAdvancedStepFinished(int index);
    void finishAdvancedOptimization(bool cancelled);
    // Ends the advanced run before its next step: the record of a step's previous values could
    // not be put on disk.
    void stopAdvancedUnrecorded(bool diskFull);

    // PRO check (features/optimization/BackendProCheck.cpp)
    void onProOptStep();

    // Automatic optimization (features/optimization/BackendAutoOptimize.cpp)
    void updateSchedulerTimer();
    void runAutoOptimizeIfDue();

    // Restore points and undo (features/restore)
    // What the other features ask of them, so that none of them reads RestoreController's state
    // (features/restore/BackendUndoState.cpp): the stored availability of an undo scope, before
    // the running tasks are looked at.
    bool undoStored(UndoScope scope) const;
    void refreshUndoState();
    // Whether the System Protection probe runs (BackendSystemProtection.cpp) and the list of
    // restore points is being read (BackendRestorePointList.cpp).
    bool systemProtectionProbing() const;
    bool restorePointsRefreshing() const;
    bool beginHardRestorePoint(const QString &description, bool requireFreshPoint);
    // The folder on a full disk that the last job making a point could not write its first
    // record to (it told the user so); empty when that is not why it failed.
    bool restoreJobToldCause() const;
    void finishHardRestorePoint(const QString &description);
    // Starts a soft restore file; true when the job was started. No busy gates of its own.
    bool beginSoftRestorePoint(const QString &name, const QString &notes);
    void finishSoftRestorePoint();
    // The entry of restorePoints with this key, and its index; empty and -1 when none has it.
    QVariantMap findRestorePoint(const QString &key, int *index) const;
    void finishSoftRestore(const QString &path);
    // After a restore ended the records of what came back: the figures built on them follow.
    void settleRestoredRecords();
    // At the first start after the restart that performed a Windows restore: ends the records of
    // the changes it took back (a restore job, on a worker).
    void settleAfterSystemRestore();
    void finishSystemRestore(int sequence);
    // Starts a restore job of any kind on the thread pool: restoreWorking (and, for a job that
    // makes a point, restoreDone false) is announced first; m_restoreJobWatcher watches the job
    // and its end calls finished.
    void startRestoreJob(bool makesPoint, const std::function<RestoreJobResult()> &job, const std::function<void()> &finished);
    // The ending restore job's result; lets its watcher go, clears restoreWorking and sets
    // restoreDone from the result.
    RestoreJobResult takeRestoreJobResult();
    // The last steps of a restore job: restorePointFinished(ok) for the continuations waiting
    // on it, then the job's own notification code, so that it is the one shown last.
    void announceRestoreJob(bool ok, const QString &code);
    // The end of a job that makes a point and made none for a known cause (a record it could
    // not write first, named in both languages; a system drive without room): the cause, told
    // once, in place of the job's code.
    void tellRestoreJobCause(const RestoreJobResult &result, const QString &recordPolish, const QString &recordEnglish,
                             const QString &category);
    void onSystemProtectionProbed();
    void startUndo(const QList<PlaybookTweak> &tweaks, UndoScope scope, const QStringList &orphanKeys,
                   const QList<std::pair<QString, QStringList>> &keyGroups);
    void finishUndo(UndoScope scope);
    // The account of an undo the user reads: what was reverted, what failed, what only a restore
    // point can take back, and where nothing was left to put back.
    void notifyUndoOutcome(const UndoOutcome &outcome, bool advanced);
    // The short list of change names in undo messages: the first three, then "…"; with room
    // given, only as many of them as fit in that many characters (the first always).
    QString undoChangeNames(const QStringList &ids, bool advancedScope, qsizetype room = std::numeric_limits<qsizetype>::max()) const;
    // The snapshot keys the normal undo would revert, without the advanced steps' own keys.
    QStringList undoCandidateKeys();

    // Quick optimization and tweak guard (features/quick, features/tweakguard)
    // What the other features ask of the one-click run, so that none of them reads
    // QuickController's state. Whether its catalogue or its advanced stage runs now
    // (BackendQuickRun.cpp).
    bool quickCatalogueStageRunning() const;
    bool quickAdvancedStageRunning() const;
    // The selective run was cancelled during the catalogue stage; stepInFlight: a step still
    // works, and its late result (quickCatalogueStepSettled) ends the stage.
    void quickCatalogueCancelled(bool stepInFlight);
    void quickCatalogueStepSettled();
    // The catalogue's status probe ended: the plan follows it (BackendQuickPlan.cpp).
    void quickStatusesProbed();
    // The state record says a run is in progress: at start-up, one an earlier process left
    // running (BackendQuickState.cpp).
    bool quickRecordRunning() const;
    // Whether a recorded change of the item still has a snapshot, and the items whose changes
    // "Undo this optimization" takes back, in the run's order (BackendQuickUndo.cpp).
    bool quickChangeHasSnapshots(const QString &id) const;
    QStringList quickUndoableItemIds() const;
    // What the status probe asks of the tweak guard, so that it does not read
    // TweakGuardController's state: its fresh statuses compared with what the guard expects
    // (features/tweakguard/BackendTweakGuard.cpp).
    void evaluateTweakGuard();
    // How the recorded changes of one one-click item that still have a snapshot relate to a
    // ledger.
    // The one-click state record and its ownership ledger (BackendQuickState.cpp).
    void loadQuickState();
    // Asks the ordered writer to write the record whole, stamped; saved, when given, is told on
    // this thread whether it reached the disk.
    void saveQuickState(std::function<void(const StateFileWriter::Outcome &saved)> saved = {});
    // The record of a run that is starting reached the disk, or did not.
    void quickRecordSaved(const StateFileWriter::Outcome &saved, const QJsonObject &previous, QuickStep first, const QString &started);
    // Completes the ledger of a settled run (once the catalogue is loaded) and saves.
    void updateQuickOwnership();
    // Drops from the ledger the keys whose snapshots are gone; saves when something went.
    void pruneQuickKeys();
    // Keeps a state file that cannot be read beside it, with ".bad" added to its name.

    // The one-click plan (BackendQuickPlan.cpp): published at once from the machine's facts as
    // last read, which a worker then reads afresh for the plan to follow.
    QuickInputs quickInputs() const;
    void rebuildQuickPlan();
    void publishQuickPlan();
    void gatherQuickFacts();
    // The catalogue was loaded: the plan and the result follow it.
    void onQuickCatalogueChanged();

    // The one-click run (BackendQuickRun.cpp).
    void continueQuickOptimization(QuickStep step);
    void quickPreflightDone(bool success);
    // The ends of the one-click run's catalogue and advanced stages; cancelled: that stage's run
    // was cancelled.
    void quickCatalogueDone(bool cancelled);
    // The running one-click stage told the cause it stopped for.
    void noteQuickStageToldCause();
    void quickAdvancedDone(bool cancelled);
    void quickItemProgress(const QString &id, const QString &status);
    void finishQuickOptimization();
    // Whether the boosted game has a main window of its own on the desktop.
    bool boostedGameWindowShown();

    // The one-click result and undo (BackendQuickResult.cpp, BackendQuickUndo.cpp).
    void rebuildQuickResult();
    // One entry per item of the ledger, in undo order, each with its keys in revert order.
    QList<std::pair<QString, QStringList>> quickUndoEntries() const;

    // State files (features/core/BackendStateFiles.cpp): what the keepers report reaches the
    // user once per file and kind, as a notification and a log entry in both languages (the
    // reporter, stateFileReporter(), is public).
    void tellStateFileProblem(const StateFileProblem &problem);
    void tellPendingStateFileProblems();
    // Tells the notification of a problem (the audit record is written when it is met).
    void postStateFileProblem(const StateFileProblem &problem);
    // Once no action runs: the reports of causes held while it ran are told, unless the action
    // told the cause itself, and the causes told are sealed (sealCauses).
    void queueCausesAtRest();
    void tellCausesAtRest();
    // The causes told so far are told again when they come back: for a write asked for after
    // every one asked for until now (CauseNotices::seal).
    void sealCauses();
    // Makes the process's state-file reporter this program's, before anything is read, and gives
    // the path of "settings.ini".
    QString prepareSettingsFile();
    // Asks the settings store to write what changed.
    void checkSettingsFile();
    // Brings the snapshot store's files to rest on a worker: after the load, and whenever the
    // last change to the system ends (a run, an undo). The quit settles on this thread, last.
    void settleSnapshotStore();
    void settleSnapshotStoreNow();
    // One audit line in both languages, written whether or not the audit log is on: a damaged
    // state file is a record the user must be able to find after the notification has gone.
    void appendStateFileRecord(const QString &message);
    // One line of the audit log; whole keeps the message uncut.
    void writeAuditLine(const QString &category, const QString &message, bool whole = false);

    // Members, in the order they are built. The shared services come first; what the state files'
    // keepers find while they are made waits until the constructor ends. The process tuner and the NVML sessions
    // are released after every task was awaited.
    QList<StateFileProblem> m_stateFileProblemsPending;
    bool m_constructed = false;
    // The program whose reporter is the process's (the last one made, in tests).
    static Backend *s_processReporterOwner;
    // The settles of the snapshot store still running, awaited before the engine goes.
    QList<QFuture<void>> m_snapshotSettles;
    // First of the services: every feature's state below may reach them while it is set up.
    std::unique_ptr<AppContext> m_context;
    ControllerPtr<QuickController> m_quick;
    ControllerPtr<StatsController> m_stats;
    ControllerPtr<TweakGuardController> m_guard;
    ControllerPtr<UpdatesController> m_updates;
    ControllerPtr<OptimizationController> m_optimization;
    ControllerPtr<RestoreController> m_restore;
    StateFile m_auditStateFile;
    // The problems told already ("<kind>|<path>"), but for failed saves, whose keepers tell them
    // once until the file is saved again.
    QSet<QString> m_stateFileProblemsTold;
    // The causes told in the current action, and the files' reports of them held while it runs.
    std::unique_ptr<CauseNotices> m_causes;
    bool m_causesAtRestQueued = false;
    std::unique_ptr<NvmlSessions> m_nvml;
    ControllerPtr<BoosterController> m_booster;
    ControllerPtr<SystemToolsController> m_systools;
    ControllerPtr<CleaningController> m_cleaning;
    // Set when the program quits: background work of any feature that holds it stops early.
    std::shared_ptr<std::atomic<bool>> m_shutdown = std::make_shared<std::atomic<bool>>(false);

    // Settings mirrored in members
    QString m_appLanguage;
    QString m_appTheme;
    QString m_lastNotification;
    QString m_lastError;
    bool m_trayAvailable = false;
    bool m_systemChangeRunning = false;
    // A quit waits for work that holds it (quitProgram).
    bool m_quitDeferred = false;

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

    // Deferral of automatic tasks: how long automatic work has been held by a program in front,
    // and whether the user was told.
    platform::TickTimer m_tasksHeldClock;
    bool m_tasksHeldWarned = false;
};
