#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QQuickWindow>
#include <QTimer>

#include <functional>
#include <sys/resource.h>

// The CPU time this process has used, in milliseconds: on a loaded machine it tells what a frame
// cost far better than the wall time, which also holds the waits for a core.
inline double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

struct FrameCost
{
    double wallMs = 0;
    double cpuMs = 0;
};

// The wall and CPU time from the action to the next frame the window shows (at most 30 s).
inline FrameCost toNextFrameCost(QQuickWindow *window, const std::function<void()> &action)
{
    QEventLoop loop;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    const double cpu = processCpuMs();
    action();
    window->update();
    loop.exec();
    QObject::disconnect(connection);
    return {clock.nsecsElapsed() / 1e6, processCpuMs() - cpu};
}

// Milliseconds from the action to the next frame the window shows (at most 30 s).
inline double toNextFrame(QQuickWindow *window, const std::function<void()> &action)
{
    return toNextFrameCost(window, action).wallMs;
}
