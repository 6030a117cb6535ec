#include "features/core/Backend.h"
#include "features/quick/QuickRun.h"
#include "platform/Registry.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/BoosterTestAccess.h"
#include "tests/support/RestoreTestAccess.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/QuickTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The one-click run: its stage machine, the start request with its refusals, a run end to end on
// the simulated machine, its cancellation in each stage and its ends before any change.
using OptimizationTestSupport::messages;
using QuickTestSupport::kRunIds;

class TestQuickRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stageMachineUnderRandomEvents();
    void outcomeOfTheStages_data();
    void outcomeOfTheStages();
    void runEndToEnd();
    void confirmedItemsOnly();
    void startRefusals_data();
    void startRefusals();
    void unwritableStateFileRefusesTheStart();
    void cancelInEachStage_data();
    void cancelInEachStage();
    void endsBeforeAnyChange_data();
    void endsBeforeAnyChange();
    void undoEndToEnd();
    void undoRefusals();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kHangTarget = QStringLiteral("HKCU\\Control Panel\\Mouse\\MouseSpeed");
const QString kAdvancedHangTarget =
    QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games\\GPU Priority");

QString describe(const QuickRunState &run)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(run.planned.join(QLatin1Char(',')), run.applied.join(QLatin1Char(',')), run.failed.join(QLatin1Char(',')),
             run.notReached.join(QLatin1Char(',')))
        .arg(int(run.stage))
        .arg(int(run.finishReason))
        .arg(run.running)
        .arg(run.cancelRequested)
        .arg(run.finishing);
}

QStringList someOf(QRandomGenerator &random, const QStringList &ids)
{
    QStringList chosen;
    for (const QString &id : ids) {
        if (random.bounded(3) != 0)
            chosen.append(id);
    }
    // Now and then an id the run did not plan, which must be ignored.
    if (random.bounded(8) == 0)
        chosen.append(QStringLiteral("not.planned"));
    return chosen;
}

QStringList stepIds(const QList<qint32> &steps)
{
    QStringList ids;
    const char *const names[] = {"mmcss", "netthrottle", "fso", "hags", "aspm", "cpumin", "usb"};
    for (const qint32 index : steps)
        ids.append(QStringLiteral("advanced.") + QLatin1String(names[index]));
    return ids;
}

} // namespace

void TestQuickRun::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
    OptimizationTestSupport::allowRestorePoints(*m_machine);
}

