#include "app/IdleGarbageCollector.h"

#include "platform/ProcessHeap.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

IdleGarbageCollector::IdleGarbageCollector(QQuickWindow *window, std::function<void()> collect,
                                           std::chrono::milliseconds quiet, std::chrono::milliseconds still)
    : QObject(window)
    , m_window(window)
    , m_collect(std::move(collect))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quiet);
    connect(&m_quiet, &QTimer::timeout, this, &IdleGarbageCollector::onQuiet);
    m_drawing.setSingleShot(true);
    m_drawing.setInterval(still);
    connect(&m_drawing, &QTimer::timeout, this, &IdleGarbageCollector::onStill);
    // A threaded render loop reports its frames from the render thread: they arrive queued.
    connect(window, &QQuickWindow::frameSwapped, this, [this] { m_drawing.start(); });
    window->installEventFilter(this);
}

void IdleGarbageCollector::noteActivity()
{
    m_pending = true;
    m_awaitingStill = false;
    m_quiet.start();
}

bool IdleGarbageCollector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && isInput(event->type()))
        noteActivity();
    return false;
}

void IdleGarbageCollector::onQuiet()
{
    if (!m_pending)
        return;
    // A button still held is a drag or a press the user has not finished: not a pause.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_quiet.start();
        return;
    }
    if (m_drawing.isActive()) {
        m_awaitingStill = true;
        return;
    }
    collectNow();
}

void IdleGarbageCollector::onStill()
{
    if (m_pending && m_awaitingStill)
        collectNow();
}

void IdleGarbageCollector::collectNow()
{
    m_pending = false;
    m_awaitingStill = false;
    m_collect();
    // The script engine deletes the objects it let go on the event loop's next turn, and each
    // deletion frees memory of its own: the heap is tidied once they are, behind them in the queue.
    m_settling = true;
    QMetaObject::invokeMethod(this, &IdleGarbageCollector::afterCollection, Qt::QueuedConnection);
}

void IdleGarbageCollector::afterCollection()
{
    platform::ProcessHeap::settle();
    m_settling = false;
    ++m_collections;
    emit collected();
}
