// Live statistics, the health score and the slow probe of latency and GPU temperature.

#include "features/core/Backend.h"

#include "features/core/NvmlSessions.h"
#include "features/core/WindowProbes.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "features/core/SlowProbe.h"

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

bool Backend::sampleSystemCpu(double *busyFraction)
{
    platform::SystemTimes now;
    if (!platform::counters().systemTimes(&now))
        return false;
    const platform::SystemTimes previous = m_cpuTimes;
    const qint64 total = qint64(now.kernel + now.user) - qint64(previous.kernel + previous.user);
    m_cpuTimes = now;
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
    if (m_lastStatsSampleMs > 0 && std::abs(now - m_lastStatsSampleMs) > m_statsTimer->interval() + kSleepGapMs) {
        // After a sleep the GPU library may hold stale state, and Windows may have changed
        // settings while the program was not looking.
        m_nvml->statistics.resetRequested = true;
        m_nvml->insight.resetRequested = true;
        QTimer::singleShot(kTweakGuardAfterResumeMs, this, [this] { requestTweakGuardCheck(false); });
    }
    m_lastStatsSampleMs = now;

    double busy = 0.0;
    if (sampleSystemCpu(&busy)) {
        m_cpuSampleValid = true;
        m_cpuUsage = busy;
    }

    platform::MemoryStatus memory;
    if (counters.memoryStatus(&memory)) {
        m_ramTotalGb = double(memory.totalPhys) / kBytesPerGib;
        m_ramUsage = memory.memoryLoad / 100.0;
        m_ramUsedGb = double(memory.totalPhys - std::min(memory.availPhys, memory.totalPhys)) / kBytesPerGib;
    }

    if (m_processorCount == 0)
        m_processorCount = std::max<quint32>(1, counters.activeProcessorCount());
    const qint64 cpuTime = ownProcessCpuTime();
    const qint64 elapsedNs = m_selfCpuClock.elapsed() * 1000000;
    if (elapsedNs > 0 && cpuTime >= m_selfCpuTime) {
        // 100 ns units over nanoseconds of all processors, as a percentage.
        const double percent = (double(cpuTime - m_selfCpuTime) * 100.0 / (double(m_processorCount) * double(elapsedNs))) * 100.0;
        m_selfCpuPercent = percent > 100.0 ? 100.0 : (percent > 0.0 ? percent : 0.0);
    }
    m_selfCpuTime = cpuTime;
    m_selfCpuClock.start();

    quint64 privateBytes = 0;
    if (counters.processPrivateBytes(&privateBytes))
        m_selfMemoryMb = double(privateBytes) / kBytesPerMib;

    updatePowerPlanState();

    publishStats();
}

QString Backend::statsSignature() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(m_cpuSampleValid ? rounded(m_cpuUsage * 100.0) : -1)
        .arg(rounded(m_ramUsage * 100.0))
        .arg(oneDecimal(m_ramUsedGb), oneDecimal(m_ramTotalGb))
        .arg(m_gpuTempAvailable ? rounded(m_gpuTemp) : -1)
        .arg(m_latencyAvailable ? rounded(m_networkLatency) : -1)
        .arg(oneDecimal(m_selfCpuPercent))
        .arg(rounded(m_selfMemoryMb));
}

void Backend::publishStats()
{
    // Only what the interface shows counts: a machine at rest causes no redraw.
    const QString signature = statsSignature();
    if (signature != m_statsSignature) {
        m_statsSignature = signature;
        emit statsUpdated();
    }

    const double health = double(rounded(computeSystemHealth() * 100.0)) / 100.0;
    if (rounded(health * 100.0) != rounded(m_systemHealth * 100.0)) {
        m_systemHealth = health;
        emit systemHealthChanged();
    }

    const QString tooltip = trayTooltipText();
    if (tooltip != m_trayTooltip) {
        m_trayTooltip = tooltip;
        emit trayTooltipUpdated(tooltip);
    }
}

