#pragma once

#include "platform/statefile/StateFile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QProcess;
template <typename T>
class QFutureWatcher;

namespace platform {
class ProcessOutput;
}

// One run of the Windows System Assessment Tool ("winsat.exe formal -xml <report>"), output and
// errors merged: the step it prints, and one result when it ends, fails to start or is killed at
// the time-out.
class BenchmarkRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 480000;

    BenchmarkRun(const QString &reportPath, const QDateTime &startedAtUtc, QObject *parent = nullptr);
    ~BenchmarkRun() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Who is told of a damaged report, on the thread that reads it; until set, nobody.
    void setStateFileReporter(StateFileReporter reporter) { m_reporter = std::move(reporter); }
    void start();
    QString step() const { return m_step; }

signals:
    void stepChanged(const QString &step);
    // Exactly once: the benchmark's result map (see benchmarkResults), once the report has been
    // read off the GUI thread. The process is gone by then.
    void finished(const QVariantMap &results);

private:
    void readOutput(const QByteArray &piece);
    void finish(bool ok);

    QString m_reportPath;
    QDateTime m_startedAtUtc;
    int m_timeoutMs = kTimeoutMs;
    QProcess *m_process = nullptr;
    platform::ProcessOutput *m_output = nullptr; // the process's
    QString m_step;
    bool m_handled = false;
    StateFileReporter m_reporter;
    QFutureWatcher<QVariantMap> *m_results = nullptr;
};
