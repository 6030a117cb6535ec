#include "platform/sim/SimDesktop.h"

#include "platform/HostProcesses.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimMessageWindow.h"
#include "platform/sim/SimSystemInfo.h"

#include <QAbstractEventDispatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>

#include <cmath>
#include <limits>

namespace platform::sim {

namespace {

// The event type under which WM_HOTKEY reaches the native event filters of a user-interface
// thread here ("windows_generic_MSG" on Windows); the message is a WindowMessage.
const QByteArray kMessageEventType = QByteArrayLiteral("pacefire_desktop_MSG");
constexpr qsizetype kInputLogLimit = 200000;
constexpr quint32 kModifierMask = HotkeyModifier::Alt | HotkeyModifier::Control | HotkeyModifier::Shift | HotkeyModifier::Win;

QJsonArray rectToJson(const ScreenRect &r)
{
    return {r.left, r.top, r.right, r.bottom};
}

ScreenRect rectFromJson(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    return {a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt()};
}

QJsonObject windowToJson(const WindowInfo &w)
{
    return {
        {QStringLiteral("handle"), qint64(w.handle)},
        {QStringLiteral("pid"), qint64(w.processId)},
        {QStringLiteral("visible"), w.visible},
        {QStringLiteral("minimised"), w.minimised},
        {QStringLiteral("rect"), rectToJson(w.rect)},
        {QStringLiteral("owner"), qint64(w.owner)},
        {QStringLiteral("toolWindow"), w.toolWindow || (w.exStyle & ExStyle::ToolWindow) != 0},
        {QStringLiteral("className"), w.className},
        {QStringLiteral("exStyle"), qint64(w.exStyle)},
    };
}

WindowInfo windowFromJson(const QJsonObject &o)
{
    WindowInfo w;
    w.handle = WindowHandle(o.value(QStringLiteral("handle")).toInteger());
    w.processId = quint32(o.value(QStringLiteral("pid")).toInteger());
    w.visible = o.value(QStringLiteral("visible")).toBool(true);
    w.minimised = o.value(QStringLiteral("minimised")).toBool();
    w.rect = rectFromJson(o.value(QStringLiteral("rect")));
    w.owner = WindowHandle(o.value(QStringLiteral("owner")).toInteger());
    w.className = o.value(QStringLiteral("className")).toString();
    w.exStyle = quint32(o.value(QStringLiteral("exStyle")).toInteger());
    if (o.value(QStringLiteral("toolWindow")).toBool())
        w.exStyle |= ExStyle::ToolWindow;
    w.toolWindow = (w.exStyle & ExStyle::ToolWindow) != 0;
    return w;
}

QJsonObject monitorToJson(const MonitorInfo &m)
{
    return {{QStringLiteral("rect"), rectToJson(m.rect)},
            {QStringLiteral("workArea"), rectToJson(m.workArea)},
            {QStringLiteral("primary"), m.primary}};
}

// The virtual keys of the PC keyboard's scan codes 0x01 to 0x58 on a US layout, as
// MapVirtualKeyW(MAPVK_VSC_TO_VK_EX) gives them.
constexpr quint8 kScanCodeKeys[0x59] = {
    0x00, 0x1B, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xBB, 0x08, 0x09, // 0x00
    0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50, 0xDB, 0xDD, 0x0D, 0xA2, 0x41, 0x53, // 0x10
    0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBA, 0xDE, 0xC0, 0xA0, 0xDC, 0x5A, 0x58, 0x43, 0x56, // 0x20
    0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0xA1, 0x6A, 0xA4, 0x20, 0x14, 0x70, 0x71, 0x72, 0x73, 0x74, // 0x30
    0x75, 0x76, 0x77, 0x78, 0x79, 0x90, 0x91, 0x24, 0x26, 0x21, 0x6D, 0x25, 0x0C, 0x27, 0x6B, 0x23, // 0x40
    0x28, 0x22, 0x2D, 0x2E, 0x00, 0x00, 0xE2, 0x7A, 0x7B,                                           // 0x50
};
// The window system here (X11, and Wayland through the same keyboard layer) numbers keys with the
// Linux input codes + 8; for the keyboard's main block the input codes are the PC scan codes.
constexpr quint32 kX11KeycodeOffset = 8;

} // namespace

SimDesktop::SimDesktop(const QString &path, SimFaults &faults, SimClock &clock, SimSystemInfo &system)
    : m_file(path)
    , m_faults(faults)
    , m_clock(clock)
    , m_system(system)
{
}

SimDesktop::~SimDesktop() = default;

QJsonObject SimDesktop::defaultContent()
{
    const MonitorInfo monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
    return {
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("monitors"), QJsonArray{monitorToJson(monitor)}},
        {QStringLiteral("windows"), QJsonArray{}},
        {QStringLiteral("foreground"), 0},
        {QStringLiteral("notificationState"), int(UserNotificationState::AcceptsNotifications)},
    };
}

