#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <ctime>

using namespace platform;

// PowerShell runs through the machine's powershell.exe, which the stand-in answers with the
// canned responses each test sets.
class TestProcessRunner : public QObject
{
    Q_OBJECT

private slots:
    void blockingRunKeepsUtf8AndExitCode();
    void blockingRunIsKilledAtItsTimeout();
    void blockingRunStopsSoonAfterCancel();
    void plantedPowerShellInTheSearchPathIsNotRun();
    void asyncRun_data();
    void asyncRun();
    void asyncRunKilledAtTimeoutCallsBackOnce();
    void asyncRunThatCannotStart();
    void outputPastTheLimitStopsTheProgram_data();
    void outputPastTheLimitStopsTheProgram();
};

namespace {

const QString kPolish = QStringLiteral("Zażółć gęślą jaźń – „cudzysłów”");

void cannedPowerShell(TestMachine &machine, const QString &match, const QString &output, const QString &errorOutput = {},
                      int exitCode = 0, bool hang = false, bool endless = false)
{
    sim::CommandResponse response;
    response.program = QStringLiteral("powershell.exe");
    response.match = match;
    response.output = output;
    response.errorOutput = errorOutput;
    response.exitCode = exitCode;
    response.hang = hang;
    response.endless = endless;
    machine.sim().commands().add(response);
}

struct Completion
{
    int calls = 0;
    QString output;
    QString errorText;
};

// Runs a script through Backend and waits until its process object is gone, so that a second
// call of the callback would have happened already.
Completion runAsync(Backend &backend, const QString &script, int timeoutMs)
{
    auto completion = std::make_shared<Completion>();
    backend.runPowerShellAsync(script, [completion](const QString &output, const QString &errorText) {
        ++completion->calls;
        completion->output = output;
        completion->errorText = errorText;
    }, timeoutMs, true);
    const QPointer<QProcess> process = backend.findChild<QProcess *>();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(process.isNull(), kPatienceMs); }();
    return *completion;
}

} // namespace

void TestProcessRunner::blockingRunKeepsUtf8AndExitCode()
{
    TestMachine machine;
    cannedPowerShell(machine, QStringLiteral("Get-Greeting$"), QStringLiteral("  ") + kPolish + QStringLiteral("\r\n"),
                     QStringLiteral("uwaga: żółw\n"), 3);
    const PowerShellResult result = runPowerShellBlocking(QStringLiteral("Get-Greeting"), 20000, nullptr);
    QVERIFY(result.normalExit);
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.output, kPolish);
    QCOMPARE(result.errorOutput, QStringLiteral("uwaga: żółw"));
}

void TestProcessRunner::blockingRunIsKilledAtItsTimeout()
{
    TestMachine machine;
    cannedPowerShell(machine, QStringLiteral("Wait-Forever$"), QStringLiteral("never"), {}, 0, true);
    const PowerShellResult result = runPowerShellBlocking(QStringLiteral("Wait-Forever"), 500, nullptr);
    QVERIFY(!result.normalExit);
    QCOMPARE(result.exitCode, -1);
    QVERIFY(result.output.isEmpty());
    QVERIFY(result.errorOutput.isEmpty());
}

void TestProcessRunner::blockingRunStopsSoonAfterCancel()
{
    TestMachine machine;
    cannedPowerShell(machine, QStringLiteral("Wait-Forever$"), QStringLiteral("never"), {}, 0, true);
    std::atomic<bool> cancel{false};
    QFuture<PowerShellResult> run = QtConcurrent::run([&cancel] {
        return runPowerShellBlocking(QStringLiteral("Wait-Forever"), 600000, &cancel);
    });
    // The cancel comes while the program runs.
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcesses::find("wait-forever") != 0, kPatienceMs);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    cancel = true;
    const PowerShellResult result = run.result();
    // One 250 ms wait at most, then the kill.
    QVERIFY2(sinceCancel.elapsed() < 1500, qPrintable(QString::number(sinceCancel.elapsed())));
    QVERIFY(!result.normalExit);
    QCOMPARE(result.exitCode, -1);
}

void TestProcessRunner::plantedPowerShellInTheSearchPathIsNotRun()
{
    TestMachine machine;
    cannedPowerShell(machine, QStringLiteral("Get-Origin$"), QStringLiteral("system"));
    QTemporaryDir planted;
    const QString fake = planted.filePath(QStringLiteral("powershell.exe"));
    {
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho planted\n");
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(planted.path()) + ':' + path);
    const PowerShellResult result = runPowerShellBlocking(QStringLiteral("Get-Origin"), 20000, nullptr);
    qputenv("PATH", path);
    QCOMPARE(result.output, QStringLiteral("system"));
    QVERIFY(QFileInfo(powerShellPath()).isAbsolute());
    QVERIFY(powerShellPath().startsWith(machine.root()));
}

void TestProcessRunner::asyncRun_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errorOutput");
    QTest::addColumn<QString>("expectedLineEnd"); // the audit line after "<n> ms, "

    const QString longOutput = QString(500, QLatin1Char('x'));
    QTest::newRow("long output") << longOutput << QString() << QStringLiteral("exit 0 | ") + longOutput.left(200);
    QTest::newRow("error text despite exit 0") << QStringLiteral("partial") << QStringLiteral("boom")
                                               << QStringLiteral("exit 0 | ERR: boom");
    QTest::newRow("utf-8") << kPolish << QString() << QStringLiteral("exit 0 | ") + kPolish;
    // The excerpt is masked before it is cut: cut first, the piece of the address left would
    // no longer look like one to the log's masking.
    const QString before = QString(190, QLatin1Char('x')) + QLatin1Char(' ');
    QTest::newRow("an address across the excerpt's end") << before + QStringLiteral("jan.kowalski@poczta.example.pl") << QString()
                                                         << QStringLiteral("exit 0 | ") + before + QStringLiteral("[EMAIL]");
}

