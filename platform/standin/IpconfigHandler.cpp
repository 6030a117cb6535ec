// ipconfig.exe: /flushdns, which empties the DNS Client's resolver cache. The cache itself is not
// simulated; the flush fails as Windows' does when the DNS Client service (Dnscache) is disabled,
// and needs no administrator.

#include "Invocation.h"

#include "platform/ServiceManager.h"
#include "platform/sim/SimMachine.h"

namespace standin {

bool ipconfigHandler(const Invocation &invocation, Reply &reply)
{
    if (invocation.arguments.size() != 1 || invocation.arguments.first().compare(QLatin1String("/flushdns"), Qt::CaseInsensitive) != 0)
        return false;
    writeOutput(reply, QStringLiteral("\r\nWindows IP Configuration\r\n\r\n"));
    if (invocation.machine->simServices().startType(QStringLiteral("Dnscache")) == platform::ServiceStartType::Disabled) {
        writeOutput(reply, QStringLiteral("Could not flush the DNS Resolver Cache: Function failed during execution.\r\n"));
        reply.exitCode = 1;
        return true;
    }
    writeOutput(reply, QStringLiteral("Successfully flushed the DNS Resolver Cache.\r\n"));
    return true;
}

} // namespace standin
