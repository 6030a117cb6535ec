#pragma once

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <optional>

namespace platform {

// A rectangle in screen coordinates as Windows gives it (RECT): right and bottom lie just
// outside the rectangle.
struct ScreenRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const ScreenRect &) const = default;
    // The area both rectangles cover; 0 when they do not overlap.
    qint64 overlapArea(const ScreenRect &other) const
    {
        const qint64 width = qint64(std::min(right, other.right)) - std::max(left, other.left);
        const qint64 height = qint64(std::min(bottom, other.bottom)) - std::max(top, other.top);
        return width > 0 && height > 0 ? width * height : 0;
    }
};

using WindowHandle = quint64;

// What the program reads of one top-level window.
struct WindowInfo
{
    WindowHandle handle = 0;
    quint32 processId = 0; // GetWindowThreadProcessId
    bool visible = false; // IsWindowVisible
    bool minimised = false; // IsIconic
    ScreenRect rect; // GetWindowRect
    WindowHandle owner = 0; // GetWindow(GW_OWNER); 0 for none
    bool toolWindow = false; // WS_EX_TOOLWINDOW in the extended style
};

struct MonitorInfo
{
    ScreenRect rect; // the whole monitor
    ScreenRect workArea; // without the taskbar
    bool primary = false;
};

// What SHQueryUserNotificationState reports (QUERY_USER_NOTIFICATION_STATE).
enum class UserNotificationState {
    NotPresent = 1,
    Busy = 2, // a full-screen application runs
    RunningDirect3dFullScreen = 3,
    PresentationMode = 4,
    AcceptsNotifications = 5,
    QuietTime = 6,
    App = 7,
};

// The user's desktop: its top-level windows, the window in front, the monitors and the shell's
// notification state.
class Desktop
{
public:
    virtual ~Desktop() = default;

    // EnumWindows: the top-level windows from the top of the Z order down, until visit returns
    // false.
    virtual void enumerateWindows(const std::function<bool(const WindowInfo &)> &visit) = 0;
    // GetForegroundWindow, with the window's facts; empty when no window is in front.
    virtual std::optional<WindowInfo> foregroundWindow() = 0;
    // GetShellWindow, with the window's facts: the desktop shell's window; empty when no shell
    // runs.
    virtual std::optional<WindowInfo> shellWindow() = 0;
    // MonitorFromWindow with MONITOR_DEFAULTTONULL, then GetMonitorInfo: the monitor the window
    // intersects most; empty for a window on no monitor or a window that no longer exists.
    virtual std::optional<MonitorInfo> monitorFromWindow(WindowHandle window) = 0;
    // SHQueryUserNotificationState: 0 with *state set, or the failure's code.
    virtual long queryUserNotificationState(UserNotificationState *state) = 0;
};

} // namespace platform
