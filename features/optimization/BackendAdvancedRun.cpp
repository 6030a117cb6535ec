// The advanced optimization: the built-in advanced steps, their status on this machine and their
// run one step at a time.

#include "features/core/Backend.h"
#include "features/optimization/AdvancedSteps.h"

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
        bool inPlace = true;
        for (const PlaybookAction &action : step.actions) {
            int state = TweakStatus::Unknown;
            try {
                state = m_engine.probeAction(action);
            } catch (...) {
            }
            inPlace = state == TweakStatus::Applied && inPlace;
        }
        if (inPlace)
            m_advancedTaskStatus.insert(QString::number(index), QStringLiteral("done"));
    }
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
    if (warnIfSystemChangeRunning() || (m_powerPlanBusy && warnIfSystemBusy(false)))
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

void Backend::onAdvancedPreflightFinished(bool)
{
}

void Backend::cancelAdvancedOptimization()
{
}
