#include "app/PressHoverRefresh.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QScopedValueRollback>

PressHoverRefresh::PressHoverRefresh(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool PressHoverRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (m_passing || watched != m_window || event->type() != QEvent::MouseButtonPress)
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    // Only the first button of a real mouse: a touch has no hover, and a second button pressed
    // during a drag must not look like the pointer was let go.
    if (press->device()->type() != QInputDevice::DeviceType::Mouse || press->buttons() != press->button())
        return false;
    // A mouse event shares its point with the device's record of the pointer, which the next event
    // made for the device rewrites: each event is made once the one before it has been delivered,
    // and the press is made again after the move (the order Qt itself keeps when a press comes
    // where the pointer has not been seen).
    const QScopedValueRollback passing(m_passing, true);
    {
        QMouseEvent move(QEvent::MouseMove, press->position(), press->scenePosition(), press->globalPosition(),
                         Qt::NoButton, Qt::NoButton, press->modifiers(), press->pointingDevice());
        move.setTimestamp(press->timestamp());
        QCoreApplication::sendEvent(m_window, &move);
    }
    QMouseEvent again(QEvent::MouseButtonPress, press->position(), press->scenePosition(), press->globalPosition(),
                      press->button(), press->buttons(), press->modifiers(), press->pointingDevice());
    again.setTimestamp(press->timestamp());
    QCoreApplication::sendEvent(m_window, &again);
    event->setAccepted(again.isAccepted());
    return true;
}
