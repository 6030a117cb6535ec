#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::sim {
class SimMachine;
}

namespace standin {

// One start of a Windows program that the stand-in answers for.
struct Invocation
{
    QString program; // lower-case file name, "powershell.exe"
    QStringList arguments;
    // What the program is asked to do: the script of powershell.exe -Command, the command of
    // cmd.exe /c, otherwise the arguments joined by blanks.
    QString commandText;
    platform::sim::SimMachine *machine = nullptr;
};

struct Reply
{
    int exitCode = 0;
    QByteArray output;
    QByteArray errorOutput;
};

// A program's own knowledge: returns false when it does not recognise the command, so that the
// next handler, or the "not recognised" answer, takes over.
using Handler = bool (*)(const Invocation &invocation, Reply &reply);

struct HandlerEntry
{
    const char *program;
    Handler handler;
};

// Every handler the stand-in knows, in the order they are asked.
QList<HandlerEntry> handlers();

// The handlers of each program, in files of their own.
bool schtasksHandler(const Invocation &invocation, Reply &reply);
bool systemRestoreHandler(const Invocation &invocation, Reply &reply);

// A raw Windows command line split into arguments as CommandLineToArgvW splits it (blanks
// separate, double quotes group, backslashes escape a quote only before one).
QStringList splitCommandLine(const QString &commandLine);
// The command cmd.exe runs for a raw command-line tail ("/d /s /c "…""): the text after /c or
// /k, with the outer quotes removed as cmd.exe removes them.
QString cmdCommandOf(const QString &commandLine);

} // namespace standin
