// chkdsk.exe: the online scan of a volume ("C: /scan"). The simulated file system is sound, so the
// scan finds no problem, unless the fault table gives the program another exit code (facility
// "process", op "chkdsk.exe").

#include "Invocation.h"

namespace standin {

bool chkdskHandler(const Invocation &invocation, Reply &reply)
{
    const QStringList &args = invocation.arguments;
    if (args.size() != 2 || args[1].compare(QLatin1String("/scan"), Qt::CaseInsensitive) != 0
        || args[0].size() != 2 || !args[0][0].isLetter() || args[0][1] != QLatin1Char(':'))
        return false;
    if (!isElevated()) {
        writeOutput(reply, QStringLiteral("Access Denied as you do not have sufficient privileges or\r\n"
                                          "the disk may be locked by another process.\r\n"
                                          "You have to invoke this utility running in elevated mode\r\n"
                                          "and make sure the disk is unlocked.\r\n"));
        reply.exitCode = 3;
        return true;
    }
    writeOutput(reply, QStringLiteral("The type of the file system is NTFS.\r\n\r\nStage 1: Examining basic file system structure ...\r\n"
                                      "Windows has scanned the file system and found no problems.\r\nNo further action is required.\r\n"));
    return true;
}

} // namespace standin
