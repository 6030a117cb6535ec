#pragma once

#include "platform/SystemCounters.h"
#include "platform/TickTimer.h"

#include <QFutureWatcher>
#include <QList>
#include <QString>

#include <functional>

class AppContext;
class Backend;
struct NvmlSessions;
class QTimer;
struct SlowProbeResult;

// The live statistics behind the facade: the figures the window shows, the samples they are
// computed from, the slow probe (GPU temperature and network latency) and the timers that pace
// them. Other features read the figures; only the statistics code changes them.
class StatsController
{
public:
    explicit StatsController(AppContext &context);
    // A slow probe still running is awaited: its answer is discarded.
    ~StatsController();
    StatsController(const StatsController &) = delete;
    StatsController &operator=(const StatsController &) = delete;

    // One sample of the live figures, published when what the window shows changed.
    void sample();
    // One system CPU sample; false (and no value) for the first sample or when the call fails.
    bool sampleSystemCpu(double *busyFraction);
    void publish();
    // Starts the slow probe unless one runs, the window is hidden and no feature wants fresh
    // figures, or (unless forced) the last probe was too recent.
    void maybeStartSlowProbe(bool force);
    // The window was shown and activated, or hidden.
    void setUiActive(bool active);
    // The program's own kernel plus user time, 100 ns units.
    static qint64 ownProcessCpuTime();
    // The health score from the figures available, and the tray's tooltip.
    double health() const;
    QString trayTooltipText() const;

    // The GPU library's sessions, owned by the facade; set before the first sample.
    NvmlSessions *nvml = nullptr;

    QTimer *statsTimer = nullptr;
    QTimer *slowProbeTimer = nullptr;
    QTimer *statsRefreshTimer = nullptr;
    // What the features do when a sample finds that the machine slept since the last one.
    QList<std::function<void()>> afterResume;
    // What the features do after each sample (before it is published).
    QList<std::function<void()>> afterSample;
    // The features that want fresh figures while the window is hidden (a run's report).
    QList<std::function<bool()>> wantsFreshFigures;

    platform::SystemTimes cpuTimes;
    platform::TickTimer selfCpuClock;
    qint64 selfCpuTime = 0; // own kernel plus user time, 100 ns units
    quint32 processorCount = 0; // active processors of all groups, taken at the first sample
    qint64 lastStatsSampleMs = 0;
    QString statsSignature;
    QString trayTooltip;
    bool statsRefreshPending = false;
    // The window is shown and active: the statistics refresh at their full pace.
    bool uiActive = false;
    double systemHealth = 0.0;
    double cpuUsage = 0.0;
    double ramUsage = 0.0;
    double ramUsedGb = 0.0;
    double ramTotalGb = 0.0;
    double gpuTemp = 0.0;
    bool gpuTempAvailable = false;
    double networkLatency = 0.0;
    bool latencyAvailable = false;
    bool cpuSampleValid = false;
    double selfCpuPercent = 0.0;
    double selfMemoryMb = 0.0;

    // Slow probe: at most one runs; the clocks space the probes and date the two slow figures.
    QFutureWatcher<SlowProbeResult> *slowProbeWatcher = nullptr;
    QTimer *slowProbeRetryTimer = nullptr;
    bool slowProbeRetryPending = false;
    platform::TickTimer probeClock;
    platform::TickTimer slowProbeClock;
    platform::TickTimer gpuTempClock;
    platform::TickTimer latencyClock;

private:
    Backend &facade();
    QString signature() const;
    void onSlowProbeFinished();

    AppContext &m_context;
};
