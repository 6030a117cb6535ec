#include "features/core/ProcessProbes.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "platform/HostProcesses.h"
#include "platform/Win32Error.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace platform;
using namespace RestoreTestSupport;

// The journal that keeps Windows' restore-point creation frequency while a job has lowered it:
// who may put the value back, and a process killed between the journal and its revert.
class TestRestoreFrequency : public QObject
{
    Q_OBJECT

private slots:
    void revertRules_data();
    void revertRules();
    void overrideKeepsTheFirstRecord();
    void jobOverADamagedJournal();
    void killedBetweenCommitAndRevert_data();
    void killedBetweenCommitAndRevert();
};

namespace {

qint64 frequency()
{
    return dword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue);
}

void writeBytes(const QByteArray &bytes)
{
    QFile file(restoreFrequencyJournalPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QJsonObject journal()
{
    QJsonObject object;
    readRestoreFrequencyJournal(&object);
    return object;
}

QString keptAside()
{
    return restoreFrequencyJournalPath() + QStringLiteral(".bad");
}

} // namespace

void TestRestoreFrequency::revertRules_data()
{
    // The journal's earlier value: "60", "absent", "none" (an object without it) or "cut" (the
    // record of 60 cut in the middle).
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("writer"); // "gone", "self", "this program", "other program"
    QTest::addColumn<QString>("token"); // expected token: empty (start-up), "mine" or "theirs"
    QTest::addColumn<qint64>("valueNow"); // -1: the value is missing now
    QTest::addColumn<QString>("fault"); // a registry operation that fails
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint64>("valueAfter");
    QTest::addColumn<bool>("journalStays");

    QTest::newRow("earlier value written back") << "60" << "gone" << "" << qint64(0) << "" << true << qint64(60) << false;
    QTest::newRow("value that did not exist is deleted") << "absent" << "gone" << "" << qint64(0) << "" << true << qint64(-1) << false;
    QTest::newRow("already deleted counts as done") << "absent" << "gone" << "" << qint64(-1) << "" << true << qint64(-1) << false;
    // A journal whose record cannot be read keeps the lowered value from nobody: the program's 0
    // goes, and Windows' own interval applies; a value the user set since stays.
    QTest::newRow("no record while the 0 is in force") << "none" << "gone" << "" << qint64(0) << "" << true << qint64(-1) << false;
    QTest::newRow("cut while the 0 is in force") << "cut" << "gone" << "" << qint64(0) << "" << true << qint64(-1) << false;
    QTest::newRow("cut, at a job's own end") << "cut" << "self" << "mine" << qint64(0) << "" << true << qint64(-1) << false;
    QTest::newRow("cut after the user set a value") << "cut" << "gone" << "" << qint64(30) << "" << true << qint64(30) << false;
    QTest::newRow("cut, no value now") << "cut" << "gone" << "" << qint64(-1) << "" << true << qint64(-1) << false;
    // The delete refused: what was concluded stays as the journal, for a later start.
    QTest::newRow("cut, registry delete refused") << "cut" << "gone" << "" << qint64(0) << "deleteValue" << false << qint64(0) << true;
    QTest::newRow("the job's own token") << "60" << "self" << "mine" << qint64(0) << "" << true << qint64(60) << false;
    QTest::newRow("another job's token: left alone") << "60" << "self" << "theirs" << qint64(0) << "" << true << qint64(0) << true;
    QTest::newRow("writer is a live process of this program") << "60" << "this program" << "" << qint64(0) << "" << true << qint64(0)
                                                              << true;
    QTest::newRow("writer's id now runs another program") << "60" << "other program" << "" << qint64(0) << "" << true << qint64(60)
                                                          << false;
    QTest::newRow("written by this process") << "60" << "self" << "" << qint64(0) << "" << true << qint64(60) << false;
    QTest::newRow("registry write refused: journal stays") << "60" << "gone" << "" << qint64(0) << "setValue" << false << qint64(0)
                                                           << true;
    QTest::newRow("registry delete refused: journal stays") << "absent" << "gone" << "" << qint64(0) << "deleteValue" << false
                                                            << qint64(0) << true;
}

void TestRestoreFrequency::revertRules()
{
    QFETCH(QString, record);
    QFETCH(QString, writer);
    QFETCH(QString, token);
    QFETCH(qint64, valueNow);
    QFETCH(QString, fault);
    QFETCH(bool, result);
    QFETCH(qint64, valueAfter);
    QFETCH(bool, journalStays);
    TestMachine machine;
    machine.setElevated(true);
    if (valueNow >= 0)
        QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, quint32(valueNow)), win32::Success);

    quint32 pid = 0;
    if (writer == QLatin1String("self"))
        pid = HostProcesses::currentProcessId();
    else if (writer == QLatin1String("this program"))
        pid = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Program Files\\Pacefire\\") + ownExeName());
    else if (writer == QLatin1String("other program"))
        pid = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\game.exe"));
    QJsonObject content{{QStringLiteral("pid"), qint64(pid)}, {QStringLiteral("token"), QStringLiteral("mine")}};
    if (record != QLatin1String("none")) {
        content.insert(QStringLiteral("existed"), record != QLatin1String("absent"));
        content.insert(QStringLiteral("value"), record == QLatin1String("absent") ? 0 : 60);
        content.insert(QStringLiteral("savedAtUtc"), QStringLiteral("2024-05-01T10:20:30Z"));
    }
    const QByteArray bytes = QJsonDocument(content).toJson(QJsonDocument::Compact);
    const bool damaged = record == QLatin1String("none") || record == QLatin1String("cut");
    writeBytes(record == QLatin1String("cut") ? bytes.left(bytes.size() / 2) : bytes);
    if (!fault.isEmpty())
        machine.sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("registry"), fault, win32::AccessDenied));

    QCOMPARE(revertRestoreFrequencyJournal(token), result);
    StateFileWriter::instance().flush();
    QCOMPARE(frequency(), valueAfter);
    QCOMPARE(QFile::exists(restoreFrequencyJournalPath()), journalStays);
    // A damaged journal is kept aside whole, and one that stays holds what could be concluded.
    QCOMPARE(QFile::exists(keptAside()), damaged);
    if (damaged) {
        QFile kept(keptAside());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), record == QLatin1String("cut") ? bytes.left(bytes.size() / 2) : bytes);
    }
    if (damaged && journalStays)
        QCOMPARE(journal().value(QStringLiteral("existed")), QJsonValue(false));
}

