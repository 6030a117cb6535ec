#include "features/cleaning/DeliveryOptimizationScript.h"
#include "features/core/ProcessRunner.h"
#include "platform/ServiceManager.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The Windows programs the cleaning starts, started as it starts them (by their path in the
// system folder) and answered by the machine's stand-in.
class TestCleaningPrograms : public QObject
{
    Q_OBJECT

private slots:
    void flushDns();
    void deliveryOptimizationScript_data();
    void deliveryOptimizationScript();
};

void TestCleaningPrograms::flushDns()
{
    TestMachine machine;
    const QString ipconfig = systemProgramPath(QStringLiteral("ipconfig.exe"));
    QVERIFY(ipconfig.startsWith(machine.root()));
    ProcessResult result = runProcessBlocking(ipconfig, {QStringLiteral("/flushdns")}, 15000, nullptr);
    QVERIFY(result.normalExit);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.output.contains(QStringLiteral("Successfully flushed the DNS Resolver Cache.")));

    // Without the DNS Client there is no cache to flush.
    machine.setElevated(true);
    machine.sim().simServices().add(QStringLiteral("Dnscache"), QStringLiteral("DNS Client"), platform::ServiceStartType::Disabled);
    result = runProcessBlocking(ipconfig, {QStringLiteral("/flushdns")}, 15000, nullptr);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.output.contains(QStringLiteral("Could not flush the DNS Resolver Cache")));

    QVERIFY(runProcessBlocking(ipconfig, {QStringLiteral("/all")}, 15000, nullptr).exitCode != 0);
}

void TestCleaningPrograms::deliveryOptimizationScript_data()
{
    QTest::addColumn<quint32>("build");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("emptied");

    QTest::newRow("administrator") << quint32(22631) << true << "PACEFIRE:ok" << true;
    QTest::newRow("not elevated") << quint32(22631) << false << "PACEFIRE:denied" << false;
    QTest::newRow("Windows without the cmdlet") << quint32(17134) << true << "PACEFIRE:unsupported" << false;
}

void TestCleaningPrograms::deliveryOptimizationScript()
{
    QFETCH(quint32, build);
    QFETCH(bool, elevated);
    QFETCH(QString, marker);
    QFETCH(bool, emptied);
    platform::sim::SimMachine::Options options;
    options.build = build;
    TestMachine machine(options);
    const QString cache = machine.local(QStringLiteral(
        "C:\\Windows\\ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache"));
    QVERIFY(QDir().mkpath(cache + QStringLiteral("/part")));
    QFile piece(cache + QStringLiteral("/part/piece.bin"));
    QVERIFY(piece.open(QIODevice::WriteOnly));
    piece.close();
    machine.setSessionElevated(elevated);

    const PowerShellResult result = runPowerShellBlocking(::deliveryOptimizationScript(), 180000, nullptr);
    QVERIFY(result.normalExit);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, marker);
    QCOMPARE(QFile::exists(piece.fileName()), !emptied);
}

QTEST_GUILESS_MAIN(TestCleaningPrograms)
#include "tst_cleaningprograms.moc"
