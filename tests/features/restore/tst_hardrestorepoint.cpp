#include "features/core/Backend.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/RestoreTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace platform;
using namespace RestoreTestSupport;

// Windows restore points made through the backend: descriptions, Windows' creation interval
// and its journal, refusals and failures, and what the interface is told.
class TestHardRestorePoint : public QObject
{
    Q_OBJECT

private slots:
    void notElevated();
    void freshPoint_data();
    void freshPoint();
    void secondRequestIsRefused();
    void recentPointIsEnoughForAnAutomaticRun();
    void secondCommandWhenTheFirstFails();
    void windowsRefuses();
    void journalOfACrashedJobIsKept();
};

namespace {

qint64 frequency()
{
    return dword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue);
}

// Waits for the job's end and returns the order of its last two signals.
QStringList finish(Backend &backend, QSignalSpy &finished)
{
    QStringList order;
    const auto first = QObject::connect(&backend, &Backend::restorePointFinished, &backend, [&order](bool ok) {
        order.append(ok ? QStringLiteral("finished:1") : QStringLiteral("finished:0"));
    });
    const auto second = QObject::connect(&backend, &Backend::notificationReady, &backend,
                                         [&order](const QString &message, const QString &type) { order.append(message + QLatin1Char(':') + type); });
    finished.wait(kPatienceMs);
    QObject::disconnect(first);
    QObject::disconnect(second);
    return order;
}

} // namespace

void TestHardRestorePoint::notElevated()
{
    TestMachine machine;
    Backend backend;
    QSignalSpy admin(&backend, &Backend::adminRequired);
    backend.createHardRestorePoint(QStringLiteral("Pacefire Hard Restore"));
    QCOMPARE(admin.count(), 1);
    QCOMPARE(admin.first().first().toString(), QStringLiteral("createHardRestorePoint"));
    QVERIFY(!backend.restoreWorking());
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

void TestHardRestorePoint::freshPoint_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("made");
    QTest::newRow("empty: the default") << "" << "Pacefire Hard Restore";
    QTest::newRow("apostrophe") << "Player's point" << "Player's point";
    QTest::newRow("left single quotation mark") << "a\u2018b" << "a\u2018b";
    QTest::newRow("right single quotation mark") << "a\u2019b" << "a\u2019b";
    QTest::newRow("single low-9 quotation mark") << "a\u201Ab" << "a\u201Ab";
    QTest::newRow("single high-reversed-9 quotation mark") << "a\u201Bb" << "a\u201Bb";
    QTest::newRow("quotes around script text") << "\u2019; Remove-Item C:\\ -Recurse; \u2018"
                                               << "\u2019; Remove-Item C:\\ -Recurse; \u2018";
}

void TestHardRestorePoint::freshPoint()
{
    QFETCH(QString, description);
    QFETCH(QString, made);
    TestMachine machine;
    machine.setSessionElevated(true);
    // A point of an hour ago would keep Windows from making another under its usual interval.
    machine.sim().restorePoints().addPoint(QStringLiteral("earlier"), QDateTime::currentDateTimeUtc().addSecs(-3600));
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    QSignalSpy finished(&backend, &Backend::restorePointFinished);
    QSignalSpy working(&backend, &Backend::restoreWorkingChanged);

    backend.createHardRestorePoint(description);
    QVERIFY(backend.restoreWorking());
    QVERIFY(!backend.restoreDone());
    const QStringList order = finish(backend, finished);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    // The continuation hears of the point first; the point's own code is posted last.
    QCOMPARE(order.mid(0, 2), QStringList({QStringLiteral("finished:1"), QStringLiteral("hard_restore_created:success")}));
    QCOMPARE(backend.lastNotification(), QStringLiteral("hard_restore_created"));
    QVERIFY(!backend.restoreWorking());
    QVERIFY(backend.restoreDone());
    QCOMPARE(working.count(), 2);

    const auto points = machine.sim().restorePoints().points();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.last().description, made);
    QVERIFY(auditHas(QStringLiteral("hard-restore-create"), made));
    QVERIFY(BackendTestAccess::queuedUsageEvents(backend).contains(QStringLiteral("restore_point_created:hard")));
    // Windows' interval is its own again: the value did not exist before, so it is gone.
    QCOMPARE(frequency(), -1);
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

