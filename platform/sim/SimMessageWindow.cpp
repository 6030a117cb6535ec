#include "platform/sim/SimMessageWindow.h"

#include "platform/sim/SimClock.h"
#include "platform/sim/SimDesktop.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace platform::sim {

namespace {
constexpr double kForever = std::numeric_limits<double>::infinity();
// How often a wait looks at a clock the test holds, which moves only when the test moves it.
constexpr double kManualClockSliceMs = 5.0;
} // namespace

SimMessageWindow::SimMessageWindow(SimDesktop &desktop, WindowHandle handle, const QString &className)
    : m_desktop(desktop)
    , m_handle(handle)
    , m_className(className)
{
}

SimMessageWindow::~SimMessageWindow()
{
    // Once forgotten, nothing posts to the window any more; the reports of its unread WM_INPUT
    // messages go with it.
    m_desktop.forgetMessageWindow(m_handle);
    QList<qint64> unread;
    {
        std::lock_guard lock(m_mutex);
        for (const WindowMessage &message : m_queue) {
            if (message.message == WindowMessageId::Input)
                unread << message.lParam;
        }
    }
    m_desktop.dropRawReports(unread);
}

TimerKind SimMessageWindow::createTimer()
{
    TimerKind kind = TimerKind::HighResolution;
    if (m_desktop.fails(QStringLiteral("createTimer"), QStringLiteral("highResolution")))
        kind = m_desktop.fails(QStringLiteral("createTimer"), QStringLiteral("ordinary")) ? TimerKind::None : TimerKind::Ordinary;
    std::lock_guard lock(m_mutex);
    m_timer = kind;
    return kind;
}

void SimMessageWindow::setTimer(double delayMs)
{
    const double due = m_desktop.m_clock.performanceCounterMs() + std::max(0.0, delayMs);
    std::lock_guard lock(m_mutex);
    if (m_timer == TimerKind::None)
        return;
    m_timerDueMs = due;
    ++m_changes;
    m_changed.notify_all();
}

void SimMessageWindow::cancelTimer()
{
    std::lock_guard lock(m_mutex);
    m_timerDueMs.reset();
}

WaitResult SimMessageWindow::wait(int timeoutMs)
{
    SimClock &clock = m_desktop.m_clock;
    const double deadline = timeoutMs < 0 ? kForever : clock.performanceCounterMs() + timeoutMs;
    for (;;) {
        // Raw input that fell due joins the queue before the queue is looked at.
        const double nextReport = m_desktop.deliverDueRawInput(m_handle);
        std::unique_lock lock(m_mutex);
        const double now = clock.performanceCounterMs();
        if (m_signalled)
            return WaitResult::Signalled;
        if (m_timerDueMs && now >= *m_timerDueMs) {
            m_timerDueMs.reset(); // an auto-reset timer
            return WaitResult::Timer;
        }
        if (!m_queue.empty())
            return WaitResult::Message;
        if (now >= deadline)
            return WaitResult::Timeout;
        double until = std::min(deadline, nextReport);
        if (m_timerDueMs)
            until = std::min(until, *m_timerDueMs);
        double sliceMs = until - now;
        if (clock.isManual())
            sliceMs = std::min(sliceMs, kManualClockSliceMs);
        const quint64 seen = m_changes;
        const auto changed = [&] { return m_changes != seen; };
        if (std::isinf(sliceMs))
            m_changed.wait(lock, changed);
        else
            m_changed.wait_for(lock, std::chrono::duration<double, std::milli>(sliceMs), changed);
    }
}

std::optional<WindowMessage> SimMessageWindow::takeMessage()
{
    m_desktop.deliverDueRawInput(m_handle);
    std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return std::nullopt;
    WindowMessage message = m_queue.front();
    m_queue.pop_front();
    return message;
}

void SimMessageWindow::signal()
{
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    ++m_changes;
    m_changed.notify_all();
}

void SimMessageWindow::post(const WindowMessage &message)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(message);
    ++m_changes;
    m_changed.notify_all();
}

void SimMessageWindow::wake()
{
    std::lock_guard lock(m_mutex);
    ++m_changes;
    m_changed.notify_all();
}

} // namespace platform::sim
