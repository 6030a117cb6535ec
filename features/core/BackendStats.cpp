// Live statistics: the facade reads the figures from the statistics controller.

#include "features/core/Backend.h"

#include "features/core/StatsController.h"

#include <QTimer>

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

void Backend::sampleStats()
{
    m_stats->sample();
}

void Backend::startSlowProbe(bool force)
{
    m_stats->maybeStartSlowProbe(force);
}

void Backend::keepSlowProbePacing()
{
    m_stats->slowProbeTimer->start();
}

void Backend::releaseSlowProbePacing()
{
    if (!m_stats->uiActive)
        m_stats->slowProbeTimer->stop();
}

bool Backend::slowProbeRunning() const
{
    return m_stats->slowProbeWatcher != nullptr;
}

namespace {

qint64 readingAgeMs(bool available, const platform::TickTimer &sampled)
{
    return available && sampled.isValid() ? sampled.elapsed() : -1;
}

} // namespace

qint64 Backend::gpuTempAgeMs() const
{
    return readingAgeMs(m_stats->gpuTempAvailable, m_stats->gpuTempClock);
}

qint64 Backend::latencyAgeMs() const
{
    return readingAgeMs(m_stats->latencyAvailable, m_stats->latencyClock);
}

void Backend::rescoreSystemHealth()
{
    m_stats->systemHealth = computeSystemHealth();
}

void Backend::onStatsResume(std::function<void()> step)
{
    m_stats->afterResume.append(std::move(step));
}

void Backend::afterStatsSample(std::function<void()> step)
{
    m_stats->afterSample.append(std::move(step));
}

void Backend::wantFreshStats(std::function<bool()> wanted)
{
    m_stats->wantsFreshFigures.append(std::move(wanted));
}
