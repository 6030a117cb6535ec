// w32tm.exe: /config /update, which tells the time service to read its configuration again. What
// the service does with it is not simulated: nothing on the machine changes.

#include "Invocation.h"

namespace standin {

bool w32tmHandler(const Invocation &invocation, Reply &reply)
{
    QStringList args;
    for (const QString &argument : invocation.arguments)
        args.append(argument.toLower());
    if (args != QStringList{QStringLiteral("/config"), QStringLiteral("/update")})
        return false;
    if (!isElevated()) {
        // w32tm exits with the HRESULT it reports.
        writeOutput(reply, QStringLiteral("The following error occurred: Access is denied. (0x80070005)\r\n"));
        reply.exitCode = int(0x80070005u);
        return true;
    }
    writeOutput(reply, QStringLiteral("The command completed successfully.\r\n"));
    return true;
}

} // namespace standin
