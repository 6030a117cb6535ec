#include "features/core/Backend.h"
#include "features/quick/QuickPlan.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/QuickTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The one-click plan: the rows' states from the machine's facts, the protection and the time it
// takes, and the plan as the machine shows it.
class TestQuickPlan : public QObject
{
    Q_OBJECT

private slots:
    void planFromFacts_data();
    void planFromFacts();
    void narrowingToTheConfirmedItems();
    void planOnTheMachine();
    void battery_data();
    void battery();
    void refreshAndCatalogue();
    void machineReadOffTheGuiThread();
};

namespace {

// Every row can run: the catalogue tweaks found, reversible, registry values only, not applied;
// the steps applicable and low-risk. The machine-wide tweaks need a restore point.
QuickInputs allRunnable()
{
    QuickInputs inputs;
    inputs.catalogueLoaded = true;
    inputs.statusesKnown = true;
    for (const QuickPlanRow &row : quickPlanTable) {
        const QString id = QString::fromLatin1(row.id);
        if (isAdvancedItemId(id)) {
            inputs.steps.insert(id.mid(9), QuickStepFacts{true, true, false, false, false});
            continue;
        }
        const bool machineWide = id.startsWith("performance.") || id == "qol.taskbar.disable-news-and-interests";
        inputs.catalogue.insert(id, QuickTweakFacts{true, true, true, machineWide, false, machineWide, false, "default"});
    }
    return inputs;
}

// One letter per row in table order: r run, a active, b battery, u unavailable.
QString states(const QuickOptimizationPlan &plan)
{
    QString letters;
    for (const QuickPlanItem &item : plan.items)
        letters += "rabu"[int(item.state)];
    return letters;
}

} // namespace

void TestQuickPlan::planFromFacts_data()
{
    QTest::addColumn<QString>("facts");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QVariantMap>("expected");
    const QStringList all{"performance.config-mmcss",
                          "qol.disable-mouse-accel",
                          "qol.do-not-reduce-sounds",
                          "qol.taskbar.disable-news-and-interests",
                          "debloat.config-content-delivery",
                          "privacy.cloud.disable-suggest-ways-to-finish-setup",
                          "advanced.mmcss",
                          "advanced.netthrottle",
                          "advanced.aspm",
                          "advanced.usb"};
    QTest::newRow("catalogue not loaded yet")
        << "unloaded" << "uuuuuuuuuu"
        << QVariantMap{{"ready", false}, {"toRun", 0}, {"unavailable", 10}, {"runIds", QStringList()}, {"restorePoint", "none"},
                       {"restorePointReason", "recorded"}, {"estimateSec", 0}, {"catalogueUnavailable", true}};
    QTest::newRow("statuses not probed yet")
        << "noStatuses" << "rrrrrrrrrr" << QVariantMap{{"ready", false}, {"toRun", 0}, {"runIds", QStringList()}, {"estimateSec", 0}};
    QTest::newRow("everything in place")
        << "allApplied" << "aaaaaaaaaa"
        << QVariantMap{{"toRun", 0}, {"active", 10}, {"restorePoint", "none"}, {"restorePointReason", "recorded"}, {"estimateSec", 0}};
    QTest::newRow("everything to run") << "all" << "rrrrrrrrrr"
                                       << QVariantMap{{"ready", true}, {"toRun", 10}, {"runIds", all}, {"restorePoint", "hard"}, {"estimateSec", 55}};
    QTest::newRow("a battery") << "battery" << "rrrrbbrrrr"
                               << QVariantMap{{"toRun", 8}, {"skippedBattery", 2}, {"battery", true}, {"estimateSec", 53}};
    QTest::newRow("a battery, mouse already in place") << "batteryMouseApplied" << "rrrrbarrrr"
                                                        << QVariantMap{{"skippedBattery", 1}, {"active", 1}};
    QTest::newRow("user values only") << "userOnly" << "uuuuuruuur"
                                      << QVariantMap{{"toRun", 2}, {"restorePoint", "soft"}, {"estimateSec", 5}};
    QTest::newRow("user values only, no settings copy")
        << "userOnlySettingOff" << "uuuuuruuur" << QVariantMap{{"restorePoint", "none"}, {"restorePointReason", "settingOff"}, {"estimateSec", 2}};
    QTest::newRow("every original recorded") << "recorded" << "rrrrrrrrrr"
                                             << QVariantMap{{"restorePoint", "none"}, {"restorePointReason", "recorded"}, {"estimateSec", 10}};
    QTest::newRow("manual records") << "manual" << "rrrrrarrrr" << QVariantMap{{"manualRecords", 1}};
    QTest::newRow("steps neither applicable nor low-risk") << "stepsOut" << "rruurrrrrr" << QVariantMap{{"unavailable", 2}};
}

