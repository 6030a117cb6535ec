#pragma once

#include "features/booster/BoosterController.h"
#include "features/booster/ProcessList.h"
#include "features/cleaning/CleanRunDriver.h"
#include "features/cleaning/CleanSizeScan.h"
#include "features/cleaning/CleaningController.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "features/core/NvmlSessions.h"
#include "features/core/SlowProbe.h"
#include "features/core/StatsController.h"
#include "features/quick/QuickController.h"
#include "features/systools/SystemToolsController.h"
#include "features/tweakguard/TweakGuardController.h"
#include "features/updates/UpdatesController.h"
#include "playbook/PlaybookEngine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

// Reaches Backend's task flags, so that tests can put it in the states the gates and the checks
// read without running the work behind each flag.
class BackendTestAccess
{
public:
    static bool *flag(Backend &b, const QString &name)
    {
        static const QHash<QString, bool Backend::*> flags = {
            {QStringLiteral("isOptimizing"), &Backend::m_isOptimizing},
            {QStringLiteral("optimizationStep"), &Backend::m_optimizationStepInFlight},
            {QStringLiteral("optimizationPreflight"), &Backend::m_optimizationPreflight},
            {QStringLiteral("undoWorking"), &Backend::m_undoWorking},
            {QStringLiteral("advancedOptimizing"), &Backend::m_advancedOptimizing},
            {QStringLiteral("advancedPreflight"), &Backend::m_advancedPreflight},
            {QStringLiteral("advancedStep"), &Backend::m_advancedStepInFlight},
            {QStringLiteral("restoreWorking"), &Backend::m_restoreWorking},
            {QStringLiteral("proOptimizing"), &Backend::m_proOptimizing},
        };
        if (name == QLatin1String("quickOptimizing"))
            return &b.m_quick->run.running;
        if (name == QLatin1String("cleanWorking"))
            return &b.m_cleaning->m_run->m_working;
        if (name == QLatin1String("cleanConfirmPending"))
            return &b.m_cleaning->m_run->m_pending;
        static const QHash<QString, bool StatsController::*> statsFlags = {
            {QStringLiteral("uiActive"), &StatsController::uiActive},
            {QStringLiteral("cpuSampleValid"), &StatsController::cpuSampleValid},
            {QStringLiteral("gpuTempAvailable"), &StatsController::gpuTempAvailable},
            {QStringLiteral("latencyAvailable"), &StatsController::latencyAvailable},
        };
        if (const auto stat = statsFlags.constFind(name); stat != statsFlags.cend())
            return &((*b.m_stats).*(*stat));
        if (name == QLatin1String("boostingRam"))
            return &b.m_booster->boostingRam;
        if (name == QLatin1String("powerPlanBusy"))
            return &b.m_booster->powerPlanBusy;
        if (name == QLatin1String("benchmarkRunning"))
            return &b.m_booster->benchmarkRunning;
        if (name == QLatin1String("repairRunning"))
            return &b.m_systools->repairRunning;
        const auto it = flags.constFind(name);
        return it == flags.cend() ? nullptr : &(b.*(*it));
    }
    // The live figures behind the statistics properties.
    static double *figure(Backend &b, const QString &name)
    {
        static const QHash<QString, double StatsController::*> figures = {
            {QStringLiteral("cpuUsage"), &StatsController::cpuUsage},
            {QStringLiteral("ramUsage"), &StatsController::ramUsage},
            {QStringLiteral("ramUsedGb"), &StatsController::ramUsedGb},
            {QStringLiteral("ramTotalGb"), &StatsController::ramTotalGb},
            {QStringLiteral("gpuTemp"), &StatsController::gpuTemp},
            {QStringLiteral("networkLatency"), &StatsController::networkLatency},
        };
        const auto it = figures.constFind(name);
        return it == figures.cend() ? nullptr : &((*b.m_stats).*(*it));
    }
    static void setLanguage(Backend &b, const QString &language) { b.m_appLanguage = language; }
    static void updateSystemChangeRunning(Backend &b) { b.updateSystemChangeRunning(); }

