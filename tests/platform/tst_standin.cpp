#include "platform/WinPath.h"
#include "platform/WindowsProgram.h"
#include "tests/support/TestMachine.h"

#include <QProcess>
#include <QTest>

using namespace platform;

// The Windows programs on the simulated machine are started for real with QProcess; the
// stand-in answers for them on the same machine.
class TestStandin : public QObject
{
    Q_OBJECT

private slots:
    void cannedAnswer_data();
    void cannedAnswer();
    void faultOverridesEverything();
    void unknownCommandFails();
    void schtasksQueryAndChange();
    void rawCommandLines();
};

namespace {
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run finish(QProcess &process)
{
    Run r;
    if (!process.waitForFinished(15000))
        return r;
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

Run run(const QString &windowsProgram, const QStringList &arguments)
{
    QProcess process;
    process.start(WinPath::toLocal(windowsProgram), arguments);
    return finish(process);
}

// Started as the program starts Windows programs: with this process's elevation.
Run runAsChild(const QString &windowsProgram, const QStringList &arguments, const QString &nativeArguments = QString())
{
    QProcess process;
    WindowsProgram::setUp(process, windowsProgram, arguments, nativeArguments);
    process.start();
    return finish(process);
}

const QString kPowerShell = QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
const QString kCmd = QStringLiteral("C:\\Windows\\System32\\cmd.exe");
const QString kSchtasks = QStringLiteral("C:\\Windows\\System32\\schtasks.exe");
} // namespace

void TestStandin::cannedAnswer_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("oem");
    QTest::addColumn<QByteArray>("expected");
    // "Zażółć" in UTF-8, in code page 852 (Polish console) and in code page 437 (English console,
    // where the Polish letters it lacks become "?").
    QTest::newRow("utf-8") << "pl-PL" << false << QByteArray("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87");
    QTest::newRow("oem 852") << "pl-PL" << true << QByteArray("Za\xbe\xa2\x88\x86");
    QTest::newRow("oem 437") << "en-US" << true << QByteArray("Za?\xa2??");
}

void TestStandin::cannedAnswer()
{
    QFETCH(QString, locale);
    QFETCH(bool, oem);
    QFETCH(QByteArray, expected);
    sim::SimMachine::Options options;
    options.locale = locale;
    TestMachine machine(options);
    QVERIFY(machine.isValid());
    sim::CommandResponse response;
    response.program = QStringLiteral("cmd.exe");
    response.match = QStringLiteral("^echo ");
    response.exitCode = 3;
    response.output = QStringLiteral("Zażółć");
    response.oem = oem;
    machine.sim().commands().add(response);

    const Run r = run(kCmd, {QStringLiteral("/c"), QStringLiteral("echo"), QStringLiteral("x")});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, expected);
}

void TestStandin::faultOverridesEverything()
{
    TestMachine machine;
    sim::CommandResponse response;
    response.program = QStringLiteral("powershell.exe");
    response.match = QStringLiteral("Get-Thing");
    response.output = QStringLiteral("thing");
    machine.sim().commands().add(response);
    sim::Fault fault;
    fault.facility = QStringLiteral("process");
    fault.op = QStringLiteral("powershell.exe");
    fault.exitCode = 5;
    fault.errorOutput = QStringLiteral("Access is denied.");
    fault.times = 1;
    machine.sim().faults().add(fault);

    const QStringList args{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
                           QStringLiteral("Get-Thing")};
    Run r = run(kPowerShell, args);
    QCOMPARE(r.exitCode, 5);
    QCOMPARE(r.err, QByteArray("Access is denied."));
    r = run(kPowerShell, args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("thing"));
}

void TestStandin::unknownCommandFails()
{
    TestMachine machine;
    const Run r = run(QStringLiteral("C:\\Windows\\System32\\schtasks.exe"), {QStringLiteral("/frobnicate")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("does not know"));
}

void TestStandin::schtasksQueryAndChange()
{
    TestMachine machine;
    const QString task = QStringLiteral("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag");
    const QStringList query{QStringLiteral("/query"), QStringLiteral("/tn"), task, QStringLiteral("/xml")};
    Run r = runAsChild(kSchtasks, query);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("<URI>\\Microsoft\\Windows\\Defrag\\ScheduledDefrag</URI>"));
    // An enabled task's definition has no <Enabled> element: Windows leaves out default settings.
    QVERIFY(!r.out.contains("<Enabled>"));

    const QStringList disable{QStringLiteral("/change"), QStringLiteral("/tn"), task, QStringLiteral("/disable")};
    machine.setElevated(false);
    r = runAsChild(kSchtasks, disable);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("ERROR: Access is denied.\r\n"));
    machine.setElevated(true);
    r = runAsChild(kSchtasks, disable);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith("SUCCESS: The parameters of scheduled task"));
    r = runAsChild(kSchtasks, query);
    const qsizetype settings = r.out.indexOf("<Settings>");
    const qsizetype enabled = r.out.indexOf("    <Enabled>false</Enabled>\r\n");
    QVERIFY(settings >= 0 && enabled > settings && enabled < r.out.indexOf("</Settings>"));

    r = runAsChild(kSchtasks, {QStringLiteral("/query"), QStringLiteral("/tn"), QStringLiteral("\\Nope"), QStringLiteral("/xml")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("ERROR: The system cannot find the file specified.\r\n"));
}

void TestStandin::rawCommandLines()
{
    TestMachine machine;
    sim::CommandResponse response;
    response.program = QStringLiteral("cmd.exe");
    response.match = QStringLiteral("^echo \"a b\" c$");
    response.output = QStringLiteral("seen");
    machine.sim().commands().add(response);
    // cmd.exe /s takes away the outer quotes only.
    Run r = runAsChild(kCmd, {}, QStringLiteral("/d /s /c \"echo \"a b\" c\""));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("seen"));

    // Other programs get their arguments split as Windows splits a command line.
    r = runAsChild(kSchtasks, {}, QStringLiteral("/query /tn \"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag\" /xml"));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("<Task "));
}

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
