#include "ShellInterfaceAudit.h"

#include "features/core/Backend.h"
#include "tools/nettools/NetTools.h"
#include "features/windowstools/WindowsTools.h"
#include "tools/input/AutoClicker.h"
#include "tools/input/OverlayWindowHelper.h"

#include <QFile>
#include <QMetaMethod>
#include <QMetaObject>
#include <QRegularExpression>

namespace ShellInterfaceAudit {

namespace {

struct Service
{
    const char *name;
    const QMetaObject *meta;
    QStringList members;
};

QList<Service> services()
{
    return {
        {"backend", &Backend::staticMetaObject,
         {// application core
          "appLanguage", "appLanguageChanged", "appTheme", "appThemeChanged", "setAppTheme", "setUiActive",
          "minimizeToTray", "requestQuit", "settingsMap", "settingsChanged", "statsUpdated", "systemHealth",
          "systemHealthChanged", "gpuTempAvailable", "latencyAvailable", "selfCpuPercent", "selfMemoryMb",
          "scheduleInterval", "scheduleIntervalChanged", "scheduleNextRun", "scheduleNextRunChanged",
          "scheduleLastRun", "scheduleLastRunChanged", "scheduleEnabled", "scheduleEnabledChanged",
          "notificationReady", "refreshStats", "adminRequired", "saveReturnPage", "takeReturnPage",
          "requestAdminElevation", "currentVersion", "trackScreenView", "cpuUsage", "ramTotalGb", "ramUsedGb",
          "gpuTemp", "networkLatency", "copyTextToClipboard", "systemChangeRunning", "systemChangeRunningChanged",
          "isAdmin", "setSelection", "setSelections",
          // optimization runs
          "isOptimizing", "isOptimizingChanged", "optimizationDone", "optimizationDoneChanged", "taskStatus",
          "taskStatusChanged", "playbookTweaks", "playbookCount", "playbookChanged", "advancedOptimizing",
          "advancedOptimizingChanged", "advancedTaskStatus", "advancedTaskStatusChanged", "advancedSteps",
          "optimizationLog", "optimizationLogChanged", "lastPerformanceReport", "performanceReportChanged",
          "appliedChangesCount", "appliedChangesCountChanged", "playbookCategories", "optimizationPreflight",
          "optimizationPreflightChanged", "advancedPreflight", "startOptimizationChecked", "cancelOptimization",
          "clearOptimizationLog", "exportOptimizationLog", "exportPerformanceReport",
          // restore points and undo
          "restoreWorking", "restoreWorkingChanged", "restoreDone", "restoreDoneChanged", "restorePoints",
          "restorePointsChanged", "refreshRestorePoints", "confirmUndoRequested", "undoLastOptimization", "canUndo",
          "undoWorking", "undoStateChanged", "systemProtectionState", "systemProtectionStateChanged",
          "enableSystemProtection",
          // the recovery and advanced optimization pages
          "refreshSystemProtection", "createSoftRestorePoint", "createHardRestorePoint", "restoreToPointByKey",
          "deleteRestorePointByKey", "restorePointCreated", "canUndoAdvanced", "startAdvancedOptimization",
          "cancelAdvancedOptimization", "undoAdvancedOptimization",
          // cleaning
          "cleanWorking", "cleanWorkingChanged", "cleanedMb", "cleanedMbChanged", "confirmCleanDownloadsRequested",
          "startClean", "cancelPendingClean",
          // quick optimization
          "quickOptimizing", "quickOptimizationChanged", "quickOptimizationFinished", "quickOptimizationPlan",
          "quickOptimizationPlanChanged", "quickOptimization", "canUndoQuick", "refreshQuickOptimizationPlan",
          "startQuickOptimization", "cancelQuickOptimization", "undoQuickOptimization",
          "dismissQuickOptimizationResult",
          // tweak guard
          "tweakGuard", "tweakGuardChanged", "checkTweakGuardNow", "restoreTweakGuardDrift", "dismissTweakGuardDrift",
          "undismissTweakGuardDrift",
          // game booster
          "boostMode", "boostModeChanged", "gameProfiles", "gameProfilesChanged", "scannedGames",
          "scannedGamesChanged", "gameModeActive", "gameModeActiveChanged", "detectedGame", "detectedGameChanged",
          "fpsMeasuring", "fpsMeasuringChanged", "realFps", "realFpsChanged", "fpsSampleMin", "fpsSampleAvg",
          "fpsSampleMax", "fpsSampleFrames", "fpsSampleChanged", "fpsUnsupported", "fpsUnsupportedChanged",
          "benchmarkRunning", "benchmarkRunningChanged", "benchmarkResults", "benchmarkResultsChanged",
          "runningProcessesForKill", "runningProcessesForKillChanged", "openBenchmarkReport", "fpsPaused", "fpsLow1",
          "displayRefreshHz",
          // system tools
          "diskHealthData", "diskHealthDataChanged", "diskDriveLetters", "diskDriveLettersChanged", "scanningDisks",
          "scanningDisksChanged", "systemInfoDetailed", "systemInfoDetailedChanged", "netDiagResults",
          "netDiagResultsChanged", "netDiagRunning", "netDiagRunningChanged", "systemInfoLoading",
          "systemInfoLoadingChanged", "scanDetailedSystemInfo", "scanDiskHealth",
          // vendor services
          "checkForUpdates", "updateRequired", "updateRequiredChanged", "updateCheckFinished", "latestVersion",
          "updateNotesPl", "updateNotesEn", "updateDataChanged", "downloadUpdateAndQuit", "feedbackPromptRequested",
          "feedbackUiReady"}},
        {"windowsTools", &WindowsTools::staticMetaObject,
         {"afterInstall", "autoPinIfElevated", "busy", "changed", "refreshPending", "refreshTrial",
          "refreshCountdown", "refreshCountdownChanged", "displaysChanged", "keepRefresh", "revertRefresh",
          "refreshFinished"}},
        {"netTools", &NetTools::staticMetaObject, {"busy", "busyChanged"}},
        {"overlayHelper", &OverlayWindowHelper::staticMetaObject,
         {"locked", "lockedChanged", "opacity", "opacityChanged", "hotkeyRegistered", "hotkeyRegisteredChanged",
          "resetPosition", "attach", "prepareShow", "beginDrag", "dragMove", "endDrag", "dragging", "draggingChanged"}},
        {"autoClicker", &AutoClicker::staticMetaObject, {"armed", "status", "statusChanged"}},
    };
}

bool offers(const QMetaObject *meta, const QString &member)
{
    const QByteArray name = member.toLatin1();
    if (meta->indexOfProperty(name.constData()) >= 0)
        return true;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == name && method.access() == QMetaMethod::Public)
            return true;
    }
    return false;
}

