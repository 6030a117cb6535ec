// The background-process tuner on a simulated machine: what it takes over and what it leaves,
// giving back only what is still its own, children that inherited a lowered value, the journal
// written before any change, the back-off of refused processes and what this Windows supports.
#include "features/booster/ProcessTuner.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "tests/support/BoosterTestSupport.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

using namespace platform;
using namespace BoosterTestSupport;

using PlaybookTestSupport::fault;

class TestProcessTuner : public QObject
{
    Q_OBJECT

private slots:
    void takesOverOnlyWindowsDefaults_data();
    void takesOverOnlyWindowsDefaults();
    void givesBackOnlyWhatIsStillItsOwn();
    void releaseKeepsOnlyRunningRequestedProcesses();
    void switchingQualityOfServiceInOnePass();
    void inheritedLoweringIsAdoptedAndGivenBack();
    void descendantsArePutBackWithTheirParent();
    void unwritableJournalChangesNothing();
    void failedWriteWithdrawsItsClaim();
    void refusedProcessesWaitThirtySeconds();
    void windowsSupport_data();
    void windowsSupport();
    void statusCountsOnlyWhatIsInEffect();
};

namespace {

// One letter per setting the tuner holds afterwards: p priority, q QoS, m memory; "-" for none.
QString held(const ProcessTuner &tuner, quint32 pid)
{
    const auto it = tuner.table().constFind(pid);
    if (it == tuner.table().cend())
        return QStringLiteral("-");
    QString letters;
    if (it->priorityHeld)
        letters += QLatin1Char('p');
    if (it->qosHeld)
        letters += QLatin1Char('q');
    if (it->memoryHeld)
        letters += QLatin1Char('m');
    return letters.isEmpty() ? QStringLiteral("-") : letters;
}

void setManualClock(TestMachine &machine)
{
    machine.sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch(), 50000000);
}

} // namespace

void TestProcessTuner::takesOverOnlyWindowsDefaults_data()
{
    QTest::addColumn<quint32>("priority");
    QTest::addColumn<quint32>("control");
    QTest::addColumn<quint32>("memory");
    QTest::addColumn<bool>("isGame");
    QTest::addColumn<QString>("held");
    QTest::addColumn<quint32>("priorityAfter");
    QTest::addColumn<quint32>("stateAfter");
    QTest::addColumn<quint32>("memoryAfter");

    const quint32 normal = PriorityClass::Normal;
    QTest::newRow("defaults: all three") << normal << 0u << 5u << false << "pqm" << PriorityClass::BelowNormal << 1u << 2u;
    QTest::newRow("the game: raised, never throttled") << normal << 0u << 5u << true << "pq" << PriorityClass::AboveNormal << 0u << 5u;
    QTest::newRow("high class stays") << PriorityClass::High << 0u << 5u << false << "qm" << PriorityClass::High << 1u << 2u;
    QTest::newRow("idle class stays") << PriorityClass::Idle << 0u << 5u << false << "qm" << PriorityClass::Idle << 1u << 2u;
    QTest::newRow("realtime class stays") << PriorityClass::Realtime << 0u << 5u << false << "qm" << PriorityClass::Realtime << 1u << 2u;
    QTest::newRow("above normal stays") << PriorityClass::AboveNormal << 0u << 5u << false << "qm" << PriorityClass::AboveNormal << 1u << 2u;
    QTest::newRow("somebody's below normal stays") << PriorityClass::BelowNormal << 0u << 5u << false << "qm" << PriorityClass::BelowNormal
                                                   << 1u << 2u;
    QTest::newRow("explicit throttling stays") << normal << 1u << 5u << false << "pm" << PriorityClass::BelowNormal << 0u << 2u;
    QTest::newRow("memory priority 3 stays") << normal << 0u << 3u << false << "pq" << PriorityClass::BelowNormal << 1u << 3u;
    QTest::newRow("nothing to take over") << PriorityClass::High << 1u << 1u << false << "-" << PriorityClass::High << 0u << 1u;
}

