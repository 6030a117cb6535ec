#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/BoosterTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QTest>

// The rules of "busy" without a window: the registry's own answers, and which gates each piece
// of the facade's work closes (the quit gate, `systemChangeRunning`, the automatic tasks, the
// start-up settling and the services beside the facade all ask the registry).
class TestBusyRegistry : public QObject
{
    Q_OBJECT

private slots:
    void registryAnswers();
    void facadeWork_data();
    void facadeWork();
};

void TestBusyRegistry::registryAnswers()
{
    BusyRegistry registry;
    bool cleaning = false;
    bool checking = false;
    registry.add(QStringLiteral("cleaning"), BusyGate::SystemChange | BusyGate::AutomaticTasks, [&] { return cleaning; });
    registry.add(QStringLiteral("check"), BusyGate::AutomaticTasks, [&] { return checking; });
    registry.add(QStringLiteral("no check"), BusyGate::SystemChange, {});

    QVERIFY(!registry.busy(BusyGate::SystemChange));
    QVERIFY(!registry.busy(BusyGate::AutomaticTasks));
    QVERIFY(registry.activeWork(BusyGate::AutomaticTasks).isEmpty());

    checking = true;
    QVERIFY(!registry.busy(BusyGate::SystemChange));
    QVERIFY(registry.busy(BusyGate::AutomaticTasks));
    QVERIFY(!registry.busy(BusyGate::ChangeTask));

    cleaning = true;
    QVERIFY(registry.busy(BusyGate::SystemChange));
    QCOMPARE(registry.activeWork(BusyGate::AutomaticTasks), (QStringList{"cleaning", "check"}));
    QVERIFY(registry.active(QStringLiteral("cleaning")));
    QVERIFY(!registry.active(QStringLiteral("no check")));
    QVERIFY(!registry.active(QStringLiteral("unknown")));

    // Adding a name again replaces its entry where it stood.
    registry.add(QStringLiteral("cleaning"), BusyGate::ChangeTask, [] { return true; });
    QCOMPARE(registry.names(), (QStringList{"cleaning", "check", "no check"}));
    QVERIFY(!registry.busy(BusyGate::SystemChange));
    QVERIFY(registry.busy(BusyGate::ChangeTask));
}

void TestBusyRegistry::facadeWork_data()
{
    QTest::addColumn<QStringList>("flags");
    // ChangeTask, SystemChange, AutomaticTasks, StartupSettling, OtherServices
    QTest::addColumn<QString>("gates");

    QTest::newRow("idle") << QStringList() << "-----";
    for (const char *flag : {"isOptimizing", "optimizationStep", "optimizationPreflight", "undoWorking", "advancedOptimizing",
                             "advancedPreflight", "advancedStep", "restoreWorking"}) {
        QTest::newRow(flag) << QStringList{QLatin1String(flag)} << "CSAPO";
    }
    for (const char *flag : {"cleanWorking", "repairRunning", "boostingRam"})
        QTest::newRow(flag) << QStringList{QLatin1String(flag)} << "-SA-O";
    QTest::newRow("powerPlanBusy") << QStringList{"powerPlanBusy"} << "-S--O";
    QTest::newRow("quickOptimizing") << QStringList{"quickOptimizing"} << "-S-PO";
    QTest::newRow("proOptimizing") << QStringList{"proOptimizing"} << "--A-O";
    QTest::newRow("benchmarkRunning") << QStringList{"benchmarkRunning"} << "--A-O";
    QTest::newRow("clean confirmation alone") << QStringList{"cleanConfirmPending"} << "-----";
}

void TestBusyRegistry::facadeWork()
{
    QFETCH(QStringList, flags);
    QFETCH(QString, gates);

    TestMachine machine;
    Backend b;
    for (const QString &flag : std::as_const(flags)) {
        bool *value = BackendTestAccess::flag(b, flag);
        QVERIFY2(value, qPrintable(flag));
        *value = true;
    }
    const BusyRegistry &busy = b.busyRegistry();
    QString answered;
    const std::pair<BusyGate, QChar> order[] = {{BusyGate::ChangeTask, 'C'},
                                                {BusyGate::SystemChange, 'S'},
                                                {BusyGate::AutomaticTasks, 'A'},
                                                {BusyGate::StartupSettling, 'P'},
                                                {BusyGate::OtherServices, 'O'}};
    for (const auto &[gate, letter] : order)
        answered += busy.busy(gate) ? letter : QLatin1Char('-');
    QCOMPARE(answered, gates);
    QCOMPARE(b.changeTaskRunning(), gates.at(0) == QLatin1Char('C'));
    QCOMPARE(b.systemChangeRunning(), gates.at(1) == QLatin1Char('S'));

    // Outside work holds only the automatic tasks; a boost session closes no gate of its own.
    b.setExternalWork(true, QStringLiteral("windowsTools"));
    QVERIFY(busy.busy(BusyGate::AutomaticTasks));
    BoosterTestAccess::setGameModeStatus(b, QStringLiteral("boosting"));
    QVERIFY(busy.active(QStringLiteral("boosting")));
}

QTEST_MAIN(TestBusyRegistry)
#include "tst_busyregistry.moc"
