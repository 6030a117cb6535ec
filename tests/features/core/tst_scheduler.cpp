#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

// Scheduled cleaning on the machine's clock, which the tests set and move.
class TestScheduler : public QObject
{
    Q_OBJECT

private slots:
    void nextRun_data();
    void nextRun();
    void unknownIntervalChangesNothing();
    void settingAgainCountsFromNow();
    void switchingOffKeepsTheLastRun();
    void dueRunStartsAndMovesOn();
    void heldRunWaits_data();
    void heldRunWaits();
    void cleanItems();
};

namespace {

qint64 localMs(int year, int month, int day, int hour = 10, int minute = 30)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

QString iso(int year, int month, int day, int hour = 10, int minute = 30)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toString(Qt::ISODate);
}

} // namespace

void TestScheduler::nextRun_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("expected");
    QTest::newRow("daily") << localMs(2024, 3, 9) << "daily" << iso(2024, 3, 10);
    QTest::newRow("weekly across a month") << localMs(2024, 3, 28) << "weekly" << iso(2024, 4, 4);
    QTest::newRow("monthly from 31 January") << localMs(2024, 1, 31) << "monthly" << iso(2024, 2, 29);
    QTest::newRow("monthly, not a leap year") << localMs(2025, 1, 31) << "monthly" << iso(2025, 2, 28);
}

void TestScheduler::nextRun()
{
    QFETCH(qint64, now);
    QFETCH(QString, interval);
    QFETCH(QString, expected);
    TestMachine machine;
    machine.sim().simClock().setManual(now, 1000);
    Backend backend;
    QSignalSpy intervalChanged(&backend, &Backend::scheduleIntervalChanged);
    QSignalSpy nextChanged(&backend, &Backend::scheduleNextRunChanged);
    backend.setScheduleInterval(interval);
    QCOMPARE(backend.scheduleInterval(), interval);
    QVERIFY(backend.scheduleEnabled());
    QCOMPARE(backend.scheduleNextRun(), expected);
    QCOMPARE(backend.settings().value(QStringLiteral("scheduleNextRun")).toString(), expected);
    QCOMPARE(backend.settings().value(QStringLiteral("scheduleInterval")).toString(), interval);
    QCOMPARE(intervalChanged.count(), 1);
    QCOMPARE(nextChanged.count(), 1);
}

void TestScheduler::unknownIntervalChangesNothing()
{
    TestMachine machine;
    Backend backend;
    QSignalSpy intervalChanged(&backend, &Backend::scheduleIntervalChanged);
    QSignalSpy enabledChanged(&backend, &Backend::scheduleEnabledChanged);
    for (const QString &interval : {QStringLiteral("Daily"), QStringLiteral("hourly"), QString()})
        backend.setScheduleInterval(interval);
    QCOMPARE(backend.scheduleInterval(), QStringLiteral("off"));
    QVERIFY(!backend.settings().contains(QStringLiteral("scheduleInterval")));
    QCOMPARE(intervalChanged.count(), 0);
    QCOMPARE(enabledChanged.count(), 0);
}

void TestScheduler::settingAgainCountsFromNow()
{
    TestMachine machine;
    machine.sim().simClock().setManual(localMs(2024, 5, 1), 1000);
    Backend backend;
    backend.setScheduleInterval(QStringLiteral("weekly"));
    machine.sim().simClock().advance(3 * 86400000LL);
    backend.setScheduleInterval(QStringLiteral("weekly"));
    QCOMPARE(backend.scheduleNextRun(), iso(2024, 5, 11));
}

void TestScheduler::switchingOffKeepsTheLastRun()
{
    TestMachine machine;
    machine.sim().simClock().setManual(localMs(2024, 5, 1), 1000);
    Backend backend;
    backend.setScheduleInterval(QStringLiteral("daily"));
    machine.sim().simClock().advance(86400000LL);
    BackendTestAccess::schedulerTick(backend);
    QCOMPARE(backend.scheduleLastRun(), iso(2024, 5, 2));

    QSignalSpy nextChanged(&backend, &Backend::scheduleNextRunChanged);
    backend.setScheduleInterval(QStringLiteral("off"));
    QVERIFY(!backend.scheduleEnabled());
    QVERIFY(backend.scheduleNextRun().isEmpty());
    QCOMPARE(nextChanged.count(), 1);
    QCOMPARE(backend.scheduleLastRun(), iso(2024, 5, 2));
    QCOMPARE(backend.settings().value(QStringLiteral("scheduleLastRun")).toString(), iso(2024, 5, 2));
}

