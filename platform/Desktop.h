#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// A point in screen coordinates (physical pixels).
struct ScreenPoint
{
    int x = 0;
    int y = 0;

    bool operator==(const ScreenPoint &) const = default;
};

// A rectangle in screen coordinates as Windows gives it (RECT): right and bottom lie just
// outside the rectangle.
struct ScreenRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const ScreenRect &) const = default;
    bool contains(ScreenPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // The area both rectangles cover; 0 when they do not overlap.
    qint64 overlapArea(const ScreenRect &other) const
    {
        const qint64 width = qint64(std::min(right, other.right)) - std::max(left, other.left);
        const qint64 height = qint64(std::min(bottom, other.bottom)) - std::max(top, other.top);
        return width > 0 && height > 0 ? width * height : 0;
    }
};

using WindowHandle = quint64;

// Bits of a window's extended style (GWL_EXSTYLE).
namespace ExStyle {
inline constexpr quint32 Topmost = 0x00000008; // WS_EX_TOPMOST
inline constexpr quint32 Transparent = 0x00000020; // WS_EX_TRANSPARENT
inline constexpr quint32 ToolWindow = 0x00000080; // WS_EX_TOOLWINDOW
inline constexpr quint32 AppWindow = 0x00040000; // WS_EX_APPWINDOW
inline constexpr quint32 Layered = 0x00080000; // WS_EX_LAYERED
inline constexpr quint32 NoActivate = 0x08000000; // WS_EX_NOACTIVATE
} // namespace ExStyle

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
    QString className = {}; // GetClassNameW
    quint32 exStyle = 0; // GetWindowLongPtrW(GWL_EXSTYLE); holds ExStyle::ToolWindow exactly when toolWindow
};

// Modifier bits of a global hotkey, as RegisterHotKey takes them.
namespace HotkeyModifier {
inline constexpr quint32 Alt = 0x0001; // MOD_ALT
inline constexpr quint32 Control = 0x0002; // MOD_CONTROL
inline constexpr quint32 Shift = 0x0004; // MOD_SHIFT
inline constexpr quint32 Win = 0x0008; // MOD_WIN
inline constexpr quint32 NoRepeat = 0x4000; // MOD_NOREPEAT
} // namespace HotkeyModifier

// Window messages the program sends or reads.
namespace WindowMessageId {
inline constexpr quint32 Quit = 0x0012; // WM_QUIT
inline constexpr quint32 Input = 0x00FF; // WM_INPUT
inline constexpr quint32 Hotkey = 0x0312; // WM_HOTKEY
inline constexpr quint32 App = 0x8000; // WM_APP
} // namespace WindowMessageId

// One message of a window's queue (MSG).
struct WindowMessage
{
    WindowHandle window = 0;
    quint32 message = 0;
    quint64 wParam = 0;
    qint64 lParam = 0;
};

// Button flags of a synthetic mouse event (MOUSEINPUT.dwFlags).
namespace MouseEventFlag {
inline constexpr quint32 LeftDown = 0x0002;
inline constexpr quint32 LeftUp = 0x0004;
inline constexpr quint32 RightDown = 0x0008;
inline constexpr quint32 RightUp = 0x0010;
inline constexpr quint32 MiddleDown = 0x0020;
inline constexpr quint32 MiddleUp = 0x0040;
} // namespace MouseEventFlag

// One mouse INPUT for SendInput, without movement or wheel data.
struct MouseInput
{
    quint32 flags = 0;
    quint64 extraInfo = 0; // dwExtraInfo
};

// A mouse report of raw input (RAWINPUTHEADER.hDevice with RAWMOUSE), as GetRawInputData reads it.
struct RawMouseReport
{
    quint64 device = 0; // 0: no physical device (remote desktop, a virtual machine)
    quint16 flags = 0; // RAWMOUSE.usFlags
    int lastX = 0;
    int lastY = 0;
};

inline constexpr quint16 RawMouseMoveAbsolute = 0x0001; // MOUSE_MOVE_ABSOLUTE

// The waitable timer a worker thread waits on beside its messages.
enum class TimerKind {
    None, // neither timer could be created
    HighResolution, // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    Ordinary, // as precise as the system timer period
};

// Why MsgWaitForMultipleObjectsEx returned.
enum class WaitResult {
    Timer, // the window's waitable timer fired
    Signalled, // the window's stop event was set
    Message, // a message waits in the queue
    Timeout,
    Failed,
};

// A message-only window (parent HWND_MESSAGE) of a worker thread, with the thread's message
// queue, an optional waitable timer and a stop event: what the thread waits on. Destroying it
// destroys the window, the timer and the event. Only post(), through Desktop::postMessage, and
// signal() may be called from another thread.
class MessageWindow
{
public:
    virtual ~MessageWindow() = default;

