// The stand-in for the Windows programs the program starts (powershell.exe, cmd.exe,
// schtasks.exe…). Each program on the simulated machine's drive is a link to this executable;
// it answers for the program it was started as, acting on the same simulated machine and
// answering with the exit code and output Windows would give.

#include "Invocation.h"

#include "platform/Machine.h"
#include "platform/WindowsProgram.h"
#include "platform/sim/SimMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

using namespace standin;

namespace {

QString findMachineRoot(const QString &startedAs)
{
    const QString fromEnvironment = QString::fromLocal8Bit(qgetenv("PACEFIRE_MACHINE_ROOT"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Started through a link on the machine's drive: the machine is a folder above it.
    QDir dir = QFileInfo(startedAs).absoluteDir();
    do {
        if (dir.exists(QStringLiteral("machine.json")))
            return dir.absolutePath();
    } while (dir.cdUp());
    return {};
}

// The exit status a Windows exit code leaves here: the host keeps its low eight bits only (9009
// arrives as 49). A failure whose low byte is zero would arrive as success, so it arrives as 255.
int hostExitStatus(int windowsExitCode)
{
    const int low = windowsExitCode & 0xff;
    return low == 0 && windowsExitCode != 0 ? 255 : low;
}

void write(FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        fflush(stream);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const QString startedAs = QFile::decodeName(argv[0]);
    arguments.removeFirst();
    QString program = QFileInfo(startedAs).fileName().toLower();
    if (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--as="))) {
        program = arguments.takeFirst().mid(5).toLower();
    }

    // A raw command line, as a program on Windows receives it: split as Windows splits it, and
    // cmd.exe finds its command in it its own way.
    QString rawCommandLine;
    const QString rawPrefix = QLatin1String(platform::WindowsProgram::kRawCommandLinePrefix);
    if (arguments.size() == 1 && arguments.first().startsWith(rawPrefix)) {
        rawCommandLine = arguments.first().mid(rawPrefix.size());
        arguments = splitCommandLine(rawCommandLine);
    }

    const QString root = findMachineRoot(startedAs);
    QString error;
    auto machine = root.isEmpty() ? nullptr : platform::sim::SimMachine::open(root, QString(), {}, &error);
    if (!machine) {
        write(stderr, QStringLiteral("%1: no simulated Windows machine found (%2)\n").arg(program, error).toLocal8Bit());
        return hostExitStatus(9009); // what cmd.exe answers for a program it cannot find
    }
    platform::Machine::install(machine);

    const QString commandText = rawCommandLine.isNull() || program != QLatin1String("cmd.exe")
        ? commandTextOf(program, arguments)
        : cmdCommandOf(rawCommandLine);
    Invocation invocation{program, arguments, commandText, machine.get()};

    const Reply reply = answer(invocation);
    for (int written = 0; reply.endless || written < std::max(reply.repeat, 1); ++written) {
        write(stdout, reply.output);
        write(stderr, reply.errorOutput);
    }
    return hostExitStatus(reply.exitCode);
}
