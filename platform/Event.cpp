#include "platform/Event.h"

#include <chrono>
#include <vector>

namespace platform {

void Event::set()
{
    std::lock_guard lock(m_mutex);
    m_set = true;
    for (const auto &wake : m_listeners)
        wake();
}

void Event::reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool Event::isSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

Event::Listener Event::listen(std::function<void()> wake)
{
    std::lock_guard lock(m_mutex);
    return m_listeners.insert(m_listeners.end(), std::move(wake));
}

void Event::unlisten(Listener listener)
{
    std::lock_guard lock(m_mutex);
    m_listeners.erase(listener);
}

int Event::waitAny(std::span<Event *const> events, int timeoutMs)
{
    const auto firstSet = [&] {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i]->isSet())
                return int(i);
        }
        return -1;
    };
    if (const int index = firstSet(); index >= 0 || timeoutMs == 0)
        return index;

    // One wake-up shared by every event of the list; each event's set() takes the event's own
    // lock and then this one, the waiter only this one, so the two never wait on each other.
    struct Waiter
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool woken = false;
    } waiter;
    const auto wake = [&waiter] {
        std::lock_guard lock(waiter.mutex);
        waiter.woken = true;
        waiter.condition.notify_one();
    };
    std::vector<Listener> listeners;
    listeners.reserve(events.size());
    for (Event *event : events)
        listeners.push_back(event->listen(wake));
    // An event set between the first look and listening has not woken us: look again, outside
    // the waiter's lock.
    if (firstSet() < 0) {
        std::unique_lock lock(waiter.mutex);
        if (timeoutMs < 0)
            waiter.condition.wait(lock, [&] { return waiter.woken; });
        else
            waiter.condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiter.woken; });
    }
    for (size_t i = 0; i < events.size(); ++i)
        events[i]->unlisten(listeners[i]);
    return firstSet();
}

EventNotifier::EventNotifier(Event &event, QObject *parent)
    : QObject(parent)
    , m_event(event)
{
    // Posted to this object, so it arrives on this object's thread and is dropped with it.
    const auto post = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_enabled)
                    emit activated();
            },
            Qt::QueuedConnection);
    };
    m_listener = m_event.listen(post);
    if (m_event.isSet())
        post();
}

EventNotifier::~EventNotifier()
{
    m_event.unlisten(m_listener);
}

void EventNotifier::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

} // namespace platform