void TestProcessTuner::takesOverOnlyWindowsDefaults()
{
    QFETCH(quint32, priority);
    QFETCH(quint32, control);
    QFETCH(quint32, memory);
    QFETCH(bool, isGame);
    QFETCH(QString, held);
    QFETCH(quint32, priorityAfter);
    QFETCH(quint32, stateAfter);
    QFETCH(quint32, memoryAfter);
    TestMachine machine;
    const quint32 pid = startWith(machine, QStringLiteral("C:\\Apps\\app.exe"), priority, control, memory);
    {
        ProcessTuner tuner(journalPath(machine));
        tuner.recoverJournal();
        tuner.applyRequests({isGame ? game(pid) : background(pid, true)});
        QCOMPARE(::held(tuner, pid), held);
        const sim::SimProcessFacts after = facts(machine, pid);
        QCOMPARE(after.priorityClass, priorityAfter);
        QCOMPARE(after.throttleState, stateAfter);
        QCOMPARE(after.memoryPriority, memoryAfter);
        // The journal lists exactly what is held; a pass that claims nothing writes nothing.
        if (held == QLatin1String("-"))
            QVERIFY(!journalExists(machine));
        else
            QCOMPARE(journal(machine).size(), 1);
    }
    // The end of the tuner gives everything back.
    const sim::SimProcessFacts restored = facts(machine, pid);
    QCOMPARE(restored.priorityClass, priority);
    QCOMPARE(restored.throttleControl, control);
    QCOMPARE(restored.memoryPriority, memory);
    // A journal of no claims, or none at all where the tuner never held one.
    if (held == QLatin1String("-"))
        QVERIFY(!journalExists(machine));
    else
        QCOMPARE(journal(machine), QJsonArray());
    QCOMPARE(machine.sim().simProcesses().openHandleCount(), 0);
}

void TestProcessTuner::givesBackOnlyWhatIsStillItsOwn()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 pid = sim.startProcess(QStringLiteral("C:\\Apps\\chrome.exe"));
    ProcessTuner tuner(journalPath(machine));
    tuner.applyRequests({background(pid, true)});
    QCOMPARE(::held(tuner, pid), QStringLiteral("pqm"));
    // Another tool changes the class and the memory priority meanwhile.
    sim.updateProcess(pid, [](sim::SimProcessFacts &p) {
        p.priorityClass = PriorityClass::High;
        p.memoryPriority = 4;
    });
    tuner.releaseExcept({});
    QCOMPARE(::held(tuner, pid), QStringLiteral("-"));
    const sim::SimProcessFacts after = facts(machine, pid);
    QCOMPARE(after.priorityClass, PriorityClass::High);
    QCOMPARE(after.memoryPriority, 4u);
    QCOMPARE(after.throttleControl, 0u); // still the tuner's: handed back to the system
    QCOMPARE(journal(machine), QJsonArray());
}

void TestProcessTuner::releaseKeepsOnlyRunningRequestedProcesses()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 kept = sim.startProcess(QStringLiteral("C:\\Apps\\a.exe"));
    const quint32 dropped = sim.startProcess(QStringLiteral("C:\\Apps\\b.exe"));
    const quint32 ended = sim.startProcess(QStringLiteral("C:\\Apps\\c.exe"));
    ProcessTuner tuner(journalPath(machine));
    tuner.applyRequests({background(kept, false), background(dropped, false), background(ended, false)});
    sim.endProcess(ended);
    tuner.releaseExcept({kept, ended});
    QCOMPARE(::held(tuner, kept), QStringLiteral("p"));
    QCOMPARE(::held(tuner, dropped), QStringLiteral("-"));
    QCOMPARE(::held(tuner, ended), QStringLiteral("-"));
    QCOMPARE(facts(machine, dropped).priorityClass, PriorityClass::Normal);
    QCOMPARE(journal(machine).size(), 1);
    QCOMPARE(journal(machine).at(0).toObject().value("pid").toInteger(), qint64(kept));
    QCOMPARE(sim.openHandleCount(), 1);
}

