#pragma once

#include "platform/Desktop.h"
#include "platform/sim/SimStateFile.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <mutex>

class QThread;

namespace platform::sim {

class SimClock;
class SimFaults;
class SimMessageWindow;
class SimSystemInfo;

// A folder Explorer opened in a window of its own, and the item it shows selected there (empty
// for none). Both are Windows paths as Explorer was given them.
struct ExplorerView
{
    QString folder;
    QString selected;
};

// The desktop of the simulated machine. What outlives the program and other processes see lives
// in "desktop.json" of its folder: the monitors, the top-level windows in Z order (each with the
// process it belongs to, its class and extended style), the window in front, the processes that
// run elevated, the hotkeys other programs hold, whether input is refused (the lock screen), the
// swapped mouse buttons, the shell's notification state and the folders Explorer was asked to
// show. The session's input belongs to this
// process, as Windows keeps it per session and drops it with the program: the cursor (starting
// where "cursor" says, else in the middle of the primary monitor), the keys and buttons held, the
// hotkeys this process registered, its message-only windows with their queues and timers, the
// raw-input registration with the report streams of each mouse, and the log of the synthetic
// input it sent. Times are the machine clock's performance counter.
//
// Faults, facility "desktop": op "notificationState" fails the notification-state query; op
// "createWindow" (target: the window class) fails a message-only window; op "createTimer"
// (target "highResolution" or "ordinary") fails that kind of timer; op "registerRawInput" fails
// the raw-input registration; ops "cursorPos", "setCursorPos", "sendInput" and "rawInputData"
// fail those calls.
class SimDesktop final : public Desktop
{
public:
    SimDesktop(const QString &path, SimFaults &faults, SimClock &clock, SimSystemInfo &system);
    ~SimDesktop() override;

    void enumerateWindows(const std::function<bool(const WindowInfo &)> &visit) override;
    std::optional<WindowInfo> foregroundWindow() override;
    std::optional<WindowInfo> shellWindow() override;
    std::optional<MonitorInfo> monitorFromWindow(WindowHandle window) override;
    long queryUserNotificationState(UserNotificationState *state) override;
    std::optional<WindowInfo> window(WindowHandle window) override;
    WindowHandle rootOwner(WindowHandle window) override;
    std::optional<WindowInfo> windowFromPoint(ScreenPoint point) override;
    std::optional<MonitorInfo> monitorFromPoint(ScreenPoint point) override;
    long processElevation(quint32 processId, bool *elevated) override;
    bool cursorPos(ScreenPoint *point) override;
    bool setCursorPos(ScreenPoint point) override;
    bool keyDown(int virtualKey) override;
    bool mouseButtonsSwapped() override;
    quint32 virtualKeyFromScanCode(quint32 nativeScanCode) override;
    long registerHotKey(WindowHandle window, int id, quint32 modifiers, quint32 virtualKey) override;
    bool unregisterHotKey(WindowHandle window, int id) override;
    bool hotkeyMessage(const QByteArray &eventType, void *message, WindowHandle *window, int *id) override;
    quint32 sendInput(const QList<MouseInput> &events) override;
    void setTimerPeriodRaised(bool raised) override;
    std::unique_ptr<MessageWindow> createMessageWindow(const QString &className, long *error) override;
    bool postMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam) override;
    long registerRawMouseInput(WindowHandle window) override;
    bool rawInputData(qint64 lParam, RawMouseReport *report) override;

    // ---- The machine's own state, as a user or a test changes it ----

    // Opens a window on top of the others; a handle of 0 gets a new one. Returns the handle.
    WindowHandle addWindow(WindowInfo window);
    void removeWindow(WindowHandle window);
    // Brings the window to the front and the top of the Z order; 0: no window in front.
    void setForegroundWindow(WindowHandle window);
    // The desktop shell's window among the windows; 0: no shell runs.
    void setShellWindow(WindowHandle window);
    void setMonitors(const QList<MonitorInfo> &monitors);
    void setNotificationState(UserNotificationState state);
    // The process runs as administrator: its token cannot be read from a process that does not.
    void setProcessElevated(quint32 processId, bool elevated);
    // Another program holds the hotkey (modifier bits without MOD_NOREPEAT).
    void takeHotkey(quint32 modifiers, quint32 virtualKey);
    // Windows refuses synthetic input and the placing of the cursor (the lock screen).
    void setInputBlocked(bool blocked);
    void setMouseButtonsSwapped(bool swapped);

    // ---- The session's input ----

