#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/core/NvmlSessions.h"
#include "features/core/StatsController.h"

#include <QTimer>

// The live statistics' state and the slow probe, for their tests.
class StatsTestAccess
{
public:
    static bool slowProbeRunning(Backend &b) { return BackendTestAccess::stats(b).slowProbeWatcher != nullptr; }
    static bool slowProbeRetryPending(Backend &b) { return BackendTestAccess::stats(b).slowProbeRetryPending; }
    static const QTimer *slowProbeRetryTimer(Backend &b) { return BackendTestAccess::stats(b).slowProbeRetryTimer; }
    static const QTimer *statsTimer(Backend &b) { return BackendTestAccess::stats(b).statsTimer; }
    static const QTimer *slowProbeTimer(Backend &b) { return BackendTestAccess::stats(b).slowProbeTimer; }
    static NvmlSession &nvml(Backend &b, int slot)
    {
        NvmlSessions &sessions = BackendTestAccess::nvmlSessions(b);
        return slot == 0 ? sessions.statistics : sessions.insight;
    }
    static void setSystemHealth(Backend &b, double health) { BackendTestAccess::stats(b).systemHealth = health; }
    // Restarts the clocks that date the slow probe's latency and GPU temperature.
    static void restartSlowFigureClocks(Backend &b)
    {
        BackendTestAccess::stats(b).latencyClock.start();
        BackendTestAccess::stats(b).gpuTempClock.start();
    }
};
