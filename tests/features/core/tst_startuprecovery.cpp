#include "features/core/Backend.h"
#include "features/core/AppPaths.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

// Settling, after a start, the work an earlier process left unfinished.
class TestStartupRecovery : public QObject
{
    Q_OBJECT

private slots:
    void interruptedQuickOptimization_data();
    void interruptedQuickOptimization();
    void quickStateLeftAlone_data();
    void quickStateLeftAlone();
    void restoreFrequencyJournal_data();
    void restoreFrequencyJournal();
    void noWithdrawnChangeNoNotice();
    void runsOnceAfterTheStart();
    void waitsForAChangeOfThisProcess();
};

namespace {

const QString kNothingChangedEn = QStringLiteral(
    "The one-click optimization did not finish because Pacefire was closed before it changed anything. You can run it again.");
const QString kNothingChangedPl = QStringLiteral(
    "Optymalizacja jednym kliknięciem nie dokończyła się, bo Pacefire został zamknięty, zanim cokolwiek zmieniła. Możesz uruchomić "
    "ją ponownie.");

QJsonObject runningQuickState(const QString &stage)
{
    return {
        {QStringLiteral("state"), QStringLiteral("running")},
        {QStringLiteral("stage"), stage},
        {QStringLiteral("applied"), QJsonArray{QStringLiteral("performance/timer"), QStringLiteral("qol/menu")}},
        {QStringLiteral("current"), QStringLiteral("privacy/telemetry")},
        {QStringLiteral("dismissed"), true},
    };
}

} // namespace

void TestStartupRecovery::interruptedQuickOptimization_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");
    QTest::newRow("stopped in its preflight") << "preflight" << "en" << kNothingChangedEn;
    QTest::newRow("stopped with nothing undoable") << "catalogue" << "en" << kNothingChangedEn;
    QTest::newRow("in Polish") << "preflight" << "pl" << kNothingChangedPl;
}

void TestStartupRecovery::interruptedQuickOptimization()
{
    QFETCH(QString, stage);
    QFETCH(QString, language);
    QFETCH(QString, notice);
    TestMachine machine;
    const QDateTime now(QDate(2025, 6, 7), QTime(8, 9, 10));
    machine.sim().simClock().setManual(now.toMSecsSinceEpoch(), 1000);
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    BackendTestAccess::setLanguage(backend, language);
    QuickTestAccess::quickState(backend) = runningQuickState(stage);
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QSignalSpy quickChanged(&backend, &Backend::quickOptimizationChanged);

    BackendTestAccess::runStartupRecovery(backend);

    const QJsonObject state = QuickTestAccess::quickState(backend);
    QCOMPARE(state.value(QStringLiteral("state")).toString(), QStringLiteral("interrupted"));
    QCOMPARE(state.value(QStringLiteral("reason")).toString(), QStringLiteral("cancelled"));
    QCOMPARE(state.value(QStringLiteral("finishedAt")).toString(), now.toString(Qt::ISODate));
    QCOMPARE(state.value(QStringLiteral("dismissed")), QJsonValue(false));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first(), (QVariantList{notice, QStringLiteral("notice")}));
    QCOMPARE(backend.lastNotification(), notice);
    QCOMPARE(quickChanged.count(), 1);
    const QStringList audit = BackendTestAccess::auditLogLines();
    QVERIFY(!audit.isEmpty());
    QVERIFY(audit.last().endsWith(QLatin1String(" | quick-optimization-recovery | interrupted")));
}

void TestStartupRecovery::quickStateLeftAlone_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("runningHere");
    QTest::newRow("finished run") << "done" << false;
    QTest::newRow("interrupted before") << "interrupted" << false;
    QTest::newRow("no state") << QString() << false;
    QTest::newRow("a run of this process") << "running" << true;
}

void TestStartupRecovery::quickStateLeftAlone()
{
    QFETCH(QString, state);
    QFETCH(bool, runningHere);
    TestMachine machine;
    Backend backend;
    QJsonObject quickState;
    if (!state.isEmpty())
        quickState = {{QStringLiteral("state"), state}, {QStringLiteral("dismissed"), true}};
    QuickTestAccess::setQuickState(backend, quickState);
    *BackendTestAccess::flag(backend, QStringLiteral("quickOptimizing")) = runningHere;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QSignalSpy quickChanged(&backend, &Backend::quickOptimizationChanged);

    BackendTestAccess::runStartupRecovery(backend);
    QCOMPARE(QuickTestAccess::quickState(backend), quickState);
    QCOMPARE(posted.count(), 0);
    // The result, the undo state and the plan are made current, once no run of this process is
    // going on: the settling waits for such a run to end.
    QCOMPARE(quickChanged.count(), runningHere ? 0 : 1);
}

