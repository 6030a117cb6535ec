#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/optimization/AdvancedSteps.h"
#include "playbook/SnapshotKeys.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using namespace RestoreTestSupport;

// Undo in its three scopes: what each takes back, in which order, what a failure keeps for the
// next try, what the run's state and journal become, what the user is told, and what the
// interface may offer meanwhile.
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedChangeKeepsItsRecordForTheNextUndo();
    void changesOnlyARestorePointCanTakeBack();
    void changesOfAnEarlierCatalogue();
    void nothingToUndo();
    void advancedSteps();
    void oneClickChanges();
    void undoStateFollowsTheStore();
    void damagedStoreIsAnnouncedAndUndoSaysWhatChanged();
    void changeNames_data();
    void changeNames();
    void targetsGoneSinceTheRun();
    void aChangeIsNamedInOneList();
    void keysTwoChangesMadeGoAfterARestart();
    void outcomeMessages_data();
    void outcomeMessages();
    void aFailedUndoNamesWhatOnlyTheRestorePointTakesBack_data();
    void aFailedUndoNamesWhatOnlyTheRestorePointTakesBack();
    void advancedUndoTakesBackWhatAnAdvancedRunChanged_data();
    void advancedUndoTakesBackWhatAnAdvancedRunChanged();

private:
    // Runs a selective optimization of ids (no protection step) to its end.
    void optimize(const QStringList &ids);
    // Waits for the running undo; the notification it ended with.
    QVariantList finishUndo(QSignalSpy &posted);
    // The program's own catalogue in place of the test one.
    void useBuiltInCatalogue(const QStringList &ids);

    RestoreTestSupport::Fixture m_fixture;
};

namespace {

const QString kUserTweak = QStringLiteral("qol.user-values");
const QString kMachineTweak = QStringLiteral("performance.machine-value");
const QString kPairTweak = QStringLiteral("performance.machine-pair");
const QString kOneWayTweak = QStringLiteral("scripts.one-way");
// A value and a service, a value and a scheduled task, and a scheduled task alone.
const QString kServiceTweak = QStringLiteral("qol.service-tweak");
const QString kTaskTweak = QStringLiteral("qol.task-tweak");
const QString kTaskOnlyTweak = QStringLiteral("qol.task-only");
const QString kService = QStringLiteral("PacefireTestSvc");
const QString kTask = QStringLiteral("\\Pacefire\\Test task");
const QString kOtherTask = QStringLiteral("\\Pacefire\\Other task");
// A command without a way back beside a scheduled task.
const QString kOneWayTaskTweak = QStringLiteral("qol.one-way-task");
const QString kThirdTask = QStringLiteral("\\Pacefire\\Third task");
// Two tweaks of keys the machine does not have: the second one's key lies in the first one's.
const QString kNestOuterTweak = QStringLiteral("qol.nest-outer");
const QString kNestSubTweak = QStringLiteral("qol.nest-sub");
const QString kNest = QStringLiteral("Software\\Pacefire Undo Nest");

qint64 machineValue(const QString &name)
{
    return dword(RegHive::LocalMachine, kMachineKey, name);
}

QString valueKey(const char *hive, const QString &key, const QString &name)
{
    return QStringLiteral("reg|%1\\%2|%3|set").arg(QLatin1String(hive), key, name);
}

} // namespace

