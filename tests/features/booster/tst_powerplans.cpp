#include "features/booster/PowerPlans.h"
#include "features/core/ProcessRunner.h"
#include "platform/statefile/SettingsFile.h"
#include "playbook/PowerSettings.h"
#include "tests/support/TestMachine.h"

#include <QTemporaryDir>
#include <QTest>

using platform::sim::Fault;

// The program's own power plan: the powercfg script run through the machine's PowerShell, the
// way back to the plan before (and to Balanced when that one is gone), and the class-1 copy on a
// hybrid processor.
class TestPowerPlans : public QObject
{
    Q_OBJECT

private slots:
    void mainsValues_data();
    void mainsValues();
    void scriptMakesTunesAndActivatesThePlan_data();
    void scriptMakesTunesAndActivatesThePlan();
    void secondRequestReusesThePlan();
    void restore_data();
    void restore();
    void classOneCopy();
};

namespace {

const QUuid kProcessor(QStringLiteral("54533251-82be-4824-96c1-47b60b740d00"));
const QUuid kPciExpress(QStringLiteral("501a4d13-42af-4429-9fd1-a8218c268e20"));
const QUuid kMinState(QStringLiteral("893dee8e-2bef-41e0-89c6-b55d0929964c"));
const QUuid kMaxState(QStringLiteral("bc5038f7-23e0-4960-96da-33abaf5935ec"));
const QUuid kMinCores(QStringLiteral("0cc5b647-c1df-4637-891a-dec35c318583"));
const QUuid kCooling(QStringLiteral("94d3a615-a899-4ac5-ae2b-e4d8f634367f"));
const QUuid kAspm(QStringLiteral("ee12f906-d277-404b-b6da-e5fa1a576df5"));
const QUuid kMinState1(QStringLiteral("893dee8e-2bef-41e0-89c6-b55d0929964d"));
const QUuid kMaxState1(QStringLiteral("bc5038f7-23e0-4960-96da-33abaf5935ed"));
const QUuid kMinCores1(QStringLiteral("0cc5b647-c1df-4637-891a-dec35c318584"));
const QUuid kHighPerformance(QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"));

Fault powerFault(const char *op, const QString &target = {}, int times = -1)
{
    Fault f;
    f.facility = QStringLiteral("power");
    f.op = QLatin1String(op);
    f.target = target;
    f.error = 5;
    f.times = times;
    return f;
}

QUuid activePlan()
{
    QUuid active;
    activePowerPlanGuid(&active);
    return active;
}

// What createPacefirePowerPlan does before and while its script runs.
void requestOwnPlan(SettingsFile &settings)
{
    rememberPlanBeforeOwn(settings);
    const PowerShellResult result = runPowerShellBlocking(ownPowerPlanScript(mainsPowerValues()), 60000, nullptr);
    QVERIFY2(result.normalExit, qPrintable(result.errorOutput));
}

struct Fixture
{
    Fixture()
    {
        // A hybrid processor's Balanced plan: its class-1 settings, which the program's copy inherits.
        power().setValues(balancedPowerPlan(), kProcessor, kMinState1, 5, 5);
        power().setValues(balancedPowerPlan(), kProcessor, kMaxState1, 100, 100);
        power().setValues(balancedPowerPlan(), kProcessor, kMinCores1, 10, 10);
    }
    TestMachine machine;
    QTemporaryDir dir;
    SettingsFile settings{dir.filePath(QStringLiteral("settings.ini"))};
    platform::sim::SimPower &power() { return machine.sim().simPower(); }
    quint32 ac(const QUuid &setting, const QUuid &subgroup = kProcessor)
    {
        return power().acValue(ownPowerPlan(), subgroup, setting).value_or(999);
    }
};

} // namespace

void TestPowerPlans::mainsValues_data()
{
    QTest::addColumn<bool>("battery");
    QTest::addColumn<bool>("statusFails");
    QTest::addColumn<MainsPowerValues>("expected");
    QTest::newRow("desktop") << false << false << MainsPowerValues{100, 100};
    QTest::newRow("laptop") << true << false << MainsPowerValues{80, 75};
    QTest::newRow("status unreadable") << true << true << MainsPowerValues{100, 100};
}

void TestPowerPlans::mainsValues()
{
    QFETCH(bool, battery);
    QFETCH(bool, statusFails);
    QFETCH(MainsPowerValues, expected);
    TestMachine machine;
    machine.sim().simPower().setBattery(battery);
    if (statusFails)
        machine.sim().faults().add(powerFault("getSystemPowerStatus"));
    QCOMPARE(mainsPowerValues(), expected);
}

void TestPowerPlans::scriptMakesTunesAndActivatesThePlan_data()
{
    QTest::addColumn<bool>("battery");
    QTest::addColumn<quint32>("minState");
    QTest::addColumn<quint32>("minCores");
    QTest::newRow("desktop") << false << 100u << 100u;
    QTest::newRow("laptop") << true << 80u << 75u;
}

void TestPowerPlans::scriptMakesTunesAndActivatesThePlan()
{
    QFETCH(bool, battery);
    QFETCH(quint32, minState);
    QFETCH(quint32, minCores);
    Fixture f;
    f.power().setBattery(battery);
    QCOMPARE(ownPowerPlanActive(), std::optional<bool>(false));
    requestOwnPlan(f.settings);

    QCOMPARE(ownPowerPlanActive(), std::optional<bool>(true));
    QCOMPARE(f.settings.value(QLatin1String(kPlanBeforeOwnKey)).toString(), QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e"));
    bool named = false;
    for (const auto &scheme : f.power().schemeList()) {
        if (scheme.guid == ownPowerPlan())
            named = scheme.name == QLatin1String("Pacefire Gaming - Adaptive") && scheme.description == QLatin1String("Dynamiczny plan do gier Pacefire");
    }
    QVERIFY(named);
    QCOMPARE(f.ac(kMinState), minState);
    QCOMPARE(f.ac(kMaxState), 100u);
    QCOMPARE(f.ac(kMinCores), minCores);
    QCOMPARE(f.ac(kCooling), 1u);
    QCOMPARE(f.ac(kAspm, kPciExpress), 0u);
    // Battery values are the same on both machines.
    quint32 dc = 0;
    QCOMPARE(f.power().readDcValueIndex(ownPowerPlan(), kProcessor, kMinState, &dc), 0u);
    QCOMPARE(dc, 5u);
    QCOMPARE(f.power().readDcValueIndex(ownPowerPlan(), kProcessor, kMinCores, &dc), 0u);
    QCOMPARE(dc, 25u);
    QCOMPARE(f.power().readDcValueIndex(ownPowerPlan(), kPciExpress, kAspm, &dc), 0u);
    QCOMPARE(dc, 2u);
}

void TestPowerPlans::secondRequestReusesThePlan()
{
    Fixture f;
    requestOwnPlan(f.settings);
    const qsizetype schemes = f.power().schemeList().size();
    // The user switches to High performance and spoils a value; asking again re-applies the same
    // plan and remembers High performance.
    QCOMPARE(f.power().setActiveScheme(kHighPerformance), 0u);
    QCOMPARE(f.power().writeAcValueIndex(ownPowerPlan(), kProcessor, kMinState, 7), 0u);
    requestOwnPlan(f.settings);
    QCOMPARE(f.power().schemeList().size(), schemes);
    QCOMPARE(f.ac(kMinState), 100u);
    QCOMPARE(activePlan(), ownPowerPlan());
    QCOMPARE(f.settings.value(QLatin1String(kPlanBeforeOwnKey)).toString(), powerPlanText(kHighPerformance));
    // Asked while the program's plan is active: the remembered plan stays.
    rememberPlanBeforeOwn(f.settings);
    QCOMPARE(f.settings.value(QLatin1String(kPlanBeforeOwnKey)).toString(), powerPlanText(kHighPerformance));
}

void TestPowerPlans::restore_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<bool>("deleteRemembered");
    QTest::addColumn<bool>("activationsFail");
    QTest::addColumn<bool>("ownActive");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QUuid>("activeAfter");
    QTest::addColumn<bool>("keyKept");

    const QString hp = powerPlanText(kHighPerformance);
    QTest::newRow("remembered plan back") << hp << false << false << true << int(PowerPlanRestore::Previous) << kHighPerformance << false;
    QTest::newRow("remembered plan deleted: Balanced")
        << hp << true << false << true << int(PowerPlanRestore::Balanced) << balancedPowerPlan() << false;
    QTest::newRow("remembered is the own plan: Balanced")
        << powerPlanText(ownPowerPlan()) << false << false << true << int(PowerPlanRestore::Balanced) << balancedPowerPlan() << false;
    QTest::newRow("nothing remembered: Balanced") << QString() << false << false << true << int(PowerPlanRestore::Balanced)
                                                  << balancedPowerPlan() << false;
    QTest::newRow("garbled: Balanced") << QStringLiteral("{not-a-guid}") << false << false << true << int(PowerPlanRestore::Balanced)
                                       << balancedPowerPlan() << false;
    QTest::newRow("no plan can be activated") << hp << false << true << true << int(PowerPlanRestore::Failed) << ownPowerPlan() << true;
    QTest::newRow("own plan no longer active") << hp << false << false << false << int(PowerPlanRestore::NotOwn) << balancedPowerPlan()
                                               << true;
}

void TestPowerPlans::restore()
{
    QFETCH(QString, remembered);
    QFETCH(bool, deleteRemembered);
    QFETCH(bool, activationsFail);
    QFETCH(bool, ownActive);
    QFETCH(int, outcome);
    QFETCH(QUuid, activeAfter);
    QFETCH(bool, keyKept);
    Fixture f;
    requestOwnPlan(f.settings);
    if (remembered.isEmpty())
        f.settings.remove(QLatin1String(kPlanBeforeOwnKey));
    else
        f.settings.setValue(QLatin1String(kPlanBeforeOwnKey), remembered);
    if (deleteRemembered)
        QVERIFY(f.power().deleteScheme(kHighPerformance));
    if (activationsFail)
        f.machine.sim().faults().add(powerFault("setActiveScheme"));
    if (!ownActive)
        f.power().setActiveSchemeDirect(balancedPowerPlan());

    const PowerPlanRestore result = restorePreviousPowerPlan(f.settings, ownPowerPlanActive().value_or(false));
    QCOMPARE(int(result), outcome);
    QCOMPARE(activePlan(), activeAfter);
    QCOMPARE(f.settings.contains(QLatin1String(kPlanBeforeOwnKey)), keyKept);

    // Only a plan really brought back is announced as the previous one.
    const BoosterNotice notice = powerPlanRestoreNotice(result);
    QCOMPARE(notice.en == QLatin1String("The previous power plan is active again."), result == PowerPlanRestore::Previous);
    QCOMPARE(notice.type, QString(result == PowerPlanRestore::Failed ? "error" : result == PowerPlanRestore::NotOwn ? "notice" : "success"));
    QVERIFY(!notice.pl.isEmpty());
}

void TestPowerPlans::classOneCopy()
{
    Fixture f;
    requestOwnPlan(f.settings);
    const QString synced = QLatin1String(kPCoresSyncedKey);

    // One efficiency class: nothing to copy, marked done.
    QVERIFY(!syncPCoreAcValues(f.settings, true, false, false));
    QVERIFY(f.settings.value(synced).toBool());
    QCOMPARE(f.ac(kMinState1), 5u);
    // Seen inactive once: the mark goes.
    QVERIFY(!syncPCoreAcValues(f.settings, false, false, true));
    QVERIFY(!f.settings.contains(synced));

    // Hybrid, one write refused: the others are copied, the mark stays off for a retry.
    const QString minCoresTarget = QStringLiteral("%1\\%2\\%3")
                                       .arg(powerPlanText(ownPowerPlan()), powerPlanText(kProcessor), powerPlanText(kMinCores1));
    f.machine.sim().faults().add(powerFault("writeAcValueIndex", minCoresTarget, 1));
    QVERIFY(syncPCoreAcValues(f.settings, true, false, true));
    QCOMPARE(f.ac(kMinState1), 100u);
    QCOMPARE(f.ac(kMinCores1), 10u);
    QVERIFY(!f.settings.value(synced).toBool());
    QCOMPARE(activePlan(), ownPowerPlan());
    // The retry completes it.
    QVERIFY(syncPCoreAcValues(f.settings, true, false, true));
    QCOMPARE(f.ac(kMinCores1), 100u);
    QVERIFY(f.settings.value(synced).toBool());
    // Done: nothing more without force; with force, equal values write nothing.
    QVERIFY(!syncPCoreAcValues(f.settings, true, false, true));
    QVERIFY(!syncPCoreAcValues(f.settings, true, true, true));
    QVERIFY(f.settings.value(synced).toBool());

    // A value that cannot be read skips its pair without counting as a failure.
    f.settings.remove(synced);
    QCOMPARE(f.power().writeAcValueIndex(ownPowerPlan(), kProcessor, kMinState1, 3), 0u);
    const QString minStateSource = QStringLiteral("%1\\%2\\%3")
                                       .arg(powerPlanText(ownPowerPlan()), powerPlanText(kProcessor), powerPlanText(kMinState));
    f.machine.sim().faults().add(powerFault("readAcValueIndex", minStateSource, 1));
    QVERIFY(!syncPCoreAcValues(f.settings, true, true, true));
    QCOMPARE(f.ac(kMinState1), 3u);
    QVERIFY(f.settings.value(synced).toBool());

    // Without the write function nothing is written and the mark stays off.
    f.settings.remove(synced);
    f.power().setMissingFunctions({QStringLiteral("PowerWriteACValueIndex")});
    QVERIFY(!syncPCoreAcValues(f.settings, true, true, true));
    QVERIFY(!f.settings.contains(synced));
}

QTEST_GUILESS_MAIN(TestPowerPlans)
#include "tst_powerplans.moc"