void TestQuickPlan::planFromFacts()
{
    QFETCH(QString, facts);
    QFETCH(QString, states);
    QFETCH(QVariantMap, expected);
    QuickInputs inputs = allRunnable();
    if (facts == "unloaded") {
        inputs = {};
    } else if (facts == "noStatuses") {
        inputs.statusesKnown = false;
    } else if (facts == "allApplied") {
        for (QuickTweakFacts &tweak : inputs.catalogue)
            tweak.status = "applied";
        for (QuickStepFacts &step : inputs.steps)
            step.allApplied = true;
    } else if (facts.startsWith("battery")) {
        inputs.battery = true;
        if (facts == "batteryMouseApplied")
            inputs.catalogue["qol.disable-mouse-accel"].status = "applied";
    } else if (facts.startsWith("userOnly")) {
        for (QuickStepFacts &step : inputs.steps)
            step.applicable = false;
        for (QuickTweakFacts &tweak : inputs.catalogue) {
            if (tweak.machineWide)
                tweak.found = false;
        }
        inputs.catalogue["qol.do-not-reduce-sounds"].registryOnly = false;
        inputs.catalogue["debloat.config-content-delivery"].reversible = false;
        inputs.restoreBeforeChanges = facts == "userOnly";
    } else if (facts == "recorded") {
        for (QuickTweakFacts &tweak : inputs.catalogue)
            tweak.originalsRecorded = true;
        for (QuickStepFacts &step : inputs.steps)
            step.originalsRecorded = true;
    } else if (facts == "manual") {
        inputs.catalogue["qol.do-not-reduce-sounds"].manualRecord = true;
        inputs.catalogue["qol.disable-mouse-accel"].manualRecord = true;
        inputs.catalogue["qol.disable-mouse-accel"].status = "applied";
    } else if (facts == "stepsOut") {
        inputs.steps["netthrottle"].applicable = false;
        inputs.steps["usb"].lowRisk = false;
    }
    const QuickOptimizationPlan plan = buildQuickPlan(inputs);
    QCOMPARE(::states(plan), states);
    const QVariantMap map = quickPlanToVariantMap(plan);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(map.value(it.key()) == it.value(), qPrintable(it.key() + ": " + map.value(it.key()).toString()));
    // The groups count their rows, also while the plan is not ready.
    int toRun = 0;
    for (const QVariant &group : map.value("groups").toList())
        toRun += group.toMap().value("toRun").toInt();
    QCOMPARE(toRun, int(states.count('r')));
    if (facts == "manual") {
        const QVariantList gaming = map.value("groups").toList().first().toMap().value("items").toList();
        QCOMPARE(gaming.at(5).toMap().value("manualRecord").toBool(), false); // active: no matter
        QCOMPARE(gaming.at(6).toMap().value("manualRecord").toBool(), true);
    }
}

void TestQuickPlan::narrowingToTheConfirmedItems()
{
    const QuickOptimizationPlan plan = buildQuickPlan(allRunnable());
    // Only values of the current user confirmed: the protection comes down to a settings copy.
    const QuickOptimizationPlan narrowed = narrowQuickPlan(plan, {"qol.disable-mouse-accel", "advanced.none", "QOL.DO-NOT-REDUCE-SOUNDS"});
    QCOMPARE(quickPlanRunIds(narrowed), QStringList{"qol.disable-mouse-accel"});
    QCOMPARE(narrowed.toRun, 1);
    QCOMPARE(narrowed.restorePoint, QuickRestorePoint::Soft);
    QCOMPARE(narrowed.items.size(), 1);
    const QuickOptimizationPlan steps = narrowQuickPlan(plan, {"advanced.usb", "advanced.mmcss"});
    QCOMPARE(quickPlanRunIds(steps), (QStringList{"advanced.mmcss", "advanced.usb"}));
    QCOMPARE(steps.restorePoint, QuickRestorePoint::Hard);
}

void TestQuickPlan::planOnTheMachine()
{
    TestMachine machine;
    machine.setElevated(true);
    Backend b;
    // Until the catalogue has loaded the plan only says that it is checking.
    QCOMPARE(b.quickOptimizationPlan(),
             (QVariantMap{{"ready", false}, {"checking", true}, {"toRun", 0}, {"groups", QVariantList()}}));
    b.reloadPlaybook();
    QVERIFY(QuickTestSupport::waitForPlan(b));
    const QVariantMap plan = b.quickOptimizationPlan();
    QCOMPARE(plan.value("runIds").toStringList(), QuickTestSupport::kRunIds);
    QCOMPARE(plan.value("restorePoint").toString(), QStringLiteral("hard"));
    QCOMPARE(plan.value("estimateSec").toInt(), 9 + 45);
    QCOMPARE(plan.value("unavailable").toInt(), 1);
    QCOMPARE(plan.value("needsAdmin").toBool(), false);
    QCOMPARE(plan.value("otherUser").toBool(), false);
    QCOMPARE(plan.value("catalogueUnavailable").toBool(), false);

    // The same facts publish nothing new.
    QSignalSpy changed(&b, &Backend::quickOptimizationPlanChanged);
    BackendTestAccess::rebuildQuickPlan(b);
    BackendTestAccess::rebuildQuickPlan(b);
    QCOMPARE(changed.size(), 0);
    machine.setElevated(false);
    b.refreshQuickOptimizationPlan();
    QVERIFY(b.quickOptimizationPlan().value("needsAdmin").toBool());
}