void TestUndo::init()
{
    QVERIFY(m_fixture.setUp([](RestoreTestSupport::Fixture &f) {
        PlaybookTestSupport::addCanned(f.machine->sim(), QStringLiteral("cmd.exe"), QStringLiteral("tweak on"), 0);
        f.machine->sim().simServices().add(kService, QStringLiteral("Pacefire test service"), 3);
        f.machine->sim().tasks().add(kTask, true, false);
        f.machine->sim().tasks().add(kOtherTask, true, false);
        f.machine->sim().tasks().add(kThirdTask, true, false);
        const auto value = [](const char *name) {
            return "  - !registryValue: {path: 'HKCU\\" + kUserKey.toUtf8() + "', value: '" + name + "', data: '1'}\n";
        };
        return PlaybookTestSupport::writeFile(f.catalogue->path(), QStringLiteral("scripts/one-way.yml"),
                                              "title: One way\nactions:\n  - !cmd: {command: 'tweak on'}\n")
            && PlaybookTestSupport::writeFile(f.catalogue->path(), QStringLiteral("qol/service-tweak.yml"),
                                              "title: Service tweak\nactions:\n" + value("svc") + "  - !service: {name: '" + kService.toUtf8()
                                                  + "', startup: 4}\n")
            && PlaybookTestSupport::writeFile(f.catalogue->path(), QStringLiteral("qol/task-tweak.yml"),
                                              "title: Task tweak\nactions:\n" + value("task") + "  - !scheduledTask: {path: '" + kTask.toUtf8()
                                                  + "', operation: disable}\n")
            && PlaybookTestSupport::writeFile(f.catalogue->path(), QStringLiteral("qol/task-only.yml"),
                                              "title: Task only\nactions:\n  - !scheduledTask: {path: '" + kOtherTask.toUtf8()
                                                  + "', operation: disable}\n")
            && PlaybookTestSupport::writeFile(f.catalogue->path(), QStringLiteral("qol/one-way-task.yml"),
                                              "title: One way task\nactions:\n  - !cmd: {command: 'tweak on'}\n  - !scheduledTask: {path: '"
                                                  + kThirdTask.toUtf8() + "', operation: disable}\n")
            && PlaybookTestSupport::writeFile(f.catalogue->path(), QStringLiteral("qol/nest-outer.yml"),
                                              "title: Nest outer\nactions:\n  - !registryValue: {path: 'HKCU\\" + kNest.toUtf8()
                                                  + "', value: 'o', data: '1'}\n")
            && PlaybookTestSupport::writeFile(f.catalogue->path(), QStringLiteral("qol/nest-sub.yml"),
                                              "title: Nest sub\nactions:\n  - !registryValue: {path: 'HKCU\\" + kNest.toUtf8()
                                                  + "\\Inner', value: 's', data: '1'}\n");
    }));
    m_fixture.machine->setElevated(true);
    QCOMPARE(m_fixture.backend->playbookCount(), 10);
}

void TestUndo::cleanup()
{
    m_fixture.tearDown();
}

void TestUndo::optimize(const QStringList &ids)
{
    BackendTestAccess::beginOptimization(*m_fixture.backend, ids, true, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.backend->isOptimizing() && !m_fixture.backend->systemChangeRunning(), kPatienceMs);
}

QVariantList TestUndo::finishUndo(QSignalSpy &posted)
{
    posted.clear();
    if (!QTest::qWaitFor([this] { return !m_fixture.backend->undoWorking(); }, kPatienceMs))
        return {QStringLiteral("undo did not end")};
    return posted.isEmpty() ? QVariantList() : posted.last();
}

void TestUndo::failedChangeKeepsItsRecordForTheNextUndo()
{
    optimize({kUserTweak, kMachineTweak, kPairTweak});
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 3);
    QVERIFY(m_fixture.backend->canUndo());
    QVERIFY(!m_fixture.backend->optimizationLog().isEmpty());
    // Windows refuses to write one value back.
    m_fixture.machine->sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("registry"), QStringLiteral("setValue"), win32::AccessDenied,
                                                             QStringLiteral("HKLM\\") + kMachineKey + QStringLiteral("\\p")));
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    QSignalSpy state(m_fixture.backend.get(), &Backend::undoStateChanged);

    m_fixture.backend->undoLastOptimization();
    QVERIFY(m_fixture.backend->undoWorking());
    QVERIFY(!m_fixture.backend->canUndo() && !m_fixture.backend->canUndoAdvanced() && !m_fixture.backend->canUndoQuick());
    QVERIFY(state.count() >= 1);
    QCOMPARE(finishUndo(posted),
             QVariantList({QStringLiteral("Reverted 2 of 3. Failed: Machine pair. These changes keep their record, so you can try again."),
                           QStringLiteral("warning")}));
    QVERIFY(auditHas(QStringLiteral("undo"), QStringLiteral("reverted=2 failed=1 restorePointOnly=0 [performance.machine-pair]")));
    // The pair's last action went back; the refused one keeps its snapshot.
    QCOMPARE(machineValue(QStringLiteral("q")), 0);
    QCOMPARE(machineValue(QStringLiteral("p")), 1);
    QVERIFY(m_fixture.backend->engine().hasSnapshot(valueKey("HKLM", kMachineKey, QStringLiteral("p"))));
    QCOMPARE(machineValue(QStringLiteral("m")), 0);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("a")), 0);
    // Half of the pair is back: once the machine is read it no longer counts as applied, while
    // its record stays for the next undo.
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.backend->appliedChangesCount(), 0, kPatienceMs);
    QVERIFY(m_fixture.backend->taskStatus().isEmpty());
    QVERIFY(m_fixture.backend->optimizationLog().isEmpty());
    QCOMPARE(m_fixture.backend->lastOptimizationTime(), QString());
    QVERIFY(m_fixture.backend->canUndo());
    // Something failed: the journal stays, "completed".
    QVERIFY(QFile::exists(optimizationJournalPath()));

    // Once Windows lets it, the same undo finishes the job.
    m_fixture.machine->sim().faults().clear();
    m_fixture.backend->undoLastOptimization();
    QCOMPARE(finishUndo(posted), QVariantList({QStringLiteral("Pacefire changes reverted (1)."), QStringLiteral("result")}));
    QCOMPARE(machineValue(QStringLiteral("p")), 0);
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 0);
    QVERIFY(!m_fixture.backend->optimizationDone());
    QVERIFY(!m_fixture.backend->canUndo());
    QVERIFY(!QFile::exists(optimizationJournalPath()));
    QCOMPARE(BackendTestAccess::queuedUsageEvents(*m_fixture.backend).count(QStringLiteral("undo_started:")), 2);
}

