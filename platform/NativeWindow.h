#pragma once

#include "platform/Desktop.h"

#include <memory>
#include <optional>

class QScreen;
class QWindow;

namespace platform {

// One of the program's own top-level windows as the window system sees it (its HWND on Windows):
// the extended style, the rectangle in physical pixels, its place among the topmost windows.
class NativeWindow
{
public:
    virtual ~NativeWindow() = default;

    // The window of a QWindow; null while the QWindow has no platform window.
    static std::unique_ptr<NativeWindow> of(QWindow *window);

    virtual WindowHandle handle() const = 0;
    // GetWindowLongPtrW(GWL_EXSTYLE).
    virtual quint32 exStyle() const = 0;
    // SetWindowLongPtrW(GWL_EXSTYLE); false when it fails.
    virtual bool setExStyle(quint32 style) = 0;
    // SetLayeredWindowAttributes with LWA_ALPHA.
    virtual bool setLayeredAlpha(quint8 alpha) = 0;
    // SetWindowPos with SWP_FRAMECHANGED, neither moving, sizing, reordering nor activating: the
    // window takes a changed style.
    virtual bool applyFrameChange() = 0;
    // SetWindowPos(HWND_TOPMOST) without moving, sizing or activating.
    virtual bool keepTopmost() = 0;
    // GetWindowRect.
    virtual std::optional<ScreenRect> rect() const = 0;
    // IsWindowVisible.
    virtual bool isVisible() const = 0;
    // GetForegroundWindow() is this window.
    virtual bool isForeground() const = 0;
    // GetWindow(GW_OWNER) names a window.
    virtual bool isOwned() const = 0;
    // GetCapture() is this window.
    virtual bool hasMouseCapture() const = 0;
};

// GetMonitorInfoW on the monitor handle Qt's native screen interface gives for the screen: the
// monitor and its work area in physical pixels. Empty where the window system has no such handle
// or the call fails.
std::optional<MonitorInfo> screenMonitor(QScreen *screen);

} // namespace platform
