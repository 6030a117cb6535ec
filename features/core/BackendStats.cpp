// Live statistics, the health score and the slow probe of latency and GPU temperature.

#include "features/core/Backend.h"

#include "features/core/NvmlSessions.h"
#include "features/core/SlowProbe.h"
#include "features/core/StatsController.h"
#include "features/core/WindowProbes.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kActiveStatsIntervalMs = 4000;
constexpr int kIdleStatsIntervalMs = 15000;
// A gap between two samples this much longer than the interval means the machine slept.
constexpr qint64 kSleepGapMs = 120000;
constexpr int kTweakGuardAfterResumeMs = 90000;
constexpr qint64 kProbeWarmUpMs = 4000;
constexpr qint64 kProbeSpacingMs = 8000;
constexpr qint64 kProbeSpacingInGameMs = 30000;
constexpr double kBytesPerGib = 1073741824.0;
constexpr double kBytesPerMib = 1048576.0;

// Rounded to the nearest integer, halves away from zero, as every displayed figure is.
long rounded(double value)
{
    return std::lround(value);
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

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

bool Backend::sampleSystemCpu(double *busyFraction)
{
    platform::SystemTimes now;
    if (!platform::counters().systemTimes(&now))
        return false;
    const platform::SystemTimes previous = m_stats->cpuTimes;
    const qint64 total = qint64(now.kernel + now.user) - qint64(previous.kernel + previous.user);
    m_stats->cpuTimes = now;
    if (previous.kernel == 0 || total == 0)
        return false;
    if (busyFraction) {
        const double busy = 1.0 - double(qint64(now.idle) - qint64(previous.idle)) / double(total);
        *busyFraction = busy > 1.0 ? 1.0 : (busy > 0.0 ? busy : 0.0);
    }
    return true;
}

qint64 Backend::ownProcessCpuTime() const
{
    quint64 time = 0;
    return platform::counters().processTimes(&time) ? qint64(time) : 0;
}

void Backend::sampleStats()
{
    platform::SystemCounters &counters = platform::counters();

    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    if (m_stats->lastStatsSampleMs > 0 && std::abs(now - m_stats->lastStatsSampleMs) > m_stats->statsTimer->interval() + kSleepGapMs) {
        // After a sleep the GPU library may hold stale state, and Windows may have changed
        // settings while the program was not looking.
        m_nvml->statistics.resetRequested = true;
        m_nvml->insight.resetRequested = true;
        QTimer::singleShot(kTweakGuardAfterResumeMs, this, [this] { requestTweakGuardCheck(false); });
    }
    m_stats->lastStatsSampleMs = now;

    double busy = 0.0;
    if (sampleSystemCpu(&busy)) {
        m_stats->cpuSampleValid = true;
        m_stats->cpuUsage = busy;
    }

    platform::MemoryStatus memory;
    if (counters.memoryStatus(&memory)) {
        m_stats->ramTotalGb = double(memory.totalPhys) / kBytesPerGib;
        m_stats->ramUsage = memory.memoryLoad / 100.0;
        m_stats->ramUsedGb = double(memory.totalPhys - std::min(memory.availPhys, memory.totalPhys)) / kBytesPerGib;
    }

    if (m_stats->processorCount == 0)
        m_stats->processorCount = std::max<quint32>(1, counters.activeProcessorCount());
    const qint64 cpuTime = ownProcessCpuTime();
    const qint64 elapsedNs = m_stats->selfCpuClock.elapsed() * 1000000;
    if (elapsedNs > 0 && cpuTime >= m_stats->selfCpuTime) {
        // 100 ns units over nanoseconds of all processors, as a percentage.
        const double percent = (double(cpuTime - m_stats->selfCpuTime) * 100.0 / (double(m_stats->processorCount) * double(elapsedNs))) * 100.0;
        m_stats->selfCpuPercent = percent > 100.0 ? 100.0 : (percent > 0.0 ? percent : 0.0);
    }
    m_stats->selfCpuTime = cpuTime;
    m_stats->selfCpuClock.start();

    quint64 privateBytes = 0;
    if (counters.processPrivateBytes(&privateBytes))
        m_stats->selfMemoryMb = double(privateBytes) / kBytesPerMib;

    updatePowerPlanState();

    publishStats();
}

QString Backend::statsSignature() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(m_stats->cpuSampleValid ? rounded(m_stats->cpuUsage * 100.0) : -1)
        .arg(rounded(m_stats->ramUsage * 100.0))
        .arg(oneDecimal(m_stats->ramUsedGb), oneDecimal(m_stats->ramTotalGb))
        .arg(m_stats->gpuTempAvailable ? rounded(m_stats->gpuTemp) : -1)
        .arg(m_stats->latencyAvailable ? rounded(m_stats->networkLatency) : -1)
        .arg(oneDecimal(m_stats->selfCpuPercent))
        .arg(rounded(m_stats->selfMemoryMb));
}

void Backend::publishStats()
{
    // Only what the interface shows counts: a machine at rest causes no redraw.
    const QString signature = statsSignature();
    if (signature != m_stats->statsSignature) {
        m_stats->statsSignature = signature;
        emit statsUpdated();
    }

    const double health = double(rounded(computeSystemHealth() * 100.0)) / 100.0;
    if (rounded(health * 100.0) != rounded(m_stats->systemHealth * 100.0)) {
        m_stats->systemHealth = health;
        emit systemHealthChanged();
    }

    const QString tooltip = trayTooltipText();
    if (tooltip != m_stats->trayTooltip) {
        m_stats->trayTooltip = tooltip;
        emit trayTooltipUpdated(tooltip);
    }
}

