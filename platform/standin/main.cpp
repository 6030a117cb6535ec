// The stand-in for the Windows programs the program starts (powershell.exe, cmd.exe,
// schtasks.exe…). Each program on the simulated machine's drive is a link to this executable;
// it answers for the program it was started as, acting on the same simulated machine and
// answering with the exit code and output Windows would give.

#include "Invocation.h"

#include "platform/ConsoleText.h"
#include "platform/Machine.h"
#include "platform/WindowsProgram.h"
#include "platform/sim/SimMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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

QString commandTextOf(const QString &program, const QStringList &arguments)
{
    if (program == QLatin1String("powershell.exe") || program == QLatin1String("pwsh.exe")) {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString a = arguments[i].toLower();
            if ((a == QLatin1String("-command") || a == QLatin1String("-c")) && i + 1 < arguments.size())
                return arguments.mid(i + 1).join(QLatin1Char(' '));
            if (a == QLatin1String("-file") && i + 1 < arguments.size())
                return arguments.mid(i).join(QLatin1Char(' '));
        }
    }
    if (program == QLatin1String("cmd.exe")) {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString a = arguments[i].toLower();
            if ((a == QLatin1String("/c") || a == QLatin1String("/k")) && i + 1 < arguments.size())
                return arguments.mid(i + 1).join(QLatin1Char(' '));
        }
    }
    return arguments.join(QLatin1Char(' '));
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
        return 9009; // what cmd.exe answers for a program it cannot find
    }
    platform::Machine::install(machine);

    const QString commandText = rawCommandLine.isNull() || program != QLatin1String("cmd.exe")
        ? commandTextOf(program, arguments)
        : cmdCommandOf(rawCommandLine);
    Invocation invocation{program, arguments, commandText, machine.get()};

    if (const auto fault = machine->faults().take(QStringLiteral("process"), program, invocation.commandText)) {
        write(stdout, fault->output.toUtf8());
        write(stderr, fault->errorOutput.toUtf8());
        return fault->exitCode;
    }

    if (const auto canned = machine->commands().find(program, invocation.commandText)) {
        if (canned->hang) {
            for (;;)
                QThread::sleep(60);
        }
        if (canned->delayMs > 0)
            QThread::msleep(ulong(canned->delayMs));
        using platform::ConsoleText::toOem;
        write(stdout, canned->oem ? toOem(canned->output) : canned->output.toUtf8());
        write(stderr, canned->oem ? toOem(canned->errorOutput) : canned->errorOutput.toUtf8());
        return canned->exitCode;
    }

    for (const HandlerEntry &entry : handlers()) {
        if (program != QLatin1String(entry.program))
            continue;
        Reply reply;
        if (entry.handler(invocation, reply)) {
            write(stdout, reply.output);
            write(stderr, reply.errorOutput);
            return reply.exitCode;
        }
    }

    write(stderr, QStringLiteral("%1: the simulated machine does not know this command: %2\n")
                      .arg(program, invocation.commandText)
                      .toUtf8());
    return 1;
}