void TestUndo::changesOnlyARestorePointCanTakeBack()
{
    optimize({kUserTweak, kOneWayTweak});
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    m_fixture.backend->undoLastOptimization();
    QCOMPARE(finishUndo(posted), QVariantList({QStringLiteral("Reverted 1. These changes cannot be undone automatically: One way. Use the "
                                                              "Windows restore point made before them."),
                                               QStringLiteral("warning")}));
    QVERIFY(auditHas(QStringLiteral("undo"), QStringLiteral("reverted=1 failed=0 restorePointOnly=1 []")));
    // Its record is gone: only the restore point takes it back.
    QVERIFY(!m_fixture.backend->engine().snapshotCount(*m_fixture.backend->engine().findTweak(kOneWayTweak)));
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 0);
    QVERIFY(!m_fixture.backend->canUndo());
}

void TestUndo::changesOfAnEarlierCatalogue()
{
    optimize({kUserTweak, kMachineTweak});
    // A newer catalogue no longer has the user's values: their changes are loose keys now.
    QVERIFY(QFile::remove(m_fixture.catalogue->path() + QStringLiteral("/qol/user-values.yml")));
    m_fixture.backend->reloadPlaybook();
    QVERIFY(m_fixture.backend->canUndo());
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    m_fixture.backend->undoLastOptimization();
    QCOMPARE(finishUndo(posted), QVariantList({QStringLiteral("Pacefire changes reverted (3)."), QStringLiteral("result")}));
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("a")), 0);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("b")), 0);
    QCOMPARE(machineValue(QStringLiteral("m")), 0);
    QVERIFY(m_fixture.backend->engine().snapshotKeys().isEmpty());
}

void TestUndo::nothingToUndo()
{
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    QSignalSpy admin(m_fixture.backend.get(), &Backend::adminRequired);
    m_fixture.machine->setElevated(false);
    m_fixture.backend->undoLastOptimization();
    m_fixture.backend->undoAdvancedOptimization();
    QCOMPARE(admin.count(), 2);
    QCOMPARE(admin.at(0).first().toString(), QStringLiteral("undoLastOptimization"));
    QCOMPARE(admin.at(1).first().toString(), QStringLiteral("undoAdvancedOptimization"));
    QCOMPARE(posted.count(), 0);

    m_fixture.machine->setElevated(true);
    m_fixture.backend->undoLastOptimization();
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("There are no Pacefire changes to undo."), QStringLiteral("notice")}));
    m_fixture.backend->undoAdvancedOptimization();
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("There are no advanced changes to undo."), QStringLiteral("notice")}));
    QVERIFY(!m_fixture.backend->undoWorking());
    QVERIFY(BackendTestAccess::queuedUsageEvents(*m_fixture.backend).filter(QStringLiteral("undo_started")).isEmpty());
}

void TestUndo::advancedSteps()
{
    const QList<PlaybookTweak> &steps = advancedStepTweaks();
    for (int index : {0, 1}) {
        const PlaybookResult applied = m_fixture.backend->engine().applyTweak(steps.at(index));
        QVERIFY(applied.errors.isEmpty());
    }
    optimize({kUserTweak});
    BackendTestAccess::refreshUndoState(*m_fixture.backend);
    QVERIFY(m_fixture.backend->canUndoAdvanced());
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);

    // The normal undo leaves the advanced steps to their own undo.
    m_fixture.backend->undoLastOptimization();
    QCOMPARE(finishUndo(posted).first().toString(), QStringLiteral("Pacefire changes reverted (1)."));
    QVERIFY(m_fixture.backend->engine().snapshotCount(steps.at(0)) && m_fixture.backend->engine().snapshotCount(steps.at(1)));
    QVERIFY(!m_fixture.backend->canUndo());
    QVERIFY(m_fixture.backend->canUndoAdvanced());

    m_fixture.backend->undoAdvancedOptimization();
    QCOMPARE(finishUndo(posted), QVariantList({QStringLiteral("Pacefire changes reverted (2)."), QStringLiteral("result")}));
    QVERIFY(auditHas(QStringLiteral("undo-advanced"), QStringLiteral("reverted=2 failed=0 restorePointOnly=0 []")));
    QVERIFY(!m_fixture.backend->engine().snapshotCount(steps.at(0)) && !m_fixture.backend->engine().snapshotCount(steps.at(1)));
    QVERIFY(!m_fixture.backend->canUndoAdvanced());
    QVERIFY(BackendTestAccess::queuedUsageEvents(*m_fixture.backend).contains(QStringLiteral("advanced_undo_started:")));
}

