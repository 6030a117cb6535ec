#include "features/core/Backend.h"
#include "features/updates/FeedbackState.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/BoosterTestAccess.h"
#include "tests/support/RestoreTestAccess.h"
#include "tests/support/TweakGuardTestAccess.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

// The members of Backend that the feature subsystems own, as the pages bind to them, and the
// steps those members take in the interface itself before they hand over.
class TestFeatureMembers : public QObject
{
    Q_OBJECT

private slots:
    void properties_data();
    void properties();
    void methods_data();
    void methods();
    void boostMode();
    void killListRemoval();
    void restorePointIndexes();
    void undoAdvancedWithNothingToUndo();
    void cancellingWhatDoesNotRun();
    void tweakGuardCheckWaitsForAChange();
    void feedbackAnswers();
};

void TestFeatureMembers::properties_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("notify"); // empty: constant
    // name, type, change signal ("-" for a constant), as the pages read them
    const char *const table[][3] = {
        {"isOptimizing", "bool", "isOptimizingChanged"},
        {"optimizationDone", "bool", "optimizationDoneChanged"},
        {"optimizationPreflight", "bool", "optimizationPreflightChanged"},
        {"taskStatus", "QVariantMap", "taskStatusChanged"},
        {"appliedChangesCount", "int", "appliedChangesCountChanged"},
        {"advancedSteps", "QVariantList", "-"},
        {"advancedOptimizing", "bool", "advancedOptimizingChanged"},
        {"advancedPreflight", "bool", "advancedOptimizingChanged"},
        {"advancedTaskStatus", "QVariantMap", "advancedTaskStatusChanged"},
        {"proOptimizing", "bool", "proOptimizingChanged"},
        {"proTaskStatus", "QVariantMap", "proTaskStatusChanged"},
        {"proReport", "QVariantMap", "proReportChanged"},
        {"optimizationLog", "QVariantList", "optimizationLogChanged"},
        {"lastOptimizationTime", "QString", "optimizationLogChanged"},
        {"lastPerformanceReport", "QVariantMap", "performanceReportChanged"},
        {"restoreWorking", "bool", "restoreWorkingChanged"},
        {"restoreDone", "bool", "restoreDoneChanged"},
        {"restorePoints", "QVariantList", "restorePointsChanged"},
        {"systemProtectionState", "QString", "systemProtectionStateChanged"},
        {"canUndo", "bool", "undoStateChanged"},
        {"canUndoAdvanced", "bool", "undoStateChanged"},
        {"undoWorking", "bool", "undoStateChanged"},
        {"tweakGuard", "QVariantMap", "tweakGuardChanged"},
        {"quickOptimizationPlan", "QVariantMap", "quickOptimizationPlanChanged"},
        {"quickOptimization", "QVariantMap", "quickOptimizationChanged"},
        {"quickOptimizing", "bool", "quickOptimizationChanged"},
        {"canUndoQuick", "bool", "undoStateChanged"},
        {"cleanCatalogue", "QVariantMap", "-"},
        {"cleanSizes", "QVariantMap", "cleanSizesChanged"},
        {"cleaningScanning", "bool", "cleaningScanningChanged"},
        {"cleanWorking", "bool", "cleanWorkingChanged"},
        {"cleanedMb", "double", "cleanedMbChanged"},
        {"cleanProgress", "double", "cleanProgressChanged"},
        {"cleanCancelling", "bool", "cleanProgressChanged"},
        {"cleanTrashedMb", "double", "cleanProgressChanged"},
        {"cleanNotes", "QVariantList", "cleanProgressChanged"},
        {"currentCleaningItem", "QString", "currentCleaningItemChanged"},
        {"shaderResetSuggested", "bool", "shaderResetSuggestedChanged"},
        {"boostMode", "QString", "boostModeChanged"},
        {"ecoHelpersEnabled", "bool", "ecoHelpersEnabledChanged"},
        {"gameModeActive", "bool", "gameModeActiveChanged"},
        {"detectedGame", "QString", "detectedGameChanged"},
        {"gameModeStatus", "QString", "gameModeStatusChanged"},
        {"boosterPolicy", "QString", "gameModeStatusChanged"},
        {"gameSessionReport", "QVariantMap", "gameModeStatusChanged"},
        {"gamePriorityApplied", "bool", "gameModeStatusChanged"},
        {"gameQosApplied", "bool", "gameModeStatusChanged"},
        {"ecoBackgroundProcesses", "int", "gameModeStatusChanged"},
        {"memoryShieldProcesses", "int", "gameModeStatusChanged"},
        {"limitedBackgroundProcesses", "int", "gameModeStatusChanged"},
        {"powerPlanCanRestore", "bool", "gameModeStatusChanged"},
        {"pacefirePowerPlanReady", "bool", "gameModeStatusChanged"},
        {"shieldStatus", "QString", "-"},
        {"sessionHistory", "QVariantList", "sessionHistoryChanged"},
        {"hardwareGpus", "QStringList", "gpuPreferencesChanged"},
        {"gpuPreferenceStates", "QVariantMap", "gpuPreferencesChanged"},
        {"gpuPreferenceEntries", "QVariantList", "gpuPreferencesChanged"},
        {"gameProfiles", "QVariantList", "gameProfilesChanged"},
        {"scannedGames", "QVariantList", "scannedGamesChanged"},
        {"scanningGames", "bool", "scanningGamesChanged"},
        {"killList", "QStringList", "killListChanged"},
        {"runningProcessesForKill", "QVariantList", "runningProcessesForKillChanged"},
        {"boostingRam", "bool", "boostingRamChanged"},
        {"ramBoostStatus", "QString", "ramBoostStatusChanged"},
        {"ramBoostFreedMb", "double", "ramBoostStatusChanged"},
        {"ramBoostAvailableGainMb", "double", "ramBoostStatusChanged"},
        {"fpsMeasuring", "bool", "fpsMeasuringChanged"},
        {"realFps", "double", "realFpsChanged"},
        {"fpsUnsupported", "bool", "fpsUnsupportedChanged"},
        {"fpsSampleMin", "double", "fpsSampleChanged"},
        {"fpsSampleAvg", "double", "fpsSampleChanged"},
        {"fpsSampleMax", "double", "fpsSampleChanged"},
        {"fpsSampleFrames", "int", "fpsSampleChanged"},
        {"fpsLow1", "double", "fpsSampleChanged"},
        {"fpsLow01", "double", "fpsSampleChanged"},
        {"fpsLow01Available", "bool", "fpsSampleChanged"},
        {"fpsStutters", "int", "fpsSampleChanged"},
        {"displayRefreshHz", "double", "fpsSampleChanged"},
        {"fpsPaused", "bool", "fpsSampleChanged"},
        {"benchmarkRunning", "bool", "benchmarkRunningChanged"},
        {"benchmarkProgress", "int", "benchmarkProgressChanged"},
        {"benchmarkStep", "QString", "benchmarkProgressChanged"},
        {"benchmarkResults", "QVariantMap", "benchmarkResultsChanged"},
        {"systemInfoDetailed", "QVariantList", "systemInfoDetailedChanged"},
        {"systemInfoLoading", "bool", "systemInfoLoadingChanged"},
        {"diskHealthData", "QVariantList", "diskHealthDataChanged"},
        {"diskDriveLetters", "QVariantList", "diskDriveLettersChanged"},
        {"scanningDisks", "bool", "scanningDisksChanged"},
        {"startupItems", "QVariantList", "startupItemsChanged"},
        {"scanningStartup", "bool", "scanningStartupChanged"},
        {"gameReadiness", "QVariantList", "gameReadinessChanged"},
        {"gameReadinessChecksOk", "int", "gameReadinessChanged"},
        {"gameReadinessChecksTotal", "int", "gameReadinessChanged"},
        {"gameReadinessScanning", "bool", "gameReadinessScanningChanged"},
        {"netDiagResults", "QVariantList", "netDiagResultsChanged"},
        {"netDiagRunning", "bool", "netDiagRunningChanged"},
        {"repairResults", "QVariantList", "repairResultsChanged"},
        {"repairRunning", "bool", "repairRunningChanged"},
        {"updateChecking", "bool", "updateCheckingChanged"},
        {"updateAvailable", "bool", "updateAvailableChanged"},
        {"updateRequired", "bool", "updateRequiredChanged"},
        {"updateError", "QString", "updateErrorChanged"},
        {"latestVersion", "QString", "updateDataChanged"},
        {"updateUrl", "QString", "updateDataChanged"},
        {"updateNotesPl", "QString", "updateDataChanged"},
        {"updateNotesEn", "QString", "updateDataChanged"},
        {"feedbackSending", "bool", "feedbackSendingChanged"},
    };
    for (const auto &row : table) {
        const QString notify = QString::fromLatin1(row[2]);
        QTest::newRow(row[0]) << QString::fromLatin1(row[1]) << (notify == QLatin1String("-") ? QString() : notify);
    }
}

