// The process-tuning journal: what its reader accepts, and what the next start does with the
// claims a run left behind: gives back what is still the tuner's, leaves alone every process the
// journal does not name as it is (an id given to a new process, a value changed since), and
// rewrites the file with what could not be given back.
#include "features/booster/ProcessTuner.h"
#include "features/booster/ProcessTuningJournal.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"
#include "tests/support/BoosterTestSupport.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace platform;
using namespace BoosterTestSupport;

using PlaybookTestSupport::fault;

class TestTuningJournal : public QObject
{
    Q_OBJECT

private slots:
    void reader_data();
    void reader();
    void writtenClaimsReadBack();
    void noFileChangesNothing();
    void damagedFileIsReplaced_data();
    void damagedFileIsReplaced();
    void recovery_data();
    void recovery();
    void duplicatePidCountsOnce();
    void failedGiveBackStaysForTheNextStart();
    void claimTimesDecideWhichChildrenArePutBack_data();
    void claimTimesDecideWhichChildrenArePutBack();
    void missingFolderIsCreated();
};

namespace {

void writeJournal(TestMachine &machine, const QByteArray &text)
{
    QFile file(journalPath(machine));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray record(quint32 pid, quint64 created, const QByteArray &claims)
{
    return "{\"v\":2,\"pid\":" + QByteArray::number(pid) + ",\"created\":\"" + QByteArray::number(created) + "\"," + claims + "}";
}

const QByteArray kLowered = "\"priority\":{\"o\":32,\"a\":16384,\"t\":\"0\"}";
const QByteArray kLowMemory = "\"mem\":{\"o\":5,\"a\":2,\"t\":\"0\"}";

} // namespace

void TestTuningJournal::reader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("skipped");
    const QByteArray p = kLowered;
    QTest::newRow("empty array") << QByteArray("[]") << false << 0 << 0;
    QTest::newRow("object") << QByteArray("{}") << true << 0 << 0;
    QTest::newRow("not JSON") << QByteArray("garbage\x01") << true << 0 << 0;
    QTest::newRow("empty file") << QByteArray() << true << 0 << 0;
    QTest::newRow("all three claims") << "[" + record(8, 5, p + ",\"qos\":{\"o\":[0,0],\"a\":[1,1]}," + kLowMemory) + "]" << false << 1 << 0;
    QTest::newRow("version 1 without v") << QByteArray(R"([{"pid":8,"created":"5","original":32,"applied":16384}])") << false << 1 << 0;
    QTest::newRow("version 1 of an unknown class")
        << QByteArray(R"([{"pid":8,"created":"5","original":64,"applied":16384}])") << false << 0 << 1;
    QTest::newRow("priority found idle drops the whole record")
        << "[" + record(8, 5, "\"priority\":{\"o\":64,\"a\":16384}," + kLowMemory) + "]" << false << 0 << 1;
    QTest::newRow("priority set to high") << "[" + record(8, 5, "\"priority\":{\"o\":32,\"a\":128}") + "]" << false << 0 << 1;
    QTest::newRow("throttling found set") << "[" + record(8, 5, "\"qos\":{\"o\":[0,1],\"a\":[1,1]}") + "]" << false << 0 << 1;
    QTest::newRow("throttling set to 2") << "[" + record(8, 5, "\"qos\":{\"o\":[0,0],\"a\":[1,2]}") + "]" << false << 0 << 1;
    QTest::newRow("throttling of one mask") << "[" + record(8, 5, "\"qos\":{\"o\":[0,0],\"a\":[1]}") + "]" << false << 0 << 1;
    QTest::newRow("memory set to 3") << "[" + record(8, 5, "\"mem\":{\"o\":5,\"a\":3}") + "]" << false << 0 << 1;
    QTest::newRow("no claim") << "[" + record(8, 5, "\"x\":1") + "]" << false << 0 << 1;
    QTest::newRow("no pid") << QByteArray(R"([{"v":2,"created":"5","priority":{"o":32,"a":16384}}])") << false << 0 << 1;
    QTest::newRow("pid as text") << QByteArray(R"([{"v":2,"pid":"8","created":"5","priority":{"o":32,"a":16384}}])") << false << 0
                                 << 1;
    QTest::newRow("elements that are no records") << QByteArray(R"([5,"x",null,[]])") << false << 0 << 4;
    QTest::newRow("one bad among good") << "[" + record(8, 5, p) + ",{}," + record(12, 6, kLowMemory) + "]" << false << 2 << 1;
    // A damaged file keeps every whole record it still holds.
    QTest::newRow("cut mid-record") << "[" + record(8, 5, p) + "," + record(12, 6, kLowMemory).left(25) << true << 1 << 0;
    QTest::newRow("damage between records") << "[" + record(8, 5, p) + ",\x01\xfe}]," + record(12, 6, kLowMemory) + "]" << true << 1 << 0;
    QTest::newRow("a record damaged inside")
        << "[" + record(8, 5, p) + ",{\"v\":2,\"pid\":\xfe}," + record(12, 6, kLowMemory) + "]" << true << 2 << 0;
    QTest::newRow("braces inside texts") << "[" + record(8, 5, "\"x\":\"}]{\\\"\"," + p) + ",{" << true << 1 << 0;
}