QJsonObject SimDesktop::content()
{
    const QJsonObject stored = m_file.read();
    return stored.isEmpty() ? defaultContent() : stored;
}

bool SimDesktop::change(const std::function<void(QJsonObject &)> &edit)
{
    return m_file.update([&](QJsonObject &c) {
        if (c.isEmpty())
            c = defaultContent();
        edit(c);
        return true;
    });
}

bool SimDesktop::fails(const QString &op, const QString &target)
{
    // What cannot be read is a failed call, not an empty desktop (see SimStateFile).
    const bool faulted = m_faults.take(QStringLiteral("desktop"), op, target).has_value();
    return faulted || !m_file.readable();
}

QList<WindowInfo> SimDesktop::windows()
{
    QList<WindowInfo> list;
    for (const QJsonValue &w : content().value(QStringLiteral("windows")).toArray())
        list.append(windowFromJson(w.toObject()));
    return list;
}

QList<MonitorInfo> SimDesktop::monitors()
{
    QList<MonitorInfo> list;
    for (const QJsonValue &v : content().value(QStringLiteral("monitors")).toArray()) {
        const QJsonObject m = v.toObject();
        list.append({rectFromJson(m.value(QStringLiteral("rect"))), rectFromJson(m.value(QStringLiteral("workArea"))),
                     m.value(QStringLiteral("primary")).toBool()});
    }
    return list;
}

void SimDesktop::enumerateWindows(const std::function<bool(const WindowInfo &)> &visit)
{
    for (const WindowInfo &window : windows()) {
        if (!visit(window))
            return;
    }
}

std::optional<WindowInfo> SimDesktop::windowNamed(const QString &member)
{
    const WindowHandle handle = WindowHandle(content().value(member).toInteger());
    if (handle == 0)
        return std::nullopt;
    return window(handle);
}

std::optional<WindowInfo> SimDesktop::foregroundWindow()
{
    return windowNamed(QStringLiteral("foreground"));
}

std::optional<WindowInfo> SimDesktop::shellWindow()
{
    return windowNamed(QStringLiteral("shell"));
}

std::optional<MonitorInfo> SimDesktop::monitorFromWindow(WindowHandle handle)
{
    const std::optional<WindowInfo> found = window(handle);
    if (!found)
        return std::nullopt;
    std::optional<MonitorInfo> best;
    qint64 bestArea = 0;
    for (const MonitorInfo &monitor : monitors()) {
        const qint64 area = monitor.rect.overlapArea(found->rect);
        if (area > bestArea) {
            bestArea = area;
            best = monitor;
        }
    }
    return best;
}

long SimDesktop::queryUserNotificationState(UserNotificationState *state)
{
    if (const auto fault = m_faults.take(QStringLiteral("desktop"), QStringLiteral("notificationState"), QString());
        fault && fault->error != 0) {
        return fault->error;
    }
    if (!m_file.readable())
        return win32::FileCorrupt;
    *state = UserNotificationState(content().value(QStringLiteral("notificationState")).toInt(5));
    return 0;
}

std::optional<WindowInfo> SimDesktop::window(WindowHandle handle)
{
    if (handle == 0)
        return std::nullopt;
    for (const WindowInfo &window : windows()) {
        if (window.handle == handle)
            return window;
    }
    return std::nullopt;
}

