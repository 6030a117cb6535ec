#include "features/quick/QuickRun.h"

#include <algorithm>

namespace {

QuickStep advancedStage(QuickRunState &run)
{
    run.stage = QuickStage::Advanced;
    run.finishing = false;
    run.changesStarted = true;
    return {QuickStepKind::Advanced, {}, run.plan.stepIndices};
}

// Adds a stage's results to the run's lists: failures first (a failure wins over an earlier
// success), then successes not yet listed. Only planned ids count.
void recordStageResults(QuickRunState &run, const QStringList &failedIds, const QStringList &doneIds)
{
    for (const QString &id : failedIds) {
        if (run.planned.contains(id) && !run.failed.contains(id))
            run.failed.append(id);
        run.applied.removeAll(id);
    }
    for (const QString &id : doneIds) {
        if (run.planned.contains(id) && !run.applied.contains(id) && !run.failed.contains(id))
            run.applied.append(id);
    }
}

} // namespace

QuickStep beginQuickRun(QuickRunState &run, const QuickOptimizationPlan &plan)
{
    run = QuickRunState{};
    run.plan = plan;
    run.planned = quickPlanRunIds(plan);
    run.running = true;
    if (plan.restorePoint != QuickRestorePoint::None) {
        run.stage = QuickStage::Preflight;
        return {plan.restorePoint == QuickRestorePoint::Hard ? QuickStepKind::HardRestorePoint : QuickStepKind::SoftRestorePoint, {}, {}};
    }
    if (!plan.catalogueIds.isEmpty()) {
        run.stage = QuickStage::Catalogue;
        run.changesStarted = true;
        return {QuickStepKind::Catalogue, plan.catalogueIds, {}};
    }
    return advancedStage(run);
}

QuickStep finishQuickRun(QuickRunState &run, QuickFinishReason reason)
{
    if (!run.running)
        return {};
    run.finishReason = reason;
    run.running = false;
    run.finishing = false;
    run.stage = QuickStage::Idle;
    QStringList applied;
    QStringList failed;
    QStringList notReached;
    for (const QString &id : std::as_const(run.planned)) {
        if (run.failed.contains(id))
            failed.append(id);
        else if (run.applied.contains(id))
            applied.append(id);
        else
            notReached.append(id);
    }
    run.applied = applied;
    run.failed = failed;
    run.notReached = notReached;
    return {QuickStepKind::Finish, {}, {}};
}

QuickStep quickPreflightEnded(QuickRunState &run, bool success, bool otherChange)
{
    if (!run.running || run.stage != QuickStage::Preflight)
        return {};
    if (run.cancelRequested)
        return finishQuickRun(run, QuickFinishReason::Cancelled);
    if (!success)
        return finishQuickRun(run, QuickFinishReason::PointFailed);
    if (otherChange)
        return finishQuickRun(run, QuickFinishReason::Busy);
    if (!run.plan.catalogueIds.isEmpty()) {
        run.stage = QuickStage::Catalogue;
        run.changesStarted = true;
        return {QuickStepKind::Catalogue, run.plan.catalogueIds, {}};
    }
    return advancedStage(run);
}

QuickStep quickCatalogueEnded(QuickRunState &run, bool cancelled, const QStringList &failedIds, const QStringList &doneIds)
{
    if (!run.running || run.stage != QuickStage::Catalogue)
        return {};
    recordStageResults(run, failedIds, doneIds);
    if (cancelled || run.cancelRequested)
        return finishQuickRun(run, QuickFinishReason::Cancelled);
    if (run.plan.stepIndices.isEmpty())
        return finishQuickRun(run, quickOutcome(run));
    return advancedStage(run);
}

QuickStep quickAdvancedEnded(QuickRunState &run, bool cancelled, const QStringList &failedIds, const QStringList &doneIds)
{
    if (!run.running || run.stage != QuickStage::Advanced)
        return {};
    recordStageResults(run, failedIds, doneIds);
    if (cancelled || run.cancelRequested)
        return finishQuickRun(run, QuickFinishReason::Cancelled);
    return finishQuickRun(run, quickOutcome(run));
}

QuickStep quickStageRefused(QuickRunState &run)
{
    return finishQuickRun(run, QuickFinishReason::Refused);
}

QuickFinishReason quickOutcome(const QuickRunState &run)
{
    // A planned item that no stage reached (its job left it out) is not applied either: the run
    // is not done.
    const bool allApplied = run.failed.isEmpty()
        && std::all_of(run.planned.cbegin(), run.planned.cend(), [&](const QString &id) { return run.applied.contains(id); });
    if (allApplied)
        return QuickFinishReason::Done;
    return run.applied.isEmpty() ? QuickFinishReason::Failed : QuickFinishReason::Partial;
}

QString quickStageName(QuickStage stage)
{
    switch (stage) {
    case QuickStage::Preflight:
        return QStringLiteral("preflight");
    case QuickStage::Catalogue:
        return QStringLiteral("catalogue");
    case QuickStage::Advanced:
        return QStringLiteral("advanced");
    case QuickStage::Idle:
        break;
    }
    return QStringLiteral("idle");
}

QString quickFinishReasonName(QuickFinishReason reason)
{
    switch (reason) {
    case QuickFinishReason::Done:
        return QStringLiteral("done");
    case QuickFinishReason::Partial:
        return QStringLiteral("partial");
    case QuickFinishReason::Failed:
        return QStringLiteral("failed");
    case QuickFinishReason::Cancelled:
        return QStringLiteral("cancelled");
    case QuickFinishReason::PointFailed:
        return QStringLiteral("point_failed");
    case QuickFinishReason::Refused:
        return QStringLiteral("refused");
    case QuickFinishReason::Busy:
        break;
    }
    return QStringLiteral("busy");
}