void TestUndo::oneClickChanges()
{
    optimize({kUserTweak, kMachineTweak, kPairTweak});
    // A change stored in a form this version cannot read back.
    PlaybookSnapshot unreadable;
    unreadable.kind = QStringLiteral("RegistryValue");
    unreadable.target = QStringLiteral("old");
    unreadable.capturedAt = QDateTime::currentDateTimeUtc();
    QVERIFY(m_fixture.backend->engine().recordSnapshot(QStringLiteral("reg|broken"), unreadable));
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);

    // The one-click run owns the machine value and the pair, and only one of the user's values:
    // the other was recorded by a manual optimization.
    BackendTestAccess::startUndo(*m_fixture.backend, {}, Backend::UndoScope::Quick, {},
                                 {{kMachineTweak, {valueKey("HKLM", kMachineKey, QStringLiteral("m"))}},
                                  {kPairTweak, {valueKey("HKLM", kMachineKey, QStringLiteral("q")), valueKey("HKLM", kMachineKey, QStringLiteral("p"))}},
                                  {kUserTweak, {valueKey("HKCU", kUserKey, QStringLiteral("a"))}},
                                  {QStringLiteral("advanced.unread"), {QStringLiteral("reg|broken")}}});
    QCOMPARE(finishUndo(posted), QVariantList({QStringLiteral("Reverted 3 of 4. Failed: unread. These changes keep their record, so you "
                                                              "can try again."),
                                               QStringLiteral("warning")}));
    QVERIFY(auditHas(QStringLiteral("undo-quick"), QStringLiteral("reverted=3 failed=1 restorePointOnly=0 [advanced.unread]")));
    QCOMPARE(machineValue(QStringLiteral("m")), 0);
    QCOMPARE(machineValue(QStringLiteral("p")), 0);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("a")), 0);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("b")), 1);
    // The user's values keep one record, so that tweak stays in the run's report; but with one of
    // its values back it is applied no more, which the figures say once the machine is read.
    QCOMPARE(OptimizationTestAccess::lastAppliedTweakIds(*m_fixture.backend), QStringList({kUserTweak}));
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.backend->appliedChangesCount(), 0, kPatienceMs);
    QVERIFY(m_fixture.backend->taskStatus().isEmpty());
    QVERIFY(m_fixture.backend->canUndo());
    // The one-click undo leaves the log of the last optimization alone.
    QVERIFY(!m_fixture.backend->optimizationLog().isEmpty());
    QVERIFY(QFile::exists(optimizationJournalPath()));
}

void TestUndo::undoStateFollowsTheStore()
{
    QSignalSpy state(m_fixture.backend.get(), &Backend::undoStateChanged);
    BackendTestAccess::refreshUndoState(*m_fixture.backend);
    BackendTestAccess::refreshUndoState(*m_fixture.backend);
    QCOMPARE(state.count(), 2); // every call, changed or not
    QVERIFY(!m_fixture.backend->canUndo() && !m_fixture.backend->canUndoAdvanced() && !m_fixture.backend->canUndoQuick());

    // A change of an earlier catalogue alone makes the normal undo available.
    PlaybookSnapshot earlier;
    earlier.kind = QStringLiteral("RegistryValue");
    earlier.target = QStringLiteral("HKCU\\Software\\Old\\v");
    earlier.capturedAt = QDateTime::currentDateTimeUtc();
    QVERIFY(m_fixture.backend->engine().recordSnapshot(QStringLiteral("reg|HKCU\\Software\\Old|v|set"), earlier));
    BackendTestAccess::refreshUndoState(*m_fixture.backend);
    QVERIFY(m_fixture.backend->canUndo());
    QVERIFY(m_fixture.backend->engine().removeSnapshot(QStringLiteral("reg|HKCU\\Software\\Old|v|set")));

    // The advanced steps' records count for their own undo only, catalogue loaded or not.
    QVERIFY(m_fixture.backend->engine().applyTweak(advancedStepTweaks().at(0)).errors.isEmpty());
    m_fixture.backend->engine().setCatalogueFolderForTesting(m_fixture.catalogue->path() + QStringLiteral("/none"));
    m_fixture.backend->reloadPlaybook();
    QVERIFY(!m_fixture.backend->playbookLoaded());
    QVERIFY(!m_fixture.backend->canUndo());
    QVERIFY(m_fixture.backend->canUndoAdvanced());

    // While a change runs, nothing can be undone.
    *BackendTestAccess::flag(*m_fixture.backend, QStringLiteral("restoreWorking")) = true;
    QVERIFY(!m_fixture.backend->canUndoAdvanced());
}

