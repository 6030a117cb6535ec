// The advanced optimization: the built-in advanced steps, their status on this machine and their
// run one step at a time.

#include "features/core/Backend.h"

#include "features/core/AppPaths.h"
#include "features/core/BusyRegistry.h"
#include "features/core/UnsavedRecordText.h"
#include "features/optimization/OptimizationController.h"
#include "features/optimization/AdvancedSteps.h"
#include "features/optimization/TweakStatusProbe.h"
#include "playbook/PlaybookEngine.h"

#include <QtConcurrent>

QVariantList Backend::advancedSteps() const
{
    QVariantList steps;
    for (int index = 0; index < kAdvancedStepCount; ++index) {
        const AdvancedStepDef &def = advancedStepTable[index];
        const QString nameKey = QStringLiteral("adv.s.%1").arg(QLatin1String(def.id));
        steps.append(QVariantMap{
            {QStringLiteral("id"), QString::fromLatin1(def.id)},
            {QStringLiteral("nameKey"), nameKey},
            {QStringLiteral("descKey"), nameKey + QStringLiteral(".d")},
            {QStringLiteral("tooltipKey"), nameKey + QStringLiteral(".t")},
            {QStringLiteral("iconKey"), QString::fromLatin1(def.icon)},
            {QStringLiteral("risk"), QString::fromLatin1(def.risk)},
            {QStringLiteral("applicable"), advancedStepApplicable(index)},
            {QStringLiteral("naKey"), nameKey + QStringLiteral(".na")},
        });
    }
    return steps;
}

void Backend::refreshAdvancedTaskStatus()
{
    if (m_optimization->advancedOptimizing)
        return;
    m_optimization->advancedTaskStatus.clear();
    const QList<PlaybookTweak> &steps = advancedStepTweaks();
    for (int index = 0; index < steps.size(); ++index) {
        const PlaybookTweak &step = steps.at(index);
        if (!advancedStepApplicable(index) || step.actions.isEmpty())
            continue;
        // Every action is probed; the step counts as done only when all are in place. The steps
        // hold registry values and power settings only, so no probe runs a command here.
        if (probeTweakStatus(engine(), step) == TweakStatus::Applied)
            m_optimization->advancedTaskStatus.insert(QString::number(index), QStringLiteral("done"));
    }
    // A step that failed shows so even when its actions are found in place.
    for (const int index : std::as_const(m_optimization->advancedStepErrors))
        m_optimization->advancedTaskStatus.insert(QString::number(index), QStringLiteral("error"));
    emit advancedTaskStatusChanged();
    rebuildQuickPlan();
}

void Backend::startAdvancedOptimization()
{
    if (warnIfExternalWorkRunning())
        return;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("startAdvancedOptimization"));
        return;
    }
    if (warnIfSystemChangeRunning() || (busyRegistry().active(QStringLiteral("powerPlan")) && warnIfSystemBusy(false)))
        return;
    m_optimization->advancedPreflight = true;
    m_optimization->advancedCancelRequested = false;
    if (!beginHardRestorePoint(QStringLiteral("Pacefire advanced optimization preflight"), true)) {
        m_optimization->advancedPreflight = false;
        refreshUndoState();
        return;
    }
    emit advancedOptimizingChanged();
    refreshUndoState();
    connect(this, &Backend::restorePointFinished, this, &Backend::onAdvancedPreflightFinished, Qt::SingleShotConnection);
}

void Backend::onAdvancedPreflightFinished(bool restorePointMade)
{
    m_optimization->advancedPreflight = false;
    if (m_optimization->advancedCancelRequested || !restorePointMade) {
        emit advancedOptimizingChanged();
        refreshUndoState();
        if (m_optimization->advancedCancelRequested) {
            m_optimization->advancedCancelRequested = false; // the cancel has told the user already
            return;
        }
        notifyProtectionFailed(true);
        return;
    }
    if (changeTaskRunning() || busyRegistry().active(QStringLiteral("powerPlan"))) {
        emit advancedOptimizingChanged();
        refreshUndoState();
        notifyUser(QStringLiteral("Optymalizacja zaawansowana nie wystartowała, bo w międzyczasie zaczęło się inne zadanie."),
                   QStringLiteral("The advanced optimization did not start because another task began meanwhile."), QStringLiteral("warning"));
        return;
    }
    QList<int> all;
    for (int index = 0; index < kAdvancedStepCount; ++index)
        all.append(index);
    if (beginAdvancedSteps(all)) {
        trackEvent(QStringLiteral("advanced_optimization_started"), QString());
    } else {
        emit advancedOptimizingChanged();
        refreshUndoState();
    }
}

