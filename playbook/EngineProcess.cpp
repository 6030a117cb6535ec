#include "playbook/EngineProcess.h"

#include "platform/ConsoleText.h"
#include "platform/Machine.h"
#include "platform/ProcessOutput.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/WindowsProgram.h"
#include "platform/masking/IdentityMask.h"

#include <QMutex>
#include <QProcess>

namespace {

QMutex s_limitsMutex;
EngineProcessLimits s_limits;

} // namespace

QString systemFolder()
{
    // GetSystemDirectory into a buffer of MAX_PATH: a path of 1 to 259 characters is taken.
    const QString reported = platform::WinPath::toWindows(platform::systemInfo().knownFolder(platform::KnownFolder::System32));
    if (reported.isEmpty() || reported.size() > 259)
        return QStringLiteral("C:\\Windows\\System32");
    return reported;
}

EngineProcessLimits engineProcessLimits()
{
    QMutexLocker locker(&s_limitsMutex);
    return s_limits;
}

void setEngineProcessLimits(const EngineProcessLimits &limits)
{
    QMutexLocker locker(&s_limitsMutex);
    s_limits = limits;
}

int runEngineProcess(const QString &program, const QStringList &arguments, QString *standardOutput,
                     QString *standardError, const QString &nativeArguments)
{
    const EngineProcessLimits limits = engineProcessLimits();
    const QString folder = systemFolder();
    const QString windowsProgram = platform::WinPath::join(folder, QString(program).replace(QLatin1Char('/'), QLatin1Char('\\')));

    QProcess process;
    platform::WindowsProgram::setUp(process, windowsProgram, arguments, nativeArguments, folder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A stream nobody asked for goes nowhere: read or not, the process library would keep it.
    if (!standardOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    if (!standardError)
        process.setStandardErrorFile(QProcess::nullDevice());
    platform::ProcessOutput *output = platform::ProcessOutput::attach(process, kEngineOutputLimit);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(limits.startMs))
        throw QStringLiteral("Failed to start process: %1").arg(program);

    if (!process.waitForFinished(limits.finishMs) && process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(limits.terminateMs) && process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(limits.killMs);
        }
        throw QStringLiteral("Process timed out after %1 ms: %2").arg(QString::number(limits.finishMs), program);
    }
    if (output->stopped())
        throw QStringLiteral("Process output passed %1 bytes, so it was stopped: %2").arg(QString::number(kEngineOutputLimit), program);
    if (standardOutput)
        *standardOutput = decodeConsoleOutput(output->standardOutput());
    if (standardError)
        *standardError = decodeConsoleOutput(output->standardError());
    return process.exitCode();
}

QString engineErrorTextHead(const QString &errorText)
{
    return keptTextHead(errorText, kEngineErrorTextLimit);
}

QString decodeConsoleOutput(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const QString text = platform::ConsoleText::fromOem(bytes);
    return text.isEmpty() ? QString::fromLocal8Bit(bytes) : text;
}

QString cmdArgumentsFor(const QString &command)
{
    return QStringLiteral("/d /s /c \"%1\"").arg(command);
}

void runPlaybookCommand(const QString &command, bool ignoreErrors, bool powerShell)
{
    QString errorText;
    const int exitCode = powerShell
        ? runEngineProcess(QStringLiteral("WindowsPowerShell/v1.0/powershell.exe"),
                           {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"), command},
                           nullptr, &errorText)
        : runEngineProcess(QStringLiteral("cmd.exe"), {}, nullptr, &errorText, cmdArgumentsFor(command));
    if (exitCode == 0 || ignoreErrors)
        return;
    throw QStringLiteral("Command failed (exit %1): %2").arg(QString::number(exitCode), engineErrorTextHead(errorText));
}
