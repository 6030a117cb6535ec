#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QSignalSpy>
#include <QTest>

// The advanced optimization: a fresh Windows restore point, then every applicable advanced step
// one at a time, with the per-step status, cancellation at every point and the summary.
using OptimizationTestSupport::messages;

class TestAdvancedRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pageRunEndToEnd();
    void notElevated();
    void restorePointNotMade();
    void cancelDuringPreflight();
    void cancelWithAStepInFlight();
    void cancelBetweenSteps();
    void failingSteps();
    void chosenSteps();
    void oneClickStage();

private:
    std::unique_ptr<Backend> backend();
    void faultOnWrite(const QString &target, long error, int hangMs, int times);

    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kHags = QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers\\HwSchMode");
const QString kThrottling = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\NetworkThrottlingIndex");
const QUuid kBalanced(QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e"));

QVariantMap allDone()
{
    QVariantMap map;
    for (int i = 0; i < 11; ++i)
        map.insert(QString::number(i), QStringLiteral("done"));
    return map;
}

} // namespace

void TestAdvancedRun::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
}

std::unique_ptr<Backend> TestAdvancedRun::backend()
{
    auto b = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*b, QStringLiteral("en"));
    b->setSetting(QStringLiteral("auditLog"), true);
    return b;
}

void TestAdvancedRun::faultOnWrite(const QString &target, long error, int hangMs, int times)
{
    m_machine->sim().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"), target, error, hangMs, 0, {}, {}, times});
}

void TestAdvancedRun::pageRunEndToEnd()
{
    OptimizationTestSupport::allowRestorePoints(*m_machine);
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::advancedOptStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startAdvancedOptimization();
    QVERIFY(b->advancedPreflight());
    QVERIFY(b->systemChangeRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!b->advancedOptimizing() && !b->advancedPreflight(), kPatienceMs);

    QCOMPARE(steps.size(), 22);
    QCOMPARE(steps.last(), (QVariantList{10, "done"}));
    QCOMPARE(b->advancedTaskStatus(), allDone());
    QCOMPARE(messages(posted), (QStringList{"hard_restore_created",
                                           "Advanced optimization finished: 11 steps. Some changes take effect after a restart."}));
    QCOMPARE(posted.last().last().toString(), QStringLiteral("success"));
    QVERIFY(BackendTestAccess::queuedUsageEvents(*b).contains("advanced_optimization_started:"));
    QVERIFY(BackendTestAccess::auditLogLines().filter("advanced:advanced.nvme").first().endsWith("ok=2 new=2 err=0"));

    // The machine has the settings: a registry value and the AC value of the active plan.
    platform::RegValue value;
    QCOMPARE(platform::registry().queryValue(platform::RegHive::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers",
                                             "HwSchMode", &value),
             0L);
    QCOMPARE(value.toDword(), 2u);
    QCOMPARE(m_machine->sim().simPower().acValue(kBalanced, QUuid(QStringLiteral("501a4d13-42af-4429-9fd1-a8218c268e20")),
                                                 QUuid(QStringLiteral("ee12f906-d277-404b-b6da-e5fa1a576df5"))),
             std::optional<quint32>(0));

    // A new start finds the same steps in place.
    const auto again = backend();
    BackendTestAccess::refreshAdvancedTaskStatus(*again);
    QCOMPARE(again->advancedTaskStatus(), allDone());
}

void TestAdvancedRun::notElevated()
{
    m_machine->setElevated(false);
    const auto b = backend();
    QSignalSpy admin(b.get(), &Backend::adminRequired);
    b->startAdvancedOptimization();
    QCOMPARE(admin.size(), 1);
    QCOMPARE(admin.first().first().toString(), QStringLiteral("startAdvancedOptimization"));
    QVERIFY(!b->advancedPreflight());
    QVERIFY(!BackendTestAccess::beginAdvancedSteps(*b, {0}));
    QCOMPARE(admin.size(), 2);
}

