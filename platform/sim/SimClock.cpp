#include "platform/sim/SimClock.h"

#include <QDateTime>

#include <time.h>

namespace platform::sim {

SimClock::SimClock()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    m_tickAtStart = quint64(ts.tv_sec) * 1000 + quint64(ts.tv_nsec / 1000000);
    m_sinceStart.start();
}

qint64 SimClock::currentMSecsSinceEpoch()
{
    if (m_manual.load())
        return m_manualNow.load();
    return QDateTime::currentMSecsSinceEpoch();
}

quint64 SimClock::tickCount()
{
    if (m_manual.load())
        return m_manualTick.load();
    return m_tickAtStart + quint64(m_sinceStart.elapsed());
}

double SimClock::performanceCounterMs()
{
    if (m_manual.load())
        return double(m_manualTick.load());
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void SimClock::setManual(qint64 msecsSinceEpoch, quint64 tickCount)
{
    m_manualNow.store(msecsSinceEpoch);
    m_manualTick.store(tickCount);
    m_manual.store(true);
}

void SimClock::advance(qint64 msecs)
{
    m_manualNow.fetch_add(msecs);
    m_manualTick.fetch_add(quint64(msecs));
}

void SimClock::setReal()
{
    m_manual.store(false);
}

} // namespace platform::sim
