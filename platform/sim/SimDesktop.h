#pragma once

#include "platform/Desktop.h"
#include "platform/sim/SimStateFile.h"

#include <QList>

namespace platform::sim {

class SimFaults;

// A folder Explorer opened in a window of its own, and the item it shows selected there (empty
// for none). Both are Windows paths as Explorer was given them.
struct ExplorerView
{
    QString folder;
    QString selected;
};

// The desktop of the simulated machine, kept in "desktop.json" of its folder: the monitors,
// the top-level windows in Z order (each with the process it belongs to), the window in front,
// the shell's notification state and the folders Explorer was asked to show. A fault of facility
// "desktop" and op "notificationState" makes the notification-state query fail with its error.
class SimDesktop final : public Desktop
{
public:
    SimDesktop(const QString &path, SimFaults &faults);

    void enumerateWindows(const std::function<bool(const WindowInfo &)> &visit) override;
    std::optional<WindowInfo> foregroundWindow() override;
    std::optional<WindowInfo> shellWindow() override;
    std::optional<MonitorInfo> monitorFromWindow(WindowHandle window) override;
    long queryUserNotificationState(UserNotificationState *state) override;

    // Opens a window on top of the others; a handle of 0 gets a new one. Returns the handle.
    WindowHandle addWindow(WindowInfo window);
    void removeWindow(WindowHandle window);
    // 0: no window in front.
    void setForegroundWindow(WindowHandle window);
    // The desktop shell's window among the windows; 0: no shell runs.
    void setShellWindow(WindowHandle window);
    void setMonitors(const QList<MonitorInfo> &monitors);
    void setNotificationState(UserNotificationState state);
    // Explorer's windows, oldest first.
    void showInExplorer(const ExplorerView &view);
    QList<ExplorerView> explorerViews();

    // What a new machine's desktop holds: one 1920×1080 monitor, no window, notifications
    // accepted.
    static QJsonObject defaultContent();

private:
    QList<WindowInfo> windows();
    // The window whose handle the member of the content names, if it exists.
    std::optional<WindowInfo> windowNamed(const QString &member);
    QList<MonitorInfo> monitors();
    QJsonObject content();
    bool change(const std::function<void(QJsonObject &)> &edit);

    SimStateFile m_file;
    SimFaults &m_faults;
};

} // namespace platform::sim