    // The timer slots and start-up single-shots, run when the test says so.
    static void schedulerTick(Backend &b) { b.schedulerTick(); }
    static void syncAutostartAtStart(Backend &b) { b.syncAutostartAtStart(); }
    static bool applyAutostart(Backend &b, bool enable, bool approve) { return b.applyAutostart(enable, approve); }
    static bool autostartDisabledInWindows(const Backend &b) { return b.autostartDisabledInWindows(); }

    // Statistics and the slow probe.
    static void sampleStats(Backend &b) { b.sampleStats(); }
    static void publishStats(Backend &b) { b.publishStats(); }
    static void maybeStartSlowProbe(Backend &b, bool force) { b.maybeStartSlowProbe(force); }
    static bool slowProbeRunning(const Backend &b) { return b.m_stats->slowProbeWatcher != nullptr; }
    static bool slowProbeRetryPending(const Backend &b) { return b.m_stats->slowProbeRetryPending; }
    static const QTimer *slowProbeRetryTimer(const Backend &b) { return b.m_stats->slowProbeRetryTimer; }
    static const QTimer *statsTimer(const Backend &b) { return b.m_stats->statsTimer; }
    static const QTimer *slowProbeTimer(const Backend &b) { return b.m_stats->slowProbeTimer; }
    static NvmlSession &nvml(Backend &b, int slot) { return slot == 0 ? b.m_nvml->statistics : b.m_nvml->insight; }

    // The game booster's state that deferral reads.
    static void setGameModeStatus(Backend &b, const QString &status) { b.m_booster->gameModeStatus = status; }
    // A boost session for the running process, as the detection tick starts one.
    static void setBoostSession(Backend &b, quint32 pid, const QString &name)
    {
        b.m_booster->startBoostSession(pid, name, listProcesses());
    }
    static void setScannedGames(Backend &b, const QVariantList &games)
    {
        b.m_booster->scannedGames = games;
        emit b.scannedGamesChanged();
    }
    static void setKillList(Backend &b, const QStringList &list) { b.m_booster->killList = list; }
    static BoosterController &booster(Backend &b) { return *b.m_booster; }

    // The system tools' state and jobs.
    static SystemToolsController &systemTools(Backend &b) { return *b.m_systools; }

    // Start-up recovery and the one-click state it settles.
    static QJsonObject &quickState(Backend &b) { return b.m_quick->state; }
    // Puts a state record in place as loading it at construction would (the result follows it).
    static void setQuickState(Backend &b, const QJsonObject &state)
    {
        b.m_quick->state = state;
        b.rebuildQuickResult();
    }
    static void runStartupRecovery(Backend &b) { b.runStartupRecovery(); }