bool Backend::beginAdvancedSteps(const QList<int> &steps)
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || (busyRegistry().active(QStringLiteral("powerPlan")) && warnIfSystemBusy(false)))
        return false;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("startAdvancedOptimization"));
        return false;
    }
    const QList<int> queue = advancedStepQueue(steps, advancedStepApplicable);
    if (queue.isEmpty())
        return false;
    m_optimization->advancedQueue = queue;
    m_optimization->advancedAppliedSteps.clear();
    m_optimization->advancedFailedSteps.clear();
    m_optimization->advancedCancelRequested = false;
    m_optimization->advancedOptimizing = true;
    m_optimization->advancedStepIndex = 0;
    m_optimization->advancedFailedCount = 0;
    // Steps outside this run keep the status they had.
    for (const int index : queue) {
        m_optimization->advancedTaskStatus.remove(QString::number(index));
        m_optimization->advancedStepErrors.remove(index);
    }
    emit advancedOptimizingChanged();
    emit advancedTaskStatusChanged();
    refreshUndoState();
    runNextAdvancedStep();
    return true;
}

void Backend::runNextAdvancedStep()
{
    if (!m_optimization->advancedOptimizing)
        return;
    if (m_optimization->advancedCancelRequested || m_optimization->advancedStepIndex >= m_optimization->advancedQueue.size()) {
        finishAdvancedOptimization(m_optimization->advancedCancelRequested);
        return;
    }
    const int index = m_optimization->advancedQueue.at(m_optimization->advancedStepIndex);
    m_optimization->advancedTaskStatus.insert(QString::number(index), QStringLiteral("working"));
    emit advancedOptStep(index, QStringLiteral("working"));
    emit advancedTaskStatusChanged();
    auto *watcher = new QFutureWatcher<PlaybookResult>(this);
    m_optimization->advancedStepWatcher = watcher;
    m_optimization->advancedStepInFlight = true;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, index] { onAdvancedStepFinished(index); });
    PlaybookEngine *engine = &this->engine();
    const PlaybookTweak step = advancedStepTweaks().at(index);
    watcher->setFuture(QtConcurrent::run([engine, step] { return engine->applyTweak(step); }));
}

void Backend::onAdvancedStepFinished(int index)
{
    QFutureWatcher<PlaybookResult> *watcher = std::exchange(m_optimization->advancedStepWatcher, nullptr);
    m_optimization->advancedStepInFlight = false;
    const PlaybookResult result = watcher->result();
    watcher->deleteLater();

    const bool failed = !result.errors.isEmpty();
    if (failed) {
        ++m_optimization->advancedFailedCount;
        m_optimization->advancedFailedSteps.append(index);
        m_optimization->advancedStepErrors.insert(index);
        setLastError(result.errors.first().message);
    } else {
        m_optimization->advancedAppliedSteps.append(index);
    }
    const QString firstError = failed ? QLatin1Char(' ') + result.errors.first().message : QString();
    appendAuditLog(QStringLiteral("advanced:%1").arg(result.tweakId),
                   QStringLiteral("ok=%1 new=%2 err=%3%4").arg(result.okCount).arg(result.newCount).arg(result.errors.size()).arg(firstError));
    const QString status = failed ? QStringLiteral("error") : QStringLiteral("done");
    m_optimization->advancedTaskStatus.insert(QString::number(index), status);
    // Counted before it is announced: a cancel from a handler of the announcement ends the run
    // with this step among the finished ones.
    ++m_optimization->advancedStepIndex;
    emit advancedOptStep(index, status);
    emit advancedTaskStatusChanged();
    if (result.recordNotSaved && m_optimization->advancedOptimizing) {
        stopAdvancedUnrecorded(result.diskFull);
        return;
    }
    runNextAdvancedStep();
}