void TestRestoreFrequency::overrideKeepsTheFirstRecord()
{
    TestMachine machine;
    machine.setElevated(true);
    QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, 30), win32::Success);
    QVERIFY(overrideRestoreFrequency(QStringLiteral("first")));
    QCOMPARE(frequency(), 0);
    QCOMPARE(journal().value(QStringLiteral("value")).toInt(), 30);
    QVERIFY(journal().value(QStringLiteral("savedAtUtc")).toString().endsWith(QLatin1Char('Z')));

    // A second job over the left journal keeps the value from before any override, not the 0.
    QVERIFY(overrideRestoreFrequency(QStringLiteral("second")));
    QCOMPARE(journal().value(QStringLiteral("value")).toInt(), 30);
    QCOMPARE(journal().value(QStringLiteral("token")).toString(), QStringLiteral("second"));
    QCOMPARE(journal().value(QStringLiteral("pid")).toInteger(), qint64(HostProcesses::currentProcessId()));
    QVERIFY(revertRestoreFrequencyJournal(QStringLiteral("first"))); // not its journal any more
    QCOMPARE(frequency(), 0);
    QVERIFY(revertRestoreFrequencyJournal(QStringLiteral("second")));
    QCOMPARE(frequency(), 30);

    // An unreadable value stops the job before anything changes.
    QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, 30), win32::Success);
    machine.sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("registry"), QStringLiteral("queryValue"), win32::AccessDenied));
    QVERIFY(!overrideRestoreFrequency(QStringLiteral("third")));
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

// A job that starts over a journal it cannot read, while the 0 of a job cut off before is in
// force: that 0 is not the user's value, and the job's end gives back Windows' own interval.
void TestRestoreFrequency::jobOverADamagedJournal()
{
    TestMachine machine;
    machine.setElevated(true);
    QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, 0), win32::Success);
    writeBytes(R"({"existed":true,"value":60,"savedAt)");
    QVERIFY(overrideRestoreFrequency(QStringLiteral("job")));
    QVERIFY(QFile::exists(keptAside()));
    QCOMPARE(journal().value(QStringLiteral("existed")), QJsonValue(false));
    QCOMPARE(frequency(), 0);
    QVERIFY(revertRestoreFrequencyJournal(QStringLiteral("job")));
    QCOMPARE(frequency(), -1);
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

void TestRestoreFrequency::killedBetweenCommitAndRevert_data()
{
    QTest::addColumn<qint64>("before"); // -1: no value before
    QTest::newRow("value existed") << qint64(45);
    QTest::newRow("value did not exist") << qint64(-1);
}

void TestRestoreFrequency::killedBetweenCommitAndRevert()
{
    QFETCH(qint64, before);
    TestMachine machine;
    machine.setSessionElevated(true);
    if (before >= 0)
        QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, quint32(before)), win32::Success);
    // Windows hangs while it makes the point: the job sits between its journal and its revert.
    sim::Fault hang = PlaybookTestSupport::fault(QStringLiteral("process"), QStringLiteral("powershell.exe"), 0);
    hang.hangMs = 60000;
    machine.sim().faults().add(hang);

    QProcess helper;
    helper.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/restore_frequency_helper"));
    helper.setArguments({QStringLiteral("--machine-root=") + machine.root()});
    helper.setProcessEnvironment(machine.sim().childProcessEnvironment());
    // A group of its own, so that the PowerShell it waits for dies with it.
    helper.setChildProcessModifier([] { ::setpgid(0, 0); });
    helper.start();
    QVERIFY(helper.waitForStarted(kPatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(restoreFrequencyJournalPath()) && frequency() == 0, kPatienceMs);
    ::kill(-pid_t(helper.processId()), SIGKILL);
    QVERIFY(helper.waitForFinished(kPatienceMs));
    QVERIFY(!helper.readAllStandardOutput().contains("done"));
    QCOMPARE(journal().value(QStringLiteral("existed")).toBool(), before >= 0);

    // The next elevated start puts the value back, or deletes it when there was none.
    machine.sim().faults().clear();
    QVERIFY(revertRestoreFrequencyJournal(QString()));
    QCOMPARE(frequency(), before);
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

QTEST_GUILESS_MAIN(TestRestoreFrequency)
#include "tst_restorefrequency.moc"