double Backend::computeSystemHealth() const
{
    // A weighted mean over the figures that are available: a missing figure is left out rather
    // than counted as bad.
    double score = 0.0;
    double weight = 0.0;
    if (m_stats->cpuSampleValid) {
        const double idle = 1.0 - m_stats->cpuUsage;
        score += idle > 0.0 ? 0.3 * idle : 0.0;
        weight += 0.3;
    }
    if (m_stats->ramTotalGb > 0.0) {
        const double free = 1.0 - m_stats->ramUsage;
        score += free > 0.0 ? 0.3 * free : 0.0;
        weight += 0.3;
    }
    if (m_stats->gpuTempAvailable) {
        score += m_stats->gpuTemp < 70.0 ? 0.2 : (m_stats->gpuTemp < 85.0 ? 0.2 * 0.5 : 0.2 * 0.2);
        weight += 0.2;
    }
    if (m_stats->latencyAvailable) {
        score += m_stats->networkLatency < 20.0 ? 0.2 : (m_stats->networkLatency < 50.0 ? 0.2 * 0.7 : 0.2 * 0.4);
        weight += 0.2;
    }
    return weight > 0.0 ? score / weight : 0.0;
}

QString Backend::trayTooltipText() const
{
    if (!m_stats->cpuSampleValid)
        return QStringLiteral("Pacefire");
    return QStringLiteral("Pacefire\nCPU: %1% | RAM: %2/%3 GB")
        .arg(rounded(m_stats->cpuUsage * 100.0))
        .arg(oneDecimal(m_stats->ramUsedGb), oneDecimal(m_stats->ramTotalGb));
}

void Backend::setUiActive(bool active)
{
    if (active == m_stats->uiActive)
        return;
    m_stats->uiActive = active;
    if (active) {
        m_stats->statsTimer->setInterval(kActiveStatsIntervalMs);
        m_stats->slowProbeTimer->start();
        sampleStats();
        maybeStartSlowProbe(false);
    } else {
        m_stats->statsTimer->setInterval(kIdleStatsIntervalMs);
        // An optimization still needs fresh readings for its report.
        if (!isOptimizing())
            m_stats->slowProbeTimer->stop();
    }
    emit uiActiveChanged();
}

void Backend::maybeStartSlowProbe(bool force)
{
    if (m_stats->slowProbeWatcher)
        return;
    if (!m_stats->uiActive && !optimizationNeedsFreshStats())
        return;

    const qint64 sinceStart = m_stats->probeClock.elapsed();
    if (sinceStart < kProbeWarmUpMs) {
        // Not in the first seconds, while the window and the services are still starting.
        if (!m_stats->slowProbeRetryPending) {
            m_stats->slowProbeRetryPending = true;
            if (!m_stats->slowProbeRetryTimer) {
                m_stats->slowProbeRetryTimer = new QTimer(this);
                m_stats->slowProbeRetryTimer->setSingleShot(true);
                connect(m_stats->slowProbeRetryTimer, &QTimer::timeout, this, [this] {
                    m_stats->slowProbeRetryPending = false;
                    maybeStartSlowProbe(true);
                });
            }
            m_stats->slowProbeRetryTimer->start(int(kProbeWarmUpMs - sinceStart));
        }
        return;
    }

    if (!force && m_stats->slowProbeClock.isValid()) {
        const qint64 sinceLast = m_stats->slowProbeClock.elapsed();
        if (sinceLast < kProbeSpacingMs)
            return;
        // While a game or a full-screen program is in front, probe less often.
        if (sinceLast < kProbeSpacingInGameMs
            && (gameModeStatus() == QLatin1String("boosting") || fullScreenProgramInFront())) {
            return;
        }
    }

    m_stats->slowProbeClock.start();
    m_stats->slowProbeWatcher = new QFutureWatcher<SlowProbeResult>(this);
    connect(m_stats->slowProbeWatcher, &QFutureWatcher<SlowProbeResult>::finished, this, &Backend::onSlowProbeFinished);
    m_stats->slowProbeWatcher->setFuture(QtConcurrent::run(runSlowProbe, std::ref(m_nvml->statistics)));
}

void Backend::onSlowProbeFinished()
{
    QFutureWatcher<SlowProbeResult> *watcher = std::exchange(m_stats->slowProbeWatcher, nullptr);
    const SlowProbeResult result = watcher->result();
    watcher->deleteLater();

    m_stats->gpuTempAvailable = result.gpuTemperature > 0;
    m_stats->gpuTemp = m_stats->gpuTempAvailable ? result.gpuTemperature : 0.0;
    if (m_stats->gpuTempAvailable)
        m_stats->gpuTempClock.start();

    m_stats->latencyAvailable = result.latencyMs >= 0;
    m_stats->networkLatency = m_stats->latencyAvailable ? result.latencyMs : 0.0;
    if (m_stats->latencyAvailable)
        m_stats->latencyClock.start();

    publishStats();
}