    // The user moves the mouse to the point.
    void moveCursor(ScreenPoint point);
    // The user holds a key or a mouse button down, or lets it go.
    void setKeyDown(int virtualKey, bool down);
    // How often a program has read the key's state (keyDown) so far: a read counted after
    // setKeyDown returned saw the new state.
    quint64 keyStateReads(int virtualKey);
    // The user presses a key with the modifier bits held: a hotkey of this process registered for
    // the combination receives WM_HOTKEY. Returns whether one did. The key stays down until
    // releaseKey.
    bool pressKey(quint32 virtualKey, quint32 modifiers);
    void releaseKey(quint32 virtualKey);

    // A hotkey this process holds.
    struct RegisteredHotkey
    {
        WindowHandle window = 0;
        int id = 0;
        quint32 modifiers = 0;
        quint32 virtualKey = 0;
    };
    QList<RegisteredHotkey> registeredHotkeys();

    // One synthetic mouse event that reached the input stream.
    struct SyntheticInput
    {
        double timeMs = 0;
        quint32 flags = 0;
        quint64 extraInfo = 0;
        ScreenPoint cursor;
        // The window under the cursor then; 0 over the bare desktop.
        WindowHandle window = 0;
    };
    // The newest synthetic events (at most 200,000), oldest first, and how many there were in all.
    QList<SyntheticInput> syntheticInput();
    quint64 syntheticInputCount();
    void clearSyntheticInput();
    // A mouse button that synthetic input pressed and has not released.
    bool syntheticButtonHeld();
    // How many timeBeginPeriod(1) calls are not yet matched by timeEndPeriod(1).
    int timerPeriodRaisedCount();
    // The classes of the message-only windows that exist now.
    QStringList messageWindowClasses();
    // The window raw mouse input goes to; 0 when none is registered.
    WindowHandle rawInputTarget();

    // A mouse sends `count` reports at `reportsPerSecond`, starting now, each moving by (dx, dy).
    // A device of 0, or the absolute flag, is movement without a physical mouse.
    void addRawMouseStream(quint64 device, double reportsPerSecond, int count, int dx = 1, int dy = 0,
                           quint16 flags = 0);
    // One report now.
    void sendRawMouse(const RawMouseReport &report);
    // Raw reports that fell due for the registered window and were not yet read through
    // rawInputData(): 0 once its thread has taken (and timed) every report up to now.
    int rawReportsUnread();
    // A test that moved the held clock says so: the raw-input window then looks at the clock at
    // once instead of at the end of its wait's slice.
    void clockMoved();

    // Explorer's windows, oldest first.
    void showInExplorer(const ExplorerView &view);
    QList<ExplorerView> explorerViews();

    // What a new machine's desktop holds: one 1920×1080 monitor, no window, notifications
    // accepted.
    static QJsonObject defaultContent();

    // The monitors in their order (the first is the primary one unless one says otherwise).
    QList<MonitorInfo> monitors();

private:
    friend class SimMessageWindow;

    struct HotkeyRegistration
    {
        RegisteredHotkey hotkey;
        // The thread of a window that is not one of this process's message-only windows (a window
        // of the user interface): WM_HOTKEY reaches it through its event dispatcher.
        QThread *thread = nullptr;
    };
    struct RawStream
    {
        RawMouseReport report;
        double startMs = 0;
        double periodMs = 1;
        int count = 0;
        int sent = 0;
        double dueMs() const { return startMs + sent * periodMs; }
    };

    QList<WindowInfo> windows();
    // The window whose handle the member of the content names, if it exists.
    std::optional<WindowInfo> windowNamed(const QString &member);
    QJsonObject content();
    bool change(const std::function<void(QJsonObject &)> &edit);
    bool foregroundElevatedAboveUs();
    bool fails(const QString &op, const QString &target = QString());
    ScreenPoint cursorLocked();
    void wakeRawTargetLocked();

    // For the message-only windows: their handles, their removal, and the raw-input reports that
    // fell due for the target window (returns the time the next one falls due, or infinity).
    void forgetMessageWindow(WindowHandle handle);
    void dropRawReports(const QList<qint64> &reports);
    double deliverDueRawInput(WindowHandle handle);

    SimStateFile m_file;
    SimFaults &m_faults;
    SimClock &m_clock;
    SimSystemInfo &m_system;

    std::mutex m_live;
    std::optional<ScreenPoint> m_cursor;
    QSet<int> m_keysDown;
    QHash<int, quint64> m_keyStateReads;
    QSet<int> m_syntheticDown;
    QList<HotkeyRegistration> m_hotkeys;
    QHash<WindowHandle, SimMessageWindow *> m_messageWindows;
    WindowHandle m_lastMessageWindow = 0x30000;
    WindowHandle m_rawTarget = 0;
    QList<RawStream> m_streams;
    QHash<qint64, RawMouseReport> m_rawReports;
    qint64 m_lastRawReport = 0;
    QList<SyntheticInput> m_inputLog;
    quint64 m_inputCount = 0;
    int m_timerPeriodRaised = 0;
};

} // namespace platform::sim
