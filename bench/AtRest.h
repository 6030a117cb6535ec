#pragma once

#include "app/IdleGarbageCollector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>

// The window at rest, as a user finds it after a pause: no collection of the script heap is
// waiting for the pause, the one the window makes in it included (IdleGarbageCollector), unless it
// waits for the window to stop drawing, which a window in view with its decorations looping
// never does.
namespace benchrest {

inline IdleGarbageCollector *collector(QQuickWindow *window)
{
    return window ? window->findChild<IdleGarbageCollector *>() : nullptr;
}

// Waits, handling events, until the window's pause has come and its collection is made or waits
// for the window to stop drawing (at most 30 s); false when the window makes no collection at
// rest or the pause did not come.
inline bool waitForRest(QQuickWindow *window)
{
    IdleGarbageCollector *c = collector(window);
    if (!c)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (c->pending() && !c->waitingForStill() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !c->pending() || c->waitingForStill();
}

// Waits, handling events, until no collection is waited for (at most 30 s): the window owes no
// frame (hidden, or another window active) and the one its last input called for is made.
inline bool waitForCollection(QQuickWindow *window)
{
    IdleGarbageCollector *c = collector(window);
    if (!c)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (c->pending() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !c->pending();
}

} // namespace benchrest