void TestFeatureMembers::properties()
{
    QFETCH(QString, type);
    QFETCH(QString, notify);
    const QMetaObject &meta = Backend::staticMetaObject;
    const int index = meta.indexOfProperty(QTest::currentDataTag());
    QVERIFY2(index >= 0, QTest::currentDataTag());
    const QMetaProperty property = meta.property(index);
    QCOMPARE(QString::fromLatin1(property.typeName()), type);
    QVERIFY(!property.isWritable());
    QCOMPARE(property.isConstant(), notify.isEmpty());
    QCOMPARE(QString::fromLatin1(property.notifySignal().name()), notify);
}

void TestFeatureMembers::methods_data()
{
    QTest::addColumn<QString>("returnType");
    const char *const table[][2] = {
        {"startOptimization()", "void"}, {"startOptimizationChecked(QStringList)", "void"},
        {"playbookTweakStatus(QString)", "QVariantMap"}, {"cancelOptimization()", "void"},
        {"startAdvancedOptimization()", "void"}, {"cancelAdvancedOptimization()", "void"},
        {"startProOptimization()", "void"}, {"cancelProOptimization()", "void"},
        {"saveOptimizationLog()", "void"}, {"loadOptimizationLog()", "void"},
        {"clearOptimizationLog()", "void"}, {"exportOptimizationLog()", "void"},
        {"exportPerformanceReport()", "void"}, {"createRestorePoint()", "void"},
        {"createSoftRestorePoint(QString,QString)", "void"}, {"createSoftRestorePoint(QString)", "void"},
        {"createSoftRestorePoint()", "void"}, {"createHardRestorePoint(QString)", "void"},
        {"createHardRestorePoint()", "void"}, {"deleteRestorePoint(int)", "void"},
        {"restoreToPoint(int)", "void"}, {"deleteRestorePointByKey(QString)", "void"},
        {"restoreToPointByKey(QString)", "void"}, {"refreshRestorePoints()", "void"},
        {"refreshSystemProtection()", "void"}, {"enableSystemProtection()", "void"},
        {"undoLastOptimization()", "void"}, {"undoAdvancedOptimization()", "void"},
        {"restoreTweakGuardDrift()", "void"}, {"dismissTweakGuardDrift()", "void"},
        {"undismissTweakGuardDrift()", "void"}, {"checkTweakGuardNow()", "void"},
        {"refreshQuickOptimizationPlan()", "void"}, {"startQuickOptimization(QStringList)", "void"},
        {"cancelQuickOptimization()", "void"}, {"undoQuickOptimization()", "void"},
        {"dismissQuickOptimizationResult()", "void"}, {"cleanSystemChecked(QVariantList,QVariantList)", "void"},
        {"startClean()", "void"}, {"cancelPendingClean()", "void"},
        {"cancelCleaning()", "void"}, {"refreshCleanSizes()", "void"},
        {"cleanSelectionMb(QStringList)", "double"}, {"cleanSelectionTrashMb(QStringList)", "double"},
        {"dismissShaderResetSuggestion()", "void"}, {"setBoostMode(QString)", "void"},
        {"setEcoHelpersEnabled(bool)", "void"}, {"toggleGameMode()", "void"},
        {"optimizeGame(QString)", "void"}, {"openGamingSettings(QString)", "void"},
        {"createPacefirePowerPlan()", "void"}, {"restorePreviousPowerPlan()", "void"},
        {"scanForGames()", "void"}, {"ensureGamesScanned()", "void"},
        {"setGameProfile(QString,QString)", "void"}, {"removeGameProfile(QString)", "void"},
        {"exportGameProfiles()", "QString"}, {"importGameProfiles(QString)", "void"},
        {"clearSessionHistory()", "void"}, {"refreshGpuPreferences()", "void"},
        {"setGameHighPerformanceGpu(QString)", "void"}, {"undoGameHighPerformanceGpu(QString)", "void"},
        {"addKillListItem(QString)", "void"}, {"removeKillListItem(QString)", "void"},
        {"refreshRunningProcessesForKill()", "void"}, {"boostRAM()", "void"},
        {"startFpsMeasurement()", "void"}, {"stopFpsMeasurement()", "void"},
        {"runBenchmark()", "void"}, {"openBenchmarkReport()", "void"},
        {"currentTimeMs()", "double"},
        {"scanDetailedSystemInfo()", "void"}, {"scanDiskHealth()", "void"},
        {"scanStartupItems()", "void"}, {"toggleStartupItem(QString,bool)", "void"},
        {"runGameReadinessScan()", "void"}, {"runNetworkDiagnostics()", "void"},
        {"runSystemRepair(bool)", "void"}, {"runSystemRepair()", "void"},
        {"runRepairAction(QString)", "void"}, {"exportSupportBundle()", "void"},
        {"checkForUpdates()", "void"}, {"downloadUpdate()", "void"},
        {"downloadUpdateAndQuit()", "void"}, {"sendFeedback(int,QString,QString)", "void"},
        {"feedbackPromptAnswered(QString)", "void"}, {"feedbackUiReady()", "void"},
        {"openTrustpilotReview()", "void"},
        // signals with arguments
        {"optimizationStep(int,QString)", "void"}, {"advancedOptStep(int,QString)", "void"},
        {"proOptStep(int,QString)", "void"}, {"restorePointFinished(bool)", "void"},
        {"confirmUndoRequested()", "void"}, {"quickOptimizationFinished(QVariantMap)", "void"},
        {"cleanStep(int,bool)", "void"}, {"confirmCleanDownloadsRequested(QVariantList,QVariantList)", "void"},
        {"updateCheckFinished()", "void"}, {"feedbackFinished(bool,QString)", "void"},
        {"feedbackPromptRequested()", "void"},
    };
    for (const auto &row : table)
        QTest::newRow(row[0]) << QString::fromLatin1(row[1]);
}