double Backend::computeSystemHealth() const
{
    // A weighted mean over the figures that are available: a missing figure is left out rather
    // than counted as bad.
    double score = 0.0;
    double weight = 0.0;
    if (m_cpuSampleValid) {
        const double idle = 1.0 - m_cpuUsage;
        score += idle > 0.0 ? 0.3 * idle : 0.0;
        weight += 0.3;
    }
    if (m_ramTotalGb > 0.0) {
        const double free = 1.0 - m_ramUsage;
        score += free > 0.0 ? 0.3 * free : 0.0;
        weight += 0.3;
    }
    if (m_gpuTempAvailable) {
        score += m_gpuTemp < 70.0 ? 0.2 : (m_gpuTemp < 85.0 ? 0.2 * 0.5 : 0.2 * 0.2);
        weight += 0.2;
    }
    if (m_latencyAvailable) {
        score += m_networkLatency < 20.0 ? 0.2 : (m_networkLatency < 50.0 ? 0.2 * 0.7 : 0.2 * 0.4);
        weight += 0.2;
    }
    return weight > 0.0 ? score / weight : 0.0;
}

QString Backend::trayTooltipText() const
{
    if (!m_cpuSampleValid)
        return QStringLiteral("Pacefire");
    return QStringLiteral("Pacefire\nCPU: %1% | RAM: %2/%3 GB")
        .arg(rounded(m_cpuUsage * 100.0))
        .arg(oneDecimal(m_ramUsedGb), oneDecimal(m_ramTotalGb));
}

void Backend::setUiActive(bool active)
{
    if (active == m_uiActive)
        return;
    m_uiActive = active;
    if (active) {
        m_statsTimer->setInterval(kActiveStatsIntervalMs);
        m_slowProbeTimer->start();
        sampleStats();
        maybeStartSlowProbe(false);
    } else {
        m_statsTimer->setInterval(kIdleStatsIntervalMs);
        // An optimization still needs fresh readings for its report.
        if (!m_isOptimizing)
            m_slowProbeTimer->stop();
    }
    emit uiActiveChanged();
}

void Backend::maybeStartSlowProbe(bool force)
{
    if (m_slowProbeWatcher)
        return;
    if (!m_uiActive && !m_isOptimizing && !m_optimizationStepInFlight)
        return;

    const qint64 sinceStart = m_probeClock.elapsed();
    if (sinceStart < kProbeWarmUpMs) {
        // Not in the first seconds, while the window and the services are still starting.
        if (!m_slowProbeRetryPending) {
            m_slowProbeRetryPending = true;
            if (!m_slowProbeRetryTimer) {
                m_slowProbeRetryTimer = new QTimer(this);
                m_slowProbeRetryTimer->setSingleShot(true);
                connect(m_slowProbeRetryTimer, &QTimer::timeout, this, [this] {
                    m_slowProbeRetryPending = false;
                    maybeStartSlowProbe(true);
                });
            }
            m_slowProbeRetryTimer->start(int(kProbeWarmUpMs - sinceStart));
        }
        return;
    }

    if (!force && m_slowProbeClock.isValid()) {
        const qint64 sinceLast = m_slowProbeClock.elapsed();
        if (sinceLast < kProbeSpacingMs)
            return;
        // While a game or a full-screen program is in front, probe less often.
        if (sinceLast < kProbeSpacingInGameMs
            && (gameModeStatus() == QLatin1String("boosting") || fullScreenProgramInFront())) {
            return;
        }
    }

    m_slowProbeClock.start();
    m_slowProbeWatcher = new QFutureWatcher<SlowProbeResult>(this);
    connect(m_slowProbeWatcher, &QFutureWatcher<SlowProbeResult>::finished, this, &Backend::onSlowProbeFinished);
    m_slowProbeWatcher->setFuture(QtConcurrent::run(runSlowProbe, std::ref(m_nvml->statistics)));
}

void Backend::onSlowProbeFinished()
{
    QFutureWatcher<SlowProbeResult> *watcher = std::exchange(m_slowProbeWatcher, nullptr);
    const SlowProbeResult result = watcher->result();
    watcher->deleteLater();

    m_gpuTempAvailable = result.gpuTemperature > 0;
    m_gpuTemp = m_gpuTempAvailable ? result.gpuTemperature : 0.0;
    if (m_gpuTempAvailable)
        m_gpuTempClock.start();

    m_latencyAvailable = result.latencyMs >= 0;
    m_networkLatency = m_latencyAvailable ? result.latencyMs : 0.0;
    if (m_latencyAvailable)
        m_latencyClock.start();

    publishStats();
}