void TestAdvancedRun::restorePointNotMade()
{
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::advancedOptStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy finished(b.get(), &Backend::restorePointFinished);
    b->startAdvancedOptimization();
    QVERIFY(finished.wait(kPatienceMs));
    QVERIFY(messages(posted).contains("Nothing was changed: Windows did not create a restore point. Turn on System Protection for the system "
                                      "drive and try again."));
    QCOMPARE(steps.size(), 0);
    QVERIFY(!b->advancedPreflight() && !b->advancedOptimizing());
}

void TestAdvancedRun::cancelDuringPreflight()
{
    OptimizationTestSupport::allowRestorePoints(*m_machine);
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::advancedOptStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy finished(b.get(), &Backend::restorePointFinished);
    b->startAdvancedOptimization();
    b->cancelAdvancedOptimization();
    QCOMPARE(messages(posted), QStringList{"Cancelled. The steps will not run after the restore point is made."});
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.first().first().toBool(), true);
    // Only the restore point's own code follows.
    QCOMPARE(messages(posted), (QStringList{"Cancelled. The steps will not run after the restore point is made.", "hard_restore_created"}));
    QCOMPARE(steps.size(), 0);
    QVERIFY(!b->advancedPreflight() && !b->advancedOptimizing());
}

void TestAdvancedRun::cancelWithAStepInFlight()
{
    OptimizationTestSupport::allowRestorePoints(*m_machine);
    faultOnWrite(kHags, 0, 1500, 1);
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::advancedOptStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startAdvancedOptimization();
    QVERIFY(QTest::qWaitFor([&] { return steps.contains(QVariantList{3, "working"}); }, kPatienceMs));
    b->cancelAdvancedOptimization();
    QVERIFY(b->advancedOptimizing()); // the step in flight finishes first
    QTRY_VERIFY_WITH_TIMEOUT(!b->advancedOptimizing(), kPatienceMs);
    QCOMPARE(steps.last(), (QVariantList{3, "done"}));
    QCOMPARE(posted.last(), (QVariantList{"Advanced optimization stopped after 4 of 11 steps. Use “Undo advanced” to revert the changes.",
                                          "warning"}));
    QVERIFY(!b->advancedTaskStatus().contains("4") || b->advancedTaskStatus().value("4") != QLatin1String("working"));
}

void TestAdvancedRun::cancelBetweenSteps()
{
    OptimizationTestSupport::allowRestorePoints(*m_machine);
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::advancedOptStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    // The cancel comes when step 5 has ended and before the next one starts.
    connect(b.get(), &Backend::advancedOptStep, this, [&](int index, const QString &status) {
        if (index == 5 && status == QLatin1String("done"))
            b->cancelAdvancedOptimization();
    });
    b->startAdvancedOptimization();
    QTRY_VERIFY_WITH_TIMEOUT(messages(posted).filter("Advanced optimization stopped").size() == 1, kPatienceMs);
    QCOMPARE(messages(posted).filter("Advanced optimization stopped").first(),
             QStringLiteral("Advanced optimization stopped after 6 of 11 steps. Use “Undo advanced” to revert the changes."));
    QVERIFY(!b->advancedOptimizing());
    QVERIFY(!steps.contains(QVariantList{6, "working"}));
}

