#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Starting the Windows programs of the machine (cmd.exe, schtasks.exe, powershell.exe…).
namespace platform::WindowsProgram {

// The first argument that carries a raw command-line tail. Only Windows hands a program its
// command line as one text (QProcess::setNativeArguments); elsewhere the tail travels as one
// argument marked this way, and the stand-in for Windows programs reads it as Windows would.
inline constexpr char kRawCommandLinePrefix[] = "--cmdline=";

// Sets process up to start program, a Windows path ("C:\Windows\System32\cmd.exe"), from the
// local file that stands for it. A non-empty nativeArguments is the raw command-line tail, handed
// over unchanged for programs that parse it themselves (cmd.exe); arguments is then ignored.
// workingFolder, when not empty, is a Windows path. The program gets the environment of a child
// of this process, which inherits this process's token (elevated or not).
void setUp(QProcess &process, const QString &program, const QStringList &arguments,
           const QString &nativeArguments = QString(), const QString &workingFolder = QString());

} // namespace platform::WindowsProgram
