#pragma once

#include "FakeService.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// A stand-in for the "backend" root-context property in QML tests: the real property, signal
// and method names, with state the test sets (properties are writable here and notify with the
// real signals) and a record of the calls the interface made.
class FakeBackend : public FakeService
{
    Q_OBJECT
    // The properties that only steer the fake's answers (what a method returns); Backend has none
    // of them, and tst_fakebackend checks every other property against Backend's.
    Q_CLASSINFO("controls", "quitResult undrawableGlyphs elevated storedReturnPage elevationOutcome refusedSetting trashSizes nowMs")

    // Settings, theme, language
    Q_PROPERTY(QVariantMap settingsMap MEMBER m_settingsMap NOTIFY settingsChanged)
    Q_PROPERTY(bool minimizeToTray MEMBER m_minimizeToTray NOTIFY settingsChanged)
    Q_PROPERTY(bool trayAvailable MEMBER m_trayAvailable NOTIFY trayAvailableChanged)
    Q_PROPERTY(QString appLanguage MEMBER m_appLanguage NOTIFY appLanguageChanged)
    Q_PROPERTY(QString appTheme MEMBER m_appTheme NOTIFY appThemeChanged)

    // Notifications, busy state, statistics, schedule
    Q_PROPERTY(QString lastNotification MEMBER m_lastNotification NOTIFY notificationReady)
    Q_PROPERTY(bool systemChangeRunning MEMBER m_systemChangeRunning NOTIFY systemChangeRunningChanged)
    Q_PROPERTY(double systemHealth MEMBER m_systemHealth NOTIFY systemHealthChanged)
    Q_PROPERTY(double cpuUsage MEMBER m_cpuUsage NOTIFY statsUpdated)
    Q_PROPERTY(bool cpuSampleValid MEMBER m_cpuSampleValid NOTIFY statsUpdated)
    Q_PROPERTY(double ramTotalGb MEMBER m_ramTotalGb NOTIFY statsUpdated)
    Q_PROPERTY(double ramUsedGb MEMBER m_ramUsedGb NOTIFY statsUpdated)
    Q_PROPERTY(double gpuTemp MEMBER m_gpuTemp NOTIFY statsUpdated)
    Q_PROPERTY(double networkLatency MEMBER m_networkLatency NOTIFY statsUpdated)
    Q_PROPERTY(bool gpuTempAvailable MEMBER m_gpuTempAvailable NOTIFY statsUpdated)
    Q_PROPERTY(bool latencyAvailable MEMBER m_latencyAvailable NOTIFY statsUpdated)
    Q_PROPERTY(double selfCpuPercent MEMBER m_selfCpuPercent NOTIFY statsUpdated)
    Q_PROPERTY(double selfMemoryMb MEMBER m_selfMemoryMb NOTIFY statsUpdated)
    Q_PROPERTY(QString scheduleInterval MEMBER m_scheduleInterval NOTIFY scheduleIntervalChanged)
    Q_PROPERTY(QString scheduleNextRun MEMBER m_scheduleNextRun NOTIFY scheduleNextRunChanged)
    Q_PROPERTY(QString scheduleLastRun MEMBER m_scheduleLastRun NOTIFY scheduleLastRunChanged)
    Q_PROPERTY(bool scheduleEnabled MEMBER m_scheduleEnabled NOTIFY scheduleEnabledChanged)
    Q_PROPERTY(QStringList scheduleCleanItems MEMBER m_scheduleCleanItems NOTIFY scheduleCleanItemsChanged)