WindowHandle SimDesktop::rootOwner(WindowHandle handle)
{
    const QList<WindowInfo> all = windows();
    const auto find = [&](WindowHandle h) -> const WindowInfo * {
        for (const WindowInfo &w : all) {
            if (w.handle == h)
                return &w;
        }
        return nullptr;
    };
    const WindowInfo *current = find(handle);
    if (!current)
        return 0;
    // The chain is short; the bound only guards against a cycle in a hand-edited file.
    for (qsizetype steps = 0; steps < all.size() && current->owner != 0; ++steps) {
        const WindowInfo *owner = find(current->owner);
        if (!owner)
            break;
        current = owner;
    }
    return current->handle;
}

std::optional<WindowInfo> SimDesktop::windowFromPoint(ScreenPoint point)
{
    if (!monitorFromPoint(point))
        return std::nullopt;
    for (const WindowInfo &window : windows()) {
        const bool clickThrough = (window.exStyle & ExStyle::Layered) && (window.exStyle & ExStyle::Transparent);
        if (window.visible && !window.minimised && !clickThrough && window.rect.contains(point))
            return window;
    }
    return std::nullopt;
}

std::optional<MonitorInfo> SimDesktop::monitorFromPoint(ScreenPoint point)
{
    for (const MonitorInfo &monitor : monitors()) {
        if (monitor.rect.contains(point))
            return monitor;
    }
    return std::nullopt;
}

long SimDesktop::processElevation(quint32 processId, bool *elevated)
{
    if (processId == 0)
        return win32::InvalidParameter;
    if (!m_file.readable())
        return win32::FileCorrupt;
    bool marked = false;
    for (const QJsonValue &pid : content().value(QStringLiteral("elevatedProcesses")).toArray())
        marked = marked || quint32(pid.toInteger()) == processId;
    if (marked && !m_system.isElevated())
        return win32::AccessDenied;
    *elevated = marked;
    return win32::Success;
}

bool SimDesktop::foregroundElevatedAboveUs()
{
    const std::optional<WindowInfo> front = foregroundWindow();
    if (!front)
        return false;
    bool elevated = false;
    return processElevation(front->processId, &elevated) == win32::AccessDenied;
}

ScreenPoint SimDesktop::cursorLocked()
{
    if (!m_cursor) {
        const QJsonArray stored = content().value(QStringLiteral("cursor")).toArray();
        if (stored.size() == 2) {
            m_cursor = ScreenPoint{stored.at(0).toInt(), stored.at(1).toInt()};
        } else {
            ScreenRect primary;
            for (const MonitorInfo &monitor : monitors()) {
                if (monitor.primary)
                    primary = monitor.rect;
            }
            m_cursor = ScreenPoint{(primary.left + primary.right) / 2, (primary.top + primary.bottom) / 2};
        }
    }
    return *m_cursor;
}

bool SimDesktop::cursorPos(ScreenPoint *point)
{
    if (fails(QStringLiteral("cursorPos")))
        return false;
    std::lock_guard lock(m_live);
    *point = cursorLocked();
    return true;
}

bool SimDesktop::setCursorPos(ScreenPoint point)
{
    if (fails(QStringLiteral("setCursorPos")) || content().value(QStringLiteral("inputBlocked")).toBool())
        return false;
    // Windows keeps the cursor on the desktop: a point off every monitor lands on the nearest edge.
    const QList<MonitorInfo> all = monitors();
    bool onMonitor = false;
    std::optional<ScreenPoint> nearest;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const MonitorInfo &monitor : all) {
        if (monitor.rect.contains(point)) {
            onMonitor = true;
            break;
        }
        const ScreenPoint clamped{std::clamp(point.x, monitor.rect.left, monitor.rect.right - 1),
                                  std::clamp(point.y, monitor.rect.top, monitor.rect.bottom - 1)};
        const qint64 dx = qint64(clamped.x) - point.x;
        const qint64 dy = qint64(clamped.y) - point.y;
        if (dx * dx + dy * dy < nearestDistance) {
            nearestDistance = dx * dx + dy * dy;
            nearest = clamped;
        }
    }
    std::lock_guard lock(m_live);
    m_cursor = onMonitor || !nearest ? point : *nearest;
    return true;
}

bool SimDesktop::keyDown(int virtualKey)
{
    if (foregroundElevatedAboveUs())
        return false;
    std::lock_guard lock(m_live);
    ++m_keyStateReads[virtualKey];
    return m_keysDown.contains(virtualKey) || m_syntheticDown.contains(virtualKey);
}