void TestQuickRun::stageMachineUnderRandomEvents()
{
    // Whatever the order in which stage ends, refusals, cancels and stray events arrive, a run
    // that began ends exactly once, with its planned items split into applied, failed and not
    // reached, and nothing moves it afterwards.
    QRandomGenerator random(20250607);
    const QStringList catalogue{"performance.config-mmcss", "qol.disable-mouse-accel", "qol.do-not-reduce-sounds",
                                "qol.taskbar.disable-news-and-interests", "privacy.cloud.disable-suggest-ways-to-finish-setup"};
    for (int round = 0; round < 20000; ++round) {
        QuickOptimizationPlan plan;
        for (const QString &id : catalogue) {
            if (random.bounded(2))
                plan.catalogueIds.append(id);
        }
        for (const qint32 index : {0, 1, 4, 6}) {
            if (random.bounded(2))
                plan.stepIndices.append(index);
        }
        if (plan.catalogueIds.isEmpty() && plan.stepIndices.isEmpty())
            plan.stepIndices.append(6);
        plan.toRun = qint32(plan.catalogueIds.size() + plan.stepIndices.size());
        plan.restorePoint = QuickRestorePoint(random.bounded(3));

        QuickRunState run;
        QuickStep step = beginQuickRun(run, plan);
        QCOMPARE(run.planned, plan.catalogueIds + stepIds(plan.stepIndices));
        int finishes = 0;
        bool cancelledByJob = false;
        bool enteredChanges = step.kind == QuickStepKind::Catalogue || step.kind == QuickStepKind::Advanced;
        QuickStage highest = run.stage;
        for (int event = 0; finishes == 0; ++event) {
            QVERIFY2(event < 200, "the run never finished");
            const QString before = describe(run);
            QuickStep next;
            bool stray = false;
            switch (random.bounded(6)) {
            case 0: { // the job of the step ends
                const bool cancelled = random.bounded(10) == 0;
                if (step.kind == QuickStepKind::HardRestorePoint || step.kind == QuickStepKind::SoftRestorePoint) {
                    next = quickPreflightEnded(run, random.bounded(5) != 0, random.bounded(10) == 0);
                } else if (step.kind == QuickStepKind::Catalogue) {
                    cancelledByJob = cancelledByJob || cancelled;
                    next = quickCatalogueEnded(run, cancelled, someOf(random, step.catalogueIds), someOf(random, step.catalogueIds));
                } else if (step.kind == QuickStepKind::Advanced) {
                    cancelledByJob = cancelledByJob || cancelled;
                    next = quickAdvancedEnded(run, cancelled, someOf(random, stepIds(step.stepIndices)), someOf(random, stepIds(step.stepIndices)));
                }
                break;
            }
            case 1: // the job refused to start
                next = quickStageRefused(run);
                break;
            case 2: // the user cancels
                if (run.running)
                    run.cancelRequested = true;
                continue;
            default: { // an end of a stage the run is not in
                stray = true;
                const int kind = int(random.bounded(3));
                if (kind == 0 && run.stage != QuickStage::Preflight)
                    next = quickPreflightEnded(run, true, false);
                else if (kind == 1 && run.stage != QuickStage::Catalogue)
                    next = quickCatalogueEnded(run, false, {}, run.planned);
                else if (kind == 2 && run.stage != QuickStage::Advanced)
                    next = quickAdvancedEnded(run, false, {}, run.planned);
                break;
            }
            }
            if (stray) {
                QCOMPARE(next.kind, QuickStepKind::None);
                QCOMPARE(describe(run), before);
                continue;
            }
            if (next.kind == QuickStepKind::None)
                continue;
            if (next.kind == QuickStepKind::Finish) {
                ++finishes;
                break;
            }
            // A new stage: forward only, with the plan's own lists.
            QVERIFY(int(run.stage) > int(highest));
            highest = run.stage;
            enteredChanges = true;
            if (next.kind == QuickStepKind::Catalogue)
                QCOMPARE(next.catalogueIds, plan.catalogueIds);
            else
                QCOMPARE(next.stepIndices, plan.stepIndices);
            step = next;
        }

        QCOMPARE(finishes, 1);
        QVERIFY(!run.running);
        QCOMPARE(run.stage, QuickStage::Idle);
        QCOMPARE(run.changesStarted, enteredChanges);
        // The planned items, each once, in plan order, over the three lists.
        QStringList all = run.applied + run.failed + run.notReached;
        QCOMPARE(all.size(), run.planned.size());
        for (const QString &id : std::as_const(run.planned))
            QVERIFY(all.contains(id));
        switch (run.finishReason) {
        case QuickFinishReason::Done:
            QVERIFY(run.failed.isEmpty() && run.notReached.isEmpty());
            break;
        case QuickFinishReason::Partial:
            QVERIFY(!run.applied.isEmpty() && (!run.failed.isEmpty() || !run.notReached.isEmpty()));
            break;
        case QuickFinishReason::Failed:
            QVERIFY(run.applied.isEmpty());
            break;
        case QuickFinishReason::Cancelled:
            QVERIFY(run.cancelRequested || cancelledByJob);
            break;
        case QuickFinishReason::PointFailed:
        case QuickFinishReason::Busy:
            QVERIFY(!enteredChanges && run.applied.isEmpty());
            break;
        case QuickFinishReason::Refused:
            break;
        }
        // Nothing moves a finished run.
        const QString settled = describe(run);
        QCOMPARE(quickPreflightEnded(run, true, false).kind, QuickStepKind::None);
        QCOMPARE(quickCatalogueEnded(run, false, {}, run.planned).kind, QuickStepKind::None);
        QCOMPARE(quickAdvancedEnded(run, true, {}, {}).kind, QuickStepKind::None);
        QCOMPARE(quickStageRefused(run).kind, QuickStepKind::None);
        QCOMPARE(describe(run), settled);
    }
}

