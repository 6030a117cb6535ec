// ipconfig.exe /flushdns: empties the DNS resolver cache, which the simulated machine does not
// keep; it answers as Windows does.

#include "Invocation.h"

namespace standin {

bool ipconfigHandler(const Invocation &invocation, Reply &reply)
{
    if (invocation.arguments.size() != 1 || invocation.arguments[0].compare(QLatin1String("/flushdns"), Qt::CaseInsensitive) != 0)
        return false;
    writeOutput(reply, QStringLiteral("\r\nWindows IP Configuration\r\n\r\nSuccessfully flushed the DNS Resolver Cache.\r\n"));
    return true;
}

} // namespace standin