void TestTuningJournal::reader()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, damaged);
    QFETCH(int, records);
    QFETCH(int, skipped);
    const TuningJournalContent content = parseTuningJournal(text);
    QCOMPARE(content.damaged, damaged);
    QCOMPARE(content.records.size(), records);
    QCOMPARE(content.skippedRecords, skipped);
}

void TestTuningJournal::writtenClaimsReadBack()
{
    QHash<quint32, TunedProcess> table;
    TunedProcess lowered;
    lowered.created = 1000;
    lowered.priorityHeld = true;
    lowered.originalPriority = PriorityClass::Normal;
    lowered.appliedPriority = PriorityClass::BelowNormal;
    lowered.priorityTime = 1500;
    lowered.qosHeld = true;
    lowered.appliedControlMask = 1;
    lowered.appliedStateMask = 1;
    lowered.memoryHeld = true;
    lowered.originalMemoryPriority = 5;
    lowered.appliedMemoryPriority = 2;
    lowered.memoryTime = 900; // earlier than the process: read back as none
    table.insert(0x70000004, lowered);
    table.insert(0x70000008, TunedProcess{}); // holds nothing: not written
    const QByteArray text = serialiseTuningJournal(table);
    QVERIFY(!text.contains('\n'));
    const TuningJournalContent content = parseTuningJournal(text);
    QCOMPARE(content.records.size(), 1);
    const TuningJournalRecord &r = content.records.first();
    QCOMPARE(r.pid, 0x70000004u);
    QCOMPARE(r.created, 1000u);
    QVERIFY(r.claims.priorityHeld && r.claims.qosHeld && r.claims.memoryHeld);
    QCOMPARE(r.claims.appliedPriority, PriorityClass::BelowNormal);
    QCOMPARE(r.claims.priorityTime, 1500u);
    QCOMPARE(r.claims.appliedStateMask, 1u);
    QCOMPARE(r.claims.memoryTime, 0u);
    QCOMPARE(QJsonDocument::fromJson(text).array().at(0).toObject().value("created").toString(), QStringLiteral("1000"));
}

