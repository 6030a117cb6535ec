// One-click optimization and the tweak guard.
// Placeholder until the one-click optimization and the tweak guard land: the interface steps that
// only gate, check and hand over are in place; no state is loaded, no plan is built and no check
// runs yet.

#include "features/core/Backend.h"

#include "features/optimization/AdvancedSteps.h"

#include <algorithm>

void Backend::loadQuickState()
{
}

void Backend::saveQuickState()
{
}

void Backend::updateQuickOwnership()
{
}

QHash<QString, QSet<QString>> Backend::quickUndoableKeys() const
{
    return {};
}

Backend::QuickChangeCover Backend::quickChangeCover(const QString &, const QHash<QString, QSet<QString>> &) const
{
    return {};
}

bool Backend::changeHasSnapshots(const QString &changeId) const
{
    if (changeId.startsWith(QLatin1String("advanced."))) {
        const QList<PlaybookTweak> &steps = advancedStepTweaks();
        return std::any_of(steps.cbegin(), steps.cend(),
                           [&](const PlaybookTweak &step) { return step.id == changeId && m_engine.snapshotCount(step); });
    }
    const PlaybookTweak *tweak = m_engine.findTweak(changeId);
    return tweak && m_engine.snapshotCount(*tweak);
}

void Backend::pruneQuickKeys()
{
}

QStringList Backend::advancedStepTweaksFor(const QStringList &changeIds) const
{
    // Without a plan yet: catalogue changes first, then the advanced steps, each in the given order.
    QStringList ordered;
    for (const QString &id : changeIds) {
        if (!id.startsWith(QLatin1String("advanced.")))
            ordered.append(id);
    }
    for (const QString &id : changeIds) {
        if (id.startsWith(QLatin1String("advanced.")))
            ordered.append(id);
    }
    return ordered;
}

void Backend::rebuildQuickResult()
{
}

void Backend::rebuildQuickPlan()
{
}

QVariantMap Backend::quickOptimization() const
{
    return {};
}

bool Backend::canUndoQuick() const
{
    return m_canUndoQuick && !changeTaskRunning() && !m_quickOptimizing;
}

void Backend::tweakGuardTimerTick()
{
}

void Backend::requestTweakGuardCheck(bool)
{
    m_tweakGuardCheckPending = false;
}

void Backend::evaluateTweakGuard()
{
}

void Backend::quickCatalogueDone(bool)
{
    m_quickStopPending = false;
    m_quickFinishing = false;
}

void Backend::quickAdvancedDone(bool)
{
}

void Backend::restoreTweakGuardDrift()
{
}

void Backend::dismissTweakGuardDrift()
{
}

void Backend::undismissTweakGuardDrift()
{
    m_settings.remove(QStringLiteral("tweakGuard/dismissed"));
    if (m_tweakGuard.value(QStringLiteral("state")).toString() != QLatin1String("dismissed"))
        return;
    m_tweakGuard.insert(QStringLiteral("state"), QStringLiteral("drift"));
    emit tweakGuardChanged();
}

void Backend::checkTweakGuardNow()
{
    if (warnIfSystemChangeRunning() || warnIfExternalWorkRunning()) {
        // Run once the change has ended.
        m_tweakGuardCheckPending = true;
        return;
    }
    requestTweakGuardCheck(true);
}

void Backend::refreshQuickOptimizationPlan()
{
}

void Backend::startQuickOptimization(const QStringList &)
{
}

void Backend::cancelQuickOptimization()
{
    if (!m_quickOptimizing)
        return;
    m_quickCancelRequested = true;
    emit quickOptimizationChanged();
    if (m_quickStage == 1 || m_quickStage == 2)
        cancelOptimization();
    else if (m_quickStage == 3)
        cancelAdvancedOptimization();
}

void Backend::undoQuickOptimization()
{
}

void Backend::dismissQuickOptimizationResult()
{
    if (m_quickState.isEmpty() || m_quickOptimizing)
        return;
    m_quickState.insert(QStringLiteral("dismissed"), true);
    saveQuickState();
    rebuildQuickResult();
    emit quickOptimizationChanged();
}