    // Optimization runs
    Q_PROPERTY(bool isOptimizing MEMBER m_isOptimizing NOTIFY isOptimizingChanged)
    Q_PROPERTY(bool optimizationDone MEMBER m_optimizationDone NOTIFY optimizationDoneChanged)
    Q_PROPERTY(QVariantMap taskStatus MEMBER m_taskStatus NOTIFY taskStatusChanged)
    Q_PROPERTY(QVariantList playbookTweaks MEMBER m_playbookTweaks NOTIFY playbookChanged)
    Q_PROPERTY(int playbookCount MEMBER m_playbookCount NOTIFY playbookChanged)
    Q_PROPERTY(QVariantList playbookCategories MEMBER m_playbookCategories NOTIFY playbookChanged)
    Q_PROPERTY(bool playbookLoaded MEMBER m_playbookLoaded NOTIFY playbookChanged)
    Q_PROPERTY(QString playbookPath MEMBER m_playbookPath NOTIFY playbookChanged)
    Q_PROPERTY(bool advancedOptimizing MEMBER m_advancedOptimizing NOTIFY advancedOptimizingChanged)
    Q_PROPERTY(QVariantMap advancedTaskStatus MEMBER m_advancedTaskStatus NOTIFY advancedTaskStatusChanged)
    Q_PROPERTY(QVariantList advancedSteps MEMBER m_advancedSteps)
    Q_PROPERTY(QVariantList optimizationLog MEMBER m_optimizationLog NOTIFY optimizationLogChanged)
    Q_PROPERTY(QVariantMap lastPerformanceReport MEMBER m_lastPerformanceReport NOTIFY performanceReportChanged)
    Q_PROPERTY(int appliedChangesCount MEMBER m_appliedChangesCount NOTIFY appliedChangesCountChanged)
    Q_PROPERTY(bool optimizationPreflight MEMBER m_optimizationPreflight NOTIFY optimizationPreflightChanged)
    Q_PROPERTY(bool advancedPreflight MEMBER m_advancedPreflight NOTIFY advancedOptimizingChanged)
    Q_PROPERTY(bool proOptimizing MEMBER m_proOptimizing NOTIFY proOptimizingChanged)
    Q_PROPERTY(QVariantMap proTaskStatus MEMBER m_proTaskStatus NOTIFY proTaskStatusChanged)
    Q_PROPERTY(QVariantMap proReport MEMBER m_proReport NOTIFY proReportChanged)

    // Restore points and undo
    Q_PROPERTY(bool restoreWorking MEMBER m_restoreWorking NOTIFY restoreWorkingChanged)
    Q_PROPERTY(bool restoreDone MEMBER m_restoreDone NOTIFY restoreDoneChanged)
    Q_PROPERTY(QVariantList restorePoints MEMBER m_restorePoints NOTIFY restorePointsChanged)
    Q_PROPERTY(bool canUndo MEMBER m_canUndo NOTIFY undoStateChanged)
    Q_PROPERTY(bool undoWorking MEMBER m_undoWorking NOTIFY undoStateChanged)
    Q_PROPERTY(bool canUndoAdvanced MEMBER m_canUndoAdvanced NOTIFY undoStateChanged)
    Q_PROPERTY(QString systemProtectionState MEMBER m_systemProtectionState NOTIFY systemProtectionStateChanged)

    // Cleaning
    Q_PROPERTY(bool cleanWorking MEMBER m_cleanWorking NOTIFY cleanWorkingChanged)
    Q_PROPERTY(double cleanedMb MEMBER m_cleanedMb NOTIFY cleanedMbChanged)
    Q_PROPERTY(QVariantMap cleanCatalogue MEMBER m_cleanCatalogue NOTIFY cleanSizesChanged)
    Q_PROPERTY(QVariantMap cleanSizes MEMBER m_cleanSizes NOTIFY cleanSizesChanged)
    Q_PROPERTY(bool cleaningScanning MEMBER m_cleaningScanning NOTIFY cleaningScanningChanged)
    Q_PROPERTY(double cleanProgress MEMBER m_cleanProgress NOTIFY cleanProgressChanged)
    Q_PROPERTY(bool cleanCancelling MEMBER m_cleanCancelling NOTIFY cleanProgressChanged)
    Q_PROPERTY(double cleanTrashedMb MEMBER m_cleanTrashedMb NOTIFY cleanProgressChanged)
    Q_PROPERTY(QVariantList cleanNotes MEMBER m_cleanNotes NOTIFY cleanProgressChanged)
    Q_PROPERTY(QString currentCleaningItem MEMBER m_currentCleaningItem NOTIFY currentCleaningItemChanged)
    Q_PROPERTY(bool shaderResetSuggested MEMBER m_shaderResetSuggested NOTIFY shaderResetSuggestedChanged)
    // Test control: the part of each item's size (MB) that a clean moves to the Recycle Bin.
    Q_PROPERTY(QVariantMap trashSizes MEMBER m_trashSizes)

