// winmgmt.exe /resyncperf: registers the performance libraries with WMI again. Silent; nothing on
// the simulated machine changes.

#include "Invocation.h"

namespace standin {

bool winmgmtHandler(const Invocation &invocation, Reply &reply)
{
    if (invocation.arguments.size() != 1 || invocation.arguments[0].compare(QLatin1String("/resyncperf"), Qt::CaseInsensitive) != 0)
        return false;
    if (!isElevated())
        reply.exitCode = 5;
    return true;
}

} // namespace standin