quint64 SimDesktop::keyStateReads(int virtualKey)
{
    std::lock_guard lock(m_live);
    return m_keyStateReads.value(virtualKey);
}

bool SimDesktop::mouseButtonsSwapped()
{
    return content().value(QStringLiteral("mouseButtonsSwapped")).toBool();
}

quint32 SimDesktop::virtualKeyFromScanCode(quint32 nativeScanCode)
{
    if (nativeScanCode <= kX11KeycodeOffset)
        return 0;
    const quint32 scanCode = nativeScanCode - kX11KeycodeOffset;
    return scanCode < sizeof kScanCodeKeys ? kScanCodeKeys[scanCode] : 0;
}

long SimDesktop::registerHotKey(WindowHandle window, int id, quint32 modifiers, quint32 virtualKey)
{
    const quint32 combination = modifiers & kModifierMask;
    for (const QJsonValue &v : content().value(QStringLiteral("takenHotkeys")).toArray()) {
        if (quint32(v[QStringLiteral("modifiers")].toInteger()) == combination
            && quint32(v[QStringLiteral("vk")].toInteger()) == virtualKey) {
            return win32::HotkeyAlreadyRegistered;
        }
    }
    std::lock_guard lock(m_live);
    for (const HotkeyRegistration &r : std::as_const(m_hotkeys)) {
        const bool same = r.hotkey.window == window && r.hotkey.id == id;
        if (!same && (r.hotkey.modifiers & kModifierMask) == combination && r.hotkey.virtualKey == virtualKey)
            return win32::HotkeyAlreadyRegistered;
    }
    m_hotkeys.removeIf([&](const HotkeyRegistration &r) { return r.hotkey.window == window && r.hotkey.id == id; });
    HotkeyRegistration registration{{window, id, modifiers, virtualKey}, nullptr};
    if (!m_messageWindows.contains(window))
        registration.thread = QThread::currentThread();
    m_hotkeys.append(registration);
    return win32::Success;
}

bool SimDesktop::unregisterHotKey(WindowHandle window, int id)
{
    std::lock_guard lock(m_live);
    return m_hotkeys.removeIf([&](const HotkeyRegistration &r) { return r.hotkey.window == window && r.hotkey.id == id; }) > 0;
}

bool SimDesktop::hotkeyMessage(const QByteArray &eventType, void *message, WindowHandle *window, int *id)
{
    if (eventType != kMessageEventType || !message)
        return false;
    const auto *msg = static_cast<const WindowMessage *>(message);
    if (msg->message != WindowMessageId::Hotkey)
        return false;
    *window = msg->window;
    *id = int(msg->wParam);
    return true;
}

quint32 SimDesktop::sendInput(const QList<MouseInput> &events)
{
    if (events.isEmpty() || fails(QStringLiteral("sendInput")) || content().value(QStringLiteral("inputBlocked")).toBool())
        return 0;
    // User interface privilege isolation: input never reaches a process with higher rights.
    if (foregroundElevatedAboveUs())
        return 0;
    ScreenPoint cursor;
    {
        std::lock_guard lock(m_live);
        cursor = cursorLocked();
    }
    const std::optional<WindowInfo> under = windowFromPoint(cursor);
    const double now = m_clock.performanceCounterMs();
    std::lock_guard lock(m_live);
    for (const MouseInput &event : events) {
        const std::pair<quint32, int> buttons[] = {{MouseEventFlag::LeftDown, 1}, {MouseEventFlag::RightDown, 2},
                                                   {MouseEventFlag::MiddleDown, 4}};
        for (const auto &[downFlag, virtualKey] : buttons) {
            if (event.flags & downFlag)
                m_syntheticDown.insert(virtualKey);
            if (event.flags & (downFlag << 1))
                m_syntheticDown.remove(virtualKey);
        }
        if (m_inputLog.size() >= kInputLogLimit)
            m_inputLog.remove(0, kInputLogLimit / 2);
        m_inputLog.append({now, event.flags, event.extraInfo, cursor, under ? under->handle : 0});
        ++m_inputCount;
    }
    return quint32(events.size());
}

void SimDesktop::setTimerPeriodRaised(bool raised)
{
    std::lock_guard lock(m_live);
    m_timerPeriodRaised += raised ? 1 : -1;
}