    // Quick optimization and tweak guard
    Q_PROPERTY(bool quickOptimizing MEMBER m_quickOptimizing NOTIFY quickOptimizationChanged)
    Q_PROPERTY(QVariantMap quickOptimizationPlan MEMBER m_quickOptimizationPlan NOTIFY quickOptimizationPlanChanged)
    Q_PROPERTY(QVariantMap tweakGuard MEMBER m_tweakGuard NOTIFY tweakGuardChanged)
    Q_PROPERTY(QVariantMap quickOptimization MEMBER m_quickOptimization NOTIFY quickOptimizationChanged)
    Q_PROPERTY(bool canUndoQuick MEMBER m_canUndoQuick NOTIFY undoStateChanged)

    // Game booster
    Q_PROPERTY(QString boostMode MEMBER m_boostMode NOTIFY boostModeChanged)
    Q_PROPERTY(QVariantList gameProfiles MEMBER m_gameProfiles NOTIFY gameProfilesChanged)
    Q_PROPERTY(QVariantList scannedGames MEMBER m_scannedGames NOTIFY scannedGamesChanged)
    Q_PROPERTY(bool gameModeActive MEMBER m_gameModeActive NOTIFY gameModeActiveChanged)
    Q_PROPERTY(QString detectedGame MEMBER m_detectedGame NOTIFY detectedGameChanged)
    Q_PROPERTY(bool fpsMeasuring MEMBER m_fpsMeasuring NOTIFY fpsMeasuringChanged)
    Q_PROPERTY(double realFps MEMBER m_realFps NOTIFY realFpsChanged)
    Q_PROPERTY(double fpsSampleMin MEMBER m_fpsSampleMin NOTIFY fpsSampleChanged)
    Q_PROPERTY(double fpsSampleAvg MEMBER m_fpsSampleAvg NOTIFY fpsSampleChanged)
    Q_PROPERTY(double fpsSampleMax MEMBER m_fpsSampleMax NOTIFY fpsSampleChanged)
    Q_PROPERTY(int fpsSampleFrames MEMBER m_fpsSampleFrames NOTIFY fpsSampleChanged)
    Q_PROPERTY(bool fpsUnsupported MEMBER m_fpsUnsupported NOTIFY fpsUnsupportedChanged)
    Q_PROPERTY(bool fpsPaused MEMBER m_fpsPaused NOTIFY fpsSampleChanged)
    Q_PROPERTY(double fpsLow1 MEMBER m_fpsLow1 NOTIFY fpsSampleChanged)
    Q_PROPERTY(double displayRefreshHz MEMBER m_displayRefreshHz NOTIFY fpsSampleChanged)
    Q_PROPERTY(bool benchmarkRunning MEMBER m_benchmarkRunning NOTIFY benchmarkRunningChanged)
    Q_PROPERTY(QVariantMap benchmarkResults MEMBER m_benchmarkResults NOTIFY benchmarkResultsChanged)
    Q_PROPERTY(QVariantList runningProcessesForKill MEMBER m_runningProcessesForKill NOTIFY runningProcessesForKillChanged)
    Q_PROPERTY(bool ecoHelpersEnabled MEMBER m_ecoHelpersEnabled NOTIFY ecoHelpersEnabledChanged)
    Q_PROPERTY(QString gameModeStatus MEMBER m_gameModeStatus NOTIFY gameModeStatusChanged)
    Q_PROPERTY(QString boosterPolicy MEMBER m_boosterPolicy NOTIFY gameModeStatusChanged)
    Q_PROPERTY(QVariantMap gameSessionReport MEMBER m_gameSessionReport NOTIFY gameModeStatusChanged)
    Q_PROPERTY(bool gamePriorityApplied MEMBER m_gamePriorityApplied NOTIFY gameModeStatusChanged)
    Q_PROPERTY(bool gameQosApplied MEMBER m_gameQosApplied NOTIFY gameModeStatusChanged)
    Q_PROPERTY(int ecoBackgroundProcesses MEMBER m_ecoBackgroundProcesses NOTIFY gameModeStatusChanged)
    Q_PROPERTY(int memoryShieldProcesses MEMBER m_memoryShieldProcesses NOTIFY gameModeStatusChanged)
    Q_PROPERTY(int limitedBackgroundProcesses MEMBER m_limitedBackgroundProcesses NOTIFY gameModeStatusChanged)
    Q_PROPERTY(bool powerPlanCanRestore MEMBER m_powerPlanCanRestore NOTIFY gameModeStatusChanged)
    Q_PROPERTY(bool pacefirePowerPlanReady MEMBER m_pacefirePowerPlanReady NOTIFY gameModeStatusChanged)
    Q_PROPERTY(QString shieldStatus MEMBER m_shieldStatus NOTIFY gameModeStatusChanged)
    Q_PROPERTY(QVariantList sessionHistory MEMBER m_sessionHistory NOTIFY sessionHistoryChanged)
    Q_PROPERTY(QStringList hardwareGpus MEMBER m_hardwareGpus NOTIFY gpuPreferencesChanged)
    Q_PROPERTY(QVariantMap gpuPreferenceStates MEMBER m_gpuPreferenceStates NOTIFY gpuPreferencesChanged)
    Q_PROPERTY(QVariantList gpuPreferenceEntries MEMBER m_gpuPreferenceEntries NOTIFY gpuPreferencesChanged)
    Q_PROPERTY(bool scanningGames MEMBER m_scanningGames NOTIFY scanningGamesChanged)
    Q_PROPERTY(QStringList killList MEMBER m_killList NOTIFY killListChanged)
    Q_PROPERTY(bool boostingRam MEMBER m_boostingRam NOTIFY boostingRamChanged)
    Q_PROPERTY(QString ramBoostStatus MEMBER m_ramBoostStatus NOTIFY ramBoostStatusChanged)
    Q_PROPERTY(double ramBoostFreedMb MEMBER m_ramBoostFreedMb NOTIFY ramBoostStatusChanged)
    Q_PROPERTY(double ramBoostAvailableGainMb MEMBER m_ramBoostAvailableGainMb NOTIFY ramBoostStatusChanged)
    Q_PROPERTY(double ramUsage MEMBER m_ramUsage NOTIFY statsUpdated)
    Q_PROPERTY(double fpsLow01 MEMBER m_fpsLow01 NOTIFY fpsSampleChanged)
    Q_PROPERTY(bool fpsLow01Available MEMBER m_fpsLow01Available NOTIFY fpsSampleChanged)
    Q_PROPERTY(int fpsStutters MEMBER m_fpsStutters NOTIFY fpsSampleChanged)
    Q_PROPERTY(int benchmarkProgress MEMBER m_benchmarkProgress NOTIFY benchmarkProgressChanged)
    Q_PROPERTY(QString benchmarkStep MEMBER m_benchmarkStep NOTIFY benchmarkProgressChanged)