void TestProcessTuner::switchingQualityOfServiceInOnePass()
{
    TestMachine machine;
    const quint32 pid = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Apps\\onedrive.exe"));
    setManualClock(machine);
    ProcessTuner tuner(journalPath(machine));
    tuner.applyRequests({background(pid, true)});
    QCOMPARE(facts(machine, pid).throttleState, 1u);
    // Asked for high quality of service instead: EcoQoS is given back and the new state set at
    // once, the request having changed.
    tuner.applyRequests({{pid, PriorityClass::BelowNormal, 1, true, 0}});
    QCOMPARE(facts(machine, pid).throttleControl, 1u);
    QCOMPARE(facts(machine, pid).throttleState, 0u);
    QVERIFY(tuner.holdsQos(pid, 1));
    QVERIFY(!tuner.holdsQos(pid, 2));
    // Efficiency helpers switched off: throttling and memory given back, the class kept.
    tuner.applyRequests({background(pid, false)});
    QCOMPARE(::held(tuner, pid), QStringLiteral("p"));
    QCOMPARE(facts(machine, pid).throttleControl, 0u);
    QCOMPARE(facts(machine, pid).memoryPriority, 5u);
    QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::BelowNormal);
}

void TestProcessTuner::inheritedLoweringIsAdoptedAndGivenBack()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 parent = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    ProcessTuner tuner(journalPath(machine));
    tuner.applyRequests({background(parent, true)});
    // The lowered helper starts a child: Windows hands it the lowered class and memory priority.
    const quint32 child = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"), parent);
    QCOMPARE(facts(machine, child).priorityClass, PriorityClass::BelowNormal);
    // A write the tuner made to the child would fail: an adopted claim needs none.
    machine.sim().faults().add(fault(QStringLiteral("process"), QStringLiteral("setPriorityClass"), win32::AccessDenied, QStringLiteral("C:\\Steam"), 1));
    tuner.applyRequests({background(parent, true), background(child, true, parent)});
    QCOMPARE(::held(tuner, child), QStringLiteral("pqm"));
    QCOMPARE(tuner.table().value(child).priorityTime, facts(machine, child).created);
    QCOMPARE(tuner.table().value(child).memoryTime, facts(machine, child).created);
    machine.sim().faults().clear();
    tuner.restoreAll();
    QCOMPARE(facts(machine, child).priorityClass, PriorityClass::Normal);
    QCOMPARE(facts(machine, child).memoryPriority, 5u);
    QCOMPARE(facts(machine, parent).priorityClass, PriorityClass::Normal);
}

void TestProcessTuner::descendantsArePutBackWithTheirParent()
{
    TestMachine machine;
    setManualClock(machine);
    auto &sim = machine.sim().simProcesses();
    const quint32 parent = sim.startProcess(QStringLiteral("C:\\Apps\\launcher.exe"));
    // Started before the lowering, and lowered by somebody else: never touched.
    const quint32 older = startWith(machine, QStringLiteral("C:\\Apps\\older.exe"), PriorityClass::BelowNormal, 0, 5, parent);
    machine.sim().simClock().advance(1000);
    ProcessTuner tuner(journalPath(machine));
    tuner.applyRequests({background(parent, true)});
    machine.sim().simClock().advance(1000);
    const quint32 child = sim.startProcess(QStringLiteral("C:\\Apps\\child.exe"), parent);
    const quint32 grandchild = sim.startProcess(QStringLiteral("C:\\Apps\\grandchild.exe"), child);
    // A child somebody raised since keeps its class.
    const quint32 raised = sim.startProcess(QStringLiteral("C:\\Apps\\raised.exe"), parent);
    sim.updateProcess(raised, [](sim::SimProcessFacts &p) { p.priorityClass = PriorityClass::High; });
    // The released parent has already ended: its descendants are still put back.
    sim.endProcess(parent);
    tuner.releaseExcept({});
    QCOMPARE(facts(machine, child).priorityClass, PriorityClass::Normal);
    QCOMPARE(facts(machine, child).memoryPriority, 5u);
    QCOMPARE(facts(machine, grandchild).priorityClass, PriorityClass::Normal);
    QCOMPARE(facts(machine, grandchild).memoryPriority, 5u);
    QCOMPARE(facts(machine, raised).priorityClass, PriorityClass::High);
    QCOMPARE(facts(machine, raised).memoryPriority, 5u);
    QCOMPARE(facts(machine, older).priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(sim.openHandleCount(), 0);
}

void TestProcessTuner::unwritableJournalChangesNothing()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 pid = sim.startProcess(QStringLiteral("C:\\Apps\\app.exe"));
    const quint32 game = sim.startProcess(QStringLiteral("C:\\Games\\cs2.exe"));
    ProcessTuner tuner(journalPath(machine));
    tuner.recoverJournal();
    // A folder stands where the journal would be written. (One there at the start would be
    // damage, kept aside by the recovery.)
    QVERIFY(QDir().mkpath(journalPath(machine)));
    tuner.applyRequests({background(pid, true), BoosterTestSupport::game(game)});
    QVERIFY(tuner.table().isEmpty());
    QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::Normal);
    QCOMPARE(facts(machine, pid).throttleControl, 0u);
    QCOMPARE(facts(machine, pid).memoryPriority, 5u);
    QCOMPARE(facts(machine, game).priorityClass, PriorityClass::Normal);
    QCOMPARE(sim.openHandleCount(), 0);
}

