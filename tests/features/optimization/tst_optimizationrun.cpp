#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/StatsTestAccess.h"
#include "tests/support/UpdatesTestAccess.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The selective optimization: its start with gates and filtering, the protection before the first
// change, one catalogue tweak per step, the result, and cancellation at every point of a run.
using OptimizationTestSupport::messages;

class TestOptimizationRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storedSelection();
    void refusals_data();
    void refusals();
    void protection_data();
    void protection();
    void runEndToEnd();
    void failingSteps_data();
    void failingSteps();
    void automaticRunAsksNoFeedback();
    void tweakGoneAtItsStep();
    void cancelDuringProtection();
    void cancelBeforeTheFirstStep();
    void cancelBetweenSteps();
    void cancelWithAStepInFlight();
    void cancelOneClickStageWithAStepInFlight();
    void windowHiddenAtTheEnd_data();
    void windowHiddenAtTheEnd();

private:
    // An elevated Backend with the catalogue loaded, English texts and no protection step unless
    // asked for.
    std::unique_ptr<Backend> backend(bool protect = false);
    void failWrite(int tweak);
    void hangWrite(int tweak, int ms);
    // Waits until optimizationStep(index, status) was sent.
    static bool waitForStep(QSignalSpy &steps, int index, const QString &status);

    std::unique_ptr<TestMachine> m_machine;
};

namespace {

// Catalogue tweaks that change one value of the current user each, and where.
const QStringList kIds{"qol.best-wallpaper-quality",     "qol.explorer.remove-shortcut-text", "qol.explorer.open-to-this-pc",
                       "qol.explorer.use-compact-mode",  "qol.disable-resume",                "qol.explorer.minimize-mouse-hover-time"};
const QStringList kTargets{"HKCU\\Control Panel\\Desktop\\JPEGImportQuality",
                           "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\NamingTemplates\\ShortcutNameTemplate",
                           "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\LaunchTo",
                           "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\UseCompactMode",
                           "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\CrossDeviceResume\\Configuration\\IsResumeAllowed",
                           "HKCU\\Control Panel\\Mouse\\MouseHoverTime"};
// A tweak of the machine's policies: it asks for a Windows restore point.
const QString kMachineTweak = QStringLiteral("privacy.disable-activity-feed");

QVariantList step(int index, const char *status)
{
    return {index, QString::fromLatin1(status)};
}

QJsonObject readJournal()
{
    // The journal as on disk once every save the program asked for is done.
    StateFileWriter::instance().flush();
    QFile file(optimizationJournalPath());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

} // namespace

void TestOptimizationRun::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
}

std::unique_ptr<Backend> TestOptimizationRun::backend(bool protect)
{
    auto b = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*b, QStringLiteral("en"));
    b->setSetting(QStringLiteral("restoreBeforeChanges"), protect);
    b->setSetting(QStringLiteral("auditLog"), true);
    b->reloadPlaybook();
    return b;
}

void TestOptimizationRun::failWrite(int tweak)
{
    m_machine->sim().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"), kTargets.at(tweak), 5, 0, 0, {}, {}, -1});
}

void TestOptimizationRun::hangWrite(int tweak, int ms)
{
    m_machine->sim().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"), kTargets.at(tweak), 0, ms, 0, {}, {}, 1});
}

bool TestOptimizationRun::waitForStep(QSignalSpy &steps, int index, const QString &status)
{
    return QTest::qWaitFor([&] { return steps.contains(QVariantList{index, status}); }, kPatienceMs);
}

void TestOptimizationRun::storedSelection()
{
    const auto b = backend();
    // Nothing stored: the safe and optional tweaks of four categories, in catalogue order.
    const QStringList defaults = BackendTestAccess::selectedTweakIds(*b);
    QVERIFY(!defaults.isEmpty());
    for (const QString &id : defaults) {
        const PlaybookTweak *tweak = b->engine().findTweak(id);
        QVERIFY(QStringList({"performance", "privacy", "network", "debloat"}).contains(categoryName(tweak->category)));
        QVERIFY(tweak->risk <= PlaybookRisk::Optional);
    }
    // A moderate-risk performance tweak is not among them.
    QVERIFY(!defaults.contains(QStringLiteral("debloat.disable-reserved-storage")));

    b->settings().setValue("optimizationSelections", QStringList{"__initialized__", kIds[0], "no.such.tweak", kIds[0]});
    QCOMPARE(BackendTestAccess::selectedTweakIds(*b), (QStringList{kIds[0], kIds[0]}));
    QSignalSpy steps(b.get(), &Backend::optimizationStep);
    b->startOptimization();
    QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing(), kPatienceMs);
    QCOMPARE(steps.size(), 2); // one step: working, done
}