// The store and its journal are lost (filled with garbage) after three tweaks were applied. The
// next start says so; the tweaks still show as applied, since the machine has them; and an undo
// of those same tweaks applied again does not claim to have taken anything back.
void TestUndo::damagedStoreIsAnnouncedAndUndoSaysWhatChanged()
{
    optimize({kUserTweak, kMachineTweak, kPairTweak});
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 3);
    m_fixture.backend.reset();
    // Every copy of the records is damaged: the store, its journal and mirror, and the
    // generation before them.
    for (const char *name : {"playbook_snapshots.json", "playbook_snapshots.journal", "playbook_snapshots.mirror.journal",
                             "playbook_snapshots.previous.json", "playbook_snapshots.previous.journal"}) {
        const QString path = QDir(appDataDir()).filePath(QLatin1String(name));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(512, '\x5a'));
    }

    m_fixture.backend = std::make_unique<Backend>();
    Backend &b = *m_fixture.backend;
    BackendTestAccess::setLanguage(b, QStringLiteral("en"));
    QSignalSpy posted(&b, &Backend::notificationReady);
    loadCatalogue(b, m_fixture.catalogue->path());
    BackendTestAccess::recoverOptimizationJournal(b);
    QTRY_VERIFY_WITH_TIMEOUT(!posted.isEmpty(), kPatienceMs);
    QVERIFY2(posted.first().first().toString().startsWith(QLatin1String("The record of previous values")),
             qPrintable(posted.first().first().toString()));
    QVERIFY(!b.canUndo());
    // What each tweak's status is comes from the machine, not from the lost records.
    QTRY_COMPARE_WITH_TIMEOUT(b.appliedChangesCount(), 3, kPatienceMs);
    for (const QString &id : {kUserTweak, kMachineTweak, kPairTweak})
        QCOMPARE(b.taskStatus().value(id).toString(), QStringLiteral("done"));

    // Applied again, the three record the values they find, which are their own.
    optimize({kUserTweak, kMachineTweak, kPairTweak});
    QVERIFY(b.canUndo());
    b.undoLastOptimization();
    QCOMPARE(finishUndo(posted),
             QVariantList({QStringLiteral("Nothing was changed back: the recorded changes (3) already had their previous values, so no "
                                          "value changed."),
                           QStringLiteral("notice")}));
    QCOMPARE(machineValue(QStringLiteral("m")), 1);
    QVERIFY(auditHas(QStringLiteral("undo"), QStringLiteral("reverted=0 failed=0 restorePointOnly=0 unchanged=3 []")));
}

void TestUndo::changeNames_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<QString>("names");
    QTest::newRow("titles of the catalogue") << QStringList{kUserTweak, kPairTweak} << false << "User values, Machine pair";
    QTest::newRow("four or more: three and an ellipsis")
        << QStringList{kUserTweak, kPairTweak, kMachineTweak, kOneWayTweak} << false << "User values, Machine pair, Machine value\u2026";
    QTest::newRow("earlier version and unknown ids") << QStringList{QStringLiteral("orphan:reg|x"), QStringLiteral("gone.tweak-id")}
                                                     << false << "change from an earlier version, tweak-id";
    QTest::newRow("advanced steps by their word") << QStringList{QStringLiteral("advanced.hags"), QStringLiteral("nodots")} << true
                                                  << "hags, nodots";
}

void TestUndo::changeNames()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, advanced);
    QFETCH(QString, names);
    QCOMPARE(BackendTestAccess::undoChangeNames(*m_fixture.backend, ids, advanced), names);
}