void TestScheduler::dueRunStartsAndMovesOn()
{
    TestMachine machine;
    machine.sim().simClock().setManual(localMs(2024, 5, 1), 1000);
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    backend.setScheduleInterval(QStringLiteral("daily"));
    for (const QString &item : backend.scheduleCleanItems())
        backend.setScheduleCleanItem(item, false);

    // Not yet due.
    machine.sim().simClock().advance(86400000LL - 60000);
    BackendTestAccess::schedulerTick(backend);
    QVERIFY(backend.scheduleLastRun().isEmpty());

    // Due with no item selected: the run is recorded as skipped, and the schedule moves on by
    // one interval from now.
    machine.sim().simClock().advance(2 * 60000);
    QStringList order;
    connect(&backend, &Backend::scheduleLastRunChanged, this, [&order] { order << QStringLiteral("last"); });
    connect(&backend, &Backend::scheduleNextRunChanged, this, [&order] { order << QStringLiteral("next"); });
    BackendTestAccess::schedulerTick(backend);
    QCOMPARE(order, (QStringList{QStringLiteral("last"), QStringLiteral("next")}));
    QCOMPARE(backend.scheduleLastRun(), iso(2024, 5, 2, 10, 31));
    QCOMPARE(backend.scheduleNextRun(), iso(2024, 5, 3, 10, 31));
    const QStringList lines = BackendTestAccess::auditLogLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(QStringLiteral(" | schedule | skipped: no selected item can run unattended")),
             qPrintable(lines.first()));

    // Due with an item: the clean run starts unattended, with no confirmation asked.
    backend.setScheduleCleanItem(QStringLiteral("Pamięć miniatur"), true);
    QSignalSpy confirmations(&backend, &Backend::confirmCleanDownloadsRequested);
    machine.sim().simClock().advance(86400000LL);
    BackendTestAccess::schedulerTick(backend);
    QVERIFY(backend.cleanWorking());
    QCOMPARE(backend.scheduleLastRun(), iso(2024, 5, 3, 10, 31));
    QTRY_VERIFY_WITH_TIMEOUT(!backend.cleanWorking(), kPatienceMs);
    QVERIFY(confirmations.isEmpty());
    QCOMPARE(BackendTestAccess::auditLogLines().size(), 2);
    QVERIFY2(BackendTestAccess::auditLogLines().last().contains(QStringLiteral(" | clean:Pamięć miniatur | freed 0.0 MB")),
             qPrintable(BackendTestAccess::auditLogLines().last()));
}

void TestScheduler::heldRunWaits_data()
{
    QTest::addColumn<QString>("flag");
    for (const char *flag : {"cleanWorking", "cleanConfirmPending", "isOptimizing", "restoreWorking", "proOptimizing",
                             "repairRunning", "benchmarkRunning", "boostingRam"})
        QTest::newRow(flag) << QString::fromLatin1(flag);
    QTest::newRow("external work") << QString();
    QTest::newRow("a game running") << QStringLiteral("game");
}

void TestScheduler::heldRunWaits()
{
    QFETCH(QString, flag);
    TestMachine machine;
    machine.sim().simClock().setManual(localMs(2024, 5, 1), 1000);
    Backend backend;
    backend.setScheduleInterval(QStringLiteral("daily"));
    const QString due = backend.scheduleNextRun();
    machine.sim().simClock().advance(2 * 86400000LL);
    quint32 game = 0;
    if (flag.isEmpty())
        backend.setExternalWork(true, QStringLiteral("diskCleanup"));
    else if (flag == QLatin1String("game"))
        game = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\Apex\\r5apex.exe"));
    else
        *BackendTestAccess::flag(backend, flag) = true;

    QSignalSpy lastChanged(&backend, &Backend::scheduleLastRunChanged);
    BackendTestAccess::schedulerTick(backend);
    QCOMPARE(lastChanged.count(), 0);
    QCOMPARE(backend.scheduleNextRun(), due);

    // Tried again at the next tick once nothing holds it.
    if (flag.isEmpty())
        backend.setExternalWork(false, QString());
    else if (game != 0)
        machine.sim().simProcesses().endProcess(game);
    else
        *BackendTestAccess::flag(backend, flag) = false;
    BackendTestAccess::schedulerTick(backend);
    QCOMPARE(lastChanged.count(), 1);
}

void TestScheduler::cleanItems()
{
    TestMachine machine;
    Backend backend;
    const QStringList defaults{QStringLiteral("Pliki tymczasowe"), QStringLiteral("Pamięć miniatur")};
    QCOMPARE(backend.scheduleCleanItems(), defaults);
    QSignalSpy changed(&backend, &Backend::scheduleCleanItemsChanged);

    // Only items that may run unattended are taken: not one that removes data the user may want.
    backend.setScheduleCleanItem(QStringLiteral("Historia RDP"), true);
    QCOMPARE(changed.count(), 0);

    // Already there: still written and announced, kept once.
    backend.setScheduleCleanItem(QStringLiteral("Pliki tymczasowe"), true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(backend.scheduleCleanItems(), defaults);
    QCOMPARE(backend.settings().value(QStringLiteral("scheduleCleanItems")).toStringList(), defaults);

    backend.setScheduleCleanItem(QStringLiteral("Pliki tymczasowe"), false);
    QCOMPARE(backend.scheduleCleanItems(), QStringList{QStringLiteral("Pamięć miniatur")});
    QCOMPARE(backend.settings().value(QStringLiteral("scheduleCleanItems")).toStringList(),
             QStringList{QStringLiteral("Pamięć miniatur")});
}

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