void TestOptimizationRun::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("message");
    QTest::newRow("catalogue not loaded") << "unloaded" << QStringList{kIds[0]}
                                          << "The optimization catalogue is unavailable. Nothing was changed.";
    QTest::newRow("nothing given") << "" << QStringList{"", ""} << "No optimization is selected.";
    QTest::newRow("none in the catalogue") << "" << QStringList{"no.such", "gone.too"} << "No optimization is selected.";
    QTest::newRow("stored selection empty") << "emptySelection" << QStringList()
                                            << "No optimizations are selected. Choose them on the Optimization page.";
    QTest::newRow("another component changes the system") << "external" << QStringList{kIds[0]}
                                                           << "Wait for the task in the Windows & downloads tab to finish.";
    QTest::newRow("an undo runs") << "undoWorking" << QStringList{kIds[0]} << "Wait until Undo finishes.";
    QTest::newRow("not elevated") << "notElevated" << QStringList{kIds[0]} << QString();
}

void TestOptimizationRun::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QStringList, ids);
    QFETCH(QString, message);
    std::unique_ptr<Backend> b;
    if (situation == QLatin1String("unloaded")) {
        b = std::make_unique<Backend>();
        BackendTestAccess::setLanguage(*b, QStringLiteral("en"));
    } else {
        b = backend();
    }
    if (situation == QLatin1String("external"))
        b->setExternalWork(true, QStringLiteral("windowsTools"));
    else if (situation == QLatin1String("undoWorking"))
        *BackendTestAccess::flag(*b, situation) = true;
    else if (situation == QLatin1String("notElevated"))
        m_machine->setElevated(false);
    else if (situation == QLatin1String("emptySelection"))
        b->setSelections(QStringLiteral("optimization"), {});
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy admin(b.get(), &Backend::adminRequired);
    QSignalSpy preflight(b.get(), &Backend::optimizationPreflightChanged);

    if (situation == QLatin1String("emptySelection"))
        b->startOptimization();
    else
        b->startOptimizationChecked(ids);

    QCOMPARE(messages(posted), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(admin.size(), message.isEmpty() ? 1 : 0);
    if (!admin.isEmpty())
        QCOMPARE(admin.first().first().toString(), QStringLiteral("startOptimization"));
    QVERIFY(!b->isOptimizing());
    QCOMPARE(preflight.size(), 0);
    QVERIFY(!QFile::exists(optimizationJournalPath()));
}

void TestOptimizationRun::protection_data()
{
    QTest::addColumn<QString>("tweak");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("restoreBeforeChanges");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("protection");
    QTest::newRow("user's values, soft file") << kIds[0] << false << true << false << "soft_restore_created";
    QTest::newRow("recorded already, user-started") << kIds[0] << true << true << false << "soft_restore_created";
    QTest::newRow("recorded already, automatic") << kIds[0] << true << true << true << "";
    QTest::newRow("soft files switched off") << kIds[0] << false << false << false << "";
    QTest::newRow("machine's values, whatever the setting") << kMachineTweak << false << false << false << "hard_restore_created";
    QTest::newRow("machine's values, recorded already") << kMachineTweak << true << false << false << "";
}