void TestFeatureMembers::methods()
{
    QFETCH(QString, returnType);
    const QMetaObject &meta = Backend::staticMetaObject;
    const int index = meta.indexOfMethod(QTest::currentDataTag());
    QVERIFY2(index >= 0, QTest::currentDataTag());
    const QMetaMethod method = meta.method(index);
    QCOMPARE(QString::fromLatin1(method.typeName()), returnType);
    QCOMPARE(method.access(), QMetaMethod::Public);
}

void TestFeatureMembers::boostMode()
{
    TestMachine machine;
    Backend backend;
    QSignalSpy changed(&backend, &Backend::boostModeChanged);
    QSignalSpy status(&backend, &Backend::gameModeStatusChanged);

    // The current mode still refreshes the booster's status, but writes and announces nothing.
    backend.setBoostMode(QStringLiteral("balanced"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(status.count(), 1);
    QVERIFY(!backend.settings().contains(QStringLiteral("boostMode")));

    backend.setBoostMode(QStringLiteral("Competitive"));
    QCOMPARE(status.count(), 1);
    QCOMPARE(backend.boostMode(), QStringLiteral("balanced"));

    backend.setBoostMode(QStringLiteral("competitive"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(status.count(), 2);
    QCOMPARE(backend.settings().value(QStringLiteral("boostMode")).toString(), QStringLiteral("competitive"));
    QVERIFY(BackendTestAccess::queuedUsageEvents(backend).contains(QStringLiteral("boost_mode_changed:competitive")));
}

void TestFeatureMembers::killListRemoval()
{
    TestMachine machine;
    Backend backend;
    BoosterTestAccess::setKillList(backend, {QStringLiteral("discord"), QStringLiteral("steam"), QStringLiteral("discord")});
    QSignalSpy changed(&backend, &Backend::killListChanged);

    backend.removeKillListItem(QStringLiteral("  DisCord "));
    QCOMPARE(backend.killList(), (QStringList{QStringLiteral("discord"), QStringLiteral("steam")}));
    QCOMPARE(changed.count(), 1);

    // A name not on the list still rewrites the list and announces it.
    backend.settings().remove(QStringLiteral("boosterBackgroundAppsV101"));
    backend.removeKillListItem(QStringLiteral("spotify"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(backend.settings().value(QStringLiteral("boosterBackgroundAppsV101")).toStringList(), backend.killList());
}

void TestFeatureMembers::restorePointIndexes()
{
    TestMachine machine;
    Backend backend;
    RestoreTestAccess::setRestorePoints(backend, {QVariantMap{{QStringLiteral("key"), QStringLiteral("soft:1")}}});
    QSignalSpy anything(&backend, &Backend::notificationReady);
    // Out of range: nothing, not even a refusal.
    backend.deleteRestorePoint(-1);
    backend.restoreToPoint(1);
    QCOMPARE(anything.count(), 0);
}

void TestFeatureMembers::undoAdvancedWithNothingToUndo()
{
    TestMachine machine;
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy admin(&backend, &Backend::adminRequired);
    QSignalSpy posted(&backend, &Backend::notificationReady);

    machine.setElevated(false);
    backend.undoAdvancedOptimization();
    QCOMPARE(admin.count(), 1);
    QCOMPARE(admin.first().first().toString(), QStringLiteral("undoAdvancedOptimization"));
    QCOMPARE(posted.count(), 0);

    machine.setElevated(true);
    backend.undoAdvancedOptimization();
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first(), (QVariantList{QStringLiteral("There are no advanced changes to undo."), QStringLiteral("notice")}));
    QVERIFY(BackendTestAccess::queuedUsageEvents(backend).filter(QStringLiteral("advanced_undo_started")).isEmpty());

    // A running change refuses first.
    *BackendTestAccess::flag(backend, QStringLiteral("undoWorking")) = true;
    backend.undoAdvancedOptimization();
    QCOMPARE(posted.last().first().toString(), QStringLiteral("Wait until Undo finishes."));
}

void TestFeatureMembers::cancellingWhatDoesNotRun()
{
    TestMachine machine;
    Backend backend;
    QSignalSpy quick(&backend, &Backend::quickOptimizationChanged);
    QSignalSpy pro(&backend, &Backend::proOptimizingChanged);
    QSignalSpy progress(&backend, &Backend::cleanProgressChanged);
    backend.cancelQuickOptimization();
    backend.cancelProOptimization();
    backend.cancelCleaning();
    backend.cancelPendingClean();
    QCOMPARE(quick.count(), 0);
    QCOMPARE(pro.count(), 0);
    QCOMPARE(progress.count(), 0);

    // A running PRO check stops with its notification code.
    *BackendTestAccess::flag(backend, QStringLiteral("proOptimizing")) = true;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    backend.cancelProOptimization();
    QVERIFY(!backend.proOptimizing());
    QCOMPARE(pro.count(), 1);
    QCOMPARE(posted.first(), (QVariantList{QStringLiteral("pro_cancelled"), QStringLiteral("warning")}));
}

void TestFeatureMembers::tweakGuardCheckWaitsForAChange()
{
    TestMachine machine;
    Backend backend;
    backend.reloadPlaybook();
    *BackendTestAccess::flag(backend, QStringLiteral("restoreWorking")) = true;
    backend.checkTweakGuardNow();
    QVERIFY(TweakGuardTestAccess::tweakGuardCheckPending(backend));
    *BackendTestAccess::flag(backend, QStringLiteral("restoreWorking")) = false;
    backend.checkTweakGuardNow();
    // The evaluation that follows the catalogue's status refresh settles what was owed.
    QTRY_VERIFY_WITH_TIMEOUT(!TweakGuardTestAccess::tweakGuardCheckPending(backend), kPatienceMs);

    // Only a dismissed drift comes back as a drift.
    TweakGuardTestAccess::tweakGuard(backend).insert(QStringLiteral("state"), QStringLiteral("dismissed"));
    backend.settings().setValue(QStringLiteral("tweakGuard/dismissed"), QStringList{QStringLiteral("a")});
    QSignalSpy changed(&backend, &Backend::tweakGuardChanged);
    backend.undismissTweakGuardDrift();
    QCOMPARE(backend.tweakGuard().value(QStringLiteral("state")).toString(), QStringLiteral("drift"));
    QVERIFY(!backend.settings().contains(QStringLiteral("tweakGuard/dismissed")));
    backend.undismissTweakGuardDrift();
    QCOMPARE(changed.count(), 1);
}

void TestFeatureMembers::feedbackAnswers()
{
    TestMachine machine;
    const qint64 now = QDateTime(QDate(2025, 2, 3), QTime(12, 0)).toMSecsSinceEpoch();
    machine.sim().simClock().setManual(now, 1000);
    Backend backend;
    const FeedbackState before = readFeedbackState(backend.settings());

    backend.feedbackPromptAnswered(QStringLiteral("Later"));
    QCOMPARE(readFeedbackState(backend.settings()).snoozeUntil, before.snoozeUntil);

    backend.feedbackPromptAnswered(QStringLiteral("later"));
    QCOMPARE(readFeedbackState(backend.settings()).snoozeUntil, now + 1814400000);

    for (int i = 0; i < 4; ++i)
        backend.feedbackPromptAnswered(QStringLiteral("shown"));
    const FeedbackState shown = readFeedbackState(backend.settings());
    QCOMPARE(shown.promptsShown, 3);
    QCOMPARE(shown.lastPrompt, now);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(backend).filter(QStringLiteral("feedback_prompt_shown")).size(), 4);

    backend.feedbackPromptAnswered(QStringLiteral("never"));
    QVERIFY(readFeedbackState(backend.settings()).never);
}

QTEST_GUILESS_MAIN(TestFeatureMembers)

#include "tst_featuremembers.moc"
