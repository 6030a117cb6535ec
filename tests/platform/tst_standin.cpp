#include "platform/WinPath.h"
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
};

namespace {
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &windowsProgram, const QStringList &arguments)
{
    QProcess process;
    process.start(WinPath::toLocal(windowsProgram), arguments);
    Run r;
    if (!process.waitForFinished(15000))
        return r;
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

const QString kPowerShell = QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
const QString kCmd = QStringLiteral("C:\\Windows\\System32\\cmd.exe");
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

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
