#pragma once

#include "platform/Clock.h"
#include "platform/Machine.h"

#include <optional>

namespace platform {

// An elapsed-time clock on the machine's tick count, like QElapsedTimer, so that rules about
// spacing and back-off follow the clock a test moves. Invalid until started.
class TickTimer
{
public:
    void start() { m_startTick = clock().tickCount(); }
    void invalidate() { m_startTick.reset(); }
    bool isValid() const { return m_startTick.has_value(); }
    // Milliseconds since start(); 0 for a timer that was never started.
    qint64 elapsed() const { return m_startTick ? qint64(clock().tickCount() - *m_startTick) : 0; }

private:
    std::optional<quint64> m_startTick;
};

} // namespace platform