void TestQuickRun::outcomeOfTheStages_data()
{
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("notReached");
    QTest::newRow("all applied") << QStringList() << QStringList{"a", "b", "c"} << "done" << QStringList();
    QTest::newRow("one failed") << QStringList{"b"} << QStringList{"a", "c"} << "partial" << QStringList();
    QTest::newRow("all failed") << QStringList{"a", "b", "c"} << QStringList() << "failed" << QStringList();
    QTest::newRow("failed and applied counts as failed") << QStringList{"a"} << QStringList{"a", "b", "c"} << "partial" << QStringList();
    // A planned item that no step reported was not applied: the run is not done.
    QTest::newRow("one never reached") << QStringList() << QStringList{"a", "b"} << "partial" << QStringList{"c"};
    QTest::newRow("none reached") << QStringList() << QStringList() << "failed" << QStringList{"a", "b", "c"};
}

void TestQuickRun::outcomeOfTheStages()
{
    QFETCH(QStringList, failed);
    QFETCH(QStringList, done);
    QFETCH(QString, reason);
    QFETCH(QStringList, notReached);
    QuickOptimizationPlan plan;
    plan.catalogueIds = {"a", "b", "c"};
    plan.toRun = 3;
    QuickRunState run;
    QCOMPARE(beginQuickRun(run, plan).kind, QuickStepKind::Catalogue);
    QCOMPARE(quickCatalogueEnded(run, false, failed, done).kind, QuickStepKind::Finish);
    QCOMPARE(quickFinishReasonName(run.finishReason), reason);
    QCOMPARE(run.notReached, notReached);
}

void TestQuickRun::runEndToEnd()
{
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    QCOMPARE(b->quickOptimizationPlan().value("runIds").toStringList(), kRunIds);
    QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QStringList stages;
    connect(b.get(), &Backend::quickOptimizationChanged, this, [&] {
        const QString stage = b->quickOptimization().value("stage").toString();
        if (stages.isEmpty() || stages.last() != stage)
            stages.append(stage);
    });

    b->startQuickOptimization(kRunIds);
    QVERIFY(b->quickOptimizing());
    QVERIFY(b->systemChangeRunning());
    QCOMPARE(QuickTestSupport::storedQuickState().value("state").toString(), QStringLiteral("running"));
    QVERIFY(finished.wait(kPatienceMs));
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(stages, (QStringList{"preflight", "catalogue", "advanced", "idle"}));
    QVERIFY(!b->quickOptimizing());
    QVERIFY(!b->systemChangeRunning());

    const QVariantMap result = finished.first().first().toMap();
    QCOMPARE(result.value("reason").toString(), QStringLiteral("done"));
    QCOMPARE(result.value("applied").toInt(), 9);
    QCOMPARE(result.value("unavailable").toInt(), 1);
    QCOMPARE(result.value("effect").toString(), QStringLiteral("restart"));
    QCOMPARE(result.value("restorePointName").toString(), QStringLiteral("Pacefire one-click optimization"));
    QCOMPARE(b->quickOptimization().value("result").toMap(), result);
    QVERIFY(messages(posted).contains(
        "One-click optimization: applied from the set: 9, already in place: 0. Some changes take effect after you restart the PC."));

    const QJsonObject state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("state").toString(), QStringLiteral("finished"));
    QCOMPARE(state.value("reason").toString(), QStringLiteral("done"));
    QCOMPARE(state.value("ownedIds").toArray().size(), 9);
    QVERIFY(!state.contains("current"));
    QVERIFY(b->canUndoQuick());
    // The undo offer walks the run backwards: the advanced steps first.
    const QVariantList undoItems = b->quickOptimization().value("undoItems").toList();
    QCOMPARE(undoItems.size(), 9);
    QCOMPARE(undoItems.first().toMap().value("id").toString(), QStringLiteral("advanced.usb"));
    QCOMPARE(undoItems.last().toMap().value("id").toString(), QStringLiteral("performance.config-mmcss"));

    const QStringList audit = BackendTestAccess::auditLogLines();
    QVERIFY(audit.filter(" | quick-optimization | start point=hard run=[" + kRunIds.join(',') + "]").size() == 1);
    QVERIFY(audit.filter(" | quick-optimization | finish reason=done applied=9 failed=0 notReached=0").size() == 1);
    const QStringList events = BackendTestAccess::queuedUsageEvents(*b);
    QVERIFY(events.contains("quick_optimization_started:"));
    QVERIFY(events.contains("quick_optimization_finished:done"));
    // The selective and advanced runs that carried the stages said nothing of their own.
    QVERIFY(!events.contains("optimization_started:") && !events.contains("optimization_finished:"));
    QVERIFY(!messages(posted).contains("optimization_done"));

    // Everything is in place now: the plan has nothing left to run.
    QVERIFY(QuickTestSupport::waitForPlan(*b));
    QTRY_COMPARE_WITH_TIMEOUT(b->quickOptimizationPlan().value("toRun").toInt(), 0, kPatienceMs);
    QCOMPARE(b->quickOptimizationPlan().value("active").toInt(), 9);
}

