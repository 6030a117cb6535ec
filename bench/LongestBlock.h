#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

// The longest stretch the GUI thread could not draw a frame while it watches: the longest gap
// between two ticks of a precise 1 ms timer on the GUI thread, with the CPU time the GUI thread
// itself used in that gap (on a loaded machine the wall time also holds the waits for a core,
// and the process's workers use CPU time of their own meanwhile).
class LongestBlock
{
public:
    LongestBlock()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_wallMs = 0;
        m_cpuMs = 0;
        m_clock.start();
        m_lastMs = 0;
        m_lastCpuMs = threadCpuMs();
        m_timer.start();
    }

    void stop()
    {
        tick();
        m_timer.stop();
    }

    double wallMs() const { return m_wallMs; }
    double cpuMs() const { return m_cpuMs; }

private:
    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    }

    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs();
        if (now - m_lastMs > m_wallMs) {
            m_wallMs = now - m_lastMs;
            m_cpuMs = cpu - m_lastCpuMs;
        }
        m_lastMs = now;
        m_lastCpuMs = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_lastMs = 0;
    double m_lastCpuMs = 0;
    double m_wallMs = 0;
    double m_cpuMs = 0;
};