void TestProcessTuner::failedWriteWithdrawsItsClaim()
{
    TestMachine machine;
    const QString image = QStringLiteral("C:\\Apps\\guarded.exe");
    const quint32 pid = machine.sim().simProcesses().startProcess(image);
    machine.sim().faults().add(fault(QStringLiteral("process"), QStringLiteral("setMemoryPriority"), win32::AccessDenied, image));
    ProcessTuner tuner(journalPath(machine));
    tuner.applyRequests({background(pid, true)});
    QCOMPARE(::held(tuner, pid), QStringLiteral("pq"));
    const QJsonObject record = journal(machine).at(0).toObject();
    QVERIFY(record.contains("priority"));
    QVERIFY(!record.contains("mem"));
    QCOMPARE(facts(machine, pid).memoryPriority, 5u);
}

void TestProcessTuner::refusedProcessesWaitThirtySeconds()
{
    TestMachine machine;
    const QString image = QStringLiteral("C:\\Apps\\protected.exe");
    const quint32 pid = machine.sim().simProcesses().startProcess(image);
    setManualClock(machine);
    machine.sim().faults().add(fault(QStringLiteral("process"), QStringLiteral("open"), win32::AccessDenied, image, 1));
    ProcessTuner tuner(journalPath(machine));
    tuner.applyRequests({background(pid, false)});
    QVERIFY(tuner.refused().contains(pid));
    machine.sim().simClock().advance(29999);
    tuner.applyRequests({background(pid, false)});
    QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::Normal);
    // Another request is tried at once.
    tuner.applyRequests({background(pid, true)});
    QCOMPARE(::held(tuner, pid), QStringLiteral("pqm"));
    QVERIFY(!tuner.refused().contains(pid));

    // A process with nothing to take over waits as well, also once tracked processes change.
    const quint32 busy = startWith(machine, QStringLiteral("C:\\Apps\\busy.exe"), PriorityClass::High);
    tuner.applyRequests({background(busy, false)});
    QVERIFY(tuner.refused().contains(busy));
    machine.sim().simProcesses().updateProcess(busy, [](sim::SimProcessFacts &p) { p.priorityClass = PriorityClass::Normal; });
    tuner.applyRequests({background(busy, false)});
    QCOMPARE(facts(machine, busy).priorityClass, PriorityClass::Normal);
    machine.sim().simClock().advance(30000);
    tuner.applyRequests({background(busy, false)});
    QCOMPARE(facts(machine, busy).priorityClass, PriorityClass::BelowNormal);
    // Refusals outside the kept set are forgotten.
    tuner.applyRequests({background(startWith(machine, QStringLiteral("C:\\Apps\\x.exe"), PriorityClass::Idle), false)});
    tuner.releaseExcept({pid});
    QVERIFY(tuner.refused().isEmpty());
}

