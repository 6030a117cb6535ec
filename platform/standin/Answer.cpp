#include "Invocation.h"

#include "platform/ConsoleText.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/sim/SimMachine.h"

#include <QFile>
#include <QThread>

#include <cstdio>

namespace standin {

QByteArray standardInput()
{
    // Read once, to its end: PowerShell reads a script given as "-Command -" (or one a command
    // asks for through [Console]::OpenStandardInput) only when its writer closes the pipe.
    static const QByteArray bytes = [] {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return QByteArray();
        return in.readAll();
    }();
    return bytes;
}

QString commandTextOf(const QString &program, const QStringList &arguments)
{
    if (program == QLatin1String("powershell.exe") || program == QLatin1String("pwsh.exe")) {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString a = arguments[i].toLower();
            if ((a == QLatin1String("-command") || a == QLatin1String("-c")) && i + 1 < arguments.size()) {
                if (arguments[i + 1] == QLatin1String("-"))
                    return QString::fromUtf8(standardInput());
                return arguments.mid(i + 1).join(QLatin1Char(' '));
            }
            if ((a == QLatin1String("-encodedcommand") || a == QLatin1String("-enc") || a == QLatin1String("-ec")
                 || a == QLatin1String("-e")) && i + 1 < arguments.size()) {
                return decodeEncodedCommand(arguments[i + 1]);
            }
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

Reply answer(const Invocation &invocation)
{
    Reply reply;
    platform::sim::SimMachine &machine = *invocation.machine;
    if (const auto fault = machine.faults().take(QStringLiteral("process"), invocation.program, invocation.commandText)) {
        reply.exitCode = fault->exitCode;
        reply.output = fault->output.toUtf8();
        reply.errorOutput = fault->errorOutput.toUtf8();
        return reply;
    }

    if (const auto canned = machine.commands().find(invocation.program, invocation.commandText)) {
        if (canned->hang) {
            for (;;)
                QThread::sleep(60);
        }
        if (canned->delayMs > 0)
            QThread::msleep(ulong(canned->delayMs));
        using platform::ConsoleText::toOem;
        reply.exitCode = canned->exitCode;
        reply.output = canned->oem ? toOem(canned->output) : canned->output.toUtf8();
        reply.errorOutput = canned->oem ? toOem(canned->errorOutput) : canned->errorOutput.toUtf8();
        reply.repeat = canned->repeat;
        reply.endless = canned->endless;
        return reply;
    }

    for (const HandlerEntry &entry : handlers()) {
        if (invocation.program == QLatin1String(entry.program) && entry.handler(invocation, reply))
            return reply;
        reply = Reply();
    }

    reply.exitCode = 1;
    reply.errorOutput = QStringLiteral("%1: the simulated machine does not know this command: %2\n")
                            .arg(invocation.program, invocation.commandText)
                            .toUtf8();
    return reply;
}

void writeOutput(Reply &reply, const QString &text)
{
    reply.output += platform::ConsoleText::toOem(text);
}

void fail(Reply &reply, int exitCode, const QString &errorText)
{
    reply.exitCode = exitCode;
    reply.errorOutput += platform::ConsoleText::toOem(errorText);
}

bool isElevated()
{
    return platform::systemInfo().isElevated();
}

} // namespace standin
