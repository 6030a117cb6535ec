#include "Invocation.h"

namespace standin {

QList<HandlerEntry> handlers()
{
    // Each program's handlers join this list as the program gains commands it answers.
    return {
        {"bcdedit.exe", &bcdeditHandler},
        {"cmd.exe", &cmdHandler},
        {"dism.exe", &dismHandler},
        {"explorer.exe", &explorerHandler},
        {"fsutil.exe", &fsutilHandler},
        {"ipconfig.exe", &ipconfigHandler},
        {"lodctr.exe", &lodctrHandler},
        {"powershell.exe", &windowsToolsScriptHandler},
        {"powershell.exe", &powershellHandler},
        {"powershell.exe", &systemRestoreHandler},
        {"powershell.exe", &updaterScriptHandler},
        {"reg.exe", &regHandler},
        {"rundll32.exe", &rundll32Handler},
        {"schtasks.exe", &schtasksHandler},
        {"w32tm.exe", &w32tmHandler},
        {"wevtutil.exe", &wevtutilHandler},
        {"winmgmt.exe", &winmgmtHandler},
    };
}

} // namespace standin
