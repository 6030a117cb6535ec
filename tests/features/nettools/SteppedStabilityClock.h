#pragma once

#include "platform/Event.h"
#include "features/nettools/StabilityClock.h"

#include <QElapsedTimer>

#include <algorithm>

// A stability clock whose wake-ups are never late: a wait that runs out moves it to exactly the
// time asked for, however late the thread woke, and a wait an event ends moves it by the real time
// waited, never past that time. A run on it sends every cycle on a busy machine as on an idle
// one. The test can still ask for one late wake-up: the first wait that runs out at or after
// atMs ends byMs late.
class SteppedStabilityClock final : public StabilityClock
{
public:
    // Before the run starts.
    void lateWakeUp(qint64 atMs, qint64 byMs)
    {
        m_lateAt = atMs;
        m_lateBy = byMs;
    }

    void start() override { m_now = 0; }
    qint64 elapsed() override { return m_now; }
    int waitAny(std::span<platform::Event *const> events, qint64 untilMs) override
    {
        const qint64 timeout = std::max<qint64>(0, untilMs - m_now);
        QElapsedTimer waited;
        waited.start();
        const int signalled = platform::Event::waitAny(events, int(timeout));
        if (signalled >= 0) {
            m_now += std::min(waited.elapsed(), timeout);
            return signalled;
        }
        m_now += timeout;
        if (m_lateAt >= 0 && m_now >= m_lateAt) {
            m_now += m_lateBy;
            m_lateAt = -1;
        }
        return signalled;
    }

private:
    // Only the run's thread touches the time once it started.
    qint64 m_now = 0;
    qint64 m_lateAt = -1;
    qint64 m_lateBy = 0;
};