void TestProcessTuner::windowsSupport_data()
{
    QTest::addColumn<quint32>("build");
    QTest::addColumn<bool>("throttlingOff");
    QTest::addColumn<QString>("status");
    QTest::addColumn<quint32>("helperControl");
    QTest::addColumn<quint32>("gameControl");
    QTest::newRow("Windows 11") << 22631u << false << "ok" << 1u << 1u;
    QTest::newRow("Windows 10: high QoS only") << 19045u << false << "noEco" << 0u << 1u;
    QTest::newRow("before 1709: none") << 15063u << false << "unsupported" << 0u << 0u;
    QTest::newRow("switched off for the system") << 22631u << true << "systemOff" << 0u << 0u;
}

void TestProcessTuner::windowsSupport()
{
    QFETCH(quint32, build);
    QFETCH(bool, throttlingOff);
    QFETCH(QString, status);
    QFETCH(quint32, helperControl);
    QFETCH(quint32, gameControl);
    sim::SimMachine::Options options;
    options.build = build;
    TestMachine machine(options);
    if (throttlingOff) {
        const QString key = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Power\\PowerThrottling");
        machine.setElevated(true);
        QCOMPARE(registry().createKey(RegHive::LocalMachine, key, RegAccess::AllAccess), 0L);
        QCOMPARE(registry().setValue(RegHive::LocalMachine, key, "PowerThrottlingOff", RegValue::fromDword(1)), 0L);
        machine.setElevated(false);
    }
    auto &sim = machine.sim().simProcesses();
    const quint32 helper = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    const quint32 gamePid = sim.startProcess(QStringLiteral("C:\\Games\\cs2.exe"));
    ProcessTuner tuner(journalPath(machine));
    QCOMPARE(tuner.shieldStatus(), status);
    tuner.applyRequests({background(helper, true), game(gamePid)});
    QCOMPARE(facts(machine, helper).throttleControl, helperControl);
    QCOMPARE(facts(machine, gamePid).throttleControl, gameControl);
    QCOMPARE(facts(machine, helper).priorityClass, PriorityClass::BelowNormal);

    // Memory priority that cannot be read on this system is never asked for.
    const QString own = sim::SimProcesses::hostImagePath(quint32(QCoreApplication::applicationPid()));
    machine.sim().faults().add(fault(QStringLiteral("process"), QStringLiteral("memoryPriority"), win32::InvalidParameter, own));
    ProcessTuner withoutMemory(journalPath(machine) + QStringLiteral(".2"));
    QVERIFY(!withoutMemory.memoryPrioritySupported());
    QVERIFY(!withoutMemory.normalised(background(helper, true)).lowMemoryPriority);
}

void TestProcessTuner::statusCountsOnlyWhatIsInEffect()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 gamePid = sim.startProcess(QStringLiteral("C:\\Games\\cs2.exe"));
    const quint32 a = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    const quint32 b = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    const quint32 c = sim.startProcess(QStringLiteral("C:\\Apps\\spotify.exe"));
    ProcessTuner tuner(journalPath(machine));
    tuner.applyRequests({game(gamePid), background(a, true), background(b, true), background(c, false)});
    QCOMPARE(tuner.status(gamePid), (TunerStatus{true, true, 3, 2, 2}));
    // An ended process and a changed memory priority no longer count.
    sim.endProcess(a);
    sim.updateProcess(b, [](sim::SimProcessFacts &p) { p.memoryPriority = 3; });
    QCOMPARE(tuner.status(gamePid), (TunerStatus{true, true, 2, 1, 0}));
    QVERIFY(!tuner.holdsPriority(a, PriorityClass::BelowNormal));
    // "smooth": the game's class is left alone while its QoS is held.
    tuner.applyRequests({game(gamePid, false)});
    QCOMPARE(tuner.status(gamePid).gamePriorityApplied, false);
    QCOMPARE(tuner.status(gamePid).gameQosApplied, true);
}

QTEST_GUILESS_MAIN(TestProcessTuner)
#include "tst_processtuner.moc"