void TestAdvancedRun::failingSteps()
{
    OptimizationTestSupport::allowRestorePoints(*m_machine);
    // HAGS is on already, but Windows refuses to write it again.
    platform::registry().setValue(platform::RegHive::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode",
                                  platform::RegValue::fromDword(2));
    faultOnWrite(kHags, 5, 0, -1);
    faultOnWrite(kThrottling, 5, 0, -1);
    const auto b = backend();
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startAdvancedOptimization();
    QTRY_VERIFY_WITH_TIMEOUT(!b->advancedOptimizing() && !b->advancedPreflight(), kPatienceMs);
    QVERIFY(messages(posted).contains("Advanced optimization: 9 steps applied, 2 failed."));
    // A failed step shows so after the final refresh, even with its setting in place.
    QCOMPARE(b->advancedTaskStatus().value("1").toString(), QStringLiteral("error"));
    QCOMPARE(b->advancedTaskStatus().value("3").toString(), QStringLiteral("error"));
    QCOMPARE(b->advancedTaskStatus().value("4").toString(), QStringLiteral("done"));
    QVERIFY(!b->lastError().isEmpty());
    const QString hagsLine = BackendTestAccess::auditLogLines().filter("advanced:advanced.hags").first();
    QVERIFY2(hagsLine.contains("ok=0 new=") && hagsLine.contains(" err=1 "), qPrintable(hagsLine));

    // The run's own outcome outlives every later refresh from the machine: the start-up recovery,
    // and a status refresh of any kind, until the step runs again.
    BackendTestAccess::runStartupRecovery(*b);
    BackendTestAccess::refreshAdvancedTaskStatus(*b);
    QCOMPARE(b->advancedTaskStatus().value("1").toString(), QStringLiteral("error"));
    QCOMPARE(b->advancedTaskStatus().value("3").toString(), QStringLiteral("error"));
    QCOMPARE(b->advancedTaskStatus().value("4").toString(), QStringLiteral("done"));
    m_machine->sim().faults().clear();
    QVERIFY(BackendTestAccess::beginAdvancedSteps(*b, {3}));
    QTRY_VERIFY_WITH_TIMEOUT(!b->advancedOptimizing(), kPatienceMs);
    QCOMPARE(b->advancedTaskStatus().value("3").toString(), QStringLiteral("done"));
    QCOMPARE(b->advancedTaskStatus().value("1").toString(), QStringLiteral("error"));
}

void TestAdvancedRun::chosenSteps()
{
    // The throttling index is in place already: the status shows it before any run.
    platform::registry().setValue(platform::RegHive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile",
                                  "NetworkThrottlingIndex", platform::RegValue::fromDword(0xFFFFFFFFu));
    const auto b = backend();
    BackendTestAccess::refreshAdvancedTaskStatus(*b);
    QCOMPARE(b->advancedTaskStatus(), (QVariantMap{{"1", "done"}}));

    QSignalSpy statusChanged(b.get(), &Backend::advancedTaskStatusChanged);
    QVERIFY(!BackendTestAccess::beginAdvancedSteps(*b, {-1, 11}));
    QCOMPARE(statusChanged.size(), 0);

    QSignalSpy steps(b.get(), &Backend::advancedOptStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QVERIFY(BackendTestAccess::beginAdvancedSteps(*b, {3, 3, -1, 11, 10}));
    QCOMPARE(b->advancedTaskStatus(), (QVariantMap{{"1", "done"}, {"3", "working"}}));
    // A refresh while the run goes on changes nothing.
    statusChanged.clear();
    BackendTestAccess::refreshAdvancedTaskStatus(*b);
    QCOMPARE(statusChanged.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!b->advancedOptimizing(), kPatienceMs);
    QCOMPARE(steps.size(), 4);
    QCOMPARE(steps.at(2), (QVariantList{10, "working"}));
    QCOMPARE(posted.last(), (QVariantList{"Advanced optimization finished: 2 steps. Some changes take effect after a restart.", "success"}));
    QCOMPARE(b->advancedTaskStatus(), (QVariantMap{{"1", "done"}, {"3", "done"}, {"10", "done"}}));
}

void TestAdvancedRun::oneClickStage()
{
    const auto b = backend();
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QuickTestAccess::setQuickRun(*b, true, QuickStage::Advanced);
    QVERIFY(BackendTestAccess::beginAdvancedSteps(*b, {0, 1}));
    QTRY_VERIFY_WITH_TIMEOUT(!b->advancedOptimizing(), kPatienceMs);
    // The one-click run takes the outcome over: no summary of its own, no usage event.
    for (const QVariantList &notification : std::as_const(posted))
        QVERIFY(!notification.at(0).toString().startsWith(QLatin1String("Advanced optimization")));
    QVERIFY(!BackendTestAccess::queuedUsageEvents(*b).contains("advanced_optimization_started:"));
    QVERIFY(!b->quickOptimizing());
}

QTEST_GUILESS_MAIN(TestAdvancedRun)
#include "tst_advancedrun.moc"
#include "features/quick/QuickController.h"
