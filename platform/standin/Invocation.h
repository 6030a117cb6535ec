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
    // What the program is asked to do: the script of powershell.exe -Command or
    // -EncodedCommand, the command of cmd.exe /c, otherwise the arguments joined by blanks.
    QString commandText;
    platform::sim::SimMachine *machine = nullptr;
};

struct Reply
{
    int exitCode = 0;
    QByteArray output;
    QByteArray errorOutput;
    // Written this many times, then the exit.
    int repeat = 1;
    // Written again and again, never ending, until the reader stops the program.
    bool endless = false;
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

// What the program answers: an injected fault of the machine first, then a canned answer of its
// commands table, then the program's own handlers; otherwise it fails, saying it does not know
// the command. cmd.exe asks the same of the program its command starts.
Reply answer(const Invocation &invocation);
// The command text of a program started with these arguments (see Invocation::commandText):
// PowerShell's -EncodedCommand decoded, and its "-Command -" read from standard input.
QString commandTextOf(const QString &program, const QStringList &arguments);
// Everything the program's standard input holds, read to its end on the first call.
QByteArray standardInput();
// The text of PowerShell's -EncodedCommand: Base64 of UTF-16 little-endian.
QString decodeEncodedCommand(const QString &base64);

// What handlers share: text written as console programs write it (the machine's OEM code page),
// and whether the program runs with an administrator's token.
void writeOutput(Reply &reply, const QString &text);
void fail(Reply &reply, int exitCode, const QString &errorText);
bool isElevated();

// The handlers of each program, in files of their own.
bool bcdeditHandler(const Invocation &invocation, Reply &reply);
bool chkdskHandler(const Invocation &invocation, Reply &reply);
bool cmdHandler(const Invocation &invocation, Reply &reply);
bool dismHandler(const Invocation &invocation, Reply &reply);
bool explorerHandler(const Invocation &invocation, Reply &reply);
bool fsutilHandler(const Invocation &invocation, Reply &reply);
bool ipconfigHandler(const Invocation &invocation, Reply &reply);
bool gameScanHandler(const Invocation &invocation, Reply &reply);
bool windowsToolsScriptHandler(const Invocation &invocation, Reply &reply);
bool lodctrHandler(const Invocation &invocation, Reply &reply);
bool netshHandler(const Invocation &invocation, Reply &reply);
bool powershellHandler(const Invocation &invocation, Reply &reply);
bool powercfgHandler(const Invocation &invocation, Reply &reply);
bool powerPlanScriptHandler(const Invocation &invocation, Reply &reply);
bool regHandler(const Invocation &invocation, Reply &reply);
bool repairScriptHandler(const Invocation &invocation, Reply &reply);
bool rundll32Handler(const Invocation &invocation, Reply &reply);
bool schtasksHandler(const Invocation &invocation, Reply &reply);
bool sfcHandler(const Invocation &invocation, Reply &reply);
bool systemToolsScriptHandler(const Invocation &invocation, Reply &reply);
bool systemRestoreHandler(const Invocation &invocation, Reply &reply);
bool updaterScriptHandler(const Invocation &invocation, Reply &reply);
bool w32tmHandler(const Invocation &invocation, Reply &reply);
bool wevtutilHandler(const Invocation &invocation, Reply &reply);
bool winmgmtHandler(const Invocation &invocation, Reply &reply);
bool winsatHandler(const Invocation &invocation, Reply &reply);

// powercfg.exe with these arguments on the machine (also for the powercfg commands of a script).
void runPowercfg(const QStringList &arguments, platform::sim::SimMachine &machine, Reply &reply);

// A raw Windows command line split into arguments as CommandLineToArgvW splits it (blanks
// separate, double quotes group, backslashes escape a quote only before one).
QStringList splitCommandLine(const QString &commandLine);
// The command cmd.exe runs for a raw command-line tail ("/d /s /c "…""): the text after /c or
// /k, with the outer quotes removed as cmd.exe removes them.
QString cmdCommandOf(const QString &commandLine);

} // namespace standin
