// Selective optimization runs, the advanced steps, the PRO check and automatic optimization.
// Placeholder until the optimization runs land: the interface steps that only gate, check and
// hand over are in place, and the scheduler timer rule; the runs themselves do nothing yet.

#include "features/core/Backend.h"

#include <QTimer>

void Backend::recoverOptimizationJournal()
{
}

void Backend::refreshAdvancedTaskStatus()
{
}

QStringList Backend::selectedTweakIds() const
{
    return {};
}

void Backend::beginOptimization(const QStringList &, bool, bool)
{
}

QVariantList Backend::advancedSteps() const
{
    return {};
}

QString Backend::lastOptimizationTime() const
{
    return {};
}

QVariantMap Backend::playbookTweakStatus(const QString &)
{
    return {};
}

void Backend::startOptimization()
{
}

void Backend::startOptimizationChecked(const QStringList &tweakIds)
{
    beginOptimization(tweakIds, false, false);
}

void Backend::cancelOptimization()
{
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

void Backend::startProOptimization()
{
}

void Backend::cancelProOptimization()
{
    if (!m_proOptimizing)
        return;
    m_proStepTimer->stop();
    m_proOptimizing = false;
    m_proTaskStatus.clear();
    emit proOptimizingChanged();
    emit proTaskStatusChanged();
    m_lastNotification = QStringLiteral("pro_cancelled");
    emit notificationReady(m_lastNotification, QStringLiteral("warning"));
}

void Backend::onOptimizationStep()
{
}

void Backend::onProOptStep()
{
}

void Backend::runAutoOptimizeIfDue()
{
}

void Backend::loadOptimizationLog()
{
}

void Backend::saveOptimizationLog()
{
}

void Backend::clearOptimizationLog()
{
    m_optimizationLog.clear();
    saveOptimizationLog();
    emit optimizationLogChanged();
}

void Backend::exportOptimizationLog()
{
}

void Backend::exportPerformanceReport()
{
}

void Backend::updateSchedulerTimer()
{
    const bool wanted = m_scheduleEnabled || m_settings.value(QStringLiteral("autoOptimize"), false).toBool();
    if (wanted && !m_schedulerTimer->isActive())
        m_schedulerTimer->start(60000);
    else if (!wanted)
        m_schedulerTimer->stop();
}
