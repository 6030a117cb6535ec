#include "features/core/Backend.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QSignalSpy>
#include <QTest>

// Automatic optimization: at most once every 24 hours, only while the machine is free and the
// program runs elevated, on the scheduler's tick.
class TestAutoOptimize : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstRunADayAfterSwitchingOn();
    void dueRule_data();
    void dueRule();
    void waitsSilentlyOrHeld_data();
    void waitsSilentlyOrHeld();
    void notElevatedWarnsOncePerProcess();
    void emptySelectionCountsAsTheDaysRun();
    void timerRunsWhileNeeded();

private:
    std::unique_ptr<Backend> backendOn();

    std::unique_ptr<TestMachine> m_machine;
    const QDateTime m_switchedOn{QDate(2025, 5, 6), QTime(10, 0, 0), Qt::UTC};
};

void TestAutoOptimize::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
    m_machine->sim().simClock().setManual(m_switchedOn.toMSecsSinceEpoch(), 1000);
}

std::unique_ptr<Backend> TestAutoOptimize::backendOn()
{
    auto backend = std::make_unique<Backend>();
    backend->reloadPlaybook();
    backend->setSetting(QStringLiteral("autoOptimize"), true);
    return backend;
}

void TestAutoOptimize::firstRunADayAfterSwitchingOn()
{
    const auto backend = backendOn();
    QCOMPARE(backend->settings().value("lastAutoOptimizeAt").toString(), QStringLiteral("2025-05-06T10:00:00Z"));
    m_machine->sim().simClock().advance(86399000);
    BackendTestAccess::runAutoOptimizeIfDue(*backend);
    QCOMPARE(backend->settings().value("lastAutoOptimizeAt").toString(), QStringLiteral("2025-05-06T10:00:00Z"));
    m_machine->sim().simClock().advance(1000);
    BackendTestAccess::runAutoOptimizeIfDue(*backend);
    QCOMPARE(backend->settings().value("lastAutoOptimizeAt").toString(), QStringLiteral("2025-05-07T10:00:00Z"));
}

void TestAutoOptimize::dueRule_data()
{
    QTest::addColumn<QVariant>("last");
    QTest::addColumn<bool>("due");
    QTest::newRow("86 399 s ago") << QVariant(m_switchedOn.addSecs(-86399).toString(Qt::ISODate)) << false;
    QTest::newRow("86 400 s ago") << QVariant(m_switchedOn.addSecs(-86400).toString(Qt::ISODate)) << true;
    QTest::newRow("an hour ahead") << QVariant(m_switchedOn.addSecs(3600).toString(Qt::ISODate)) << true;
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("unreadable") << QVariant(QStringLiteral("yesterday")) << true;
}

void TestAutoOptimize::dueRule()
{
    QFETCH(QVariant, last);
    QFETCH(bool, due);
    const auto backend = backendOn();
    if (last.isValid())
        backend->settings().setValue("lastAutoOptimizeAt", last);
    else
        backend->settings().remove("lastAutoOptimizeAt");
    BackendTestAccess::runAutoOptimizeIfDue(*backend);
    const QString now = m_switchedOn.toString(Qt::ISODate);
    QCOMPARE(backend->settings().value("lastAutoOptimizeAt").toString() == now, due);
}

void TestAutoOptimize::waitsSilentlyOrHeld_data()
{
    QTest::addColumn<QString>("hold");
    QTest::newRow("catalogue not loaded") << "catalogue";
    QTest::newRow("an undo runs") << "undoWorking";
    QTest::newRow("cleaning runs") << "cleanWorking";
    QTest::newRow("a game runs") << "game";
}

