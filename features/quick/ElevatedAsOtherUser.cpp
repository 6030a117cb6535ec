#include "features/quick/ElevatedAsOtherUser.h"

#include "platform/Desktop.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/SystemInfo.h"

bool elevatedAsOtherUser()
{
    if (!platform::systemInfo().isElevated())
        return false;
    const std::optional<platform::WindowInfo> shell = platform::desktop().shellWindow();
    if (!shell || shell->processId == 0)
        return false;
    QString shellAccount;
    QString ownAccount;
    if (platform::processes().userSid(shell->processId, &shellAccount) != 0
        || platform::processes().userSid(platform::HostProcesses::currentProcessId(), &ownAccount) != 0) {
        return false;
    }
    return !shellAccount.isEmpty() && !ownAccount.isEmpty() && shellAccount.compare(ownAccount, Qt::CaseInsensitive) != 0;
}