    // System tools
    Q_PROPERTY(QVariantList diskHealthData MEMBER m_diskHealthData NOTIFY diskHealthDataChanged)
    Q_PROPERTY(QString diskHealthError MEMBER m_diskHealthError NOTIFY diskHealthDataChanged)
    Q_PROPERTY(QVariantList diskDriveLetters MEMBER m_diskDriveLetters NOTIFY diskDriveLettersChanged)
    Q_PROPERTY(bool scanningDisks MEMBER m_scanningDisks NOTIFY scanningDisksChanged)
    Q_PROPERTY(QVariantList systemInfoDetailed MEMBER m_systemInfoDetailed NOTIFY systemInfoDetailedChanged)
    Q_PROPERTY(bool systemInfoLoading MEMBER m_systemInfoLoading NOTIFY systemInfoLoadingChanged)
    Q_PROPERTY(QString systemInfoError MEMBER m_systemInfoError NOTIFY systemInfoDetailedChanged)
    Q_PROPERTY(QVariantList netDiagResults MEMBER m_netDiagResults NOTIFY netDiagResultsChanged)
    Q_PROPERTY(bool netDiagRunning MEMBER m_netDiagRunning NOTIFY netDiagRunningChanged)
    Q_PROPERTY(QVariantList startupItems MEMBER m_startupItems NOTIFY startupItemsChanged)
    Q_PROPERTY(bool scanningStartup MEMBER m_scanningStartup NOTIFY scanningStartupChanged)
    Q_PROPERTY(QVariantList gameReadiness MEMBER m_gameReadiness NOTIFY gameReadinessChanged)
    Q_PROPERTY(int gameReadinessChecksOk MEMBER m_gameReadinessChecksOk NOTIFY gameReadinessChanged)
    Q_PROPERTY(int gameReadinessChecksTotal MEMBER m_gameReadinessChecksTotal NOTIFY gameReadinessChanged)
    Q_PROPERTY(bool gameReadinessScanning MEMBER m_gameReadinessScanning NOTIFY gameReadinessScanningChanged)
    Q_PROPERTY(QVariantList repairResults MEMBER m_repairResults NOTIFY repairResultsChanged)
    Q_PROPERTY(bool repairRunning MEMBER m_repairRunning NOTIFY repairRunningChanged)

