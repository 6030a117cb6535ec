// The program's own windows where the window system is not Windows' (X11, Wayland, the offscreen
// platform): Qt's window flags stand for the extended styles they mean on Windows, so that the
// window really stays on top, takes no focus and lets input through while the style says so.

#include "platform/NativeWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include <cmath>

namespace platform {

namespace {

// Style bits without a Qt flag of their own, kept with the window.
const char *const kOtherStyleBits = "pacefireExStyleBits";
constexpr quint32 kOtherStyleMask = ExStyle::Layered | ExStyle::AppWindow;

class QtNativeWindow final : public NativeWindow
{
public:
    explicit QtNativeWindow(QWindow *window)
        : m_window(window)
    {
    }

    WindowHandle handle() const override { return WindowHandle(m_window->winId()); }

    quint32 exStyle() const override
    {
        const Qt::WindowFlags flags = m_window->flags();
        quint32 style = m_window->property(kOtherStyleBits).toUInt() & kOtherStyleMask;
        if (flags & Qt::WindowStaysOnTopHint)
            style |= ExStyle::Topmost;
        if (flags & Qt::WindowTransparentForInput)
            style |= ExStyle::Transparent;
        if (flags & Qt::WindowDoesNotAcceptFocus)
            style |= ExStyle::NoActivate;
        if ((flags & Qt::WindowType_Mask) == Qt::Tool)
            style |= ExStyle::ToolWindow;
        return style;
    }

    bool setExStyle(quint32 style) override
    {
        Qt::WindowFlags flags = m_window->flags();
        flags.setFlag(Qt::WindowStaysOnTopHint, style & ExStyle::Topmost);
        flags.setFlag(Qt::WindowTransparentForInput, style & ExStyle::Transparent);
        flags.setFlag(Qt::WindowDoesNotAcceptFocus, style & ExStyle::NoActivate);
        const Qt::WindowFlags type = (style & ExStyle::ToolWindow) ? Qt::Tool : Qt::Window;
        flags = (flags & ~Qt::WindowType_Mask) | type;
        m_window->setProperty(kOtherStyleBits, style & kOtherStyleMask);
        if (flags != m_window->flags())
            m_window->setFlags(flags);
        return true;
    }

    bool setLayeredAlpha(quint8 alpha) override
    {
        m_window->setOpacity(alpha / 255.0);
        return true;
    }

    // Qt applies a change of flags at once.
    bool applyFrameChange() override { return true; }

    bool keepTopmost() override
    {
        if (!m_window->flags().testFlag(Qt::WindowStaysOnTopHint))
            m_window->setFlag(Qt::WindowStaysOnTopHint);
        // Windows drawn nowhere have no stacking order to change.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            m_window->raise();
        return true;
    }

    std::optional<ScreenRect> rect() const override
    {
        const QRect frame = m_window->frameGeometry();
        // The screen the window is centred on; Qt may not have moved the window to it yet.
        const QScreen *screen = QGuiApplication::screenAt(frame.center());
        if (!screen)
            screen = m_window->screen();
        if (!screen)
            return std::nullopt;
        // Physical pixels of a screen start at its logical top-left, as the screen list assumes
        // where no monitor handle is known.
        const qreal ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
        const QPoint origin = screen->geometry().topLeft();
        const int left = origin.x() + int(std::lround((frame.x() - origin.x()) * ratio));
        const int top = origin.y() + int(std::lround((frame.y() - origin.y()) * ratio));
        return ScreenRect{left, top, left + int(std::ceil(frame.width() * ratio)),
                          top + int(std::ceil(frame.height() * ratio))};
    }

    bool isVisible() const override { return m_window->isVisible(); }
    bool isForeground() const override { return QGuiApplication::focusWindow() == m_window; }
    bool isOwned() const override { return m_window->transientParent() != nullptr; }
    // Qt does not say which window holds the pointer's grab.
    bool hasMouseCapture() const override { return false; }

private:
    QWindow *m_window;
};

} // namespace

std::unique_ptr<NativeWindow> NativeWindow::of(QWindow *window)
{
    if (!window || !window->handle())
        return nullptr;
    return std::make_unique<QtNativeWindow>(window);
}

std::optional<MonitorInfo> screenMonitor(QScreen *)
{
    return std::nullopt;
}

} // namespace platform