void TestOptimizationRun::protection()
{
    QFETCH(QString, tweak);
    QFETCH(bool, recorded);
    QFETCH(bool, restoreBeforeChanges);
    QFETCH(bool, automatic);
    QFETCH(QString, protection);
    OptimizationTestSupport::allowRestorePoints(*m_machine);
    const auto b = backend(restoreBeforeChanges);
    if (recorded) {
        // A first run records the previous values.
        b->setSetting(QStringLiteral("restoreBeforeChanges"), false);
        OptimizationTestSupport::allowRestorePoints(*m_machine);
        b->startOptimizationChecked({tweak});
        QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing() && !b->optimizationPreflight() && !b->restoreWorking(), kPatienceMs);
        QVERIFY(b->engine().isFullySnapshotted(*b->engine().findTweak(tweak)));
        b->setSetting(QStringLiteral("restoreBeforeChanges"), restoreBeforeChanges);
    }
    QSignalSpy finished(b.get(), &Backend::restorePointFinished);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy running(b.get(), &Backend::isOptimizingChanged);
    BackendTestAccess::beginOptimization(*b, {tweak}, false, automatic);
    if (protection.isEmpty()) {
        QVERIFY(b->isOptimizing()); // started at once
        QVERIFY(!b->optimizationPreflight());
    } else {
        QVERIFY(b->optimizationPreflight());
        QVERIFY(!b->isOptimizing());
        QVERIFY(finished.wait(kPatienceMs));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(b->isOptimizing()); // the continuation started the steps
        QVERIFY(messages(posted).contains(protection));
        // The restore job's code is shown last, after what the resumed run posted.
        QCOMPARE(posted.last().first().toString(), protection);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing(), kPatienceMs);
    QVERIFY(messages(posted).contains(QStringLiteral("optimization_done")));
}