void TestUndo::targetsGoneSinceTheRun()
{
    optimize({kServiceTweak, kTaskTweak, kTaskOnlyTweak});
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 3);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("svc")), 1);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("task")), 1);
    // The service and both tasks are uninstalled after the run.
    m_fixture.machine->sim().simServices().remove(kService);
    m_fixture.machine->sim().tasks().remove(kTask);
    m_fixture.machine->sim().tasks().remove(kOtherTask);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);

    m_fixture.backend->undoLastOptimization();
    const QVariantList told = finishUndo(posted);
    // Two tweaks put their value back; the third had nothing but its task. Nothing is left to
    // retry, so each record ends.
    const QString text = told.value(0).toString();
    QVERIFY2(text.startsWith(QLatin1String("Pacefire changes reverted (2). Nothing was left to put back for ")), qPrintable(text));
    QVERIFY2(text.endsWith(QLatin1String(": the service or scheduled task it changed no longer exists.")), qPrintable(text));
    for (const char *name : {"Service tweak", "Task tweak", "Task only"})
        QVERIFY2(text.contains(QLatin1String(name)), qPrintable(text));
    QCOMPARE(told.value(1).toString(), QStringLiteral("result"));
    QVERIFY(auditHas(QStringLiteral("undo"), QStringLiteral("reverted=2 failed=0 restorePointOnly=0 gone=3 []")));
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("svc")), -1);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("task")), -1);
    QVERIFY(m_fixture.backend->engine().snapshotKeys().isEmpty());
    QVERIFY(!m_fixture.backend->canUndo());
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 0);
    QVERIFY(!QFile::exists(optimizationJournalPath()));

    m_fixture.backend->undoLastOptimization();
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("There are no Pacefire changes to undo."), QStringLiteral("notice")}));
}

// A change that only the restore point takes back is named as such, and not again among those
// whose task is gone.
void TestUndo::aChangeIsNamedInOneList()
{
    optimize({kOneWayTaskTweak});
    m_fixture.machine->sim().tasks().remove(kThirdTask);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    m_fixture.backend->undoLastOptimization();
    QCOMPARE(finishUndo(posted), QVariantList({QStringLiteral("Reverted 0. These changes cannot be undone automatically: One way task. Use "
                                                              "the Windows restore point made before them."),
                                               QStringLiteral("warning")}));
    QVERIFY(m_fixture.backend->engine().snapshotKeys().isEmpty());
}

// The records of a run whose changes came within one second (as a run's do) are taken back in
// catalogue order after a restart, the change that made the outer key first: the key made by
// the other one inside it goes with the undo all the same.
void TestUndo::keysTwoChangesMadeGoAfterARestart()
{
    const auto keyExists = [](const QString &subKey) {
        return registry().openKey(RegHive::CurrentUser, subKey, RegAccess::Read) == win32::Success;
    };
    m_fixture.machine->sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch(), 60000);
    optimize({kNestOuterTweak, kNestSubTweak});
    m_fixture.machine->sim().simClock().setReal();
    QVERIFY(keyExists(kNest + QStringLiteral("\\Inner")));
    m_fixture.backend.reset();
    m_fixture.backend = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*m_fixture.backend, QStringLiteral("en"));
    loadCatalogue(*m_fixture.backend, m_fixture.catalogue->path());
    QVERIFY(m_fixture.backend->canUndo());

    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    m_fixture.backend->undoLastOptimization();
    QCOMPARE(finishUndo(posted), QVariantList({QStringLiteral("Pacefire changes reverted (2)."), QStringLiteral("result")}));
    QVERIFY(!keyExists(kNest));
    QVERIFY(keyExists(QStringLiteral("Software")));
}

