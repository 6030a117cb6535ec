#pragma once

#include "platform/Desktop.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::sim {

class SimDesktop;

// A message-only window of the simulated desktop: its queue, its waitable timer and its stop
// event, waited on by the thread that owns it. The timer's due time is on the machine clock's
// performance counter; while a test holds that clock, waits look at it every few milliseconds.
class SimMessageWindow final : public MessageWindow
{
public:
    SimMessageWindow(SimDesktop &desktop, WindowHandle handle, const QString &className);
    ~SimMessageWindow() override;

    WindowHandle handle() const override { return m_handle; }
    QString className() const { return m_className; }
    TimerKind createTimer() override;
    void setTimer(double delayMs) override;
    void cancelTimer() override;
    WaitResult wait(int timeoutMs) override;
    std::optional<WindowMessage> takeMessage() override;
    void signal() override;

    // From any thread: a message joins the queue.
    void post(const WindowMessage &message);
    // Wakes the owning thread so that it looks again at what fell due.
    void wake();

private:
    SimDesktop &m_desktop;
    const WindowHandle m_handle;
    const QString m_className;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_changes = 0;
    std::deque<WindowMessage> m_queue;
    bool m_signalled = false;
    TimerKind m_timer = TimerKind::None;
    std::optional<double> m_timerDueMs;
};

} // namespace platform::sim
