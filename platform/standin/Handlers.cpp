#include "Invocation.h"

namespace standin {

QList<HandlerEntry> handlers()
{
    // Each program's handlers join this list as the program gains commands it answers.
    return {
        {"bcdedit.exe", &bcdeditHandler},
        {"chkdsk.exe", &chkdskHandler},
        {"cmd.exe", &cmdHandler},
        {"dism.exe", &dismHandler},
        {"explorer.exe", &explorerHandler},
        {"fsutil.exe", &fsutilHandler},
        {"ipconfig.exe", &ipconfigHandler},
        {"lodctr.exe", &lodctrHandler},
        {"netsh.exe", &netshHandler},
        {"powershell.exe", &windowsToolsScriptHandler},
        {"powershell.exe", &powershellHandler},
        {"powershell.exe", &powerPlanScriptHandler},
        {"powershell.exe", &gameScanHandler},
        {"powershell.exe", &systemRestoreHandler},
        {"powershell.exe", &updaterScriptHandler},
        {"powercfg.exe", &powercfgHandler},
        {"powershell.exe", &systemToolsScriptHandler},
        {"powershell.exe", &repairScriptHandler},
        {"reg.exe", &regHandler},
        {"rundll32.exe", &rundll32Handler},
        {"schtasks.exe", &schtasksHandler},
        {"sfc.exe", &sfcHandler},
        {"w32tm.exe", &w32tmHandler},
        {"wevtutil.exe", &wevtutilHandler},
        {"winmgmt.exe", &winmgmtHandler},
        {"winsat.exe", &winsatHandler},
    };
}

} // namespace standin
