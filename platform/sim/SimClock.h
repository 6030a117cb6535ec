#pragma once

#include "platform/Clock.h"

#include <QElapsedTimer>

#include <atomic>

namespace platform::sim {

// The real clock until a test takes it over; then it shows the time the test sets and moves
// only when the test advances it.
class SimClock final : public Clock
{
public:
    SimClock();

    qint64 currentMSecsSinceEpoch() override;
    quint64 tickCount() override;
    // The real monotonic clock; while the test holds the clock, its tick count.
    double performanceCounterMs() override;

    bool isManual() const { return m_manual.load(); }
    void setManual(qint64 msecsSinceEpoch, quint64 tickCount);
    void advance(qint64 msecs);
    void setReal();

private:
    QElapsedTimer m_sinceStart;
    quint64 m_tickAtStart;
    std::atomic<bool> m_manual{false};
    std::atomic<qint64> m_manualNow{0};
    std::atomic<quint64> m_manualTick{0};
};

} // namespace platform::sim
