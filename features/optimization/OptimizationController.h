#pragma once

#include "platform/TickTimer.h"
#include "platform/statefile/StateFile.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class AppContext;
class QTimer;
struct PlaybookResult;

// The optimization runs' state behind the facade: the published catalogue and its status probe,
// the selective, advanced and PRO runs with their jobs and timers, the run's journal, log and
// performance report, and what every run applied. Only the optimization code reads and changes
// it; the other features ask for what they need through the facade's private members that the
// optimization folder defines (Backend.h), so that a change here recompiles only this folder.
class OptimizationController
{
public:
    explicit OptimizationController(AppContext &context);
    // The jobs still running are awaited: their answers are discarded.
    ~OptimizationController();
    OptimizationController(const OptimizationController &) = delete;
    OptimizationController &operator=(const OptimizationController &) = delete;

    // What the other features ask of the runs: the status probe's word for a tweak, whether the
    // probe runs, and the counter that marks its answer stale.
    QString tweakStatus(const QString &id, const QString &fallback = {}) const { return playbookStatuses.value(id, fallback); }
    bool statusProbeRunning() const { return playbookStatusWatcher != nullptr; }
    int statusGeneration() const { return playbookStatusGeneration; }
    void markStatusesStale() { ++playbookStatusGeneration; }
    // A selective run, or its last step, still wants fresh figures for its report.
    bool needsFreshStats() const { return isOptimizing || optimizationStepInFlight; }
    // The one-click run's protection step shows as the optimization's preflight; releasing it
    // tells whether a cancel came meanwhile.
    void holdPreflight();
    bool releasePreflight();

    // The run's log, its journal and its last performance report, kept on disk.
    StateFile optimizationLogFile;
    StateFile optimizationJournalFile;
    // Set once a run of this process has written the journal: from then on the journal on disk
    // tells only what this process holds already, and the start-up recovery leaves it alone.
    bool journalWrittenByThisProcess = false;
    // The state word of the journal on disk as this process last read or wrote it; empty when
    // there is none.
    QString journalState;
    StateFile performanceReportFile;
    // The optimization log changed since it was read: its save at exit is the user's change.
    bool optimizationLogChanged = false;

    // The selective run's steps, the PRO check's steps and the automatic run's check.
    QTimer *stepTimer = nullptr;
    QTimer *proStepTimer = nullptr;
    QTimer *schedulerTimer = nullptr;

    QVariantList playbookTweaks;
    QVariantList playbookCategories;
    bool playbookLoaded = false;
    bool isOptimizing = false;
    bool optimizationDone = false;
    bool optimizationPreflight = false;
    // The protection step was cancelled: its continuation starts nothing.
    bool optimizationPreflightCancelled = false;
    // A step job is in flight: true exactly while optimizationStepWatcher is set.
    bool optimizationStepInFlight = false;
    QFutureWatcher<PlaybookResult> *optimizationStepWatcher = nullptr;
    // Set and cleared with isOptimizing; the journal writer reads it.
    bool optimizationRunActive = false;
    // The journal's last write of the run: the next step changes nothing until it is on disk.
    StateFileWriter::Ticket optimizationJournalTicket;
    bool optimizationAutomatic = false;
    QStringList optimizationRunIds;
    int optimizationStepIndex = 0;
    int optimizationFailedCount = 0;
    QVariantMap taskStatus;
    // Every tweak applied and not undone, over all runs; and the tweaks the current or last run
    // applied (with or without errors).
    QStringList completedTweakIds;
    QStringList lastAppliedTweakIds;
    // Tweaks the journal lists as applied that have no snapshot left (a damaged store lost it):
    // the next status probe decides, from the machine, whether they are still in place.
    QStringList completedAwaitingProbe;
    // The count of completedTweakIds last announced with appliedChangesCountChanged.
    int appliedChangesAnnounced = 0;
    // The run's "before" performance snapshot.
    QVariantMap optimizationBaseline;
    QString lastOptimizationTime;
    // The status probe: the last accepted words by tweak id, the probe running, the counter that
    // marks its answer stale, and whether another probe was asked for meanwhile.
    QHash<QString, QString> playbookStatuses;
    QFutureWatcher<QHash<QString, QString>> *playbookStatusWatcher = nullptr;
    int playbookStatusGeneration = 0;
    bool playbookStatusRefreshPending = false;
    bool autoOptimizeAdminWarned = false;
    platform::TickTimer proCheckClock;
    bool advancedOptimizing = false;
    bool advancedPreflight = false;
    // A step job is in flight: true exactly while advancedStepWatcher is set.
    bool advancedStepInFlight = false;
    QFutureWatcher<PlaybookResult> *advancedStepWatcher = nullptr;
    // The advanced run was asked to stop.
    bool advancedCancelRequested = false;
    // The step indexes of the run, the position of the next one, and the steps that ended
    // without and with errors.
    QList<int> advancedQueue;
    int advancedStepIndex = 0;
    int advancedFailedCount = 0;
    QList<int> advancedAppliedSteps;
    QList<int> advancedFailedSteps;
    QVariantMap advancedTaskStatus;
    // The steps the last run of each ended in error: a run's own outcome, which outlives every
    // status refresh from the machine until the step runs again or the advanced undo takes the
    // run back.
    QSet<int> advancedStepErrors;
    bool proOptimizing = false;
    QVariantMap proTaskStatus;
    QVariantMap proReport;
    QVariantList optimizationLog;
    QVariantMap lastPerformanceReport;

private:
    AppContext &m_context;
};
