#pragma once

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "playbook/PlaybookEngine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <functional>

// Reaches the facade's private members for tests: its own private methods, and each feature's
// controller for that feature's test access (tests/support/<Feature>TestAccess.h), so that a
// change to one controller recompiles only the tests that reach into it. The task flags and the
// statistics' figures by name are kept in BackendTestAccess.cpp, the one file that knows every
// controller.
class BackendTestAccess
{
public:
    // Backend's task flags by name (a controller's flag for each feature), so that tests can put
    // it in the states the gates and the checks read without running the work behind each flag.
    static bool *flag(Backend &b, const QString &name);
    // The live figures behind the statistics properties.
    static double *figure(Backend &b, const QString &name);

    // The feature controllers behind the facade.
    static OptimizationController &optimization(Backend &b);
    static RestoreController &restore(Backend &b);
    static QuickController &quick(Backend &b);
    static TweakGuardController &guard(Backend &b);
    static StatsController &stats(Backend &b);
    static NvmlSessions &nvmlSessions(Backend &b);
    static BoosterController &booster(Backend &b);
    static SystemToolsController &systemTools(Backend &b);
    static CleaningController &cleaning(Backend &b);
    static UpdatesController &updates(Backend &b);

    static void setLanguage(Backend &b, const QString &language) { b.m_appLanguage = language; }
    static void updateSystemChangeRunning(Backend &b) { b.updateSystemChangeRunning(); }

    // The timer slots and start-up single-shots, run when the test says so.
    static void schedulerTick(Backend &b) { b.schedulerTick(); }
    static void syncAutostartAtStart(Backend &b) { b.syncAutostartAtStart(); }
    static bool autostartRegistered(const Backend &b) { return b.autostartRegistered(); }
    static bool applyAutostart(Backend &b, bool enable, bool approve) { return b.applyAutostart(enable, approve); }
    static bool autostartDisabledInWindows(const Backend &b) { return b.autostartDisabledInWindows(); }
    static void runStartupRecovery(Backend &b) { b.runStartupRecovery(); }
    // Whether a report of a cause waits for the action that runs, or the causes told are still to
    // be forgotten once the writes of their moment are done (a cause met again before that is not
    // told).
    static bool causesSettling(const Backend &b);
    // The restore-point frequency's settling, as an elevated start makes it.
    static void recoverRestoreFrequency(Backend &b) { b.recoverRestoreFrequency(); }

    // Statistics and the slow probe.
    static void sampleStats(Backend &b);
    static void publishStats(Backend &b);
    static void maybeStartSlowProbe(Backend &b, bool force);

    // The one-click state, plan, ledger and the undo it feeds; and the tweak guard's timer.
    static void rebuildQuickResult(Backend &b) { b.rebuildQuickResult(); }
    static void pruneQuickKeys(Backend &b) { b.pruneQuickKeys(); }
    static void rebuildQuickPlan(Backend &b) { b.rebuildQuickPlan(); }
    static void updateQuickOwnership(Backend &b) { b.updateQuickOwnership(); }
    static QList<std::pair<QString, QStringList>> quickUndoEntries(const Backend &b) { return b.quickUndoEntries(); }

    // Optimization runs: the catalogue's status probe, the journal, the report and the
    // automatic run.
    static void refreshPlaybookStatuses(Backend &b) { b.refreshPlaybookStatuses(); }
    // Whether the catalogue's status probe runs, asked through the runs' small API.
    static bool tweakStatusProbeRunning(const Backend &b) { return b.tweakStatusProbeRunning(); }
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
    static void runAutoOptimizeIfDue(Backend &b) { b.runAutoOptimizeIfDue(); }
    static QStringList selectedTweakIds(const Backend &b) { return b.selectedTweakIds(); }

    // The selective and the advanced run, and the PRO check's timer slot.
    static void beginOptimization(Backend &b, const QStringList &ids, bool preflightDone, bool automatic)
    {
        b.beginOptimization(ids, preflightDone, automatic);
    }
    static bool beginAdvancedSteps(Backend &b, const QList<int> &steps) { return b.beginAdvancedSteps(steps); }
    static void refreshAdvancedTaskStatus(Backend &b) { b.refreshAdvancedTaskStatus(); }
    static void proStep(Backend &b) { b.onProOptStep(); }

    // Restore points and undo: the entry points that callers reach past the gates.
    static bool beginHardRestorePoint(Backend &b, const QString &description, bool requireFreshPoint)
    {
        return b.beginHardRestorePoint(description, requireFreshPoint);
    }
    static bool beginSoftRestorePoint(Backend &b, const QString &name, const QString &notes)
    {
        return b.beginSoftRestorePoint(name, notes);
    }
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
    static void notifyUndoOutcome(Backend &b, const Backend::UndoOutcome &outcome, bool advanced)
    {
        b.notifyUndoOutcome(outcome, advanced);
    }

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
