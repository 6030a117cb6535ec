#include "features/core/StatsController.h"

#include "features/core/AppContext.h"
#include "features/core/Backend.h"
#include "features/core/NvmlSessions.h"
#include "features/core/SlowProbe.h"
#include "features/core/WindowProbes.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kActiveStatsIntervalMs = 4000;
constexpr int kIdleStatsIntervalMs = 15000;
// A gap between two samples this much longer than the interval means the machine slept.
constexpr qint64 kSleepGapMs = 120000;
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

StatsController::StatsController(AppContext &context)
    : m_context(context)
{
}

StatsController::~StatsController()
{
    if (slowProbeWatcher) {
        slowProbeWatcher->disconnect(&m_context.facade());
        slowProbeWatcher->waitForFinished();
    }
}

Backend &StatsController::facade()
{
    return m_context.facade();
}

bool StatsController::sampleSystemCpu(double *busyFraction)
{
    platform::SystemTimes now;
    if (!platform::counters().systemTimes(&now))
        return false;
    const platform::SystemTimes previous = cpuTimes;
    const qint64 total = qint64(now.kernel + now.user) - qint64(previous.kernel + previous.user);
    cpuTimes = now;
    if (previous.kernel == 0 || total == 0)
        return false;
    if (busyFraction) {
        const double busy = 1.0 - double(qint64(now.idle) - qint64(previous.idle)) / double(total);
        *busyFraction = busy > 1.0 ? 1.0 : (busy > 0.0 ? busy : 0.0);
    }
    return true;
}

qint64 StatsController::ownProcessCpuTime()
{
    quint64 time = 0;
    return platform::counters().processTimes(&time) ? qint64(time) : 0;
}

void StatsController::sample()
{
    platform::SystemCounters &counters = platform::counters();

    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    if (lastStatsSampleMs > 0 && std::abs(now - lastStatsSampleMs) > statsTimer->interval() + kSleepGapMs) {
        // After a sleep the GPU library may hold stale state; the features that look at what
        // Windows may have changed meanwhile are told.
        nvml->statistics.resetRequested = true;
        nvml->insight.resetRequested = true;
        for (const std::function<void()> &step : afterResume)
            step();
    }
    lastStatsSampleMs = now;

    double busy = 0.0;
    if (sampleSystemCpu(&busy)) {
        cpuSampleValid = true;
        cpuUsage = busy;
    }

    platform::MemoryStatus memory;
    if (counters.memoryStatus(&memory)) {
        ramTotalGb = double(memory.totalPhys) / kBytesPerGib;
        ramUsage = memory.memoryLoad / 100.0;
        ramUsedGb = double(memory.totalPhys - std::min(memory.availPhys, memory.totalPhys)) / kBytesPerGib;
    }

    if (processorCount == 0)
        processorCount = std::max<quint32>(1, counters.activeProcessorCount());
    const qint64 cpuTime = ownProcessCpuTime();
    const qint64 elapsedNs = selfCpuClock.elapsed() * 1000000;
    if (elapsedNs > 0 && cpuTime >= selfCpuTime) {
        // 100 ns units over nanoseconds of all processors, as a percentage.
        const double percent = (double(cpuTime - selfCpuTime) * 100.0 / (double(processorCount) * double(elapsedNs))) * 100.0;
        selfCpuPercent = percent > 100.0 ? 100.0 : (percent > 0.0 ? percent : 0.0);
    }
    selfCpuTime = cpuTime;
    selfCpuClock.start();

    quint64 privateBytes = 0;
    if (counters.processPrivateBytes(&privateBytes))
        selfMemoryMb = double(privateBytes) / kBytesPerMib;

    for (const std::function<void()> &step : afterSample)
        step();

    publish();
}

QString StatsController::signature() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(cpuSampleValid ? rounded(cpuUsage * 100.0) : -1)
        .arg(rounded(ramUsage * 100.0))
        .arg(oneDecimal(ramUsedGb), oneDecimal(ramTotalGb))
        .arg(gpuTempAvailable ? rounded(gpuTemp) : -1)
        .arg(latencyAvailable ? rounded(networkLatency) : -1)
        .arg(oneDecimal(selfCpuPercent))
        .arg(rounded(selfMemoryMb));
}

void StatsController::publish()
{
    // Only what the interface shows counts: a machine at rest causes no redraw.
    const QString current = signature();
    if (current != statsSignature) {
        statsSignature = current;
        emit facade().statsUpdated();
    }

    const double score = double(rounded(health() * 100.0)) / 100.0;
    if (rounded(score * 100.0) != rounded(systemHealth * 100.0)) {
        systemHealth = score;
        emit facade().systemHealthChanged();
    }

    const QString tooltip = trayTooltipText();
    if (tooltip != trayTooltip) {
        trayTooltip = tooltip;
        emit facade().trayTooltipUpdated(tooltip);
    }
}

