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
    void outputIsReadUpToItsLimit();
};

namespace {

const QString kPolish = QStringLiteral("Zażółć gęślą jaźń – „cudzysłów”");

void cannedPowerShell(TestMachine &machine, const QString &match, const QString &output, const QString &errorOutput = {},
                      int exitCode = 0, bool hang = false)
{
    sim::CommandResponse response;
    response.program = QStringLiteral("powershell.exe");
    response.match = match;
    response.output = output;
    response.errorOutput = errorOutput;
    response.exitCode = exitCode;
    response.hang = hang;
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

// Both runners read a script's output up to the program's limit, and only whole lines of it: a
// line that would pass the limit is left out with everything after it.
void TestProcessRunner::outputIsReadUpToItsLimit()
{
    TestMachine machine;
    QString output;
    for (int i = 0; i < 1000; ++i)
        output += QString(999, QLatin1Char(char('a' + i % 26))) + QLatin1Char('\n');
    const QString kept = output.trimmed();
    QVERIFY(output.size() < kScriptOutputLimit);
    output += QString(100000, QLatin1Char('z')) + QStringLiteral("\nlast\n");
    cannedPowerShell(machine, QStringLiteral("Get-Flood$"), output, output);
    const PowerShellResult blocking = runPowerShellBlocking(QStringLiteral("Get-Flood"), 60000, nullptr);
    QVERIFY(blocking.output == kept);
    QVERIFY(blocking.errorOutput == kept);
    Backend backend;
    const Completion done = runAsync(backend, QStringLiteral("Get-Flood"), 60000);
    QCOMPARE(done.calls, 1);
    QVERIFY(done.output == kept);
    QVERIFY(done.errorText == kept);
}

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
