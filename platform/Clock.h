#pragma once

#include <QDateTime>

namespace platform {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr qint64 kFileTimeUnixEpoch = 116444736000000000LL;

// Wall clock and tick count, so that rules about elapsed time (back-off, 24-hour rules,
// sleep gaps) can be tested with a clock the test moves.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual qint64 currentMSecsSinceEpoch() = 0;
    // Milliseconds since the machine started (GetTickCount64).
    virtual quint64 tickCount() = 0;
    // The high-resolution performance counter in milliseconds (QueryPerformanceCounter × 1000 /
    // QueryPerformanceFrequency), from a fixed origin; safe to read from any thread.
    virtual double performanceCounterMs() = 0;

    // GetSystemTimePreciseAsFileTime: now as a FILETIME value (100-ns units since 1601, UTC).
    qint64 currentFileTime() { return currentMSecsSinceEpoch() * 10000LL + kFileTimeUnixEpoch; }
    QDateTime currentDateTimeUtc() { return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::UTC); }
    QDateTime currentDateTime() { return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch()); }
};

// Whether the machine has started again since a moment at which its tick count read tickThen and
// its wall clock wallThen: the tick count went back, or the moment the machine started lies later
// now than it did then, by more than setting the wall clock explains.
inline bool restartedSince(Clock &clock, qint64 tickThen, qint64 wallThen)
{
    constexpr qint64 kSlackMs = 120000;
    const qint64 tick = qint64(clock.tickCount());
    const qint64 now = clock.currentMSecsSinceEpoch();
    return tick < tickThen || (now - tick) - (wallThen - tickThen) > kSlackMs;
}

} // namespace platform
