#include "features/core/ProcessRunner.h"

#include "features/core/ScriptText.h"
#include "platform/Machine.h"
#include "platform/ProcessOutput.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {
constexpr int kStartTimeoutMs = 5000;
constexpr int kPollMs = 250;
constexpr int kKillWaitMs = 2000;
} // namespace

QString systemProgramPath(const QString &relativePath)
{
    const QString system32 = platform::WinPath::toWindows(platform::systemInfo().knownFolder(platform::KnownFolder::System32));
    if (system32.isEmpty())
        return {};
    return platform::WinPath::toLocal(platform::WinPath::join(system32, relativePath));
}

ProcessResult runProcessBlocking(const QString &program, const QStringList &arguments, int timeoutMs,
                                 const std::atomic<bool> *cancel)
{
    if (program.isEmpty())
        return {};
    QProcess process;
    platform::ProcessOutput *output = platform::ProcessOutput::attach(process, kScriptOutputLimit);
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(kStartTimeoutMs))
        return {};

    QElapsedTimer elapsed;
    elapsed.start();
    bool ended = false;
    for (;;) {
        if (process.waitForFinished(kPollMs) || process.state() == QProcess::NotRunning) {
            ended = true;
            break;
        }
        if ((cancel && cancel->load()) || elapsed.elapsed() >= timeoutMs)
            break;
    }
    if (!ended) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
        return {};
    }

    ProcessResult result;
    result.output = QString::fromUtf8(output->standardOutput()).trimmed();
    result.errorOutput = QString::fromUtf8(output->standardError()).trimmed();
    if (output->stopped()) {
        // Stopped, not ended: its exit code says nothing.
        result.outputTooLarge = true;
        result.errorOutput = scriptOutputTooLargeText();
        return result;
    }
    result.normalExit = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    return result;
}

const QString &powerShellPreamble()
{
    static const QString preamble = QStringLiteral(
        "try { $ProgressPreference = 'SilentlyContinue'; [Console]::OutputEncoding = [Text.UTF8Encoding]::new($false); "
        "$OutputEncoding = [Console]::OutputEncoding } catch {}; ");
    return preamble;
}

QStringList powerShellArgs(const QString &script)
{
    return {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
            powerShellPreamble() + script};
}

QString escapePowerShellSingleQuoted(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        escaped.append(c);
        if (c == QChar(0x0027) || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B))
            escaped.append(c);
    }
    return escaped;
}

QString encodePowerShellCommand(const QString &text)
{
    QByteArray utf16;
    utf16.reserve(text.size() * 2);
    for (const QChar c : text) {
        utf16.append(char(c.unicode() & 0xff));
        utf16.append(char(c.unicode() >> 8));
    }
    return QString::fromLatin1(utf16.toBase64());
}

QString powerShellPath()
{
    return systemProgramPath(QStringLiteral("WindowsPowerShell\\v1.0\\powershell.exe"));
}

PowerShellResult runPowerShellBlocking(const QString &script, int timeoutMs, const std::atomic<bool> *cancel)
{
    return runProcessBlocking(powerShellPath(), powerShellArgs(script), timeoutMs, cancel);
}