    // The one-click ledger and the undo it feeds.
    static QuickKeyMap quickUndoableKeys(const Backend &b) { return b.m_quick->undoableKeys(); }
    // "quick", "manual", both joined by "+", or "none".
    static QString quickChangeCover(const Backend &b, const QString &id, const QuickKeyMap &cover)
    {
        const QuickController::ChangeCover c = b.m_quick->changeCover(id, cover);
        QStringList parts;
        if (c.byQuickUndo)
            parts << QStringLiteral("quick");
        if (c.byManualUndo)
            parts << QStringLiteral("manual");
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char('+'));
    }
    static void pruneQuickKeys(Backend &b) { b.pruneQuickKeys(); }
    static void rebuildQuickPlan(Backend &b) { b.rebuildQuickPlan(); }
    static void onTweakGuardTimer(Backend &b) { b.onTweakGuardTimer(); }
    // Called after every save of the one-click state file.
    static void setQuickStateSaved(Backend &b, std::function<void()> saved) { b.m_quick->stateSaved = std::move(saved); }
    static void updateQuickOwnership(Backend &b) { b.updateQuickOwnership(); }
    static QList<std::pair<QString, QStringList>> quickUndoEntries(const Backend &b) { return b.quickUndoEntries(); }
    static QVariantMap quickResult(const Backend &b) { return b.m_quick->result; }
    static QVariantMap &tweakGuard(Backend &b) { return b.m_guard->state; }
    static bool tweakGuardCheckPending(const Backend &b) { return b.m_guard->pending; }
    static void setRestorePoints(Backend &b, const QVariantList &points) { b.m_restorePoints = points; }

    // Optimization runs: the catalogue's status probe.
    static void refreshPlaybookStatuses(Backend &b) { b.refreshPlaybookStatuses(); }
    static bool statusProbeRunning(const Backend &b) { return b.m_playbookStatusWatcher != nullptr; }
    static int statusGeneration(const Backend &b) { return b.m_playbookStatusGeneration; }
    // What an outside tool's change does to a probe that runs across it.
    static void markStatusesStale(Backend &b) { ++b.m_playbookStatusGeneration; }
    static bool quickPlanRefreshPending(const Backend &b) { return b.m_quick->planRefreshPending; }
    static void setQuickPlanRefreshPending(Backend &b, bool waiting) { b.m_quick->planRefreshPending = waiting; }

    // Optimization runs: the run's lists, its journal, its report and the automatic run.
    static QStringList &completedTweakIds(Backend &b) { return b.m_completedTweakIds; }
    static QStringList &lastAppliedTweakIds(Backend &b) { return b.m_lastAppliedTweakIds; }
    static QVariantMap &optimizationBaseline(Backend &b) { return b.m_optimizationBaseline; }
    static bool *optimizationRunActive(Backend &b) { return &b.m_optimizationRunActive; }
    static void writeOptimizationJournal(Backend &b, const QString &state) { b.writeOptimizationJournal(state); }
    static void recoverOptimizationJournal(Backend &b) { b.recoverOptimizationJournal(); }
    static QVariantMap performanceSnapshot(const Backend &b) { return b.performanceSnapshot(); }
    static void buildPerformanceReport(Backend &b) { b.buildPerformanceReport(); }
    static void appendOptimizationLogEntry(Backend &b, const QString &id, int index, int total, const QString &name,
                                           const QString &status)
    {
        b.appendOptimizationLogEntry(id, index, total, name, status);
    }
    static void appendOptimizationCancelEntry(Backend &b, int applied, int skipped) { b.appendOptimizationCancelEntry(applied, skipped); }
    static void setSystemHealth(Backend &b, double health) { b.m_stats->systemHealth = health; }
    // Restarts the clocks that date the slow probe's latency and GPU temperature.
    static void restartSlowFigureClocks(Backend &b)
    {
        b.m_stats->latencyClock.start();
        b.m_stats->gpuTempClock.start();
    }
    static void runAutoOptimizeIfDue(Backend &b) { b.runAutoOptimizeIfDue(); }
    static QStringList selectedTweakIds(const Backend &b) { return b.selectedTweakIds(); }
    static const QTimer *schedulerTimer(const Backend &b) { return b.m_schedulerTimer; }

    // The selective and the advanced run.
    static void beginOptimization(Backend &b, const QStringList &ids, bool preflightDone, bool automatic)
    {
        b.beginOptimization(ids, preflightDone, automatic);
    }
    static const QTimer *stepTimer(const Backend &b) { return b.m_stepTimer; }
    static const QTimer *feedbackTimer(const Backend &b) { return b.m_updates->feedbackTimer(); }
    static UpdatesController &updates(Backend &b) { return *b.m_updates; }
    static bool beginAdvancedSteps(Backend &b, const QList<int> &steps) { return b.beginAdvancedSteps(steps); }
    static void refreshAdvancedTaskStatus(Backend &b) { b.refreshAdvancedTaskStatus(); }
    // A one-click run in the given stage, without the jobs behind it.
    static void setQuickRun(Backend &b, bool running, QuickStage stage)
    {
        b.m_quick->run.running = running;
        b.m_quick->run.stage = stage;
    }
    static bool quickFinishing(const Backend &b) { return b.m_quick->run.finishing; }
    static bool quickStopPending(const Backend &b) { return b.m_quick->stopPending; }

    // The PRO check: its timer slot and the probes' state it reads.
    static void proStep(Backend &b) { b.onProOptStep(); }
    static const QTimer *proStepTimer(const Backend &b) { return b.m_proStepTimer; }
    static QTimer *proStepTimer(Backend &b) { return b.m_proStepTimer; }
    // The size scan's state as given, once a scan that runs has ended unseen.
    static void setCleaning(Backend &b, bool scanning, const QVariantMap &sizes)
    {
        CleaningController &cleaning = *b.m_cleaning;
        if (cleaning.m_scanWatcher) {
            cleaning.m_scanWatcher->disconnect(&cleaning);
            cleaning.m_scanWatcher->waitForFinished();
            delete cleaning.m_scanWatcher;
            cleaning.m_scanWatcher = nullptr;
        }
        cleaning.m_scanQueue = CleanScanQueue();
        if (scanning)
            cleaning.m_scanQueue.request();
        cleaning.m_sizes = sizes;
    }
    static bool cleanScanRequested(const Backend &b) { return b.m_cleaning->m_scanQueue.rescanWanted(); }
    static CleaningController &cleaning(Backend &b) { return *b.m_cleaning; }
    // A clean run's working flag, to end a run by hand while its item is still out.
    static bool *cleanRunWorking(CleanRunDriver &run) { return &run.m_working; }
    static void setDisks(Backend &b, bool scanning, const QVariantList &disks)
    {
        b.m_systools->scanningDisks = scanning;
        b.m_systools->diskHealthData = disks;
    }
    static void setSystemProtectionState(Backend &b, const QString &state) { b.m_systemProtectionState = state; }
    static void setRestorePointsRefreshing(Backend &b, bool refreshing) { b.m_restorePointsRefreshing = refreshing; }
    static void setCanUndo(Backend &b, bool available) { b.m_canUndo = available; }

    // Restore points and undo: the entry points that callers reach past the gates, and the jobs'
    // state.
    static bool beginHardRestorePoint(Backend &b, const QString &description, bool requireFreshPoint)
    {
        return b.beginHardRestorePoint(description, requireFreshPoint);
    }
    static bool beginSoftRestorePoint(Backend &b, const QString &name, const QString &notes)
    {
        return b.beginSoftRestorePoint(name, notes);
    }
    static bool restoreJobRunning(const Backend &b) { return b.m_restoreJobWatcher != nullptr; }
    static bool systemProtectionProbing(const Backend &b) { return b.m_systemProtectionWatcher != nullptr; }
    static bool restorePointsRefreshing(const Backend &b) { return b.m_restorePointsRefreshing; }
    static void startUndo(Backend &b, const QList<PlaybookTweak> &tweaks, Backend::UndoScope scope, const QStringList &orphanKeys,
                          const QList<std::pair<QString, QStringList>> &keyGroups)
    {
        b.startUndo(tweaks, scope, orphanKeys, keyGroups);
    }
    static QString undoChangeNames(const Backend &b, const QStringList &ids, bool advancedScope)
    {
        return b.undoChangeNames(ids, advancedScope);
    }
    static void refreshUndoState(Backend &b) { b.refreshUndoState(); }

    // The queued usage events as "event:item".
    static QStringList queuedUsageEvents(Backend &b)
    {
        QStringList events;
        const QJsonArray queue = QJsonDocument::fromJson(b.settings().value(QStringLiteral("analyticsQueue")).toByteArray()).array();
        for (const QJsonValue &e : queue)
            events << e[QStringLiteral("event")].toString() + QLatin1Char(':') + e[QStringLiteral("item")].toString();
        return events;
    }

    // The lines of the audit log, or of one of its older generations (suffix ".1"…).
    static QStringList auditLogLines(const QString &suffix = {})
    {
        QFile file(QDir(appDataDir()).filePath(QStringLiteral("audit.log") + suffix));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};