void TestQuickPlan::battery_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<int>("skipped");
    QTest::newRow("desktop") << "none" << 0;
    QTest::newRow("laptop") << "battery" << 2;
    QTest::newRow("desktop on a UPS") << "ups" << 0;
    QTest::newRow("capabilities unreadable, no battery") << "statusOnly" << 0;
    QTest::newRow("nothing readable") << "unreadable" << 2;
}

void TestQuickPlan::battery()
{
    QFETCH(QString, machine);
    QFETCH(int, skipped);
    TestMachine m;
    m.setElevated(true);
    if (machine == "battery" || machine == "ups")
        m.sim().simPower().setBattery(true, machine == "ups");
    if (machine == "statusOnly" || machine == "unreadable")
        m.sim().faults().add({"power", "getPwrCapabilities", {}, 5, 0, 0, {}, {}, -1});
    if (machine == "unreadable")
        m.sim().faults().add({"power", "getSystemPowerStatus", {}, 5, 0, 0, {}, {}, -1});
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    const QVariantMap plan = b->quickOptimizationPlan();
    QCOMPARE(plan.value("skippedBattery").toInt(), skipped);
    QCOMPARE(plan.value("battery").toBool(), skipped > 0);
    QCOMPARE(plan.value("runIds").toStringList().contains("advanced.aspm"), skipped == 0);
}

void TestQuickPlan::refreshAndCatalogue()
{
    TestMachine machine;
    machine.setElevated(true);
    Backend b;
    // The start-up's own reload and probe are over first, so that the probes seen are the test's.
    QSignalSpy started(&b, &Backend::quickOptimizationChanged);
    QVERIFY(started.wait(kPatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(!BackendTestAccess::tweakStatusProbeRunning(b), kPatienceMs);
    b.reloadPlaybook();
    QVERIFY(BackendTestAccess::tweakStatusProbeRunning(b));
    // Asked while a probe runs: "checking" until the rerun's answer is in.
    b.refreshQuickOptimizationPlan();
    QVERIFY(QuickTestAccess::quickPlanRefreshPending(b));
    QVERIFY(b.quickOptimizationPlan().value("checking").toBool());
    QVERIFY(QuickTestSupport::waitForPlan(b));
    QVERIFY(!QuickTestAccess::quickPlanRefreshPending(b));

    // During a run no probe starts.
    *BackendTestAccess::flag(b, "quickOptimizing") = true;
    b.refreshQuickOptimizationPlan();
    QVERIFY(!BackendTestAccess::tweakStatusProbeRunning(b));
    *BackendTestAccess::flag(b, "quickOptimizing") = false;

    // A catalogue that yields nothing: unavailable, not checking.
    QTemporaryDir empty;
    b.engine().setCatalogueFolderForTesting(empty.path());
    b.reloadPlaybook();
    QVERIFY(b.quickOptimizationPlan().value("catalogueUnavailable").toBool());
    QVERIFY(!b.quickOptimizationPlan().value("checking").toBool());
}

// What the plan reads of the machine (here a registry value of the game scheduling step) is read
// on a worker: held until the GUI thread itself lets it go, the read does not hold the plan's
// requester.
void TestQuickPlan::machineReadOffTheGuiThread()
{
    TestMachine machine;
    machine.setElevated(true);
    Backend b;
    // The start-up's own reload and probes are over first.
    QSignalSpy settled(&b, &Backend::quickOptimizationChanged);
    QVERIFY(settled.wait(kPatienceMs));
    QVERIFY(QuickTestSupport::waitForPlan(b));
    QTRY_VERIFY_WITH_TIMEOUT(!BackendTestAccess::tweakStatusProbeRunning(b), kPatienceMs);

    const QString gate = machine.root() + QStringLiteral("/plan-gate");
    QFile(gate).open(QIODevice::WriteOnly);
    machine.sim().faults().add({"registry", "queryValue",
                                "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games\\GPU Priority",
                                0, 600000, 0, {}, {}, 1, gate});
    bool released = false;
    QTimer::singleShot(0, this, [&] {
        released = QFile::remove(gate);
    });
    QSignalSpy published(&b, &Backend::quickOptimizationPlanChanged);
    b.refreshQuickOptimizationPlan();
    // Checking until the fresh read is in, whose answer the GUI thread's release let through.
    QVERIFY(b.quickOptimizationPlan().value("checking").toBool());
    QVERIFY(QuickTestSupport::waitForPlan(b));
    QVERIFY(released);
    QVERIFY(!machine.sim().faults().has("registry"));
    QVERIFY(!published.isEmpty());
    QCOMPARE(b.quickOptimizationPlan().value("runIds").toStringList(), QuickTestSupport::kRunIds);
}

QTEST_GUILESS_MAIN(TestQuickPlan)
#include "tst_quickplan.moc"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"