void TestProcessRunner::asyncRun()
{
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    QFETCH(QString, expectedLineEnd);
    TestMachine machine;
    cannedPowerShell(machine, QStringLiteral("Get-Thing$"), output, errorOutput);
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);

    const Completion done = runAsync(backend, QStringLiteral("Get-Thing"), 20000);
    QCOMPARE(done.calls, 1);
    QCOMPARE(done.output, output);
    QCOMPARE(done.errorText, errorOutput);

    const QStringList lines = BackendTestAccess::auditLogLines();
    QCOMPARE(lines.size(), 1);
    const QStringList fields = lines.first().split(QStringLiteral(" | "));
    QCOMPARE(fields.value(1), QStringLiteral("Get-Thing")); // the script is the category
    QVERIFY2(lines.first().endsWith(QStringLiteral(" ms, ") + expectedLineEnd), qPrintable(lines.first()));
}

void TestProcessRunner::asyncRunKilledAtTimeoutCallsBackOnce()
{
    TestMachine machine;
    cannedPowerShell(machine, QStringLiteral("Wait-Forever$"), QStringLiteral("never"), {}, 0, true);
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    const Completion done = runAsync(backend, QStringLiteral("Wait-Forever"), 300);
    QCOMPARE(done.calls, 1);
    QVERIFY(done.output.isEmpty());
    QVERIFY(!done.errorText.isEmpty());
    const QStringList lines = BackendTestAccess::auditLogLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral(" ms, exit killed/failed | ERR: ")), qPrintable(lines.first()));
}

void TestProcessRunner::asyncRunThatCannotStart()
{
    TestMachine machine;
    QVERIFY(QFile::remove(powerShellPath()));
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    // Without a callback the run still completes, logs and goes away.
    backend.runPowerShellAsync(QStringLiteral("Get-Thing"), {}, 20000, true);
    QTRY_VERIFY_WITH_TIMEOUT(backend.findChildren<QProcess *>().isEmpty(), kPatienceMs);
    const Completion done = runAsync(backend, QStringLiteral("Get-Thing"), kPatienceMs);
    QCOMPARE(done.calls, 1);
    QVERIFY(done.output.isEmpty());
    QVERIFY(!done.errorText.isEmpty());
    const QStringList lines = BackendTestAccess::auditLogLines();
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines)
        QVERIFY2(line.contains(QStringLiteral(" ms, exit killed/failed | ERR: ")), qPrintable(line));
}

namespace {

// Lines of 999 letters, the letter changing from line to line.
QString letterLines(int first, int count)
{
    QString lines;
    for (int i = first; i < first + count; ++i)
        lines += QString(999, QLatin1Char(char('a' + i % 100 % 26))) + QLatin1Char('\n');
    return lines;
}

// The CPU time the calling thread has used.
qint64 threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

void TestProcessRunner::outputPastTheLimitStopsTheProgram_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errorOutput");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<QString>("kept"); // of standard output: the whole lines within the limit

    // 1048 lines of 1000 bytes fit in 1 MiB; the 1049th would pass it.
    const QString within = letterLines(0, 1048).trimmed();
    QTest::newRow("standard output without end") << letterLines(0, 100) << QString() << true << within;
    QTest::newRow("standard error without end") << QString() << letterLines(0, 100) << true << QString();
    QTest::newRow("a flood that ends") << letterLines(0, 1000) + QString(100000, QLatin1Char('z')) + QStringLiteral("\nlast\n")
                                       << QString() << false << letterLines(0, 1000).trimmed();
}

// Both runners read a program's output as it arrives, up to the program's limit: one that writes
// more is stopped there, however long its time-out, and the run says why. Of the channel that
// passed the limit only the whole lines within it are kept.
void TestProcessRunner::outputPastTheLimitStopsTheProgram()
{
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    QFETCH(bool, endless);
    QFETCH(QString, kept);
    TestMachine machine;
    cannedPowerShell(machine, QStringLiteral("Get-Flood$"), output, errorOutput, 0, false, endless);

    const PowerShellResult blocking = runPowerShellBlocking(QStringLiteral("Get-Flood"), kPatienceMs * 10, nullptr);
    QVERIFY(blocking.outputTooLarge);
    QVERIFY(!blocking.normalExit);
    QCOMPARE(blocking.exitCode, -1);
    QVERIFY(blocking.output == kept);
    QCOMPARE(blocking.errorOutput, scriptOutputTooLargeText());
    QVERIFY(isScriptOutputTooLarge(blocking.errorOutput));
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::find("get-flood"), 0, kPatienceMs);

    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    const qint64 cpuBefore = threadCpuMs();
    const Completion done = runAsync(backend, QStringLiteral("Get-Flood"), kPatienceMs * 10);
    // Reading a megabyte and stopping the program takes the GUI thread a few milliseconds; what
    // a program without end could make it read has no bound.
    QVERIFY2(threadCpuMs() - cpuBefore < 10000, qPrintable(QString::number(threadCpuMs() - cpuBefore)));
    QCOMPARE(done.calls, 1);
    QVERIFY(done.output == kept);
    QCOMPARE(done.errorText, scriptOutputTooLargeText());
    const QStringList lines = BackendTestAccess::auditLogLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral(" ms, exit killed/failed | ERR: The output passed 1048576 bytes")),
             qPrintable(lines.first()));
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::find("get-flood"), 0, kPatienceMs);
}

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
