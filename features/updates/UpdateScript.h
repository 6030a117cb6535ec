#pragma once

#include <QString>
#include <QStringList>

// The PowerShell script that installs a verified package, run elevated once the program has
// quit. It never reads a file the user could change while the elevation prompt is open: the
// script travels on its command line, and it copies the package into a folder of its own that
// only administrators and the system can open, checks the digest of that copy and works there.
// Nor does it write or delete through a path the user controls: a failure goes to a log in a
// folder of the administrators' own under the program data, which the program reads at its next
// start, and the package in the user's folder is left for the program to remove.
struct UpdateScriptInputs
{
    QString packagePath; // Windows path of the verified package
    QString programFolder; // Windows path of the folder to update
    QString executable; // Windows path of the program to start again
    QString sha256; // the package's digest, 64 lower-case hexadecimal digits
    QString version; // the version the package holds, named in the error log
    qint64 processId = 0; // the running program, which the script waits for
};

// text as a PowerShell single-quoted literal: every one of the five quote characters that end
// such a literal (the apostrophe and U+2018 to U+201B) doubled, the whole in apostrophes.
QString quotePowerShellLiteral(const QString &text);

// The script's lines, each ending with CR LF.
QString buildUpdateScript(const UpdateScriptInputs &inputs);

// PowerShell's arguments for the script: no profile, no prompts, the script encoded.
QStringList updateScriptArguments(const QString &script);
// Whether powershell.exe's command line for these arguments fits Windows' limit of 32 767
// characters.
bool fitsCommandLine(const QString &program, const QStringList &arguments);
