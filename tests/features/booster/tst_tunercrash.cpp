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
#include <QFile>
#include <QJsonObject>
#include <QSet>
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
    void damagedJournalAfterTheChange_data();
    void damagedJournalAfterTheChange();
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
    // A file where the journal's folder should be: nothing can be written there. (A folder in
    // the journal's own place would be damage, kept aside by the recovery.)
    const QString folder = QFileInfo(journalPath(machine)).path();
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ProcessGroup::Run run = runHelper(machine, {pid}, QStringLiteral("change"));
    QVERIFY2(run.killed && run.groupGone, run.output.constData());
    QVERIFY(!run.output.contains("saved"));
    QVERIFY(untouched(facts(machine, pid)));
}

void TestTunerCrash::damagedJournalAfterTheChange_data()
{
    QTest::addColumn<QString>("damage");
    for (const char *damage : {"cut at half", "cut mid-record", "random bytes", "emptied", "a folder"})
        QTest::newRow(damage) << QString::fromLatin1(damage);
}

// The journal of a run that was killed mid-boost is damaged at rest: what its whole records
// still say is given back, and so is every process the booster lowers or raises that still
// carries exactly what the tuner sets. Nothing else is touched, and the damage is told.
void TestTunerCrash::damagedJournalAfterTheChange()
{
    QFETCH(QString, damage);
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 helper = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    const quint32 sync = sim.startProcess(QStringLiteral("C:\\Apps\\onedrive.exe"));
    const quint32 raisedByUser = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    const ProcessGroup::Run run = runHelper(machine, {helper, sync, raisedByUser}, QStringLiteral("change"));
    QVERIFY2(run.killed && run.groupGone, run.output.constData());
    sim.updateProcess(raisedByUser, [](sim::SimProcessFacts &p) { p.priorityClass = PriorityClass::High; });
    // The game the run raised, and processes somebody else runs lowered.
    const quint32 game = startWith(machine, QStringLiteral("C:\\Games\\cs2.exe"), PriorityClass::AboveNormal, 1);
    const quint32 other = startWith(machine, QStringLiteral("C:\\Apps\\other.exe"), PriorityClass::BelowNormal, 1, MemoryPriority::Low);
    const quint32 notKilled = startWith(machine, QStringLiteral("C:\\Apps\\spotify.exe"), PriorityClass::BelowNormal);

    const QString path = journalPath(machine);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    QByteArray damaged;
    if (damage == QLatin1String("cut at half"))
        damaged = text.left(text.size() / 2);
    else if (damage == QLatin1String("cut mid-record"))
        damaged = text.left(text.indexOf("},{") + 12);
    else if (damage == QLatin1String("random bytes"))
        damaged = QByteArray::fromHex("5b7bfe01c2873d0a99");
    if (damage == QLatin1String("a folder")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
    }

    ProcessTuner tuner(path);
    QList<StateFileProblem> problems;
    tuner.setStateFileReporter([&problems](const StateFileProblem &problem) { problems.append(problem); });
    const QSet<QString> lowered{QStringLiteral("steamwebhelper"), QStringLiteral("onedrive")};
    tuner.recoverJournal({[&](const QString &name) { return lowered.contains(name); },
                          [](const QString &name) { return name == QLatin1String("cs2"); }});
    QVERIFY(tuner.journalDamagedAtRecovery());
    QVERIFY(untouched(facts(machine, helper)));
    QVERIFY(untouched(facts(machine, sync)));
    QVERIFY(untouched(facts(machine, game)));
    // What the user or another program set stays theirs.
    QCOMPARE(facts(machine, raisedByUser).priorityClass, PriorityClass::High);
    QCOMPARE(facts(machine, other).priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(facts(machine, other).memoryPriority, MemoryPriority::Low);
    QCOMPARE(facts(machine, notKilled).priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(journal(machine), QJsonArray());
    QVERIFY(tuner.table().isEmpty());
    QCOMPARE(sim.openHandleCount(), 0);
    // The damaged journal is kept, and told once.
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().path, path);
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".bad")));
}

QTEST_GUILESS_MAIN(TestTunerCrash)
#include "tst_tunercrash.moc"