void TestQuickRun::confirmedItemsOnly()
{
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
    // Two values of the current user: a settings copy is protection enough.
    b->startQuickOptimization({"qol.do-not-reduce-sounds", "privacy.cloud.disable-suggest-ways-to-finish-setup", "no.such.item"});
    QVERIFY(finished.wait(kPatienceMs));
    const QJsonObject state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("restorePoint").toString(), QStringLiteral("soft"));
    QCOMPARE(state.value("restorePointName").toString(), QStringLiteral("Pacefire before optimization"));
    QCOMPARE(state.value("planned").toArray(),
             (QJsonArray{"qol.do-not-reduce-sounds", "privacy.cloud.disable-suggest-ways-to-finish-setup"}));
    QCOMPARE(state.value("unavailable").toArray(), QJsonArray{"debloat.config-content-delivery"});
    QCOMPARE(state.value("reason").toString(), QStringLiteral("done"));
    // The run items left out are neither planned nor reported.
    QCOMPARE(finished.first().first().toMap().value("items").toList().size(), 3);
}

void TestQuickRun::startRefusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("outside work") << "outsideWork" << "Wait until Windows finishes removing “Old Windows files” (Cleaning tab).";
    QTest::newRow("undo running") << "undoWorking" << "Wait until Undo finishes.";
    QTest::newRow("benchmark running") << "benchmarkRunning" << "Wait until the measurement or PRO check finishes.";
    QTest::newRow("catalogue unavailable") << "noCatalogue" << "The optimization catalogue is unavailable. Nothing was changed.";
    QTest::newRow("not elevated") << "notElevated" << QString();
    QTest::newRow("elevated as another user")
        << "otherUser"
        << "Pacefire runs under another administrator account – start it from your own account so the changes reach your profile.";
    QTest::newRow("boosted game minimised")
        << "gameWindow" << "Close the game before optimizing: creating a restore point puts a heavy load on the disk.";
    QTest::newRow("statuses still probed") << "checking" << "Checking what is already in place. Try again in a moment.";
    QTest::newRow("nothing confirmed is still to run") << "changed" << "Your PC changed since the list was opened. Open it again.";
    QTest::newRow("System Protection off")
        << "protectionOff"
        << "System Protection is off, so Windows cannot create a restore point. Turn it on in the confirmation or on the Restore "
           "Points page.";
}

