#include "platform/sim/SimDesktop.h"

#include "platform/sim/SimFaults.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform::sim {

namespace {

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
        {QStringLiteral("toolWindow"), w.toolWindow},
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
    w.toolWindow = o.value(QStringLiteral("toolWindow")).toBool();
    return w;
}

QJsonObject monitorToJson(const MonitorInfo &m)
{
    return {{QStringLiteral("rect"), rectToJson(m.rect)},
            {QStringLiteral("workArea"), rectToJson(m.workArea)},
            {QStringLiteral("primary"), m.primary}};
}

} // namespace

SimDesktop::SimDesktop(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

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
    for (const WindowInfo &window : windows()) {
        if (window.handle == handle)
            return window;
    }
    return std::nullopt;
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
    std::optional<ScreenRect> rect;
    for (const WindowInfo &window : windows()) {
        if (window.handle == handle)
            rect = window.rect;
    }
    if (!rect)
        return std::nullopt;
    std::optional<MonitorInfo> best;
    qint64 bestArea = 0;
    for (const MonitorInfo &monitor : monitors()) {
        const qint64 area = monitor.rect.overlapArea(*rect);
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
    *state = UserNotificationState(content().value(QStringLiteral("notificationState")).toInt(5));
    return 0;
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
    change([&](QJsonObject &c) { c.insert(QStringLiteral("foreground"), qint64(handle)); });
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

} // namespace platform::sim