std::unique_ptr<MessageWindow> SimDesktop::createMessageWindow(const QString &className, long *error)
{
    if (const auto fault = m_faults.take(QStringLiteral("desktop"), QStringLiteral("createWindow"), className)) {
        if (error)
            *error = fault->error != 0 ? fault->error : win32::NotEnoughMemory;
        return nullptr;
    }
    std::lock_guard lock(m_live);
    m_lastMessageWindow += 2;
    auto window = std::make_unique<SimMessageWindow>(*this, m_lastMessageWindow, className);
    m_messageWindows.insert(window->handle(), window.get());
    return window;
}

void SimDesktop::forgetMessageWindow(WindowHandle handle)
{
    std::lock_guard lock(m_live);
    m_messageWindows.remove(handle);
    m_hotkeys.removeIf([&](const HotkeyRegistration &r) { return r.hotkey.window == handle; });
    if (m_rawTarget == handle)
        m_rawTarget = 0;
}

void SimDesktop::dropRawReports(const QList<qint64> &reports)
{
    std::lock_guard lock(m_live);
    for (qint64 report : reports)
        m_rawReports.remove(report);
}

bool SimDesktop::postMessage(WindowHandle window, quint32 message, quint64 wParam, qint64 lParam)
{
    std::lock_guard lock(m_live);
    SimMessageWindow *target = m_messageWindows.value(window);
    if (!target)
        return false;
    target->post({window, message, wParam, lParam});
    return true;
}

long SimDesktop::registerRawMouseInput(WindowHandle window)
{
    if (const auto fault = m_faults.take(QStringLiteral("desktop"), QStringLiteral("registerRawInput"), QString()))
        return fault->error != 0 ? fault->error : win32::InvalidParameter;
    std::lock_guard lock(m_live);
    if (window != 0 && !m_messageWindows.contains(window))
        return win32::InvalidHandle;
    // Reports that fell due while nobody listened are gone.
    const double now = m_clock.performanceCounterMs();
    for (RawStream &stream : m_streams) {
        while (stream.sent < stream.count && stream.dueMs() <= now)
            ++stream.sent;
    }
    m_rawTarget = window;
    return win32::Success;
}

bool SimDesktop::rawInputData(qint64 lParam, RawMouseReport *report)
{
    if (fails(QStringLiteral("rawInputData")))
        return false;
    std::lock_guard lock(m_live);
    const auto found = m_rawReports.constFind(lParam);
    if (found == m_rawReports.cend())
        return false;
    *report = *found;
    m_rawReports.erase(found);
    return true;
}

double SimDesktop::deliverDueRawInput(WindowHandle handle)
{
    std::lock_guard lock(m_live);
    if (handle != m_rawTarget || m_streams.isEmpty())
        return std::numeric_limits<double>::infinity();
    SimMessageWindow *target = m_messageWindows.value(handle);
    const double now = m_clock.performanceCounterMs();
    double next = std::numeric_limits<double>::infinity();
    for (RawStream &stream : m_streams) {
        while (stream.sent < stream.count && stream.dueMs() <= now) {
            m_rawReports.insert(++m_lastRawReport, stream.report);
            target->post({handle, WindowMessageId::Input, 0, m_lastRawReport});
            ++stream.sent;
        }
        if (stream.sent < stream.count)
            next = std::min(next, stream.dueMs());
    }
    m_streams.removeIf([](const RawStream &s) { return s.sent >= s.count; });
    return next;
}

void SimDesktop::wakeRawTargetLocked()
{
    if (SimMessageWindow *target = m_messageWindows.value(m_rawTarget))
        target->wake();
}

void SimDesktop::addRawMouseStream(quint64 device, double reportsPerSecond, int count, int dx, int dy, quint16 flags)
{
    if (count <= 0 || !(reportsPerSecond > 0))
        return;
    std::lock_guard lock(m_live);
    m_streams.append({{device, flags, dx, dy}, m_clock.performanceCounterMs(), 1000.0 / reportsPerSecond, count, 0});
    wakeRawTargetLocked();
}