void TestQuickRun::startRefusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QTemporaryDir emptyCatalogue;
    std::unique_ptr<Backend> b;
    if (situation == QLatin1String("checking")) {
        b = std::make_unique<Backend>();
        BackendTestAccess::setLanguage(*b, QStringLiteral("en"));
        b->reloadPlaybook();
    } else {
        b = QuickTestSupport::readyBackend();
        QVERIFY(b);
    }
    QStringList confirmed = kRunIds;
    if (situation == QLatin1String("outsideWork")) {
        b->relayOutsideActivity(true, QStringLiteral("diskCleanup"));
    } else if (situation == QLatin1String("undoWorking") || situation == QLatin1String("benchmarkRunning")) {
        *BackendTestAccess::flag(*b, situation) = true;
    } else if (situation == QLatin1String("noCatalogue")) {
        b->engine().setCatalogueFolderForTesting(emptyCatalogue.path());
        b->reloadPlaybook();
    } else if (situation == QLatin1String("notElevated")) {
        m_machine->setElevated(false);
    } else if (situation == QLatin1String("otherUser")) {
        const quint32 explorer = m_machine->sim().simProcesses().startProcess("C:\\Windows\\explorer.exe", 0, "S-1-5-21-1-2-3-500");
        platform::WindowInfo shell;
        shell.processId = explorer;
        shell.visible = true;
        m_machine->sim().simDesktop().setShellWindow(m_machine->sim().simDesktop().addWindow(shell));
    } else if (situation == QLatin1String("gameWindow")) {
        const quint32 game = m_machine->sim().simProcesses().startProcess("C:\\Games\\Game.exe");
        platform::WindowInfo window;
        window.processId = game;
        window.visible = true;
        window.minimised = true;
        m_machine->sim().simDesktop().addWindow(window);
        BoosterTestAccess::setBoostSession(*b, game, QStringLiteral("game"));
    } else if (situation == QLatin1String("changed")) {
        confirmed = QStringList{"no.such.item"};
    } else if (situation == QLatin1String("protectionOff")) {
        RestoreTestAccess::setSystemProtectionState(*b, QStringLiteral("off"));
    }
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy admin(b.get(), &Backend::adminRequired);
    b->startQuickOptimization(confirmed);

    QVERIFY(!b->quickOptimizing());
    if (message.isEmpty()) {
        QCOMPARE(posted.size(), 0);
        QCOMPARE(admin.size(), 1);
        QCOMPARE(admin.first().first().toString(), QStringLiteral("startQuickOptimization"));
    } else {
        QCOMPARE(messages(posted), QStringList{message});
    }
    // A refusal leaves no trace: no state file, no usage event, no audit line.
    QVERIFY(QuickTestSupport::storedQuickState().isEmpty());
    QVERIFY(!BackendTestAccess::queuedUsageEvents(*b).contains("quick_optimization_started:"));
    QVERIFY(BackendTestAccess::auditLogLines().filter(" | quick-optimization | ").isEmpty());
}

void TestQuickRun::unwritableStateFileRefusesTheStart()
{
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    // Something that cannot be replaced by a file stands where the state file goes.
    QVERIFY(QDir().mkpath(QuickTestSupport::quickStatePath()));
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    // What the page shows is compared rather than the change signal counted: the start-up's own
    // settling, due 750 ms after the start, tells of the one-click state too.
    const QVariantMap before = b->quickOptimization();
    b->startQuickOptimization(kRunIds);

    // The record goes to disk off this thread; the run begins only once it is there.
    QTRY_COMPARE_WITH_TIMEOUT(messages(posted).filter("did not start"),
                              QStringList{"The one-click optimization did not start: its state file could not be saved. Nothing was changed."},
                              kPatienceMs);
    QCOMPARE(posted.first().at(1).toString(), QStringLiteral("error"));
    QVERIFY(!b->quickOptimizing());
    QVERIFY(!b->restoreWorking() && !b->optimizationPreflight());
    QCOMPARE(b->quickOptimization(), before);
    QVERIFY(b->quickOptimization().value("result").isNull());
    QCOMPARE(b->engine().snapshotKeys().size(), 0);
    QVERIFY(!BackendTestAccess::queuedUsageEvents(*b).contains("quick_optimization_started:"));
}

void TestQuickRun::cancelInEachStage_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("confirmed");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QStringList>("notReached");
    QTest::addColumn<QString>("notice");
    // The restore point is still made; the selective run's own notice is all the user hears.
    QTest::newRow("preflight") << "preflight" << QStringList{"qol.disable-mouse-accel", "advanced.netthrottle"} << QStringList()
                               << QStringList{"qol.disable-mouse-accel", "advanced.netthrottle"}
                               << "Cancelled. The optimization will not start after the restore point is made.";
    // The step in flight finishes and counts; the rest is not reached.
    QTest::newRow("catalogue, step in flight")
        << "catalogue" << QStringList{"qol.disable-mouse-accel", "qol.do-not-reduce-sounds", "advanced.netthrottle"}
        << QStringList{"qol.disable-mouse-accel"} << QStringList{"qol.do-not-reduce-sounds", "advanced.netthrottle"}
        << "Stopped: 1 applied, 2 skipped. “Undo this optimization” reverts the applied changes.";
    QTest::newRow("advanced, step in flight")
        << "advanced" << QStringList{"qol.do-not-reduce-sounds", "advanced.mmcss", "advanced.netthrottle"}
        << QStringList{"qol.do-not-reduce-sounds", "advanced.mmcss"} << QStringList{"advanced.netthrottle"}
        << "Stopped: 2 applied, 1 skipped. “Undo this optimization” reverts the applied changes.";
}