    // Vendor services
    Q_PROPERTY(bool updateRequired MEMBER m_updateRequired NOTIFY updateRequiredChanged)
    Q_PROPERTY(QString currentVersion MEMBER m_currentVersion CONSTANT)
    Q_PROPERTY(QString latestVersion MEMBER m_latestVersion NOTIFY updateDataChanged)
    Q_PROPERTY(QString updateNotesPl MEMBER m_updateNotesPl NOTIFY updateDataChanged)
    Q_PROPERTY(QString updateNotesEn MEMBER m_updateNotesEn NOTIFY updateDataChanged)

    // Test controls, not part of the real service: what requestQuit returns, the stored return
    // page (-1: none), what requestAdminElevation reports ("", "cancelled", "failed", "busy"),
    // what isAdmin answers, and a setting key whose change setSetting refuses (as the service
    // refuses "autostart" when the start-with-Windows entry cannot be written).
    Q_PROPERTY(bool quitResult MEMBER m_quitResult)
    // The symbols glyphDrawable() says no installed font draws.
    Q_PROPERTY(QStringList undrawableGlyphs MEMBER m_undrawableGlyphs)
    Q_PROPERTY(bool elevated MEMBER m_elevated)
    Q_PROPERTY(int storedReturnPage MEMBER m_storedReturnPage)
    Q_PROPERTY(QString elevationOutcome MEMBER m_elevationOutcome)
    Q_PROPERTY(QString refusedSetting MEMBER m_refusedSetting)
    // What currentTimeMs answers: the machine's clock, which a test sets.
    Q_PROPERTY(double nowMs MEMBER m_nowMs)

public:
    explicit FakeBackend(QObject *parent = nullptr);

    Q_INVOKABLE void setSetting(const QString &key, bool value);
    Q_INVOKABLE void setSelection(const QString &group, const QString &name, bool selected);
    Q_INVOKABLE void setSelections(const QString &group, const QStringList &names);
    Q_INVOKABLE void resetAllSettings();
    Q_INVOKABLE void reloadPlaybook();

    Q_INVOKABLE void setAppTheme(const QString &code);
    Q_INVOKABLE void setUiActive(bool active);
    Q_INVOKABLE bool requestQuit();
    Q_INVOKABLE void refreshStats();
    Q_INVOKABLE void saveReturnPage(int page);
    Q_INVOKABLE int takeReturnPage();
    Q_INVOKABLE void requestAdminElevation();
    Q_INVOKABLE void trackScreenView(int page);
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void downloadUpdateAndQuit();
    Q_INVOKABLE void refreshRestorePoints();
    Q_INVOKABLE void undoLastOptimization();
    Q_INVOKABLE void startClean();
    Q_INVOKABLE void cancelPendingClean();
    Q_INVOKABLE void cleanSystemChecked(const QVariantList &items, const QVariantList &checked);
    Q_INVOKABLE void cancelCleaning();
    Q_INVOKABLE void refreshCleanSizes();
    Q_INVOKABLE double cleanSelectionMb(const QStringList &names);
    Q_INVOKABLE double cleanSelectionTrashMb(const QStringList &names);
    Q_INVOKABLE void dismissShaderResetSuggestion();
    Q_INVOKABLE void openBenchmarkReport();
    Q_INVOKABLE void feedbackUiReady();
    Q_INVOKABLE void sendFeedback(int rating, const QString &message, const QString &signature);
    Q_INVOKABLE void feedbackPromptAnswered(const QString &action);
    Q_INVOKABLE void openTrustpilotReview();
    Q_INVOKABLE void copyTextToClipboard(const QString &text);
    Q_INVOKABLE bool glyphDrawable(const QString &text) const { return !m_undrawableGlyphs.contains(text); }
    Q_INVOKABLE void scanDetailedSystemInfo();
    Q_INVOKABLE void scanDiskHealth();
    Q_INVOKABLE bool isAdmin() const;
    Q_INVOKABLE void startOptimizationChecked(const QStringList &tweakIds);
    Q_INVOKABLE void cancelOptimization();
    Q_INVOKABLE void clearOptimizationLog();
    Q_INVOKABLE void exportOptimizationLog();
    Q_INVOKABLE void exportPerformanceReport();
    Q_INVOKABLE void checkTweakGuardNow();
    Q_INVOKABLE void restoreTweakGuardDrift();
    Q_INVOKABLE void dismissTweakGuardDrift();
    Q_INVOKABLE void undismissTweakGuardDrift();
    Q_INVOKABLE void enableSystemProtection();
    Q_INVOKABLE void refreshSystemProtection();
    Q_INVOKABLE void createSoftRestorePoint(const QString &name, const QString &notes);
    Q_INVOKABLE void createHardRestorePoint(const QString &description);
    Q_INVOKABLE void restoreToPointByKey(const QString &key);
    Q_INVOKABLE void deleteRestorePointByKey(const QString &key);
    Q_INVOKABLE void startAdvancedOptimization();
    Q_INVOKABLE void cancelAdvancedOptimization();
    Q_INVOKABLE void undoAdvancedOptimization();
    Q_INVOKABLE void refreshQuickOptimizationPlan();
    Q_INVOKABLE void startQuickOptimization(const QStringList &confirmedIds);
    Q_INVOKABLE void cancelQuickOptimization();
    Q_INVOKABLE void undoQuickOptimization();
    Q_INVOKABLE void dismissQuickOptimizationResult();