double StatsController::health() const
{
    // A weighted mean over the figures that are available: a missing figure is left out rather
    // than counted as bad.
    double score = 0.0;
    double weight = 0.0;
    if (cpuSampleValid) {
        const double idle = 1.0 - cpuUsage;
        score += idle > 0.0 ? 0.3 * idle : 0.0;
        weight += 0.3;
    }
    if (ramTotalGb > 0.0) {
        const double free = 1.0 - ramUsage;
        score += free > 0.0 ? 0.3 * free : 0.0;
        weight += 0.3;
    }
    if (gpuTempAvailable) {
        score += gpuTemp < 70.0 ? 0.2 : (gpuTemp < 85.0 ? 0.2 * 0.5 : 0.2 * 0.2);
        weight += 0.2;
    }
    if (latencyAvailable) {
        score += networkLatency < 20.0 ? 0.2 : (networkLatency < 50.0 ? 0.2 * 0.7 : 0.2 * 0.4);
        weight += 0.2;
    }
    return weight > 0.0 ? score / weight : 0.0;
}

QString StatsController::trayTooltipText() const
{
    if (!cpuSampleValid)
        return QStringLiteral("Pacefire");
    return QStringLiteral("Pacefire\nCPU: %1% | RAM: %2/%3 GB")
        .arg(rounded(cpuUsage * 100.0))
        .arg(oneDecimal(ramUsedGb), oneDecimal(ramTotalGb));
}

void StatsController::setUiActive(bool active)
{
    if (active == uiActive)
        return;
    uiActive = active;
    if (active) {
        statsTimer->setInterval(kActiveStatsIntervalMs);
        slowProbeTimer->start();
        sample();
        maybeStartSlowProbe(false);
    } else {
        statsTimer->setInterval(kIdleStatsIntervalMs);
        // An optimization still needs fresh readings for its report.
        if (!facade().isOptimizing())
            slowProbeTimer->stop();
    }
    emit facade().uiActiveChanged();
}

void StatsController::maybeStartSlowProbe(bool force)
{
    if (slowProbeWatcher)
        return;
    if (!uiActive && std::none_of(wantsFreshFigures.cbegin(), wantsFreshFigures.cend(), [](const auto &wants) { return wants(); }))
        return;

    const qint64 sinceStart = probeClock.elapsed();
    if (sinceStart < kProbeWarmUpMs) {
        // Not in the first seconds, while the window and the services are still starting.
        if (!slowProbeRetryPending) {
            slowProbeRetryPending = true;
            if (!slowProbeRetryTimer) {
                slowProbeRetryTimer = new QTimer(&facade());
                slowProbeRetryTimer->setSingleShot(true);
                QObject::connect(slowProbeRetryTimer, &QTimer::timeout, &facade(), [this] {
                    slowProbeRetryPending = false;
                    maybeStartSlowProbe(true);
                });
            }
            slowProbeRetryTimer->start(int(kProbeWarmUpMs - sinceStart));
        }
        return;
    }

    if (!force && slowProbeClock.isValid()) {
        const qint64 sinceLast = slowProbeClock.elapsed();
        if (sinceLast < kProbeSpacingMs)
            return;
        // While a game or a full-screen program is in front, probe less often.
        if (sinceLast < kProbeSpacingInGameMs
            && (facade().gameModeStatus() == QLatin1String("boosting") || fullScreenProgramInFront())) {
            return;
        }
    }

    slowProbeClock.start();
    slowProbeWatcher = new QFutureWatcher<SlowProbeResult>(&facade());
    QObject::connect(slowProbeWatcher, &QFutureWatcher<SlowProbeResult>::finished, &facade(), [this] { onSlowProbeFinished(); });
    slowProbeWatcher->setFuture(QtConcurrent::run(runSlowProbe, std::ref(nvml->statistics)));
}

void StatsController::onSlowProbeFinished()
{
    QFutureWatcher<SlowProbeResult> *watcher = std::exchange(slowProbeWatcher, nullptr);
    const SlowProbeResult result = watcher->result();
    watcher->deleteLater();

    gpuTempAvailable = result.gpuTemperature > 0;
    gpuTemp = gpuTempAvailable ? result.gpuTemperature : 0.0;
    if (gpuTempAvailable)
        gpuTempClock.start();

    latencyAvailable = result.latencyMs >= 0;
    networkLatency = latencyAvailable ? result.latencyMs : 0.0;
    if (latencyAvailable)
        latencyClock.start();

    publish();
}