void TestTuningJournal::noFileChangesNothing()
{
    TestMachine machine;
    {
        ProcessTuner tuner(journalPath(machine));
        tuner.recoverJournal();
        tuner.restoreAll();
        QVERIFY(!journalExists(machine));
    }
    // No claim was ever held: the tuner's end writes no file of none either.
    QVERIFY(!journalExists(machine));
    // Nor does it write again a journal that already says so.
    writeJournal(machine, "[]");
    const QDateTime old = QDateTime::currentDateTimeUtc().addYears(-1);
    {
        QFile file(journalPath(machine));
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    {
        ProcessTuner tuner(journalPath(machine));
        tuner.recoverJournal();
    }
    QCOMPARE(QFileInfo(journalPath(machine)).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    QCOMPARE(journal(machine), QJsonArray());
}

void TestTuningJournal::damagedFileIsReplaced_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("object") << QByteArray("{}");
    QTest::newRow("not JSON") << QByteArray("\xff\xfe{[");
    QTest::newRow("far too large") << QByteArray(ProcessTuningJournal::kMaxBytes + 10, ' ');
}

void TestTuningJournal::damagedFileIsReplaced()
{
    QFETCH(QByteArray, text);
    TestMachine machine;
    const quint32 pid = startWith(machine, QStringLiteral("C:\\Apps\\a.exe"), PriorityClass::BelowNormal);
    writeJournal(machine, text);
    ProcessTuner tuner(journalPath(machine));
    QList<StateFileProblem> problems;
    tuner.setStateFileReporter([&problems](const StateFileProblem &problem) { problems.append(problem); });
    tuner.recoverJournal();
    QVERIFY(tuner.journalDamagedAtRecovery());
    QVERIFY(tuner.table().isEmpty());
    QCOMPARE(journal(machine), QJsonArray());
    // A process no suspect names is nobody's to put back.
    QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::BelowNormal);
    // The damaged file is kept beside the new one, and told once.
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().path, journalPath(machine));
    QCOMPARE(problems.first().keptAs, journalPath(machine) + QStringLiteral(".bad"));
    QCOMPARE(QFileInfo(problems.first().keptAs).size(), qint64(text.size()));
}

void TestTuningJournal::recovery_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint32>("priorityAfter");
    QTest::newRow("still lowered: given back") << "same" << PriorityClass::Normal;
    QTest::newRow("record of version 1") << "version1" << PriorityClass::Normal;
    QTest::newRow("id given to a new process") << "reused" << PriorityClass::BelowNormal;
    QTest::newRow("no creation time") << "noCreated" << PriorityClass::BelowNormal;
    QTest::newRow("creation time 0") << "zeroCreated" << PriorityClass::BelowNormal;
    QTest::newRow("process ended") << "ended" << PriorityClass::BelowNormal;
    QTest::newRow("class changed by the user since") << "changed" << PriorityClass::High;
}

void TestTuningJournal::recovery()
{
    QFETCH(QString, kind);
    QFETCH(quint32, priorityAfter);
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const QString image = QStringLiteral("C:\\Apps\\chrome.exe");
    quint32 pid = startWith(machine, image, PriorityClass::BelowNormal);
    const quint64 created = facts(machine, pid).created;
    QByteArray text = "[" + record(pid, created, kLowered) + "]";
    if (kind == QLatin1String("version1"))
        text = "[{\"pid\":" + QByteArray::number(pid) + ",\"created\":\"" + QByteArray::number(created) + "\",\"original\":32,\"applied\":16384}]";
    else if (kind == QLatin1String("noCreated"))
        text = "[{\"v\":2,\"pid\":" + QByteArray::number(pid) + "," + kLowered + "}]";
    else if (kind == QLatin1String("zeroCreated"))
        text = "[" + record(pid, 0, kLowered) + "]";
    writeJournal(machine, text);
    if (kind == QLatin1String("reused")) {
        // The program was gone while the game closed; the id went to another process, which
        // somebody runs below normal.
        pid = sim.startProcessWithId(pid, image);
        sim.updateProcess(pid, [](platform::sim::SimProcessFacts &p) { p.priorityClass = PriorityClass::BelowNormal; });
    } else if (kind == QLatin1String("ended")) {
        sim.endProcess(pid);
        pid = startWith(machine, image, PriorityClass::BelowNormal);
    } else if (kind == QLatin1String("changed")) {
        sim.updateProcess(pid, [](platform::sim::SimProcessFacts &p) { p.priorityClass = PriorityClass::High; });
    }
    ProcessTuner tuner(journalPath(machine));
    tuner.recoverJournal();
    QCOMPARE(facts(machine, pid).priorityClass, priorityAfter);
    QVERIFY(tuner.table().isEmpty());
    QCOMPARE(journal(machine), QJsonArray());
    QCOMPARE(sim.openHandleCount(), 0);
}