void TestOptimizationRun::runEndToEnd()
{
    OptimizationTestSupport::allowRestorePoints(*m_machine);
    const auto b = backend(true);
    const QStringList ids{kIds[0], kMachineTweak, kIds[2]};
    QSignalSpy steps(b.get(), &Backend::optimizationStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy counted(b.get(), &Backend::appliedChangesCountChanged);
    QSignalSpy reported(b.get(), &Backend::performanceReportChanged);

    b->startOptimizationChecked(ids);
    QVERIFY(b->optimizationPreflight());
    QTRY_VERIFY_WITH_TIMEOUT(messages(posted).contains(QStringLiteral("optimization_done")), kPatienceMs);

    QCOMPARE(steps.size(), 6);
    QCOMPARE(steps.at(0), step(0, "working"));
    QCOMPARE(steps.at(5), step(2, "done"));
    QVERIFY(!b->isOptimizing());
    QVERIFY(b->optimizationDone());
    QCOMPARE(b->taskStatus(), (QVariantMap{{ids[0], "done"}, {ids[1], "done"}, {ids[2], "done"}}));
    QCOMPARE(b->appliedChangesCount(), 3);
    QCOMPARE(counted.size(), 3);
    QVERIFY(UpdatesTestAccess::feedbackTimer(*b)->isActive());
    QVERIFY(!b->lastOptimizationTime().isEmpty());

    // The machine has the changes.
    platform::RegValue value;
    QCOMPARE(platform::registry().queryValue(platform::RegHive::CurrentUser, "Control Panel\\Desktop", "JPEGImportQuality", &value), 0L);
    QCOMPARE(value.toDword(), 100u);

    // Report, journal, log, audit and usage events.
    QCOMPARE(reported.size(), 1);
    const QVariantMap report = b->lastPerformanceReport();
    QCOMPARE(report.value("appliedTweakIds").toStringList(), ids);
    QVERIFY(report.value("before").toMap().contains("capturedAt"));
    QVERIFY(report.value("after").toMap().contains("systemHealthPercent"));
    const QJsonObject journal = readJournal();
    QVERIFY(QFile::exists(performanceReportPath()));
    QCOMPARE(journal.value("state").toString(), QStringLiteral("completed"));
    QCOMPARE(journal.value("completedTweakIds").toArray().size(), 3);
    QCOMPARE(b->optimizationLog().size(), 3);
    QCOMPARE(b->optimizationLog().at(1).toMap().value("name").toString(), b->engine().findTweak(kMachineTweak)->title);
    QCOMPARE(QJsonDocument::fromJson([] {
                 QFile f(optimizationLogPath());
                 return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
             }())
                 .array()
                 .size(),
             3);
    const QStringList audit = BackendTestAccess::auditLogLines();
    QVERIFY(audit.filter(QStringLiteral("playbook:") + kIds[0]).filter(QStringLiteral("ok=1 new=1 err=0")).size() == 1);
    QCOMPARE(audit.filter(QStringLiteral("hard-restore-create")).size(), 1);
    const QStringList events = BackendTestAccess::queuedUsageEvents(*b);
    QVERIFY(events.contains("optimization_started:"));
    QVERIFY(events.contains("optimization_finished:"));
    QCOMPARE(events.filter("tweak_applied:").size(), 3);
    QCOMPARE(messages(posted).count(QStringLiteral("optimization_done")), 1);
    QCOMPARE(posted.last(), (QVariantList{"optimization_done", "success"}));

    // The statuses are probed afresh after the run.
    QTRY_VERIFY_WITH_TIMEOUT(b->playbookTweakStatus(kIds[2]).value("status").toString() == QLatin1String("applied"), kPatienceMs);
    QVERIFY(b->canUndo());
}

void TestOptimizationRun::failingSteps_data()
{
    QTest::addColumn<QList<int>>("failing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("done");
    QTest::newRow("the second fails") << QList<int>{1} << "Optimization finished: 2 applied, 1 failed. See the log for details."
                                      << "warning" << true;
    QTest::newRow("all fail") << QList<int>{0, 1, 2} << "None of the 3 selected changes was applied. See the log for details."
                              << "error" << false;
}

void TestOptimizationRun::failingSteps()
{
    QFETCH(QList<int>, failing);
    QFETCH(QString, message);
    QFETCH(QString, type);
    QFETCH(bool, done);
    for (const int tweak : failing)
        failWrite(tweak);
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::optimizationStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startOptimizationChecked(kIds.mid(0, 3));
    QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing(), kPatienceMs);

    QList<QVariantList> expected;
    for (int i = 0; i < 3; ++i)
        expected << step(i, "working") << step(i, failing.contains(i) ? "error" : "done");
    QCOMPARE(QList<QVariantList>(steps.cbegin(), steps.cend()), expected);
    QCOMPARE(posted.last(), (QVariantList{message, type}));
    QCOMPARE(b->optimizationDone(), done);
    QCOMPARE(b->taskStatus().value(kIds[1]).toString(), QStringLiteral("error"));
    QVERIFY(!b->lastError().isEmpty());
    QCOMPARE(UpdatesTestAccess::feedbackTimer(*b)->isActive(), false);
    QCOMPARE(b->appliedChangesCount(), 3 - int(failing.size()));
    // Nothing was applied by the failed steps: the engine took their changes back.
    QVERIFY(BackendTestAccess::auditLogLines().filter(QStringLiteral("playbook:") + kIds[1]).first().endsWith(QLatin1String("ok=0 new=0 err=1")));
    QCOMPARE(b->lastPerformanceReport().value("appliedTweakIds").toStringList().size(), 3 - failing.size());

    // The start-up's settling, which on a busy machine comes after a run that started first,
    // keeps what the run showed.
    const QVariantMap statuses = b->taskStatus();
    BackendTestAccess::runStartupRecovery(*b);
    QCOMPARE(b->taskStatus(), statuses);
    QCOMPARE(b->optimizationDone(), done);
    QCOMPARE(b->appliedChangesCount(), 3 - int(failing.size()));
}

void TestOptimizationRun::automaticRunAsksNoFeedback()
{
    const auto b = backend(true);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    BackendTestAccess::beginOptimization(*b, {kIds[0]}, true, true);
    QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing(), kPatienceMs);
    QCOMPARE(posted.last(), (QVariantList{"optimization_done", "success"}));
    QVERIFY(!UpdatesTestAccess::feedbackTimer(*b)->isActive());
}