    // Settings page and repair page. The setters answer at once, as the service does; the scans,
    // repairs and the PRO check only record: a test publishes the state it wants.
    Q_INVOKABLE void setAppLanguage(const QString &lang);
    Q_INVOKABLE void setBoostMode(const QString &mode);
    Q_INVOKABLE void setScheduleInterval(const QString &interval);
    Q_INVOKABLE void setScheduleCleanItem(const QString &name, bool enabled);
    Q_INVOKABLE void openGamingSettings(const QString &page);
    Q_INVOKABLE void scanStartupItems();
    Q_INVOKABLE void toggleStartupItem(const QString &id, bool enable);
    Q_INVOKABLE void runGameReadinessScan();
    Q_INVOKABLE void runNetworkDiagnostics();
    Q_INVOKABLE void exportSupportBundle();
    Q_INVOKABLE void runSystemRepair(bool applyRepairs);
    Q_INVOKABLE void runRepairAction(const QString &action);
    Q_INVOKABLE void startProOptimization();
    Q_INVOKABLE void cancelProOptimization();
    // Game booster. Switching the booster, profiles, the eco switch and the kill list change the
    // fake's state as the service does; the other calls only record.
    Q_INVOKABLE void setEcoHelpersEnabled(bool enabled);
    Q_INVOKABLE void toggleGameMode();
    Q_INVOKABLE void optimizeGame(const QString &gameName);
    Q_INVOKABLE void createPacefirePowerPlan();
    Q_INVOKABLE void restorePreviousPowerPlan();
    Q_INVOKABLE void scanForGames();
    Q_INVOKABLE void ensureGamesScanned();
    Q_INVOKABLE void setGameProfile(const QString &game, const QString &profile);
    Q_INVOKABLE void removeGameProfile(const QString &game);
    Q_INVOKABLE QString exportGameProfiles();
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
    Q_INVOKABLE double currentTimeMs() const;

signals:
    void settingsChanged();
    void trayAvailableChanged();
    void appLanguageChanged();
    void appThemeChanged();
    void notificationReady(const QString &message, const QString &type);
    void systemChangeRunningChanged();
    void systemHealthChanged();
    void statsUpdated();
    void scheduleIntervalChanged();
    void scheduleNextRunChanged();
    void scheduleLastRunChanged();
    void scheduleEnabledChanged();
    void scheduleCleanItemsChanged();
    void isOptimizingChanged();
    void optimizationDoneChanged();
    void taskStatusChanged();
    void playbookChanged();
    void advancedOptimizingChanged();
    void advancedTaskStatusChanged();
    void proOptimizingChanged();
    void proTaskStatusChanged();
    void proReportChanged();
    void optimizationLogChanged();
    void appliedChangesCountChanged();
    void optimizationPreflightChanged();
    void performanceReportChanged();
    void restoreWorkingChanged();
    void restoreDoneChanged();
    void restorePointsChanged();
    void restorePointCreated(bool success);
    void undoStateChanged();
    void systemProtectionStateChanged();
    void cleanWorkingChanged();
    void cleanedMbChanged();
    void cleanSizesChanged();
    void cleaningScanningChanged();
    void cleanProgressChanged();
    void currentCleaningItemChanged();
    void shaderResetSuggestedChanged();
    void quickOptimizationChanged();
    void quickOptimizationFinished(const QVariantMap &result);
    void quickOptimizationPlanChanged();
    void tweakGuardChanged();
    void boostModeChanged();
    void gameProfilesChanged();
    void scannedGamesChanged();
    void gameModeActiveChanged();
    void detectedGameChanged();
    void fpsMeasuringChanged();
    void realFpsChanged();
    void fpsSampleChanged();
    void fpsUnsupportedChanged();
    void benchmarkRunningChanged();
    void benchmarkResultsChanged();
    void runningProcessesForKillChanged();
    void ecoHelpersEnabledChanged();
    void gameModeStatusChanged();
    void sessionHistoryChanged();
    void gpuPreferencesChanged();
    void scanningGamesChanged();
    void killListChanged();
    void boostingRamChanged();
    void ramBoostStatusChanged();
    void benchmarkProgressChanged();
    void diskHealthDataChanged();
    void diskDriveLettersChanged();
    void scanningDisksChanged();
    void systemInfoDetailedChanged();
    void systemInfoLoadingChanged();
    void netDiagResultsChanged();
    void netDiagRunningChanged();
    void startupItemsChanged();
    void scanningStartupChanged();
    void gameReadinessChanged();
    void gameReadinessScanningChanged();
    void repairResultsChanged();
    void repairRunningChanged();
    void updateRequiredChanged();
    void updateCheckFinished();
    void updateDataChanged();
    void adminRequired(const QString &operation);
    void confirmUndoRequested();
    void confirmCleanDownloadsRequested(const QVariantList &items, const QVariantList &checked);
    void feedbackPromptRequested();
    void feedbackFinished(bool ok, const QString &errorKey);
    void showWindowRequested();

private:
    // Stores a selection list in the settings map as the service does.
    void storeSelection(const QString &group, const QStringList &list);

