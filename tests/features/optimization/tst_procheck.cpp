#include "features/core/Backend.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/CleaningTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/RestoreTestAccess.h"
#include "tests/support/StatsTestAccess.h"
#include "tests/support/SystemToolsTestAccess.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

// The PRO check: six probes, each step done when its probe has finished, the report at the end
// with what the probes left, timeouts after two minutes, cancellation.
class TestProCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyProbeReady();
    void startsOnce();
    void stepsWaitForTheirProbes();
    void timedOutSteps();
    void reportCounts();
    void cancel();
    void storedReportAtStart_data();
    void storedReportAtStart();

private:
    // Moves the clock to ms after the start and runs one tick.
    void tickAt(Backend &backend, qint64 ms);
    // Lets the probes the check started end, so that the test sets what they leave.
    void waitForProbes(Backend &backend);

    std::unique_ptr<TestMachine> m_machine;
    quint64 m_startTick = 1000000;
};

namespace {

QVariantMap statuses(const QStringList &words)
{
    QVariantMap map;
    for (int i = 0; i < words.size(); ++i)
        map.insert(QString::number(i), words.at(i));
    return map;
}

} // namespace

void TestProCheck::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->sim().simClock().setManual(QDateTime(QDate(2025, 8, 9), QTime(18, 30, 5)).toMSecsSinceEpoch(), m_startTick);
}

void TestProCheck::tickAt(Backend &backend, qint64 ms)
{
    m_machine->sim().simClock().setManual(m_machine->sim().simClock().currentMSecsSinceEpoch(), m_startTick + quint64(ms));
    BackendTestAccess::proStep(backend);
}

void TestProCheck::waitForProbes(Backend &backend)
{
    // Only the test's ticks move the steps on: the check's own timer, firing while a loaded
    // machine lets the probes finish, would mark steps done before the test has set what their
    // probes leave.
    OptimizationTestAccess::proStepTimer(backend)->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(backend) && !RestoreTestAccess::systemProtectionProbing(backend)
                                 && !RestoreTestAccess::restorePointsRefreshing(backend) && !backend.cleaningScanning(),
                             30000);
}

void TestProCheck::everyProbeReady()
{
    Backend backend;
    backend.reloadPlaybook();
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(backend), kPatienceMs);
    QSignalSpy steps(&backend, &Backend::proOptStep);
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QSignalSpy running(&backend, &Backend::proOptimizingChanged);
    *BackendTestAccess::flag(backend, "cpuSampleValid") = false;

    backend.startProOptimization();
    QVERIFY(backend.proOptimizing());
    QVERIFY(OptimizationTestAccess::proStepTimer(backend)->isActive());
    QCOMPARE(OptimizationTestAccess::proStepTimer(backend)->interval(), 500);
    QCOMPARE(backend.proTaskStatus(), statuses(QStringList(6, "working")));
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(backend) && !backend.cleaningScanning(), kPatienceMs);
    *BackendTestAccess::flag(backend, "cpuSampleValid") = true;

    // At 500 ms only the statistics can be done; the other probes need 600 ms to settle.
    tickAt(backend, 500);
    QCOMPARE(backend.proTaskStatus(), statuses({"done", "working", "working", "working", "working", "working"}));
    tickAt(backend, 1000);
    QVERIFY(!backend.proOptimizing());
    QVERIFY(!OptimizationTestAccess::proStepTimer(backend)->isActive());
    QCOMPARE(backend.proTaskStatus(), statuses(QStringList(6, "done")));
    QCOMPARE(steps.size(), 6);
    QCOMPARE(steps.first(), (QVariantList{0, "done"}));
    QCOMPARE(running.size(), 2);
    QCOMPARE(posted.last(), (QVariantList{"pro_done", "success"}));
    QCOMPARE(backend.lastNotification(), QStringLiteral("pro_done"));

    const QVariantMap report = backend.proReport();
    QCOMPARE(report.value("generatedAt").toString(), QStringLiteral("2025-08-09 18:30"));
    QCOMPARE(report.value("timedOut").toStringList(), QStringList());
    QCOMPARE(report.value("tweaksTotal").toInt(), 149);
    QVERIFY(report.contains("cpuPercent") && report.contains("disks") && report.contains("restorePoints"));
    // The check's own size scan measured what cleaning everything would free.
    QVERIFY(!backend.cleanSizes().isEmpty());
    QCOMPARE(report.value("reclaimableMb").toInt(), int(std::lround(backend.cleanSelectionMb(backend.cleanSizes().keys()))));
    const QJsonObject stored = QJsonDocument::fromJson(backend.settings().value("proReport").toByteArray()).object();
    QCOMPARE(stored.toVariantMap(), QJsonObject::fromVariantMap(report).toVariantMap());
    QVERIFY(BackendTestAccess::queuedUsageEvents(backend).contains(QStringLiteral("pro_mode_started:")));

    // A tick of the stopped timer does nothing.
    tickAt(backend, 1500);
    QCOMPARE(posted.size(), 1);
}

