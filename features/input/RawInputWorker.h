#pragma once

#include "platform/Desktop.h"
#include "features/input/InputTools.h"

#include <QList>
#include <QMutex>

#include <atomic>
#include <semaphore>

class QThread;

// One timed raw mouse report.
struct RawReport
{
    quint64 device = 0;
    double timestampMs = 0;
};

// The raw-input thread of one mouse test: a message-only window registered for the mouse's raw
// input, whose window procedure timestamps each report as its first step and appends it to
// `reports`. The GUI thread takes the reports by swapping the two lists under the mutex, so
// neither side copies while holding it. Destroying the worker stops its thread and waits for it.
struct InputTools::Worker
{
    Worker();
    ~Worker();

    // The thread body: set-up, then the message loop until stop().
    void run();
    // Ends the message loop (the stop event); safe from the GUI thread at any time.
    void stop();

    QMutex mutex;
    QList<RawReport> reports;
    QList<RawReport> spare;
    std::atomic<quint64> virtualCount{0};
    // Released once by the thread after its set-up, which wrote `ok` before. A standard semaphore
    // so that a thread sanitizer sees the hand-over (QSemaphore is opaque to it).
    std::counting_semaphore<> started{0};
    bool ok = false;
    QThread *thread = nullptr;

private:
    void onMessage(const platform::WindowMessage &message);

    QMutex m_windowMutex;
    platform::MessageWindow *m_window = nullptr;
    std::atomic<bool> m_stopRequested{false};
};