void TestOptimizationRun::tweakGoneAtItsStep()
{
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::optimizationStep);
    b->startOptimizationChecked({kIds[0], kIds[1]});
    QVERIFY(waitForStep(steps, 0, QStringLiteral("done")));
    // The catalogue the engine holds changes under the run (nothing but a test does this).
    QTemporaryDir empty;
    b->engine().setCatalogueFolderForTesting(empty.path());
    b->engine().loadCatalogue();
    QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing(), kPatienceMs);
    QCOMPARE(b->lastError(), QStringLiteral("Unknown tweak id: ") + kIds[1]);
    QCOMPARE(b->taskStatus().value(kIds[1]).toString(), QStringLiteral("error"));
    QCOMPARE(b->optimizationLog().last().toMap().value("name").toString(), kIds[1]);
    QVERIFY(BackendTestAccess::auditLogLines().filter(QStringLiteral("playbook:") + kIds[1]).isEmpty());
}

void TestOptimizationRun::cancelDuringProtection()
{
    const auto b = backend(true);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy finished(b.get(), &Backend::restorePointFinished);
    b->startOptimizationChecked({kIds[0]});
    QVERIFY(b->optimizationPreflight());
    b->cancelOptimization();
    QCOMPARE(messages(posted), QStringList{"Cancelled. The optimization will not start after the restore point is made."});
    // A second start is refused while the restore job runs.
    b->startOptimizationChecked({kIds[0]});
    QCOMPARE(messages(posted).last(), QStringLiteral("Wait until Pacefire finishes with the restore point."));
    QVERIFY(finished.wait(kPatienceMs));
    QVERIFY(!b->optimizationPreflight());
    QVERIFY(!b->isOptimizing());
    QVERIFY(b->optimizationLog().isEmpty());
    QVERIFY(!QFile::exists(optimizationJournalPath()));
    QCOMPARE(posted.last(), (QVariantList{"soft_restore_created", "success"}));
    QTest::qWait(100);
    QVERIFY(!b->isOptimizing());
}

void TestOptimizationRun::cancelBeforeTheFirstStep()
{
    const auto b = backend();
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startOptimizationChecked(kIds.mid(0, 3));
    QVERIFY(b->isOptimizing());
    b->cancelOptimization();
    QCOMPARE(b->taskStatus(), (QVariantMap{{kIds[0], "cancelled"}, {kIds[1], "cancelled"}, {kIds[2], "cancelled"}}));
    QCOMPARE(messages(posted), QStringList{"Optimization cancelled. Nothing was changed."});
    QCOMPARE(b->optimizationLog().last().toMap().value("skipped").toInt(), 3);
    // The step timer's leftover tick does nothing; a second cancel neither.
    QTest::qWait(50);
    b->cancelOptimization();
    QCOMPARE(posted.size(), 1);
    QVERIFY(BackendTestAccess::auditLogLines().filter(QStringLiteral("playbook:")).isEmpty());
}

void TestOptimizationRun::cancelBetweenSteps()
{
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::optimizationStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startOptimizationChecked(kIds.mid(0, 5));
    // The second result is in and the next step waits for its timer.
    QVERIFY(waitForStep(steps, 1, QStringLiteral("done")));
    QVERIFY(OptimizationTestAccess::stepTimer(*b)->isActive());
    b->cancelOptimization();

    QCOMPARE(messages(posted), QStringList{"Cancelled: 2 applied, 3 skipped. Use Undo to revert the applied changes."});
    QCOMPARE(b->taskStatus(), (QVariantMap{{kIds[0], "done"}, {kIds[1], "done"}, {kIds[2], "cancelled"}, {kIds[3], "cancelled"},
                                           {kIds[4], "cancelled"}}));
    const QVariantMap entry = b->optimizationLog().last().toMap();
    QCOMPARE(entry.value("name").toString(), QStringLiteral("CANCELLED"));
    QCOMPARE(entry.value("applied").toInt(), 2);
    QCOMPARE(entry.value("skipped").toInt(), 3);
    QCOMPARE(readJournal().value("state").toString(), QStringLiteral("cancelled"));
    QVERIFY(BackendTestAccess::queuedUsageEvents(*b).contains("optimization_cancelled:"));
    QVERIFY(b->lastPerformanceReport().isEmpty()); // no report for a cancelled run
    QVERIFY(b->lastOptimizationTime().isEmpty());
    QTest::qWait(100);
    QCOMPARE(steps.size(), 4);
}