void Backend::stopAdvancedUnrecorded(bool diskFull)
{
    // The steps that ran keep their records; no further step changes what could not be undone.
    const bool anyApplied = !m_optimization->advancedAppliedSteps.isEmpty();
    const bool quickStage = quickAdvancedStageRunning();
    // A one-click run's own notice names its undo.
    const UnsavedRecordText::Words undo = quickStage
        ? UnsavedRecordText::Words{}
        : UnsavedRecordText::Words{QStringLiteral("„Cofnij zaawansowane”"), QStringLiteral("“Undo advanced”")};
    const UnsavedRecordText::Words record{QStringLiteral("zapisu poprzednich wartości"), QStringLiteral("record of previous values")};
    const UnsavedRecordText text = anyApplied ? UnsavedRecordText::stopped(appDataDir(), record, diskFull, undo)
                                              : UnsavedRecordText::refused(appDataDir(), record, diskFull);
    m_optimization->advancedOptimizing = false;
    m_optimization->advancedCancelRequested = false;
    refreshAdvancedTaskStatus();
    emit advancedOptimizingChanged();
    refreshUndoState();
    notifyCause(text.cause, text.polish, text.english, QStringLiteral("error"));
    if (quickStage) {
        noteQuickStageToldCause();
        quickAdvancedDone(true);
    }
}

void Backend::finishAdvancedOptimization(bool cancelled)
{
    const int total = int(m_optimization->advancedQueue.size());
    const int done = m_optimization->advancedStepIndex;
    const int failed = m_optimization->advancedFailedCount;
    m_optimization->advancedOptimizing = false;
    m_optimization->advancedCancelRequested = false;
    // The failed steps keep their "error" through the refresh.
    refreshAdvancedTaskStatus();
    emit advancedOptimizingChanged();
    refreshUndoState();

    if (quickAdvancedStageRunning()) {
        quickAdvancedDone(cancelled);
        return;
    }
    if (cancelled) {
        notifyUser(QStringLiteral("Optymalizacja zaawansowana przerwana po %1 z %2 kroków. Użyj „Cofnij zaawansowane”, aby odwrócić zmiany.")
                       .arg(done)
                       .arg(total),
                   QStringLiteral("Advanced optimization stopped after %1 of %2 steps. Use “Undo advanced” to revert the changes.").arg(done).arg(total),
                   QStringLiteral("warning"));
    } else if (failed == 0) {
        notifyUser(QStringLiteral("Optymalizacja zaawansowana zakończona: %1 kroków. Część zmian działa po restarcie.").arg(total),
                   QStringLiteral("Advanced optimization finished: %1 steps. Some changes take effect after a restart.").arg(total),
                   QStringLiteral("success"));
    } else {
        notifyUser(QStringLiteral("Optymalizacja zaawansowana: %1 kroków zastosowano, %2 nie powiodło się.").arg(done - failed).arg(failed),
                   QStringLiteral("Advanced optimization: %1 steps applied, %2 failed.").arg(done - failed).arg(failed),
                   QStringLiteral("warning"));
    }
}

void Backend::cancelAdvancedOptimization()
{
    if (m_optimization->advancedPreflight) {
        // The restore point is still made; the continuation then runs no step.
        m_optimization->advancedCancelRequested = true;
        notifyUser(QStringLiteral("Anulowano. Kroki nie zostaną zastosowane po utworzeniu punktu przywracania."),
                   QStringLiteral("Cancelled. The steps will not run after the restore point is made."), QStringLiteral("warning"));
        return;
    }
    if (!m_optimization->advancedOptimizing || m_optimization->advancedCancelRequested)
        return;
    m_optimization->advancedCancelRequested = true;
    // A step in flight runs to its end; the next step's turn ends the run.
    if (!m_optimization->advancedStepWatcher)
        finishAdvancedOptimization(true);
}
