#include "platform/WindowsProgram.h"

#include "platform/Machine.h"
#include "platform/WinPath.h"

#include <QProcess>

namespace platform::WindowsProgram {

void setUp(QProcess &process, const QString &program, const QStringList &arguments, const QString &nativeArguments,
           const QString &workingFolder)
{
    process.setProgram(WinPath::toLocal(program));
    if (nativeArguments.isEmpty())
        process.setArguments(arguments);
    else
        process.setArguments({QLatin1String(kRawCommandLinePrefix) + nativeArguments});
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(WinPath::toLocal(workingFolder));
    process.setProcessEnvironment(Machine::current().childProcessEnvironment());
}

} // namespace platform::WindowsProgram