void TestQuickRun::cancelInEachStage()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, confirmed);
    QFETCH(QStringList, applied);
    QFETCH(QStringList, notReached);
    QFETCH(QString, notice);
    m_machine->sim().commands().clear();
    OptimizationTestSupport::allowRestorePoints(*m_machine, stage == QLatin1String("preflight") ? 400 : 0);
    const QString hang = stage == QLatin1String("advanced") ? kAdvancedHangTarget : kHangTarget;
    m_machine->sim().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"), hang, 0, 600, 0, {}, {}, 1});
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    bool sawFinishing = false;
    connect(b.get(), &Backend::quickOptimizationChanged, this,
            [&] { sawFinishing = sawFinishing || b->quickOptimization().value("stage").toString() == QLatin1String("finishing"); });
    b->startQuickOptimization(confirmed);
    QVERIFY(b->quickOptimizing());
    if (stage == QLatin1String("preflight")) {
        // The protection begins once the run's record is on disk.
        QVERIFY(QTest::qWaitFor([&] { return b->optimizationPreflight(); }, kPatienceMs));
    } else if (stage == QLatin1String("catalogue")) {
        QSignalSpy steps(b.get(), &Backend::optimizationStep);
        QVERIFY(QTest::qWaitFor([&] { return steps.contains(QVariantList{0, QStringLiteral("working")}); }, kPatienceMs));
    } else if (stage == QLatin1String("advanced")) {
        QSignalSpy steps(b.get(), &Backend::advancedOptStep);
        QVERIFY(QTest::qWaitFor([&] { return steps.contains(QVariantList{0, QStringLiteral("working")}); }, kPatienceMs));
    }
    QCOMPARE(b->quickOptimization().value("stage").toString(), stage);
    b->cancelQuickOptimization();
    QVERIFY(b->quickOptimization().value("cancelRequested").toBool());
    QVERIFY(finished.wait(kPatienceMs));

    QCOMPARE(sawFinishing, stage == QLatin1String("catalogue"));
    const QJsonObject state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("reason").toString(), QStringLiteral("cancelled"));
    QCOMPARE(state.value("applied").toArray(), QJsonArray::fromStringList(applied));
    QCOMPARE(state.value("notReached").toArray(), QJsonArray::fromStringList(notReached));
    QCOMPARE(state.value("restorePointMade").toBool(), true);
    QVERIFY(messages(posted).contains(notice));
    QVERIFY(!messages(posted).contains("One-click optimization stopped. Nothing was changed."));
    QVERIFY(!b->quickOptimizing());
}

void TestQuickRun::endsBeforeAnyChange_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    QTest::newRow("no restore point")
        << "pointFailed" << "point_failed"
        << "Nothing was changed: Windows did not create a restore point. Turn on System Protection for the system drive and try again.";
    QTest::newRow("another change began meanwhile")
        << "busy" << "busy" << "The one-click optimization did not start because another task began meanwhile. Start it again.";
}

void TestQuickRun::endsBeforeAnyChange()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    m_machine->sim().commands().clear();
    if (situation == QLatin1String("busy"))
        OptimizationTestSupport::allowRestorePoints(*m_machine, 300);
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startQuickOptimization(kRunIds);
    if (situation == QLatin1String("busy")) {
        // Another task begins while the protection is being made.
        QVERIFY(QTest::qWaitFor([&] { return b->optimizationPreflight(); }, kPatienceMs));
        b->relayOutsideActivity(true, QStringLiteral("gameLeftovers"));
    }
    QVERIFY(finished.wait(kPatienceMs));
    const QJsonObject state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("reason").toString(), reason);
    QCOMPARE(state.value("restorePointMade").toBool(), situation == QLatin1String("busy"));
    QCOMPARE(state.value("notReached").toArray().size(), kRunIds.size());
    QVERIFY(messages(posted).contains(message));
    QCOMPARE(b->engine().snapshotKeys().size(), 0);
    QVERIFY(!b->canUndoQuick());
}