    QVariantMap m_settingsMap;
    bool m_minimizeToTray = true;
    bool m_trayAvailable = true;
    QString m_appLanguage = QStringLiteral("en");
    QString m_appTheme = QStringLiteral("dark");
    QString m_lastNotification;
    bool m_systemChangeRunning = false;
    double m_systemHealth = 0.9;
    // A calm machine unless a test says otherwise.
    double m_cpuUsage = 0.2;
    bool m_cpuSampleValid = true;
    double m_ramTotalGb = 16;
    double m_ramUsedGb = 8;
    double m_gpuTemp = 0;
    double m_networkLatency = 0;
    bool m_gpuTempAvailable = false;
    bool m_latencyAvailable = false;
    double m_selfCpuPercent = 0.0;
    double m_selfMemoryMb = 0.0;
    QString m_scheduleInterval = QStringLiteral("off");
    QString m_scheduleNextRun;
    QString m_scheduleLastRun;
    bool m_scheduleEnabled = false;
    // The service's defaults.
    QStringList m_scheduleCleanItems{QStringLiteral("Pliki tymczasowe"), QStringLiteral("Pamięć miniatur")};
    bool m_isOptimizing = false;
    bool m_optimizationDone = false;
    QVariantMap m_taskStatus;
    QVariantList m_playbookTweaks;
    int m_playbookCount = 0;
    QVariantList m_playbookCategories;
    bool m_playbookLoaded = false;
    QString m_playbookPath;
    bool m_advancedOptimizing = false;
    QVariantMap m_advancedTaskStatus;
    QVariantList m_advancedSteps;
    QVariantList m_optimizationLog;
    QVariantMap m_lastPerformanceReport;
    int m_appliedChangesCount = 0;
    bool m_optimizationPreflight = false;
    bool m_advancedPreflight = false;
    bool m_proOptimizing = false;
    QVariantMap m_proTaskStatus;
    QVariantMap m_proReport;
    bool m_restoreWorking = false;
    bool m_restoreDone = false;
    QVariantList m_restorePoints;
    bool m_canUndo = false;
    bool m_undoWorking = false;
    bool m_canUndoAdvanced = false;
    QString m_systemProtectionState = QStringLiteral("on");
    bool m_cleanWorking = false;
    double m_cleanedMb = 0;
    QVariantMap m_cleanCatalogue;
    QVariantMap m_cleanSizes;
    bool m_cleaningScanning = false;
    double m_cleanProgress = 0;
    bool m_cleanCancelling = false;
    double m_cleanTrashedMb = 0;
    QVariantList m_cleanNotes;
    QString m_currentCleaningItem;
    bool m_shaderResetSuggested = false;
    QVariantMap m_trashSizes;
    bool m_quickOptimizing = false;
    QVariantMap m_quickOptimizationPlan;
    QVariantMap m_tweakGuard;
    QVariantMap m_quickOptimization;
    bool m_canUndoQuick = false;
    QString m_boostMode = QStringLiteral("balanced");
    QVariantList m_gameProfiles;
    QVariantList m_scannedGames;
    bool m_gameModeActive = false;
    QString m_detectedGame;
    bool m_fpsMeasuring = false;
    double m_realFps = 0;
    double m_fpsSampleMin = 0;
    double m_fpsSampleAvg = 0;
    double m_fpsSampleMax = 0;
    int m_fpsSampleFrames = 0;
    bool m_fpsUnsupported = false;
    bool m_fpsPaused = false;
    double m_fpsLow1 = 0;
    double m_displayRefreshHz = 0;
    bool m_benchmarkRunning = false;
    QVariantMap m_benchmarkResults;
    QVariantList m_runningProcessesForKill;
    bool m_ecoHelpersEnabled = true;
    QString m_gameModeStatus = QStringLiteral("off");
    QString m_boosterPolicy = QStringLiteral("balanced");
    QVariantMap m_gameSessionReport;
    bool m_gamePriorityApplied = false;
    bool m_gameQosApplied = false;
    int m_ecoBackgroundProcesses = 0;
    int m_memoryShieldProcesses = 0;
    int m_limitedBackgroundProcesses = 0;
    bool m_powerPlanCanRestore = false;
    bool m_pacefirePowerPlanReady = false;
    QString m_shieldStatus = QStringLiteral("ok");
    QVariantList m_sessionHistory;
    QStringList m_hardwareGpus;
    QVariantMap m_gpuPreferenceStates;
    QVariantList m_gpuPreferenceEntries;
    bool m_scanningGames = false;
    QStringList m_killList;
    bool m_boostingRam = false;
    QString m_ramBoostStatus;
    double m_ramBoostFreedMb = 0;
    double m_ramBoostAvailableGainMb = 0;
    double m_ramUsage = 0.5;
    double m_fpsLow01 = 0;
    bool m_fpsLow01Available = false;
    int m_fpsStutters = 0;
    int m_benchmarkProgress = 0;
    QString m_benchmarkStep;
    double m_nowMs = 1700000000000.0;
    QVariantList m_diskHealthData;
    QString m_diskHealthError;
    QVariantList m_diskDriveLetters;
    bool m_scanningDisks = false;
    QVariantList m_systemInfoDetailed;
    bool m_systemInfoLoading = false;
    QString m_systemInfoError;
    QVariantList m_netDiagResults;
    bool m_netDiagRunning = false;
    QVariantList m_startupItems;
    bool m_scanningStartup = false;
    QVariantList m_gameReadiness;
    int m_gameReadinessChecksOk = 0;
    int m_gameReadinessChecksTotal = 0;
    bool m_gameReadinessScanning = false;
    QVariantList m_repairResults;
    bool m_repairRunning = false;
    bool m_updateRequired = false;
    QString m_currentVersion = QStringLiteral("1.1.0");
    QString m_latestVersion;
    QString m_updateNotesPl;
    QString m_updateNotesEn;
    bool m_quitResult = true;
    QStringList m_undrawableGlyphs;
    bool m_elevated = true;
    int m_storedReturnPage = -1;
    QString m_elevationOutcome;
    QString m_refusedSetting;
};
