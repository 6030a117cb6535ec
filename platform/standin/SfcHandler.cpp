// sfc.exe: the System File Checker's check (/verifyonly) and repair (/scannow) of the protected
// system files. The simulated machine's files are whole: the scan finds nothing, unless the
// fault table gives the program another exit code (facility "process", op "sfc.exe").

#include "Invocation.h"

namespace standin {

bool sfcHandler(const Invocation &invocation, Reply &reply)
{
    if (invocation.arguments.size() != 1)
        return false;
    const QString operation = invocation.arguments[0].toLower();
    if (operation != QLatin1String("/verifyonly") && operation != QLatin1String("/scannow"))
        return false;
    if (!isElevated()) {
        writeOutput(reply, QStringLiteral("You must be an administrator running a console session in order to use the sfc utility.\r\n"));
        reply.exitCode = 1;
        return true;
    }
    writeOutput(reply, QStringLiteral("\r\nBeginning system scan.  This process will take some time.\r\n\r\n"
                                      "Beginning verification phase of system scan.\r\nVerification 100% complete.\r\n\r\n"
                                      "Windows Resource Protection did not find any integrity violations.\r\n"));
    return true;
}

} // namespace standin