    virtual WindowHandle handle() const = 0;
    // CreateWaitableTimerExW with CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (auto-reset), else an
    // ordinary auto-reset waitable timer.
    virtual TimerKind createTimer() = 0;
    // SetWaitableTimer for delayMs from now, without a period (0 or less: at once).
    virtual void setTimer(double delayMs) = 0;
    virtual void cancelTimer() = 0;
    // MsgWaitForMultipleObjectsEx on the stop event and the timer, waking for all input
    // (QS_ALLINPUT | QS_TOUCH | QS_POINTER, MWMO_INPUTAVAILABLE); timeoutMs -1 waits without limit.
    virtual WaitResult wait(int timeoutMs) = 0;
    // PeekMessageW with PM_REMOVE: the next message of the queue, if any.
    virtual std::optional<WindowMessage> takeMessage() = 0;
    // SetEvent on the stop event.
    virtual void signal() = 0;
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

    // IsWindow, with the window's facts: empty once the window no longer exists.
    virtual std::optional<WindowInfo> window(WindowHandle window) = 0;
    // GetAncestor(GA_ROOTOWNER): the window at the end of its chain of owners; 0 when the window
    // does not exist.
    virtual WindowHandle rootOwner(WindowHandle window) = 0;
    // WindowFromPoint: the top-level window under the point; click-through windows (layered and
    // transparent) are passed through. Empty over the bare desktop or off every monitor.
    virtual std::optional<WindowInfo> windowFromPoint(ScreenPoint point) = 0;
    // MonitorFromPoint with MONITOR_DEFAULTTONULL, then GetMonitorInfo.
    virtual std::optional<MonitorInfo> monitorFromPoint(ScreenPoint point) = 0;
    // OpenProcess for limited query, OpenProcessToken and GetTokenInformation(TokenElevation): 0
    // with *elevated set, or the failure's code (5 when the process's token may not be read, as
    // for an elevated process seen from one that is not; 87 for a process that does not exist).
    virtual long processElevation(quint32 processId, bool *elevated) = 0;

    // GetCursorPos; false when it fails.
    virtual bool cursorPos(ScreenPoint *point) = 0;
    // SetCursorPos; false when it fails.
    virtual bool setCursorPos(ScreenPoint point) = 0;
    // GetAsyncKeyState's high bit for a virtual key or mouse button (VK_LBUTTON 1, VK_RBUTTON 2,
    // VK_MBUTTON 4, VK_XBUTTON1 5, VK_XBUTTON2 6): the key is down now. Reads as up while a
    // window of a process with higher rights is in front.
    virtual bool keyDown(int virtualKey) = 0;
    // GetSystemMetrics(SM_SWAPBUTTON): the right button is the primary one.
    virtual bool mouseButtonsSwapped() = 0;
    // MapVirtualKeyW(MAPVK_VSC_TO_VK_EX) on the scan code the window system reported with a key
    // press (QKeyEvent::nativeScanCode): the virtual key of that physical key on a US layout; 0
    // when the code names no key.
    virtual quint32 virtualKeyFromScanCode(quint32 nativeScanCode) = 0;

    // RegisterHotKey: 0, or the failure's code (1409 when the combination is already taken).
    // Each press of the combination then posts WM_HOTKEY (wParam: id) to the window's thread.
    virtual long registerHotKey(WindowHandle window, int id, quint32 modifiers, quint32 virtualKey) = 0;
    // UnregisterHotKey; false when the window holds no hotkey of that id.
    virtual bool unregisterHotKey(WindowHandle window, int id) = 0;
    // Reads a native event that the application's event dispatcher handed to its native event
    // filters: true, with the window and the hotkey's id, when it is WM_HOTKEY.
    virtual bool hotkeyMessage(const QByteArray &eventType, void *message, WindowHandle *window, int *id) = 0;

    // SendInput: how many of the events were inserted into the input stream (0 when the input
    // was refused, as on the lock screen or into a window of a process with higher rights).
    virtual quint32 sendInput(const QList<MouseInput> &events) = 0;
    // timeBeginPeriod(1) (raised) and timeEndPeriod(1).
    virtual void setTimerPeriodRaised(bool raised) = 0;

    // RegisterClassW with the default window procedure (an existing class is reused), then
    // CreateWindowExW of a message-only window of that class. Null with *error set when the
    // window cannot be created.
    virtual std::unique_ptr<MessageWindow> createMessageWindow(const QString &className, long *error) = 0;
    // PostMessageW from any thread; false when the window does not exist.
    virtual bool postMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam) = 0;
    // RegisterRawInputDevices for the mouse (usage page 1, usage 2) with RIDEV_INPUTSINK to the
    // window, which then receives WM_INPUT for every report, also when another program is in
    // front; a window of 0 removes the registration (RIDEV_REMOVE). 0, or the failure's code.
    virtual long registerRawMouseInput(WindowHandle window) = 0;
    // GetRawInputData(RID_INPUT) for the lParam of a WM_INPUT: false when the report cannot be
    // read or is not a mouse report.
    virtual bool rawInputData(qint64 lParam, RawMouseReport *report) = 0;
};

} // namespace platform