void TestTuningJournal::duplicatePidCountsOnce()
{
    TestMachine machine;
    const quint32 pid = startWith(machine, QStringLiteral("C:\\Apps\\a.exe"), PriorityClass::BelowNormal, 0, MemoryPriority::Low);
    const quint64 created = facts(machine, pid).created;
    writeJournal(machine, "[" + record(pid, created, kLowered) + "," + record(pid, created, kLowMemory) + "]");
    ProcessTuner tuner(journalPath(machine));
    tuner.recoverJournal();
    QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::Normal);
    QCOMPARE(facts(machine, pid).memoryPriority, MemoryPriority::Low);
}

void TestTuningJournal::failedGiveBackStaysForTheNextStart()
{
    TestMachine machine;
    const QString image = QStringLiteral("C:\\Apps\\guarded.exe");
    const quint32 pid = startWith(machine, image, PriorityClass::BelowNormal);
    writeJournal(machine, "[" + record(pid, facts(machine, pid).created, kLowered) + "]");
    machine.sim().faults().add(fault(QStringLiteral("process"), QStringLiteral("setPriorityClass"), win32::AccessDenied, image, 1));
    {
        ProcessTuner tuner(journalPath(machine));
        tuner.recoverJournal();
        QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::BelowNormal);
        QCOMPARE(journal(machine).size(), 1);
    }
    // The end of the tuner tried again and succeeded.
    QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::Normal);
    QCOMPARE(journal(machine), QJsonArray());
}

void TestTuningJournal::claimTimesDecideWhichChildrenArePutBack_data()
{
    QTest::addColumn<bool>("timeBeforeCreation");
    QTest::addColumn<quint32>("childAfter");
    QTest::newRow("lowered after the parent started") << false << PriorityClass::Normal;
    QTest::newRow("time earlier than the parent: children stay") << true << PriorityClass::BelowNormal;
}

void TestTuningJournal::claimTimesDecideWhichChildrenArePutBack()
{
    QFETCH(bool, timeBeforeCreation);
    QFETCH(quint32, childAfter);
    TestMachine machine;
    machine.sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch(), 50000000);
    auto &sim = machine.sim().simProcesses();
    const quint32 parent = startWith(machine, QStringLiteral("C:\\Apps\\launcher.exe"), PriorityClass::BelowNormal);
    const quint64 created = facts(machine, parent).created;
    machine.sim().simClock().advance(1000);
    const quint32 child = sim.startProcess(QStringLiteral("C:\\Apps\\child.exe"), parent);
    const quint64 claimTime = timeBeforeCreation ? created - 10 : created + 5000;
    writeJournal(machine, "[" + record(parent, created, "\"priority\":{\"o\":32,\"a\":16384,\"t\":\"" + QByteArray::number(claimTime) + "\"}")
                     + "]");
    ProcessTuner tuner(journalPath(machine));
    tuner.recoverJournal();
    QCOMPARE(facts(machine, parent).priorityClass, PriorityClass::Normal);
    QCOMPARE(facts(machine, child).priorityClass, childAfter);
}

void TestTuningJournal::missingFolderIsCreated()
{
    TestMachine machine;
    const QString path = QDir(machine.root()).filePath(QStringLiteral("gone/deeper/game-priorities.json"));
    const quint32 pid = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Apps\\a.exe"));
    ProcessTuner tuner(path);
    tuner.applyRequests({background(pid, false)});
    QVERIFY(QFile::exists(path));
    QCOMPARE(facts(machine, pid).priorityClass, PriorityClass::BelowNormal);
}

QTEST_GUILESS_MAIN(TestTuningJournal)
#include "tst_tuningjournal.moc"