void TestQuickRun::undoEndToEnd()
{
    using platform::RegHive;
    const auto value = [](RegHive hive, const QString &key, const QString &name) {
        platform::RegValue v;
        return platform::registry().queryValue(hive, key, name, &v) == 0 ? v.data : QByteArray("missing");
    };
    const QString profile = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile");
    const QByteArray throttlingBefore = value(RegHive::LocalMachine, profile, "NetworkThrottlingIndex");
    const QByteArray mouseBefore = value(RegHive::CurrentUser, "Control Panel\\Mouse", "MouseSpeed");
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
    b->startQuickOptimization(kRunIds);
    QVERIFY(finished.wait(kPatienceMs));
    QVERIFY(value(RegHive::LocalMachine, profile, "NetworkThrottlingIndex") != throttlingBefore);

    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->undoQuickOptimization();
    QVERIFY(b->undoWorking());
    QVERIFY(!b->canUndoQuick());
    // A second click while the first undo runs is refused.
    b->undoQuickOptimization();
    QCOMPARE(messages(posted), QStringList{"Wait until Undo finishes."});
    QTRY_VERIFY_WITH_TIMEOUT(!b->undoWorking(), kPatienceMs);

    QCOMPARE(value(RegHive::LocalMachine, profile, "NetworkThrottlingIndex"), throttlingBefore);
    QCOMPARE(value(RegHive::CurrentUser, "Control Panel\\Mouse", "MouseSpeed"), mouseBefore);
    QVERIFY(b->engine().snapshotKeys().isEmpty());
    QVERIFY(!b->canUndoQuick());
    QVERIFY(b->quickOptimization().value("undoItems").toList().isEmpty());
    const QVariantMap result = b->quickOptimization().value("result").toMap();
    QVERIFY(result.value("undone").toBool());
    for (const QVariant &item : result.value("items").toList()) {
        if (item.toMap().value("outcome") != QLatin1String("unavailable"))
            QCOMPARE(item.toMap().value("outcome").toString(), QStringLiteral("reverted"));
    }
    // The record still tells what the run did; only the ledger emptied.
    const QJsonObject state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("state").toString(), QStringLiteral("finished"));
    QCOMPARE(state.value("applied").toArray().size(), 9);
    QCOMPARE(state.value("ownedIds").toArray().size(), 9);
    QVERIFY(state.value("ownedKeys").toObject().isEmpty());
    QVERIFY(!state.value("changeKeys").toObject().isEmpty());
    QStringList undoOrder = kRunIds;
    std::reverse(undoOrder.begin(), undoOrder.end());
    QCOMPARE(BackendTestAccess::auditLogLines().filter(" | undo-quick | " + undoOrder.join(',')).size(), 1);
    QVERIFY(BackendTestAccess::queuedUsageEvents(*b).contains("quick_optimization_undo:"));

    // Nothing left: said so, nothing started.
    b->undoQuickOptimization();
    QCOMPARE(messages(posted).last(), QStringLiteral("There are no changes of this optimization to undo."));
    QVERIFY(!b->undoWorking());
}

void TestQuickRun::undoRefusals()
{
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
    b->startQuickOptimization({"qol.disable-mouse-accel"});
    QVERIFY(finished.wait(kPatienceMs));
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy admin(b.get(), &Backend::adminRequired);

    m_machine->setElevated(false);
    b->undoQuickOptimization();
    QCOMPARE(admin.size(), 1);
    QCOMPARE(admin.first().first().toString(), QStringLiteral("undoQuickOptimization"));
    QCOMPARE(posted.size(), 0);

    m_machine->setElevated(true);
    platform::WindowInfo shell;
    shell.processId = m_machine->sim().simProcesses().startProcess("C:\\Windows\\explorer.exe", 0, "S-1-5-21-1-2-3-500");
    shell.visible = true;
    m_machine->sim().simDesktop().setShellWindow(m_machine->sim().simDesktop().addWindow(shell));
    b->undoQuickOptimization();
    QCOMPARE(messages(posted), QStringList{"Pacefire runs under another administrator account – start it from your own account to undo "
                                           "the changes in your profile."});
    QVERIFY(!b->undoWorking());
    QVERIFY(b->canUndoQuick());
}

QTEST_GUILESS_MAIN(TestQuickRun)
#include "tst_quickrun.moc"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"
