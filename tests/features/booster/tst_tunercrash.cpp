// The process-tuning journal across a crash: a helper process tunes processes of the simulated
// machine and is killed right after the journal was saved or right after the processes were
// changed; the next start of the tuner must give back exactly what was changed and touch nothing
// the journal does not name.
#include "features/booster/ProcessTuner.h"
#include "platform/Machine.h"
#include "tests/support/BoosterTestSupport.h"
#include "tests/support/Patience.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QJsonObject>
#include <QTest>

using namespace platform;
using namespace BoosterTestSupport;

class TestTunerCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedAfterTheSaveBeforeTheChange();
    void killedAfterTheChange();
    void reusedPidIsLeftAlone();
    void unwritableJournalChangesNothing();
};

namespace {

ProcessGroup::Run runHelper(TestMachine &machine, const QList<quint32> &pids, const QString &killAt)
{
    QStringList ids;
    for (quint32 pid : pids)
        ids.append(QString::number(pid));
    return ProcessGroup::runToEnd(QStringLiteral("tuner_crash_helper"),
                                  {QStringLiteral("--machine-root=") + machine.root(), QStringLiteral("--pids=") + ids.join(QLatin1Char(',')),
                                   QStringLiteral("--kill=") + killAt},
                                  machine.sim().childProcessEnvironment());
}

bool untouched(const sim::SimProcessFacts &p)
{
    return p.priorityClass == PriorityClass::Normal && p.throttleControl == 0 && p.memoryPriority == MemoryPriority::Normal;
}

} // namespace

void TestTunerCrash::killedAfterTheSaveBeforeTheChange()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 helper = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    // Lowered by somebody else and named by no journal.
    const quint32 other = startWith(machine, QStringLiteral("C:\\Apps\\other.exe"), PriorityClass::BelowNormal);
    const ProcessGroup::Run run = runHelper(machine, {helper}, QStringLiteral("save"));
    QVERIFY2(run.killed && run.groupGone, run.output.constData());
    QCOMPARE(run.output, QByteArray("saved\n"));
    // The journal lists the claim; the process was never changed.
    QCOMPARE(journal(machine).size(), 1);
    QVERIFY(journal(machine).at(0).toObject().contains("mem"));
    QVERIFY(untouched(facts(machine, helper)));

    ProcessTuner tuner(journalPath(machine));
    tuner.recoverJournal();
    QVERIFY(untouched(facts(machine, helper)));
    QCOMPARE(facts(machine, other).priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(journal(machine), QJsonArray());
    QVERIFY(tuner.table().isEmpty());
}

void TestTunerCrash::killedAfterTheChange()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 first = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    const quint32 second = sim.startProcess(QStringLiteral("C:\\Apps\\onedrive.exe"));
    const ProcessGroup::Run run = runHelper(machine, {first, second}, QStringLiteral("change"));
    QVERIFY2(run.killed && run.groupGone, run.output.constData());
    for (quint32 pid : {first, second}) {
        QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::BelowNormal);
        QCOMPARE(facts(machine, pid).throttleState, 1u);
        QCOMPARE(facts(machine, pid).memoryPriority, MemoryPriority::Low);
    }
    // The user raised one of them meanwhile: that class is theirs now.
    sim.updateProcess(second, [](sim::SimProcessFacts &p) { p.priorityClass = PriorityClass::High; });

    ProcessTuner tuner(journalPath(machine));
    tuner.recoverJournal();
    QVERIFY(untouched(facts(machine, first)));
    QCOMPARE(facts(machine, second).priorityClass, PriorityClass::High);
    QCOMPARE(facts(machine, second).throttleControl, 0u);
    QCOMPARE(facts(machine, second).memoryPriority, MemoryPriority::Normal);
    QCOMPARE(journal(machine), QJsonArray());
}

void TestTunerCrash::reusedPidIsLeftAlone()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 pid = sim.startProcess(QStringLiteral("C:\\Apps\\dropbox.exe"));
    const ProcessGroup::Run run = runHelper(machine, {pid}, QStringLiteral("change"));
    QVERIFY2(run.killed && run.groupGone, run.output.constData());
    // The lowered process ends and its id goes to a new one, which its own program runs lowered.
    sim.startProcessWithId(pid, QStringLiteral("C:\\Apps\\backup.exe"));
    sim.updateProcess(pid, [](sim::SimProcessFacts &p) {
        p.priorityClass = PriorityClass::BelowNormal;
        p.throttleControl = 1;
        p.throttleState = 1;
        p.memoryPriority = MemoryPriority::Low;
    });

    ProcessTuner tuner(journalPath(machine));
    tuner.recoverJournal();
    const sim::SimProcessFacts after = facts(machine, pid);
    QCOMPARE(after.priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(after.throttleState, 1u);
    QCOMPARE(after.memoryPriority, MemoryPriority::Low);
    QCOMPARE(journal(machine), QJsonArray());
}

void TestTunerCrash::unwritableJournalChangesNothing()
{
    TestMachine machine;
    const quint32 pid = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Apps\\chrome.exe"));
    QVERIFY(QDir().mkpath(journalPath(machine)));
    const ProcessGroup::Run run = runHelper(machine, {pid}, QStringLiteral("change"));
    QVERIFY2(run.killed && run.groupGone, run.output.constData());
    QVERIFY(!run.output.contains("saved"));
    QVERIFY(untouched(facts(machine, pid)));
}

QTEST_GUILESS_MAIN(TestTunerCrash)
#include "tst_tunercrash.moc"