void TestUndo::outcomeMessages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("reverted");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QStringList>("restorePointOnly");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("targetsGone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");
    const QStringList four{kUserTweak, kPairTweak, kMachineTweak, kOneWayTweak};
    QTest::newRow("a list cut short ends the sentence with its ellipsis")
        << "en" << QStringList{kTaskTweak} << QStringList() << four << QStringList() << QStringList()
        << "Reverted 1. These changes cannot be undone automatically: User values, Machine pair, Machine value\u2026 Use the Windows "
           "restore point made before them."
        << "warning";
    QTest::newRow("the same in Polish")
        << "pl" << QStringList{kTaskTweak} << QStringList() << four << QStringList() << QStringList()
        << "Cofnięto 1. Tych zmian nie da się cofnąć automatycznie: User values, Machine pair, Machine value\u2026 Użyj punktu "
           "przywracania Windows utworzonego przed nimi."
        << "warning";
    QTest::newRow("a whole list gets its full stop")
        << "en" << QStringList() << QStringList() << QStringList{kOneWayTweak} << QStringList() << QStringList()
        << "Reverted 0. These changes cannot be undone automatically: One way. Use the Windows restore point made before them."
        << "warning";
    QTest::newRow("failures cut short")
        << "en" << QStringList() << four << QStringList() << QStringList() << QStringList()
        << "Reverted 0 of 4. Failed: User values, Machine pair, Machine value\u2026 These changes keep their record, so you can try "
           "again."
        << "warning";
    QTest::newRow("only targets that are gone")
        << "en" << QStringList() << QStringList() << QStringList() << QStringList{kTaskOnlyTweak} << QStringList{kTaskOnlyTweak}
        << "Nothing was left to put back for Task only: the service or scheduled task it changed no longer exists."
        << "notice";
    // After a sentence that names changes, those whose task is gone are counted: the toast has
    // no room for a second list.
    QTest::newRow("a failure beside a gone target")
        << "pl" << QStringList{kTaskTweak} << QStringList{kPairTweak} << QStringList() << QStringList() << QStringList{kTaskTweak}
        << "Cofnięto 1 z 2. Nie udało się: Machine pair. Te zmiany nadal mają zapis i można spróbować ponownie. Zmiany usług lub zadań, "
           "których już nie ma (1), nie miały czego przywrócić."
        << "warning";
    // What failed keeps its record for another try, while what only the restore point takes back
    // has lost its own: both are named, and the gone target, which asks nothing, is left untold.
    QTest::newRow("a failure beside a change only the restore point takes back")
        << "en" << QStringList{kTaskTweak} << QStringList{kPairTweak} << QStringList{kOneWayTweak} << QStringList() << QStringList{kTaskTweak}
        << "Reverted 1 of 3. Failed: Machine pair. These changes keep their record, so you can try again. Only a Windows restore point "
           "made before the change can undo: One way."
        << "warning";
    QTest::newRow("a failure beside a change only the restore point takes back, in Polish")
        << "pl" << QStringList{kTaskTweak} << QStringList{kPairTweak} << QStringList{kOneWayTweak} << QStringList() << QStringList{kTaskTweak}
        << "Cofnięto 1 z 3. Nie udało się: Machine pair. Te zmiany nadal mają zapis i można spróbować ponownie. Tylko punkt przywracania "
           "Windows sprzed zmiany może cofnąć: One way."
        << "warning";
    // The two lists share the toast's room: each keeps at least its first name.
    QTest::newRow("both lists cut short")
        << "en" << QStringList() << four << four << QStringList() << QStringList()
        << "Reverted 0 of 8. Failed: User values, Machine pair, Machine value\u2026 These changes keep their record, so you can try "
           "again. Only a Windows restore point made before the change can undo: User values, Machine pair\u2026"
        << "warning";
}

void TestUndo::outcomeMessages()
{
    QFETCH(QString, language);
    QFETCH(QStringList, reverted);
    QFETCH(QStringList, failed);
    QFETCH(QStringList, restorePointOnly);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, targetsGone);
    QFETCH(QString, message);
    QFETCH(QString, type);
    BackendTestAccess::setLanguage(*m_fixture.backend, language);
    Backend::UndoOutcome outcome;
    outcome.reverted = reverted;
    outcome.failed = failed;
    outcome.restorePointOnly = restorePointOnly;
    outcome.gone = gone;
    outcome.targetsGone = targetsGone;
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    BackendTestAccess::notifyUndoOutcome(*m_fixture.backend, outcome, false);
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first(), QVariantList({message, type}));
}

void TestUndo::useBuiltInCatalogue(const QStringList &ids)
{
    loadCatalogue(*m_fixture.backend, QString());
    for (const QString &id : ids)
        QVERIFY2(m_fixture.backend->engine().findTweak(id), qPrintable(id));
}

void TestUndo::aFailedUndoNamesWhatOnlyTheRestorePointTakesBack_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QString>("message");
    QTest::newRow("a failure")
        << "en" << true
        << "Reverted 1 of 3. Failed: Adjust Visual Effects for Performance. These changes keep their record, so you can try again. Only a "
           "Windows restore point made before the change can undo: Disable Windows Error Reporting.";
    QTest::newRow("a failure, in Polish")
        << "pl" << true
        << "Cofnięto 1 z 3. Nie udało się: Adjust Visual Effects for Performance. Te zmiany nadal mają zapis i można spróbować ponownie. "
           "Tylko punkt przywracania Windows sprzed zmiany może cofnąć: Disable Windows Error Reporting.";
    QTest::newRow("no failure")
        << "en" << false
        << "Reverted 2. These changes cannot be undone automatically: Disable Windows Error Reporting. Use the Windows restore point made "
           "before them. Changes to a service or task that no longer exists (1) had nothing left to put back.";
}