void TestHardRestorePoint::secondRequestIsRefused()
{
    TestMachine machine;
    machine.setElevated(true);
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    *BackendTestAccess::flag(backend, QStringLiteral("restoreWorking")) = true;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QSignalSpy done(&backend, &Backend::restoreDoneChanged);
    QVERIFY(!BackendTestAccess::beginHardRestorePoint(backend, QString(), true));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first(), QVariantList({QStringLiteral("Wait until Pacefire finishes with the restore point."), QStringLiteral("warning")}));
    QCOMPARE(done.count(), 0);
    QVERIFY(!RestoreTestAccess::restoreJobRunning(backend));
}

void TestHardRestorePoint::recentPointIsEnoughForAnAutomaticRun()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    machine.sim().restorePoints().addPoint(QStringLiteral("three hours ago"), QDateTime::currentDateTimeUtc().addSecs(-3 * 3600));
    Backend backend;
    QSignalSpy finished(&backend, &Backend::restorePointFinished);
    QVERIFY(BackendTestAccess::beginHardRestorePoint(backend, QStringLiteral("Pacefire optimization preflight"), false));
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.first().first().toBool(), true);
    // Windows made no new point, and the interval was never touched.
    QCOMPARE(machine.sim().restorePoints().points().size(), 1);
    QCOMPARE(frequency(), -1);
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

void TestHardRestorePoint::secondCommandWhenTheFirstFails()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    // The cmdlet fails once; the CIM method makes the point.
    machine.sim().faults().add(
        PlaybookTestSupport::fault(QStringLiteral("systemrestore"), QStringLiteral("create"), win32::AccessDenied, QString(), 1));
    Backend backend;
    QSignalSpy finished(&backend, &Backend::restorePointFinished);
    backend.createHardRestorePoint(QStringLiteral("Second try"));
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.first().first().toBool(), true);
    const auto points = machine.sim().restorePoints().points();
    QCOMPARE(points.size(), 1);
    QCOMPARE(points.first().description, QStringLiteral("Second try"));
}

void TestHardRestorePoint::windowsRefuses()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    QVERIFY(machine.sim().restorePoints().disableProtection(QLatin1Char('C')) == win32::Success);
    QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, 1440), win32::Success);
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    backend.setSetting(QStringLiteral("auditLog"), true);
    QSignalSpy finished(&backend, &Backend::restorePointFinished);
    QSignalSpy errors(&backend, &Backend::lastErrorChanged);

    backend.createHardRestorePoint();
    const QStringList order = finish(backend, finished);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(order.mid(0, 2), QStringList({QStringLiteral("finished:0"), QStringLiteral("restore_failed:error")}));
    const QString text = QStringLiteral("Windows could not create the restore point. Turn on System Protection for the system drive.");
    QCOMPARE(backend.lastError(), text);
    QCOMPARE(errors.count(), 1);
    QVERIFY(auditHas(QStringLiteral("hard-restore-create"), text));
    QVERIFY(!backend.restoreDone());
    QVERIFY(machine.sim().restorePoints().points().isEmpty());
    QCOMPARE(frequency(), 1440);
}

void TestHardRestorePoint::journalOfACrashedJobIsKept()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    // A job that died left the value lowered and its record: the value did not exist before.
    QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, 0), win32::Success);
    QFile journal(restoreFrequencyJournalPath());
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(R"({"existed":false,"value":0,"savedAtUtc":"2024-05-01T10:20:30Z","pid":0,"token":"dead"})");
    journal.close();

    Backend backend;
    QSignalSpy finished(&backend, &Backend::restorePointFinished);
    backend.createHardRestorePoint(QStringLiteral("Pacefire Hard Restore"));
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.first().first().toBool(), true);
    // Not left at 0: the value is deleted, as it was before the first override.
    QCOMPARE(frequency(), -1);
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

QTEST_GUILESS_MAIN(TestHardRestorePoint)
#include "tst_hardrestorepoint.moc"
