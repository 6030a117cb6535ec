#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The engine's own runner of Windows programs: always from the system folder, for a bounded time,
// with console output decoded from the OEM code page. It blocks its caller and runs on workers.

// The Windows system folder as the system reports it ("C:\Windows\System32"), in Windows form.
QString systemFolder();

// How long the runner waits. The program always uses the defaults; tests shorten them to reach
// the time-out paths quickly.
struct EngineProcessLimits
{
    int startMs = 15000;
    int finishMs = 60000;
    int terminateMs = 5000;
    int killMs = 2000;
};
EngineProcessLimits engineProcessLimits();
void setEngineProcessLimits(const EngineProcessLimits &limits);

// The most of one output stream of a program the runner reads: 1 MiB, far above what the
// programs the engine runs print (a task's XML is a few kilobytes).
inline constexpr qsizetype kEngineOutputLimit = 1048576;

// How much of a program's error text a failure's message keeps: 400 characters, or fewer where
// the 400th falls inside a secret, an item of the user's identity or a word (keptTextHead), so
// that the support bundle's masking, which reads these messages later, still finds it whole.
inline constexpr qsizetype kEngineErrorTextLimit = 400;
// The first kEngineErrorTextLimit characters of a program's error text, cut so.
QString engineErrorTextHead(const QString &errorText);

// Runs program (a name or relative path below the system folder), from the system folder, and
// returns its exit code. A non-empty nativeArguments is the raw command-line tail and arguments is
// ignored. Output is read, as it arrives, only into the streams asked for; the others go to the
// null device. Throws "Failed to start process: %1"; after terminating a process that did not
// finish, "Process timed out after %1 ms: %2"; after stopping one that wrote more than
// kEngineOutputLimit bytes on a stream asked for, "Process output passed %1 bytes, so it was
// stopped: %2".
int runEngineProcess(const QString &program, const QStringList &arguments, QString *standardOutput,
                     QString *standardError, const QString &nativeArguments = QString());

// Console output in the OEM code page; the local 8-bit encoding when that gives no characters.
QString decodeConsoleOutput(const QByteArray &bytes);

// The raw command-line tail that has cmd.exe run one command: /d /s /c "<command>".
QString cmdArgumentsFor(const QString &command);

// Runs a command through cmd.exe, or Windows PowerShell when powerShell is set. Throws
// "Command failed (exit %1): %2" with the head of its error output (engineErrorTextHead) when
// it exits with a non-zero code and ignoreErrors is not set, and whatever the runner throws.
void runPlaybookCommand(const QString &command, bool ignoreErrors, bool powerShell);
