// netsh.exe winsock reset: puts the Winsock catalogue back to its defaults, which needs an
// administrator; nothing of it is simulated beyond the answer.

#include "Invocation.h"

namespace standin {

bool netshHandler(const Invocation &invocation, Reply &reply)
{
    const QStringList &args = invocation.arguments;
    if (args.size() != 2 || args[0].compare(QLatin1String("winsock"), Qt::CaseInsensitive) != 0
        || args[1].compare(QLatin1String("reset"), Qt::CaseInsensitive) != 0)
        return false;
    if (!isElevated()) {
        writeOutput(reply, QStringLiteral("The requested operation requires elevation (Run as administrator).\r\n\r\n"));
        reply.exitCode = 1;
        return true;
    }
    writeOutput(reply, QStringLiteral("\r\nSucessfully reset the Winsock Catalog.\r\nYou must restart the computer in order to complete the reset.\r\n\r\n"));
    return true;
}

} // namespace standin