void TestStartupRecovery::restoreFrequencyJournal_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<qint64>("valueNow");
    QTest::addColumn<qint64>("valueAfter");
    QTest::addColumn<QString>("audit"); // the audit line's message; empty: none
    QTest::addColumn<bool>("damaged"); // kept aside and told once

    const QByteArray sound = R"({"existed":true,"value":60,"savedAtUtc":"2024-05-01T10:20:30Z","pid":4,"token":"t"})";
    const QByteArray cut = sound.left(sound.indexOf("\"savedAtUtc\"") + 8);
    const QString lowered = QStringLiteral("journal damaged; the lowered frequency was removed, so Windows' own interval applies");
    QTest::newRow("not elevated: left for a later start") << false << cut << qint64(0) << qint64(0) << "" << false;
    QTest::newRow("a run's record put back") << true << sound << qint64(0) << qint64(60) << "restored" << false;
    // The record is lost; the 0 a run cut off left is not the user's, and Windows' own interval
    // comes back rather than no interval for good.
    QTest::newRow("cut mid-record while a run's 0 is in force") << true << cut << qint64(0) << qint64(-1) << lowered << true;
    QTest::newRow("no record while a run's 0 is in force") << true << QByteArray(R"({"schemaVersion":1,"pid":4,"token":"t","frequency":1440})")
                                                           << qint64(0) << qint64(-1) << lowered << true;
    QTest::newRow("cut mid-record, the user's value since") << true << cut << qint64(30) << qint64(30)
                                                            << "journal damaged; the frequency was not lowered, nothing was put back" << true;
}

void TestStartupRecovery::restoreFrequencyJournal()
{
    QFETCH(bool, elevated);
    QFETCH(QByteArray, journal);
    QFETCH(qint64, valueNow);
    QFETCH(qint64, valueAfter);
    QFETCH(QString, audit);
    QFETCH(bool, damaged);
    using namespace RestoreTestSupport;
    TestMachine machine;
    machine.setElevated(true);
    QCOMPARE(setDword(platform::RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, quint32(valueNow)), platform::win32::Success);
    machine.setElevated(elevated);
    QDir().mkpath(appDataDir());
    QFile file(restoreFrequencyJournalPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(journal);
    file.close();
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    backend.setSetting(QStringLiteral("auditLog"), true);
    QSignalSpy posted(&backend, &Backend::notificationReady);

    BackendTestAccess::runStartupRecovery(backend);
    const QStringList lines = BackendTestAccess::auditLogLines().filter(QStringLiteral(" | restore-frequency-recovery | "));
    QCOMPARE(lines.size(), audit.isEmpty() ? 0 : 1);
    if (!audit.isEmpty())
        QVERIFY2(lines.first().endsWith(QLatin1String(" | restore-frequency-recovery | ") + audit), qPrintable(lines.first()));
    QCOMPARE(dword(platform::RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue), valueAfter);
    // Without elevation nothing is tried: the journal waits, unread, for an elevated start.
    QCOMPARE(QFile::exists(restoreFrequencyJournalPath()), !elevated);
    // A damaged journal is kept aside whole and told once, in the user's language.
    const QString aside = restoreFrequencyJournalPath() + QStringLiteral(".bad");
    QCOMPARE(QFile::exists(aside), damaged);
    if (damaged) {
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), journal);
        QTRY_VERIFY_WITH_TIMEOUT(!posted.isEmpty(), kPatienceMs);
        QCoreApplication::processEvents();
        QCOMPARE(posted.size(), 1);
        const QString message = posted.first().first().toString();
        QVERIFY2(message.contains(QLatin1String("restore_frequency_journal.json.bad")) && message.contains(QLatin1String("Windows' own interval")),
                 qPrintable(message));
    }
}

void TestStartupRecovery::noWithdrawnChangeNoNotice()
{
    TestMachine machine;
    Backend backend;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    BackendTestAccess::runStartupRecovery(backend);
    QCOMPARE(posted.count(), 0);
    // Not written, so the check repeats at the next start.
    QVERIFY(!backend.settings().contains(QStringLiteral("withdrawnTweakNoticeShown")));
}

void TestStartupRecovery::runsOnceAfterTheStart()
{
    TestMachine machine;
    Backend backend;
    QuickTestAccess::quickState(backend) = runningQuickState(QStringLiteral("preflight"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    // Not during construction: only once the event loop serves the start-up timer.
    QCOMPARE(posted.count(), 0);
    QVERIFY(posted.wait(kPatienceMs));
    QCOMPARE(QuickTestAccess::quickState(backend).value(QStringLiteral("state")).toString(), QStringLiteral("interrupted"));
}

void TestStartupRecovery::waitsForAChangeOfThisProcess()
{
    // A run that began before the settling keeps its catalogue and its statuses to its end.
    TestMachine machine;
    Backend backend;
    bool *running = BackendTestAccess::flag(backend, QStringLiteral("isOptimizing"));
    *running = true;
    QSignalSpy settled(&backend, &Backend::quickOptimizationChanged);
    BackendTestAccess::runStartupRecovery(backend);
    QCOMPARE(settled.count(), 0);
    *running = false;
    QVERIFY(settled.wait(kPatienceMs));
}

QTEST_GUILESS_MAIN(TestStartupRecovery)

#include "tst_startuprecovery.moc"