int SimDesktop::rawReportsUnread()
{
    std::lock_guard lock(m_live);
    if (m_rawTarget == 0)
        return 0;
    const double now = m_clock.performanceCounterMs();
    int unread = int(m_rawReports.size());
    for (const RawStream &stream : std::as_const(m_streams)) {
        for (int k = stream.sent; k < stream.count && stream.startMs + k * stream.periodMs <= now; ++k)
            ++unread;
    }
    return unread;
}

void SimDesktop::clockMoved()
{
    std::lock_guard lock(m_live);
    wakeRawTargetLocked();
}

void SimDesktop::sendRawMouse(const RawMouseReport &report)
{
    std::lock_guard lock(m_live);
    SimMessageWindow *target = m_messageWindows.value(m_rawTarget);
    if (!target)
        return;
    m_rawReports.insert(++m_lastRawReport, report);
    target->post({m_rawTarget, WindowMessageId::Input, 0, m_lastRawReport});
}

void SimDesktop::showInExplorer(const ExplorerView &view)
{
    change([&](QJsonObject &c) {
        QJsonArray views = c.value(QStringLiteral("explorerViews")).toArray();
        views.append(QJsonObject{{QStringLiteral("folder"), view.folder}, {QStringLiteral("selected"), view.selected}});
        c.insert(QStringLiteral("explorerViews"), views);
    });
}

QList<ExplorerView> SimDesktop::explorerViews()
{
    QList<ExplorerView> views;
    for (const QJsonValue &v : content().value(QStringLiteral("explorerViews")).toArray())
        views.append({v[QStringLiteral("folder")].toString(), v[QStringLiteral("selected")].toString()});
    return views;
}

WindowHandle SimDesktop::addWindow(WindowInfo window)
{
    change([&](QJsonObject &c) {
        QJsonArray list = c.value(QStringLiteral("windows")).toArray();
        if (window.handle == 0) {
            // Window handles of Windows are small even numbers.
            WindowHandle highest = 0x10000;
            for (const QJsonValue &w : list)
                highest = std::max(highest, WindowHandle(w[QStringLiteral("handle")].toInteger()));
            window.handle = highest + 2;
        }
        list.prepend(windowToJson(window));
        c.insert(QStringLiteral("windows"), list);
    });
    return window.handle;
}

void SimDesktop::removeWindow(WindowHandle handle)
{
    change([&](QJsonObject &c) {
        QJsonArray list = c.value(QStringLiteral("windows")).toArray();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (WindowHandle(list[i][QStringLiteral("handle")].toInteger()) == handle)
                list.removeAt(i);
        }
        c.insert(QStringLiteral("windows"), list);
        if (WindowHandle(c.value(QStringLiteral("foreground")).toInteger()) == handle)
            c.insert(QStringLiteral("foreground"), 0);
    });
}

void SimDesktop::setForegroundWindow(WindowHandle handle)
{
    change([&](QJsonObject &c) {
        c.insert(QStringLiteral("foreground"), qint64(handle));
        // The window brought to the front goes to the top of the Z order.
        QJsonArray list = c.value(QStringLiteral("windows")).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (WindowHandle(list[i][QStringLiteral("handle")].toInteger()) == handle) {
                const QJsonValue window = list.takeAt(i);
                list.prepend(window);
                break;
            }
        }
        c.insert(QStringLiteral("windows"), list);
    });
}

void SimDesktop::setShellWindow(WindowHandle handle)
{
    change([&](QJsonObject &c) { c.insert(QStringLiteral("shell"), qint64(handle)); });
}

void SimDesktop::setMonitors(const QList<MonitorInfo> &monitors)
{
    change([&](QJsonObject &c) {
        QJsonArray list;
        for (const MonitorInfo &m : monitors)
            list.append(monitorToJson(m));
        c.insert(QStringLiteral("monitors"), list);
    });
}

void SimDesktop::setNotificationState(UserNotificationState state)
{
    change([&](QJsonObject &c) { c.insert(QStringLiteral("notificationState"), int(state)); });
}

void SimDesktop::setProcessElevated(quint32 processId, bool elevated)
{
    change([&](QJsonObject &c) {
        QJsonArray list = c.value(QStringLiteral("elevatedProcesses")).toArray();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (quint32(list[i].toInteger()) == processId)
                list.removeAt(i);
        }
        if (elevated)
            list.append(qint64(processId));
        c.insert(QStringLiteral("elevatedProcesses"), list);
    });
}