void TestOptimizationRun::cancelWithAStepInFlight()
{
    hangWrite(3, 1500);
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::optimizationStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startOptimizationChecked(kIds);
    QVERIFY(waitForStep(steps, 3, QStringLiteral("working")));
    b->cancelOptimization();
    QCOMPARE(messages(posted), QStringList{"Cancelled: the current change finishes, 2 skipped. Use Undo to revert the applied changes."});
    QCOMPARE(b->taskStatus().value(kIds[3]).toString(), QStringLiteral("working"));
    QCOMPARE(b->taskStatus().value(kIds[4]).toString(), QStringLiteral("cancelled"));
    QCOMPARE(b->taskStatus().value(kIds[5]).toString(), QStringLiteral("cancelled"));
    QVERIFY(!b->isOptimizing());
    // Until the change in flight has finished no other change may start.
    QVERIFY(b->systemChangeRunning());
    b->startOptimizationChecked({kIds[5]});
    QCOMPARE(messages(posted).last(), QStringLiteral("The previous change is still finishing. Try again in a moment."));

    QVERIFY(waitForStep(steps, 3, QStringLiteral("done")));
    QCOMPARE(b->taskStatus().value(kIds[3]).toString(), QStringLiteral("done"));
    const QVariantList log = b->optimizationLog();
    QCOMPARE(log.at(log.size() - 2).toMap().value("name").toString(), QStringLiteral("CANCELLED"));
    QCOMPARE(log.last().toMap().value("id").toString(), kIds[3]);
    QCOMPARE(readJournal().value("state").toString(), QStringLiteral("cancelled"));
    QCOMPARE(readJournal().value("completedTweakIds").toArray().size(), 4);
    QTRY_VERIFY_WITH_TIMEOUT(!b->systemChangeRunning(), kPatienceMs);
    QVERIFY(b->canUndo());
    QTest::qWait(100);
    QVERIFY(!steps.contains(step(4, "working")));
}

void TestOptimizationRun::cancelOneClickStageWithAStepInFlight()
{
    hangWrite(1, 1000);
    const auto b = backend();
    QSignalSpy steps(b.get(), &Backend::optimizationStep);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy quick(b.get(), &Backend::quickOptimizationChanged);
    QuickTestAccess::setQuickRun(*b, true, QuickStage::Catalogue);
    BackendTestAccess::beginOptimization(*b, kIds.mid(0, 3), true, false);
    QVERIFY(waitForStep(steps, 1, QStringLiteral("working")));
    b->cancelOptimization();
    QVERIFY(QuickTestAccess::quickFinishing(*b));
    QVERIFY(QuickTestAccess::quickStopPending(*b));
    QCOMPARE(quick.size(), 1);
    QVERIFY(waitForStep(steps, 1, QStringLiteral("done")));
    // The late result ended the one-click catalogue stage.
    QVERIFY(!QuickTestAccess::quickStopPending(*b));
    QVERIFY(!QuickTestAccess::quickFinishing(*b));
    QCOMPARE(posted.size(), 0);
    const QStringList events = BackendTestAccess::queuedUsageEvents(*b);
    QVERIFY(!events.contains("optimization_started:") && !events.contains("optimization_cancelled:"));
    QCOMPARE(events.filter("tweak_applied:").size(), 2);
    QVERIFY(!b->quickOptimizing());
}

void TestOptimizationRun::windowHiddenAtTheEnd_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("hidden") << false;
    QTest::newRow("shown") << true;
}

void TestOptimizationRun::windowHiddenAtTheEnd()
{
    QFETCH(bool, shown);
    const auto b = backend();
    b->setUiActive(shown);
    b->startOptimizationChecked({kIds[0]});
    QVERIFY(StatsTestAccess::slowProbeTimer(*b)->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing(), kPatienceMs);
    QCOMPARE(StatsTestAccess::slowProbeTimer(*b)->isActive(), shown);
}

QTEST_GUILESS_MAIN(TestOptimizationRun)
#include "tst_optimizationrun.moc"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"
