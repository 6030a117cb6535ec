#include "features/core/WindowProbes.h"

#include "platform/HostProcesses.h"
#include "platform/Machine.h"

bool findFullScreenWindow(const platform::WindowInfo &window, WindowSearch &search)
{
    if (window.processId != search.processId || !window.visible || window.minimised)
        return true;
    const std::optional<platform::MonitorInfo> monitor = platform::desktop().monitorFromWindow(window.handle);
    if (!monitor)
        return true;
    const platform::ScreenRect &m = monitor->rect;
    if (window.rect.left > m.left || window.rect.top > m.top || window.rect.right < m.right || window.rect.bottom < m.bottom)
        return true;
    search.found = true;
    return false;
}

bool findMainWindow(const platform::WindowInfo &window, WindowSearch &search)
{
    if (window.processId != search.processId || !window.visible || window.owner != 0 || window.toolWindow)
        return true;
    search.found = true;
    return false;
}

bool processWindowInUse(quint32 processId)
{
    if (processId == 0)
        return false;
    platform::Desktop &desktop = platform::desktop();
    if (const auto front = desktop.foregroundWindow(); front && front->processId == processId && front->visible && !front->minimised)
        return true;
    WindowSearch search{processId, false};
    desktop.enumerateWindows([&](const platform::WindowInfo &window) { return findFullScreenWindow(window, search); });
    return search.found;
}

bool fullScreenProgramInFront()
{
    platform::Desktop &desktop = platform::desktop();
    platform::UserNotificationState state {};
    if (desktop.queryUserNotificationState(&state) != 0)
        return false;
    if (state == platform::UserNotificationState::RunningDirect3dFullScreen || state == platform::UserNotificationState::PresentationMode)
        return true;
    if (state != platform::UserNotificationState::Busy)
        return false;
    // The program's own full-screen window does not count.
    const auto front = desktop.foregroundWindow();
    return !front || front->processId != platform::HostProcesses::currentProcessId();
}
