// The advanced optimization: the built-in advanced steps, their status on this machine and their
// run one step at a time.

#include "features/core/Backend.h"
#include "features/optimization/AdvancedSteps.h"
#include "features/optimization/TweakStatusProbe.h"
#include "features/quick/QuickController.h"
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
    if (m_advancedOptimizing)
        return;
    m_advancedTaskStatus.clear();
    const QList<PlaybookTweak> &steps = advancedStepTweaks();
    for (int index = 0; index < steps.size(); ++index) {
        const PlaybookTweak &step = steps.at(index);
        if (!advancedStepApplicable(index) || step.actions.isEmpty())
            continue;
        // Every action is probed; the step counts as done only when all are in place. The steps
        // hold registry values and power settings only, so no probe runs a command here.
        if (probeTweakStatus(engine(), step) == TweakStatus::Applied)
            m_advancedTaskStatus.insert(QString::number(index), QStringLiteral("done"));
    }
    // A step that failed shows so even when its actions are found in place.
    for (const int index : std::as_const(m_advancedStepErrors))
        m_advancedTaskStatus.insert(QString::number(index), QStringLiteral("error"));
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
    if (warnIfSystemChangeRunning() || (powerPlanBusy() && warnIfSystemBusy(false)))
        return;
    m_advancedPreflight = true;
    m_advancedCancelRequested = false;
    if (!beginHardRestorePoint(QStringLiteral("Pacefire advanced optimization preflight"), true)) {
        m_advancedPreflight = false;
        refreshUndoState();
        return;
    }
    emit advancedOptimizingChanged();
    refreshUndoState();
    connect(this, &Backend::restorePointFinished, this, &Backend::onAdvancedPreflightFinished, Qt::SingleShotConnection);
}

void Backend::onAdvancedPreflightFinished(bool restorePointMade)
{
    m_advancedPreflight = false;
    if (m_advancedCancelRequested || !restorePointMade) {
        emit advancedOptimizingChanged();
        refreshUndoState();
        if (m_advancedCancelRequested) {
            m_advancedCancelRequested = false; // the cancel has told the user already
            return;
        }
        notifyProtectionFailed(true);
        return;
    }
    if (changeTaskRunning() || powerPlanBusy()) {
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
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || (powerPlanBusy() && warnIfSystemBusy(false)))
        return false;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("startAdvancedOptimization"));
        return false;
    }
    const QList<int> queue = advancedStepQueue(steps, advancedStepApplicable);
    if (queue.isEmpty())
        return false;
    m_advancedQueue = queue;
    m_advancedAppliedSteps.clear();
    m_advancedFailedSteps.clear();
    m_advancedCancelRequested = false;
    m_advancedOptimizing = true;
    m_advancedStepIndex = 0;
    m_advancedFailedCount = 0;
    // Steps outside this run keep the status they had.
    for (const int index : queue) {
        m_advancedTaskStatus.remove(QString::number(index));
        m_advancedStepErrors.remove(index);
    }
    emit advancedOptimizingChanged();
    emit advancedTaskStatusChanged();
    refreshUndoState();
    runNextAdvancedStep();
    return true;
}

void Backend::runNextAdvancedStep()
{
    if (!m_advancedOptimizing)
        return;
    if (m_advancedCancelRequested || m_advancedStepIndex >= m_advancedQueue.size()) {
        finishAdvancedOptimization(m_advancedCancelRequested);
        return;
    }
    const int index = m_advancedQueue.at(m_advancedStepIndex);
    m_advancedTaskStatus.insert(QString::number(index), QStringLiteral("working"));
    emit advancedOptStep(index, QStringLiteral("working"));
    emit advancedTaskStatusChanged();
    auto *watcher = new QFutureWatcher<PlaybookResult>(this);
    m_advancedStepWatcher = watcher;
    m_advancedStepInFlight = true;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, index] { onAdvancedStepFinished(index); });
    PlaybookEngine *engine = &this->engine();
    const PlaybookTweak step = advancedStepTweaks().at(index);
    watcher->setFuture(QtConcurrent::run([engine, step] { return engine->applyTweak(step); }));
}

void Backend::onAdvancedStepFinished(int index)
{
    QFutureWatcher<PlaybookResult> *watcher = std::exchange(m_advancedStepWatcher, nullptr);
    m_advancedStepInFlight = false;
    const PlaybookResult result = watcher->result();
    watcher->deleteLater();

    const bool failed = !result.errors.isEmpty();
    if (failed) {
        ++m_advancedFailedCount;
        m_advancedFailedSteps.append(index);
        m_advancedStepErrors.insert(index);
        setLastError(result.errors.first().message);
    } else {
        m_advancedAppliedSteps.append(index);
    }
    const QString firstError = failed ? QLatin1Char(' ') + result.errors.first().message : QString();
    appendAuditLog(QStringLiteral("advanced:%1").arg(result.tweakId),
                   QStringLiteral("ok=%1 new=%2 err=%3%4").arg(result.okCount).arg(result.newCount).arg(result.errors.size()).arg(firstError));
    const QString status = failed ? QStringLiteral("error") : QStringLiteral("done");
    m_advancedTaskStatus.insert(QString::number(index), status);
    // Counted before it is announced: a cancel from a handler of the announcement ends the run
    // with this step among the finished ones.
    ++m_advancedStepIndex;
    emit advancedOptStep(index, status);
    emit advancedTaskStatusChanged();
    runNextAdvancedStep();
}

void Backend::finishAdvancedOptimization(bool cancelled)
{
    const int total = int(m_advancedQueue.size());
    const int done = m_advancedStepIndex;
    const int failed = m_advancedFailedCount;
    m_advancedOptimizing = false;
    m_advancedCancelRequested = false;
    // The failed steps keep their "error" through the refresh.
    refreshAdvancedTaskStatus();
    emit advancedOptimizingChanged();
    refreshUndoState();

    if (m_quick->run.running && m_quick->run.stage == QuickStage::Advanced) {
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
    if (m_advancedPreflight) {
        // The restore point is still made; the continuation then runs no step.
        m_advancedCancelRequested = true;
        notifyUser(QStringLiteral("Anulowano. Kroki nie zostaną zastosowane po utworzeniu punktu przywracania."),
                   QStringLiteral("Cancelled. The steps will not run after the restore point is made."), QStringLiteral("warning"));
        return;
    }
    if (!m_advancedOptimizing || m_advancedCancelRequested)
        return;
    m_advancedCancelRequested = true;
    // A step in flight runs to its end; the next step's turn ends the run.
    if (!m_advancedStepWatcher)
        finishAdvancedOptimization(true);
}
