#include "features/core/Backend.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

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
    QTest::newRow("not elevated") << false;
    QTest::newRow("elevated") << true;
}

void TestStartupRecovery::restoreFrequencyJournal()
{
    QFETCH(bool, elevated);
    TestMachine machine;
    machine.setElevated(elevated);
    QFile journal(restoreFrequencyJournalPath());
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(R"({"schemaVersion":1,"pid":4,"token":"t","frequency":1440})");
    journal.close();
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);

    BackendTestAccess::runStartupRecovery(backend);
    const QStringList audit = BackendTestAccess::auditLogLines();
    const bool recorded = std::any_of(audit.cbegin(), audit.cend(), [](const QString &line) {
        return line.contains(QLatin1String(" | restore-frequency-recovery | "));
    });
    // Without elevation nothing is tried: the journal waits for an elevated start.
    QCOMPARE(recorded, elevated);
    if (!elevated)
        QVERIFY(QFile::exists(restoreFrequencyJournalPath()));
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