// Three of the catalogue's tweaks, one with a step only the restore point takes back, their
// service and task uninstalled since: an undo in which a value cannot be written back names
// the failure and the change that stays applied, whose record has ended with it.
void TestUndo::aFailedUndoNamesWhatOnlyTheRestorePointTakesBack()
{
    QFETCH(QString, language);
    QFETCH(bool, writeFails);
    QFETCH(QString, message);
    const QStringList ids{QStringLiteral("privacy.telemetry.disable-diagnostic-tracing"), QStringLiteral("privacy.disable-win-error-reporting"),
                          QStringLiteral("qol.visual-effects")};
    useBuiltInCatalogue(ids);
    optimize(ids);
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 3);
    m_fixture.machine->sim().simServices().remove(QStringLiteral("DiagTrack"));
    m_fixture.machine->sim().tasks().remove(QStringLiteral("\\Microsoft\\Windows\\Windows Error Reporting\\QueueReporting"));
    if (writeFails) {
        m_fixture.machine->sim().faults().add(PlaybookTestSupport::fault(
            QStringLiteral("registry"), QStringLiteral("setValue"), win32::AccessDenied,
            QStringLiteral("HKCU\\Control Panel\\Desktop\\UserPreferencesMask")));
    }
    BackendTestAccess::setLanguage(*m_fixture.backend, language);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    m_fixture.backend->undoLastOptimization();
    QCOMPARE(finishUndo(posted), QVariantList({message, QStringLiteral("warning")}));
    // What failed is offered again; nothing else is left to take back.
    QCOMPARE(m_fixture.backend->engine().snapshottedTweakIds(), writeFails ? QStringList{QStringLiteral("qol.visual-effects")} : QStringList());
}

void TestUndo::advancedUndoTakesBackWhatAnAdvancedRunChanged_data()
{
    QTest::addColumn<bool>("earlierRecords"); // the records as an earlier version kept them, without their run
    QTest::newRow("records of this version") << false;
    QTest::newRow("records of an earlier version") << true;
}

// The catalogue's multimedia scheduling tweak writes values that two advanced steps write too.
// Applied alone, it offers no advanced undo, now or after a restart; an advanced run after it is
// taken back by that undo without its values, which stay the tweak's, whole.
void TestUndo::advancedUndoTakesBackWhatAnAdvancedRunChanged()
{
    QFETCH(bool, earlierRecords);
    const QString mmcss = QStringLiteral("performance.config-mmcss");
    useBuiltInCatalogue({mmcss});
    const PlaybookTweak tweak = *m_fixture.backend->engine().findTweak(mmcss);
    optimize({mmcss});
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 1);
    const QStringList tweakKeys = m_fixture.backend->engine().snapshotKeysOf(tweak);
    QCOMPARE(tweakKeys.size(), tweak.actions.size());
    if (earlierRecords) {
        for (const QString &key : tweakKeys) {
            bool found = false;
            PlaybookSnapshot record = m_fixture.backend->engine().snapshotFor(key, &found);
            record.recordedFor.clear();
            QVERIFY(m_fixture.backend->engine().recordSnapshot(key, record));
        }
    }
    QVERIFY(!m_fixture.backend->canUndoAdvanced());

    m_fixture.backend.reset();
    m_fixture.backend = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*m_fixture.backend, QStringLiteral("en"));
    BackendTestAccess::runStartupRecovery(*m_fixture.backend);
    QTRY_VERIFY_WITH_TIMEOUT(m_fixture.backend->playbookLoaded(), kPatienceMs);
    QVERIFY(m_fixture.backend->canUndo());
    QVERIFY(!m_fixture.backend->canUndoAdvanced());
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    m_fixture.backend->undoAdvancedOptimization();
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("There are no advanced changes to undo."), QStringLiteral("notice")}));
    QCOMPARE(m_fixture.backend->engine().snapshotKeysOf(tweak), tweakKeys);

    // The multimedia and graphics scheduling steps: the first has a value of its own.
    const QStringList hags{QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers"), QStringLiteral("HwSchMode")};
    const qint64 hagsBefore = dword(RegHive::LocalMachine, hags.at(0), hags.at(1));
    QVERIFY(BackendTestAccess::beginAdvancedSteps(*m_fixture.backend, {0, 3}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.backend->advancedOptimizing(), kPatienceMs);
    QCOMPARE(dword(RegHive::LocalMachine, hags.at(0), hags.at(1)), 2);
    QVERIFY(m_fixture.backend->canUndoAdvanced());
    m_fixture.backend->undoAdvancedOptimization();
    QCOMPARE(finishUndo(posted).value(1).toString(), QStringLiteral("result"));
    QCOMPARE(dword(RegHive::LocalMachine, hags.at(0), hags.at(1)), hagsBefore);
    QVERIFY(!m_fixture.backend->canUndoAdvanced());
    QCOMPARE(m_fixture.backend->engine().snapshotKeysOf(tweak), tweakKeys);
    QCOMPARE(m_fixture.backend->engine().snapshotKeys().size(), tweakKeys.size());
    for (const PlaybookAction &action : tweak.actions)
        QCOMPARE(m_fixture.backend->engine().probeAction(action), int(TweakStatus::Applied));
}

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
#include "playbook/PlaybookEngine.h"
