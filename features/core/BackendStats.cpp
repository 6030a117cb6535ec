// Live statistics: the facade reads the figures from the statistics controller.

#include "features/core/Backend.h"

#include "features/core/StatsController.h"

void ControllerDeleter::operator()(StatsController *controller) const
{
    delete controller;
}

double Backend::systemHealth() const { return m_stats->systemHealth; }
double Backend::cpuUsage() const { return m_stats->cpuUsage; }
double Backend::ramUsage() const { return m_stats->ramUsage; }
double Backend::ramUsedGb() const { return m_stats->ramUsedGb; }
double Backend::ramTotalGb() const { return m_stats->ramTotalGb; }
double Backend::gpuTemp() const { return m_stats->gpuTemp; }
bool Backend::gpuTempAvailable() const { return m_stats->gpuTempAvailable; }
double Backend::networkLatency() const { return m_stats->networkLatency; }
bool Backend::latencyAvailable() const { return m_stats->latencyAvailable; }
bool Backend::cpuSampleValid() const { return m_stats->cpuSampleValid; }
double Backend::selfCpuPercent() const { return m_stats->selfCpuPercent; }
double Backend::selfMemoryMb() const { return m_stats->selfMemoryMb; }
bool Backend::uiActive() const { return m_stats->uiActive; }

double Backend::computeSystemHealth() const
{
    return m_stats->health();
}

QString Backend::trayTooltipText() const
{
    return m_stats->trayTooltipText();
}

void Backend::setUiActive(bool active)
{
    m_stats->setUiActive(active);
}
