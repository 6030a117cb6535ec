// PowerShell scripts run from the GUI thread, with their result handed back on it.

#include "features/core/Backend.h"

#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "platform/ProcessOutput.h"
#include "platform/masking/SecretMasking.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int kAuditExcerpt = 200;

// One asynchronous run: shared by the two signals that may end it, of which only the first
// counts (a process that fails to start reports only the error).
struct PowerShellRun
{
    QProcess *process = nullptr;
    platform::ProcessOutput *output = nullptr;
    QTimer *timeout = nullptr;
    PowerShellCallback callback;
    QString script;
    QElapsedTimer elapsed;
    bool audit = false;
    bool completed = false;
};

// Ends a run once: takes its output, writes the audit line, calls back and lets the process go.
// signalError is the process's error description when the error signal ended the run; a run
// stopped for writing too much says so instead.
void completePowerShellRun(Backend &backend, PowerShellRun &run, const QString &signalError)
{
    if (run.completed)
        return;
    run.completed = true;
    run.timeout->stop();
    const QString output = QString::fromUtf8(run.output->standardOutput()).trimmed();
    QString errorText = QString::fromUtf8(run.output->standardError()).trimmed();
    if (run.output->stopped())
        errorText = scriptOutputTooLargeText();
    else if (!signalError.isEmpty())
        errorText = signalError;
    if (run.audit) {
        const bool exited = run.process->exitStatus() == QProcess::NormalExit && signalError.isEmpty() && !run.output->stopped();
        const QString status = exited ? QString::number(run.process->exitCode()) : QStringLiteral("killed/failed");
        // Masked before it is cut: a credential the cut split would pass the audit log's masking.
        const QString excerpt = errorText.isEmpty() ? maskedHead(output, kAuditExcerpt)
                                                    : QStringLiteral("ERR: ") + maskedHead(errorText, kAuditExcerpt);
        backend.appendAuditLog(run.script, QStringLiteral("%1 ms, exit %2 | %3").arg(run.elapsed.elapsed()).arg(status, excerpt));
    }
    if (run.callback)
        run.callback(output, errorText);
    run.process->deleteLater();
}

} // namespace

void Backend::runPowerShellAsync(const QString &script, const PowerShellCallback &callback, int timeoutMs, bool audit)
{
    auto run = std::make_shared<PowerShellRun>();
    run->process = new QProcess(this);
    run->output = platform::ProcessOutput::attach(*run->process, kScriptOutputLimit);
    run->timeout = new QTimer(run->process);
    run->timeout->setSingleShot(true);
    connect(run->timeout, &QTimer::timeout, run->process, &QProcess::kill);
    run->callback = callback;
    run->script = script;
    run->audit = audit;
    connect(run->process, &QProcess::finished, this, [this, run] { completePowerShellRun(*this, *run, QString()); });
    connect(run->process, &QProcess::errorOccurred, this,
            [this, run] { completePowerShellRun(*this, *run, run->process->errorString()); });

    run->elapsed.start();
    run->timeout->start(timeoutMs);
    run->process->start(powerShellPath(), powerShellArgs(script), QIODevice::ReadWrite);
}
