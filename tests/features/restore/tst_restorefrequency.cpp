#include "features/core/ProcessProbes.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "platform/HostProcesses.h"
#include "platform/Win32Error.h"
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
    void killedBetweenCommitAndRevert_data();
    void killedBetweenCommitAndRevert();
};

namespace {

qint64 frequency()
{
    return dword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue);
}

void writeJournal(const QJsonObject &journal)
{
    QFile file(restoreFrequencyJournalPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(journal).toJson(QJsonDocument::Compact));
}

QJsonObject journal()
{
    bool opened = false;
    return readRestoreFrequencyJournal(&opened);
}

} // namespace

void TestRestoreFrequency::revertRules_data()
{
    QTest::addColumn<QString>("record"); // the journal's earlier value: "60", "absent" or "none"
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
    QTest::newRow("no record: only the file goes") << "none" << "gone" << "" << qint64(0) << "" << true << qint64(0) << false;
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
        content.insert(QStringLiteral("value"), record == QLatin1String("absent") ? 0 : record.toInt());
        content.insert(QStringLiteral("savedAtUtc"), QStringLiteral("2024-05-01T10:20:30Z"));
    }
    writeJournal(content);
    if (!fault.isEmpty())
        machine.sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("registry"), fault, win32::AccessDenied));

    QCOMPARE(revertRestoreFrequencyJournal(token), result);
    QCOMPARE(frequency(), valueAfter);
    QCOMPARE(QFile::exists(restoreFrequencyJournalPath()), journalStays);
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
