// lodctr.exe /R: rebuilds the performance counter settings from the system's backup store. The
// counters themselves are not simulated: nothing on the machine changes.

#include "Invocation.h"

namespace standin {

bool lodctrHandler(const Invocation &invocation, Reply &reply)
{
    if (invocation.arguments.size() != 1 || invocation.arguments[0].compare(QLatin1String("/R"), Qt::CaseInsensitive) != 0)
        return false;
    if (!isElevated()) {
        writeOutput(reply, QStringLiteral("\r\nError: Unable to rebuild performance counter setting from system backup store, error code is 5\r\n"));
        reply.exitCode = 5;
        return true;
    }
    writeOutput(reply, QStringLiteral("\r\nInfo: Successfully rebuilt performance counter setting from system backup store\r\n"));
    return true;
}

} // namespace standin
