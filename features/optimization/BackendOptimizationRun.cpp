// Selective optimization runs, the PRO check and automatic optimization.
// Placeholder until the optimization runs land, except the scheduler timer rule.

#include "features/core/Backend.h"

#include <QTimer>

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

void Backend::updateSchedulerTimer()
{
    const bool wanted = m_scheduleEnabled || m_settings.value(QStringLiteral("autoOptimize"), false).toBool();
    if (wanted && !m_schedulerTimer->isActive())
        m_schedulerTimer->start(60000);
    else if (!wanted)
        m_schedulerTimer->stop();
}
