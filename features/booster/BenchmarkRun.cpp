#include "features/booster/BenchmarkRun.h"

#include "features/booster/WinSatReport.h"
#include "features/booster/ProcessTimeout.h"
#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "platform/ConsoleText.h"
#include "platform/Machine.h"
#include "platform/ProcessOutput.h"

#include <QFutureWatcher>
#include <QProcess>
#include <QtConcurrent>

BenchmarkRun::BenchmarkRun(const QString &reportPath, const QDateTime &startedAtUtc, QObject *parent)
    : QObject(parent)
    , m_reportPath(reportPath)
    , m_startedAtUtc(startedAtUtc)
{
}

void BenchmarkRun::start()
{
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // A tool that prints without end is stopped once it has printed more than any run does; the
    // run then fails as a killed one.
    m_output = platform::ProcessOutput::attach(*m_process, kScriptOutputLimit);
    // A child runs with this process's token, elevated when this process is.
    m_process->setProcessEnvironment(platform::Machine::current().childProcessEnvironment());
    connect(m_output, &platform::ProcessOutput::received, this, [this](QProcess::ProcessChannel, const QByteArray &piece) {
        readOutput(piece);
    });
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        if (m_handled)
            return;
        // Takes what arrived with the end.
        m_output->standardOutput();
        finish(winSatRunSucceeded(exitCode, status == QProcess::NormalExit && !m_output->stopped(), m_reportPath, m_startedAtUtc));
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && !m_handled)
            finish(false);
    });
    killProcessAfter(m_process, m_timeoutMs);
    const QString program = systemProgramPath(QStringLiteral("winsat.exe"));
    m_process->start(program, {QStringLiteral("formal"), QStringLiteral("-xml"), m_reportPath}, QIODevice::ReadWrite);
}

void BenchmarkRun::readOutput(const QByteArray &piece)
{
    if (!m_process)
        return;
    const QString text = platform::ConsoleText::fromOem(piece);
    for (const QString &step : benchmarkSteps(text, m_step)) {
        m_step = step;
        emit stepChanged(m_step);
    }
}

BenchmarkRun::~BenchmarkRun()
{
    // The report's reading tells the reporter, which may go right after this run.
    if (m_results) {
        m_results->disconnect(this);
        m_results->waitForFinished();
    }
}

void BenchmarkRun::finish(bool ok)
{
    m_handled = true;
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
        m_output = nullptr;
    }
    m_step.clear();
    // A report of megabytes takes a good part of a second to walk: it is read on the thread pool,
    // never on the GUI thread.
    m_results = new QFutureWatcher<QVariantMap>(this);
    connect(m_results, &QFutureWatcherBase::finished, this, [this] {
        const QVariantMap results = m_results->result();
        m_results->deleteLater();
        m_results = nullptr;
        emit finished(results);
    });
    m_results->setFuture(QtConcurrent::run(benchmarkResults, ok, m_reportPath, m_reporter));
}
