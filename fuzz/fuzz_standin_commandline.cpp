// libFuzzer target: the stand-in's reading of the command lines it is started with: the Windows
// argument split, cmd.exe's command and PowerShell's encoded command.

#include "fuzz/FuzzInput.h"
#include "platform/standin/Invocation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = fuzz::text(data, size);
    for (const QString &argument : standin::splitCommandLine(line))
        fuzz::require(argument.size() <= line.size());
    fuzz::require(standin::cmdCommandOf(line).size() <= line.size());
    standin::decodeEncodedCommand(line);
    return 0;
}
