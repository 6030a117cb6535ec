#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QQuickWindow>
#include <QTimer>

#include <functional>

// Milliseconds from the action to the next frame the window shows (at most 30 s).
inline double toNextFrame(QQuickWindow *window, const std::function<void()> &action)
{
    QEventLoop loop;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    action();
    window->update();
    loop.exec();
    QObject::disconnect(connection);
    return clock.nsecsElapsed() / 1e6;
}