void TestProCheck::startsOnce()
{
    Backend backend;
    CleaningTestAccess::setCleaning(backend, true, {});
    backend.startProOptimization();
    // The running size scan is not started again; it is asked to repeat.
    QVERIFY(CleaningTestAccess::cleanScanRequested(backend));
    QSignalSpy changed(&backend, &Backend::proOptimizingChanged);
    backend.startProOptimization();
    QCOMPARE(changed.size(), 0);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(backend).count(QStringLiteral("pro_mode_started:")), 1);
}

void TestProCheck::stepsWaitForTheirProbes()
{
    Backend backend;
    backend.startProOptimization();
    waitForProbes(backend);
    *BackendTestAccess::flag(backend, "cpuSampleValid") = false;
    CleaningTestAccess::setCleaning(backend, true, {});
    SystemToolsTestAccess::setDisks(backend, true, {});
    RestoreTestAccess::setSystemProtectionState(backend, QStringLiteral("checking"));
    RestoreTestAccess::setRestorePointsRefreshing(backend, true);

    tickAt(backend, 3000);
    QCOMPARE(backend.proTaskStatus(), statuses({"working", "working", "working", "working", "working", "done"}));
    tickAt(backend, 3500); // the statistics give up waiting for a CPU value after 3 s
    QCOMPARE(backend.proTaskStatus(), statuses({"done", "working", "working", "working", "working", "done"}));
    CleaningTestAccess::setCleaning(backend, false, {{"temp", 12.5}});
    SystemToolsTestAccess::setDisks(backend, false, {});
    tickAt(backend, 4000);
    QCOMPARE(backend.proTaskStatus(), statuses({"done", "done", "working", "done", "working", "done"}));
    QVERIFY(backend.proOptimizing());
    RestoreTestAccess::setSystemProtectionState(backend, QStringLiteral("on"));
    RestoreTestAccess::setRestorePointsRefreshing(backend, false);
    tickAt(backend, 4500);
    QVERIFY(!backend.proOptimizing());
    const QVariantMap report = backend.proReport();
    QCOMPARE(report.value("protection").toString(), QStringLiteral("on"));
    // Step 0 finished by its time rule: no figures, but not a timeout either.
    QVERIFY(!report.contains("cpuPercent") && !report.contains("ramPercent") && !report.contains("healthPercent"));
    QCOMPARE(report.value("timedOut").toStringList(), QStringList());
}

void TestProCheck::timedOutSteps()
{
    Backend backend;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    backend.startProOptimization();
    waitForProbes(backend);
    // The statistics step waits for its 3 s (a first CPU sample comes or not depending on how
    // much time the machine let pass); the other steps finish.
    *BackendTestAccess::flag(backend, "cpuSampleValid") = false;
    tickAt(backend, 1000);
    SystemToolsTestAccess::setDisks(backend, true, {QVariantMap{{"smart", "Bad"}}});
    RestoreTestAccess::setSystemProtectionState(backend, QStringLiteral("checking"));
    tickAt(backend, 120000);
    QVERIFY(backend.proOptimizing());
    tickAt(backend, 120500);
    QVERIFY(!backend.proOptimizing());
    // A step that was done before but is not ready at the end counts as timed out.
    QCOMPARE(backend.proTaskStatus(), statuses({"done", "done", "timeout", "timeout", "done", "done"}));
    const QVariantMap report = backend.proReport();
    QCOMPARE(report.value("timedOut").toStringList(), (QStringList{"2", "3"}));
    QVERIFY(!report.contains("disks") && !report.contains("diskWarnings"));
    QCOMPARE(report.value("protection").toString(), QStringLiteral("checking"));
    QCOMPARE(posted.last(), (QVariantList{"pro_done", "warning"}));
}

