#include "app/WindowScreenKeeper.h"

#include "app/WindowPlacement.h"
#include "platform/NativeWindow.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace {

// The title bar's place in the window; before the window has laid it out (or in a window
// without one), the window's top edge stands for it.
QRect titleBarOf(QQuickWindow *window)
{
    const auto *bar = window->findChild<QQuickItem *>(QStringLiteral("customTitleBar"));
    if (bar && bar->width() > 0 && bar->height() > 0)
        return bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())).toAlignedRect();
    return QRect(0, 0, window->width(), 1);
}

// A screen's usable area in its device pixels: as the window system gives it where it can, else
// the part of Qt's logical area that is certainly the screen's.
ScreenWorkArea workAreaOf(QScreen *screen)
{
    const qreal ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    const QPoint origin = screen->geometry().topLeft();
    if (const std::optional<platform::MonitorInfo> monitor = platform::screenMonitor(screen)) {
        const platform::ScreenRect &work = monitor->workArea;
        return {QRect(work.left, work.top, work.right - work.left, work.bottom - work.top), origin, ratio};
    }
    return {deviceAreaOf(screen->availableGeometry(), origin, ratio), origin, ratio};
}

// The areas of every screen, the window's own first: a window opens on the screen it was made on.
QList<ScreenWorkArea> screenAreas(QScreen *own)
{
    QList<ScreenWorkArea> areas;
    if (own)
        areas << workAreaOf(own);
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != own)
            areas << workAreaOf(screen);
    }
    return areas;
}

void apply(QQuickWindow *window, const WindowPlacement &placement)
{
    // The minimum first: a smaller screen may leave the old one larger than the new size.
    if (window->minimumSize() != placement.minimum)
        window->setMinimumSize(placement.minimum);
    if (window->geometry() != placement.window)
        window->setGeometry(placement.window);
}

} // namespace

WindowScreenKeeper::WindowScreenKeeper(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
    , m_preferred(window->size())
    , m_minimum(window->minimumSize())
{
    apply(window, openingPlacement({screenAreas(window->screen()), window->geometry(), m_preferred, m_minimum, titleBarOf(window)}));

    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        keep();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &WindowScreenKeeper::keep);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &WindowScreenKeeper::keep);
    // Shown again (from the tray, by a second start, restored from the taskbar): the screens may
    // have changed while it was away.
    connect(window, &QWindow::visibleChanged, this, &WindowScreenKeeper::keep);
    connect(window, &QWindow::windowStateChanged, this, &WindowScreenKeeper::keep);
}

void WindowScreenKeeper::watch(QScreen *screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &WindowScreenKeeper::keep);
}

void WindowScreenKeeper::keep()
{
    // Once the change has settled: a screen that goes is still listed while it is being removed,
    // and one change often brings several signals.
    if (m_keepQueued)
        return;
    m_keepQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_keepQueued = false;
        if (!m_window->isVisible() || m_window->windowStates().testFlag(Qt::WindowMinimized))
            return;
        apply(m_window, keptPlacement({screenAreas(m_window->screen()), m_window->geometry(), m_preferred, m_minimum,
                                       titleBarOf(m_window)}));
    }, Qt::QueuedConnection);
}
