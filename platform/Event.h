#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <span>

namespace platform {

// A manual-reset event, as CreateEvent makes one: it stays set until reset, and a wait on a
// list of events (WaitForMultipleObjects, not all) wakes as soon as any of them is set, from
// any thread. What one thread writes before set() is visible to a thread that saw the event set.
class Event
{
public:
    Event() = default;
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    void set();
    void reset();
    // A wait of zero time.
    bool isSet() const;

    // Waits up to timeoutMs (negative: without a time-out) for any of events to be set. Returns
    // the index of the first set event in list order, or -1 when the time ran out first.
    static int waitAny(std::span<Event *const> events, int timeoutMs);

    // Calls wake on the thread that sets the event, each time it is set, until the returned
    // handle is removed; wake must not touch this event.
    using Listener = std::list<std::function<void()>>::iterator;
    Listener listen(std::function<void()> wake);
    void unlisten(Listener listener);

private:
    mutable std::mutex m_mutex;
    bool m_set = false;
    std::list<std::function<void()>> m_listeners;
};

// Turns an event being set into a signal on the notifier's thread, as QWinEventNotifier does for
// a Win32 event: activated() arrives through that thread's event loop.
class EventNotifier : public QObject
{
    Q_OBJECT

public:
    explicit EventNotifier(Event &event, QObject *parent = nullptr);
    ~EventNotifier() override;

    // A disabled notifier reports nothing more.
    void setEnabled(bool enabled);

signals:
    void activated();

private:
    Event &m_event;
    Event::Listener m_listener;
    bool m_enabled = true;
};

} // namespace platform