// The source line a QML warning points to ("qrc:/x/Main.qml:42:5: ..."), or an empty text.
QString sourceLine(const QString &warning)
{
    static const QRegularExpression location(QStringLiteral("qrc:(/[^:\\s]+\\.qml):(\\d+)"));
    const QRegularExpressionMatch match = location.match(warning);
    if (!match.hasMatch())
        return {};
    QFile file(QLatin1Char(':') + match.captured(1));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    const int index = match.captured(2).toInt() - 1;
    return index >= 0 && index < lines.size() ? QString::fromUtf8(lines.at(index)) : QString();
}

bool names(const QString &text, const QString &word)
{
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word))).match(text).hasMatch();
}

} // namespace

QStringList missingMembers()
{
    QStringList missing;
    for (const Service &service : services()) {
        for (const QString &member : service.members) {
            if (!offers(service.meta, member))
                missing << QString::fromLatin1(service.name) + QLatin1Char('.') + member;
        }
    }
    return missing;
}

QStringList unexplainedWarnings(const QStringList &warnings, const QStringList &missing)
{
    QStringList unexplained;
    for (const QString &warning : warnings) {
        const QString line = sourceLine(warning);
        bool explained = false;
        for (const QString &qualified : missing) {
            const QString member = qualified.section(QLatin1Char('.'), 1);
            const QString handler = QStringLiteral("on") + member.at(0).toUpper() + member.mid(1);
            // The code names it ("backend.member"), a handler waits for it, or the engine
            // reports it as missing.
            if (names(line, qualified) || names(warning, handler)
                || warning.contains(QStringLiteral("Property '%1' of object").arg(member))) {
                explained = true;
                break;
            }
        }
        if (!explained)
            unexplained << warning;
    }
    return unexplained;
}

} // namespace ShellInterfaceAudit
