#include "Invocation.h"

namespace standin {

QList<HandlerEntry> handlers()
{
    // Each program's handlers join this list as the program gains commands it answers.
    return {
        {"schtasks.exe", &schtasksHandler},
        {"powershell.exe", &systemRestoreHandler},
    };
}

} // namespace standin
