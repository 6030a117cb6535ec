#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// Runs Windows programs of the machine to their end, from any thread, with a time-out and an
// optional cancel flag. Programs are always started by their absolute path below the system
// folder, never by a bare name that the search path would resolve.

// The outcome of a blocking run. A run that does not start within 5000 ms, passes its time-out
// or is cancelled keeps the fresh values: normalExit false, exitCode -1, no output.
struct ProcessResult
{
    bool normalExit = false;
    int exitCode = -1;
    // Standard output and error as far as they are read (up to kScriptOutputLimit bytes each,
    // ScriptText.h), decoded as UTF-8, trimmed.
    QString output;
    QString errorOutput;
    // The program wrote more than that on a channel and was stopped: normalExit stays false,
    // exitCode -1, output holds the whole lines read, and errorOutput says why
    // (scriptOutputTooLargeText).
    bool outputTooLarge = false;
};

using PowerShellResult = ProcessResult;

// The local path of a program below the Windows system folder ("cmd.exe",
// "WindowsPowerShell\\v1.0\\powershell.exe"); empty when the machine has no system folder.
QString systemProgramPath(const QString &relativePath);

// Starts program (a local path) with arguments and waits for its end, at most timeoutMs, reading
// cancel (may be null) every 250 ms. A run that times out or is cancelled is killed, and so is
// one that writes more than the program reads. Blocks the caller; never call it on the GUI
// thread.
ProcessResult runProcessBlocking(const QString &program, const QStringList &arguments, int timeoutMs,
                                 const std::atomic<bool> *cancel);

// Put before every script: no progress records, and the console and the pipeline write UTF-8
// without a byte-order mark, which is how both runners decode the output.
const QString &powerShellPreamble();
// "-NoProfile", "-NonInteractive", "-Command" and the preamble followed by the script.
QStringList powerShellArgs(const QString &script);
// The text with every single-quote character doubled, to stand between single quotes in a
// script: PowerShell ends such a string at the apostrophe and at U+2018 to U+201B alike, so all
// five are doubled.
QString escapePowerShellSingleQuoted(const QString &text);
// The text as PowerShell's -EncodedCommand takes it: UTF-16 little-endian, then Base64.
QString encodePowerShellCommand(const QString &text);
// The machine's Windows PowerShell.
QString powerShellPath();
PowerShellResult runPowerShellBlocking(const QString &script, int timeoutMs, const std::atomic<bool> *cancel);