void SimDesktop::takeHotkey(quint32 modifiers, quint32 virtualKey)
{
    change([&](QJsonObject &c) {
        QJsonArray list = c.value(QStringLiteral("takenHotkeys")).toArray();
        list.append(QJsonObject{{QStringLiteral("modifiers"), qint64(modifiers & kModifierMask)},
                                {QStringLiteral("vk"), qint64(virtualKey)}});
        c.insert(QStringLiteral("takenHotkeys"), list);
    });
}

void SimDesktop::setInputBlocked(bool blocked)
{
    change([&](QJsonObject &c) { c.insert(QStringLiteral("inputBlocked"), blocked); });
}

void SimDesktop::setMouseButtonsSwapped(bool swapped)
{
    change([&](QJsonObject &c) { c.insert(QStringLiteral("mouseButtonsSwapped"), swapped); });
}

void SimDesktop::moveCursor(ScreenPoint point)
{
    std::lock_guard lock(m_live);
    m_cursor = point;
}

void SimDesktop::setKeyDown(int virtualKey, bool down)
{
    std::lock_guard lock(m_live);
    if (down)
        m_keysDown.insert(virtualKey);
    else
        m_keysDown.remove(virtualKey);
}

bool SimDesktop::pressKey(quint32 virtualKey, quint32 modifiers)
{
    std::lock_guard lock(m_live);
    const bool repeat = m_keysDown.contains(int(virtualKey));
    m_keysDown.insert(int(virtualKey));
    const quint32 combination = modifiers & kModifierMask;
    for (const HotkeyRegistration &r : std::as_const(m_hotkeys)) {
        if ((r.hotkey.modifiers & kModifierMask) != combination || r.hotkey.virtualKey != virtualKey)
            continue;
        if (repeat && (r.hotkey.modifiers & HotkeyModifier::NoRepeat))
            return false;
        const WindowMessage message{r.hotkey.window, WindowMessageId::Hotkey, quint64(r.hotkey.id),
                                    qint64((virtualKey << 16) | combination)};
        if (SimMessageWindow *target = m_messageWindows.value(r.hotkey.window)) {
            target->post(message);
            return true;
        }
        QAbstractEventDispatcher *dispatcher = r.thread ? QAbstractEventDispatcher::instance(r.thread) : nullptr;
        if (!dispatcher)
            return false;
        QMetaObject::invokeMethod(dispatcher, [dispatcher, message] {
            WindowMessage msg = message;
            qintptr result = 0;
            dispatcher->filterNativeEvent(kMessageEventType, &msg, &result);
        }, Qt::QueuedConnection);
        return true;
    }
    return false;
}

void SimDesktop::releaseKey(quint32 virtualKey)
{
    setKeyDown(int(virtualKey), false);
}

QList<SimDesktop::RegisteredHotkey> SimDesktop::registeredHotkeys()
{
    std::lock_guard lock(m_live);
    QList<RegisteredHotkey> list;
    for (const HotkeyRegistration &r : std::as_const(m_hotkeys))
        list << r.hotkey;
    return list;
}

QList<SimDesktop::SyntheticInput> SimDesktop::syntheticInput()
{
    std::lock_guard lock(m_live);
    return m_inputLog;
}

quint64 SimDesktop::syntheticInputCount()
{
    std::lock_guard lock(m_live);
    return m_inputCount;
}

void SimDesktop::clearSyntheticInput()
{
    std::lock_guard lock(m_live);
    m_inputLog.clear();
    m_inputCount = 0;
}

bool SimDesktop::syntheticButtonHeld()
{
    std::lock_guard lock(m_live);
    return !m_syntheticDown.isEmpty();
}

int SimDesktop::timerPeriodRaisedCount()
{
    std::lock_guard lock(m_live);
    return m_timerPeriodRaised;
}

QStringList SimDesktop::messageWindowClasses()
{
    std::lock_guard lock(m_live);
    QStringList classes;
    for (const SimMessageWindow *window : std::as_const(m_messageWindows))
        classes << window->className();
    return classes;
}

WindowHandle SimDesktop::rawInputTarget()
{
    std::lock_guard lock(m_live);
    return m_rawTarget;
}

} // namespace platform::sim
