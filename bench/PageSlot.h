#pragma once

#include "bench/NextFrame.h"
#include "tests/support/Patience.h"
#include "tests/support/ProgramDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>

#include <functional>

// The shell's page slots as the page benchmarks use them.
namespace benchpage {

constexpr int kLoaderReady = 1; // Loader.Ready

inline QObject *slot(ProgramDriver &driver, int page)
{
    return driver.part(QStringLiteral("pageSlot%1").arg(page));
}

// The page the slot holds now (an emptied slot's old page may linger until it is deleted).
inline QQuickItem *page(ProgramDriver &driver, int index)
{
    QObject *loader = slot(driver, index);
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

// Waits, handling events, until done holds (at most the driver's patience); false on a time-out.
inline bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kPatienceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// From choosing the page to the first frame drawn once built holds. The shell has built it
// ahead, so its slot is emptied first: the choice then builds it, as a choice does that comes
// before the warm-up reached the page (the choice also activates the slot, as the shell's own
// rule does for the chosen page).
inline double builtOnChoice(ProgramDriver &driver, int index, const std::function<bool()> &built)
{
    QQuickWindow *window = driver.window();
    QObject *loader = slot(driver, index);
    toNextFrame(window, [window] { window->setProperty("selectedPage", 0); });
    loader->setProperty("active", false);
    toNextFrame(window, [] {});
    QElapsedTimer clock;
    clock.start();
    loader->setProperty("active", true);
    window->setProperty("selectedPage", index);
    waitUntil(built);
    toNextFrame(window, [] {});
    return clock.nsecsElapsed() / 1e6;
}

} // namespace benchpage