void TestAutoOptimize::waitsSilentlyOrHeld()
{
    QFETCH(QString, hold);
    auto backend = std::make_unique<Backend>();
    if (hold != QLatin1String("catalogue"))
        backend->reloadPlaybook();
    backend->setSetting(QStringLiteral("autoOptimize"), true);
    backend->settings().remove("lastAutoOptimizeAt");
    quint32 game = 0;
    if (hold == QLatin1String("game"))
        game = m_machine->sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\Apex\\r5apex.exe"));
    else if (hold != QLatin1String("catalogue"))
        *BackendTestAccess::flag(*backend, hold) = true;
    QSignalSpy posted(backend.get(), &Backend::notificationReady);

    BackendTestAccess::runAutoOptimizeIfDue(*backend);
    QVERIFY(!backend->settings().contains("lastAutoOptimizeAt"));
    QCOMPARE(posted.size(), 0);

    // The first tick after the hold has gone runs it.
    if (game)
        m_machine->sim().simProcesses().endProcess(game);
    else if (hold == QLatin1String("catalogue"))
        backend->reloadPlaybook();
    else
        *BackendTestAccess::flag(*backend, hold) = false;
    BackendTestAccess::runAutoOptimizeIfDue(*backend);
    QCOMPARE(backend->settings().value("lastAutoOptimizeAt").toString(), m_switchedOn.toString(Qt::ISODate));
}

void TestAutoOptimize::notElevatedWarnsOncePerProcess()
{
    m_machine->setElevated(false);
    auto backend = backendOn();
    BackendTestAccess::setLanguage(*backend, QStringLiteral("en"));
    backend->settings().remove("lastAutoOptimizeAt");
    QSignalSpy posted(backend.get(), &Backend::notificationReady);
    for (int tick = 0; tick < 60; ++tick) {
        BackendTestAccess::runAutoOptimizeIfDue(*backend);
        m_machine->sim().simClock().advance(60000);
    }
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first(), (QVariantList{"Automatic optimization needs Pacefire to run as administrator.", "warning"}));
    QVERIFY(!backend->settings().contains("lastAutoOptimizeAt"));

    // A new process, still not elevated, says it once more.
    backend = std::make_unique<Backend>();
    backend->reloadPlaybook();
    backend->settings().remove("lastAutoOptimizeAt"); // the start wrote it: due again
    QSignalSpy postedAgain(backend.get(), &Backend::notificationReady);
    BackendTestAccess::runAutoOptimizeIfDue(*backend);
    BackendTestAccess::runAutoOptimizeIfDue(*backend);
    QCOMPARE(postedAgain.size(), 1);
}

void TestAutoOptimize::emptySelectionCountsAsTheDaysRun()
{
    const auto backend = backendOn();
    backend->setSelections(QStringLiteral("optimization"), {});
    QVERIFY(BackendTestAccess::selectedTweakIds(*backend).isEmpty());
    m_machine->sim().simClock().advance(86400000);
    BackendTestAccess::runAutoOptimizeIfDue(*backend);
    QVERIFY(!backend->isOptimizing() && !backend->optimizationPreflight());
    QCOMPARE(backend->settings().value("lastAutoOptimizeAt").toString(), QStringLiteral("2025-05-07T10:00:00Z"));
}

void TestAutoOptimize::timerRunsWhileNeeded()
{
    Backend backend;
    const QTimer *timer = OptimizationTestAccess::schedulerTimer(backend);
    QVERIFY(!timer->isActive());
    backend.setSetting(QStringLiteral("autoOptimize"), true);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 60000);
    backend.setSetting(QStringLiteral("autoOptimize"), false);
    QVERIFY(!timer->isActive());

    // With a cleaning schedule the timer stays, and keeps its phase when the setting comes on.
    backend.setScheduleInterval(QStringLiteral("daily"));
    const int id = timer->timerId();
    backend.setSetting(QStringLiteral("autoOptimize"), true);
    QCOMPARE(timer->timerId(), id);
    backend.setSetting(QStringLiteral("autoOptimize"), false);
    QVERIFY(timer->isActive());
    backend.resetAllSettings();
    QVERIFY(!timer->isActive());
}

QTEST_GUILESS_MAIN(TestAutoOptimize)
#include "tst_autooptimize.moc"
