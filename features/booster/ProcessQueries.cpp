#include "features/booster/ProcessQueries.h"

#include "platform/Desktop.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Processes.h"

quint32 foregroundProcessId()
{
    const std::optional<platform::WindowInfo> window = platform::desktop().foregroundWindow();
    return window ? window->processId : 0;
}

std::optional<quint64> processCreationTime(quint32 pid)
{
    platform::Processes &processes = platform::processes();
    platform::ProcessHandle handle = 0;
    if (processes.openProcess(pid, platform::ProcessAccess::QueryLimitedInformation, &handle) != 0)
        return std::nullopt;
    const platform::ProcessHandleGuard guard(processes, handle);
    platform::ProcessTimes times;
    if (processes.processTimes(handle, &times) != 0)
        return std::nullopt;
    return times.creation;
}

std::optional<quint32> processSessionId(quint32 pid)
{
    quint32 session = 0;
    if (platform::processes().sessionId(pid, &session) != 0)
        return std::nullopt;
    return session;
}

quint32 ownProcessId()
{
    return platform::HostProcesses::currentProcessId();
}