void TestProCheck::reportCounts()
{
    m_machine->setElevated(false);
    Backend backend;
    // The start-up's settling loads the catalogue soon after the facade is made: on a busy
    // machine that may fall inside the check, so the check starts after it.
    QTRY_VERIFY_WITH_TIMEOUT(!backend.playbookTweaks().isEmpty() && !OptimizationTestAccess::statusProbeRunning(backend), kPatienceMs);
    const QVariantList tweaks = backend.playbookTweaks();
    const auto notApplied = std::count_if(tweaks.cbegin(), tweaks.cend(), [](const QVariant &tweak) {
        return tweak.toMap().value(QStringLiteral("status")).toString() == QLatin1String("default");
    });
    backend.startProOptimization();
    waitForProbes(backend);
    // What the probes left when the check ends.
    *BackendTestAccess::figure(backend, "cpuUsage") = 0.125;
    *BackendTestAccess::figure(backend, "ramUsage") = 0.5;
    StatsTestAccess::setSystemHealth(backend, 0.735);
    *BackendTestAccess::flag(backend, "cpuSampleValid") = true;
    OptimizationTestAccess::completedTweakIds(backend) = QStringList{"a", "b"};
    RestoreTestAccess::setCanUndo(backend, true);
    RestoreTestAccess::setRestorePoints(backend, {QVariantMap{{"type", "soft"}}, QVariantMap{{"type", "hard"}}, QVariantMap{{"type", "hard"}}});
    SystemToolsTestAccess::setDisks(backend, false,
                                {QVariantMap{{"smart", "Warning"}}, QVariantMap{{"smart", "Bad"}}, QVariantMap{{"smart", "warning"}},
                                 QVariantMap{{"smart", "OK"}}});
    tickAt(backend, 1000);
    const QVariantMap report = backend.proReport();
    QCOMPARE(report.value("cpuPercent").toInt(), 13); // 12.5 rounds up
    QCOMPARE(report.value("ramPercent").toInt(), 50);
    QCOMPARE(report.value("healthPercent").toInt(), 74);
    QCOMPARE(report.value("disks").toInt(), 4);
    QCOMPARE(report.value("diskWarnings").toInt(), 2); // "warning" in lower case is not counted
    QCOMPARE(report.value("restorePoints").toInt(), 3);
    QCOMPARE(report.value("windowsRestorePoints").toInt(), 2);
    QCOMPARE(report.value("windowsPointsListed").toBool(), false);
    QCOMPARE(report.value("tweaksApplied").toInt(), 2);
    QCOMPARE(report.value("tweaksTotal").toInt(), 149);
    QCOMPARE(report.value("tweaksNotApplied").toInt(), int(notApplied));
    QCOMPARE(report.value("undoAvailable").toBool(), true);
}

void TestProCheck::cancel()
{
    Backend backend;
    backend.startProOptimization();
    QTRY_VERIFY_WITH_TIMEOUT(!backend.cleaningScanning(), kPatienceMs);
    tickAt(backend, 1000);
    const QVariantMap previous = backend.proReport();
    QSignalSpy posted(&backend, &Backend::notificationReady);
    backend.startProOptimization();
    backend.cancelProOptimization();
    QVERIFY(!backend.proOptimizing());
    QVERIFY(backend.proTaskStatus().isEmpty());
    QCOMPARE(backend.proReport(), previous);
    QCOMPARE(posted.last(), (QVariantList{"pro_cancelled", "warning"}));
    tickAt(backend, 2000);
    backend.cancelProOptimization();
    QCOMPARE(posted.size(), 1);
    QCOMPARE(backend.proReport(), previous);
}

void TestProCheck::storedReportAtStart_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("an object") << QByteArray("{\"generatedAt\":\"2025-01-01 10:00\",\"disks\":2}") << true;
    QTest::newRow("an array") << QByteArray("[1,2]") << false;
    QTest::newRow("not JSON") << QByteArray("{disks") << false;
}

void TestProCheck::storedReportAtStart()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, kept);
    {
        Backend first;
        first.settings().setValue("proReport", stored);
    }
    Backend backend;
    QCOMPARE(backend.proReport().value("disks").toInt(), kept ? 2 : 0);
    QCOMPARE(backend.proReport().isEmpty(), !kept);
}

QTEST_GUILESS_MAIN(TestProCheck)
#include "tst_procheck.moc"
