#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "features/restore/RestoreToPointJobs.h"
#include "platform/Machine.h"
#include "platform/statefile/StateFileWriter.h"
#include "playbook/SoftRestore.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/RestoreTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace platform;
using namespace RestoreTestSupport;

// Going back to a point: a soft restore file applied by the program, with mixed outcomes, and a
// Windows point handed to System Restore, which takes the machine back at its restart.
class TestRestoreToPoint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void softRestore_data();
    void softRestore();
    void refusals();
    void damagedSoftRestoreFiles_data();
    void damagedSoftRestoreFiles();
    void systemRestore_data();
    void systemRestore();
    void systemRestoreFailures_data();
    void systemRestoreFailures();
    void softRestoreTakesTheRunBack();
    void softRestoreEndsTheRecordsOfWhatItPutBack_data();
    void softRestoreEndsTheRecordsOfWhatItPutBack();
    void softRestorePutsBackTheBytesItFound_data();
    void softRestorePutsBackTheBytesItFound();
    void systemRestoreToAPointBeforeARun_data();
    void systemRestoreToAPointBeforeARun();

private:
    // Runs a selective optimization of the three test tweaks (no protection step) to its end.
    void optimizeAll();
    // The state of a restart: a new backend with the test catalogue after its start-up settling.
    void restartProgram();
    // Writes a soft restore file of the machine's state now, with a first tweak the catalogue
    // does not have, and lists it; its key.
    QString softPoint();
    void refreshList();

    RestoreTestSupport::Fixture m_fixture;
};

namespace {

const QString kMachineValues[] = {QStringLiteral("m"), QStringLiteral("p"), QStringLiteral("q")};

// Rewrites a soft restore file with its content as edit leaves it.
bool rewritePoint(const QString &path, const std::function<void(QJsonObject &content)> &edit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QJsonObject content = QJsonDocument::fromJson(file.readAll()).object();
    edit(content);
    return file.resize(0) && file.write(QJsonDocument(content).toJson()) > 0;
}

QVariantMap entry(const QString &key, const QString &type, const QVariantMap &more = {})
{
    QVariantMap map{{QStringLiteral("key"), key}, {QStringLiteral("type"), type}};
    map.insert(more);
    return map;
}

} // namespace

void TestRestoreToPoint::init()
{
    QVERIFY(m_fixture.setUp());
    m_fixture.machine->setSessionElevated(true);
}

void TestRestoreToPoint::cleanup()
{
    m_fixture.tearDown();
}

void TestRestoreToPoint::refreshList()
{
    QSignalSpy changed(m_fixture.backend.get(), &Backend::restorePointsChanged);
    m_fixture.backend->refreshRestorePoints();
    QVERIFY(changed.wait(kPatienceMs));
}

QString TestRestoreToPoint::softPoint()
{
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    if (!BackendTestAccess::beginSoftRestorePoint(*m_fixture.backend, QStringLiteral("Before"), QString()) || !finished.wait(kPatienceMs))
        return {};
    const QString path = QDir(softRestoreDir()).entryInfoList({QStringLiteral("*.json")}, QDir::Files).value(0).absoluteFilePath();
    const bool rewritten = rewritePoint(path, [](QJsonObject &content) {
        QJsonArray tweaks = content.value(QStringLiteral("tweaks")).toArray();
        tweaks.prepend(QJsonObject{{QStringLiteral("id"), QStringLiteral("gone.tweak")},
                                   {QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("reg|x")}}}}});
        content.insert(QStringLiteral("tweaks"), tweaks);
    });
    if (!rewritten)
        return {};
    refreshList();
    return QStringLiteral("soft:") + path;
}

void TestRestoreToPoint::softRestore_data()
{
    QTest::addColumn<QStringList>("changed"); // values changed to 1 after the point: "a" below HKCU, the others below HKLM
    QTest::addColumn<bool>("failOnQ");
    QTest::addColumn<QString>("notification");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rebaseline");
    QTest::newRow("every change put back") << QStringList{"a", "m", "p", "q"} << false << "soft_restore_applied" << "success" << true;
    QTest::newRow("three put back, one failed") << QStringList{"a", "m", "p", "q"} << true << "3 settings restored, 1 could not be restored."
                                                << "warning" << true;
    QTest::newRow("only a failure") << QStringList{"q"} << true << "restore_failed" << "error" << false;
}

void TestRestoreToPoint::softRestore()
{
    QFETCH(QStringList, changed);
    QFETCH(bool, failOnQ);
    QFETCH(QString, notification);
    QFETCH(QString, type);
    QFETCH(bool, rebaseline);
    const QString key = softPoint();
    QVERIFY(!key.isEmpty());
    for (const QString &name : changed) {
        const bool user = name == QLatin1String("a");
        QCOMPARE(setDword(user ? RegHive::CurrentUser : RegHive::LocalMachine, user ? kUserKey : kMachineKey, name, 1), win32::Success);
    }
    if (failOnQ) {
        m_fixture.machine->sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("registry"), QStringLiteral("setValue"), win32::AccessDenied,
                                                                 QStringLiteral("HKLM\\") + kMachineKey + QStringLiteral("\\q")));
    }
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    QSignalSpy created(m_fixture.backend.get(), &Backend::restorePointCreated);

    m_fixture.backend->restoreToPointByKey(key);
    QVERIFY(m_fixture.backend->restoreWorking());
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.first().first().toBool(), !failOnQ);
    QCOMPARE(posted.last(), QVariantList({notification, type}));
    QCOMPARE(m_fixture.backend->restoreDone(), !failOnQ);
    // A restore that succeeds is no creation: nothing may read it as "point created".
    QCOMPARE(created.count(), 0);
    QCOMPARE(m_fixture.backend->settings().value(QStringLiteral("tweakGuard/rebaseline"), false).toBool(), rebaseline);
    QVERIFY(BackendTestAccess::queuedUsageEvents(*m_fixture.backend).contains(QStringLiteral("restore_started:soft")));
    // What was put back is back; a failure leaves its target as it was.
    for (const QString &name : kMachineValues)
        QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, name), failOnQ && name == QLatin1String("q") ? 1 : 0);
    const QString path = key.mid(5);
    if (failOnQ) {
        QVERIFY(!m_fixture.backend->lastError().isEmpty());
        const int applied = int(changed.size()) - 1;
        QVERIFY(auditHas(QStringLiteral("soft-restore-apply"),
                         QStringLiteral("%1 ok=%2 err=1 %3").arg(path).arg(applied).arg(m_fixture.backend->lastError())));
    } else {
        QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("a")), 0);
        QVERIFY(auditHas(QStringLiteral("soft-restore-apply"), QStringLiteral("%1 ok=4 err=0 ").arg(path)));
    }
}

void TestRestoreToPoint::refusals()
{
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    QSignalSpy admin(m_fixture.backend.get(), &Backend::adminRequired);
    QSignalSpy listed(m_fixture.backend.get(), &Backend::restorePointsChanged);
    QVERIFY(PlaybookTestSupport::writeFile(softRestoreDir(), QStringLiteral("broken.json"), "{not json"));
    const QString broken = QDir(softRestoreDir()).filePath(QStringLiteral("broken.json"));
    RestoreTestAccess::setRestorePoints(*m_fixture.backend, {
        entry(QStringLiteral("soft:missing"), QStringLiteral("soft"), {{QStringLiteral("path"), QStringLiteral("/nowhere/x.json")}}),
        entry(QStringLiteral("soft:broken"), QStringLiteral("soft"), {{QStringLiteral("path"), broken}}),
        entry(QStringLiteral("hard:0"), QStringLiteral("hard"), {{QStringLiteral("seq"), 0}}),
        entry(QStringLiteral("odd:1"), QStringLiteral("odd")),
    });

    // Indexes out of range do nothing at all.
    m_fixture.backend->restoreToPoint(-1);
    m_fixture.backend->restoreToPoint(4);
    QCOMPARE(posted.count() + finished.count() + admin.count(), 0);

    // A key that vanished: the list changed.
    m_fixture.backend->restoreToPointByKey(QStringLiteral("soft:vanished"));
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("The list of points changed. Choose the point again."), QStringLiteral("warning")}));
    QVERIFY(BackendTestAccess::queuedUsageEvents(*m_fixture.backend).filter(QStringLiteral("restore_started")).isEmpty());
    QVERIFY(listed.wait(kPatienceMs));

    const QList<std::pair<QString, QString>> failures = {
        {QStringLiteral("soft:missing"), QStringLiteral("The settings restore file is missing.")},
        {QStringLiteral("hard:0"), QStringLiteral("Invalid hard restore sequence number")},
        {QStringLiteral("odd:1"), QStringLiteral("Unknown restore point type")},
    };
    for (const auto &[key, error] : failures) {
        RestoreTestAccess::setRestorePoints(*m_fixture.backend, {
            entry(QStringLiteral("soft:missing"), QStringLiteral("soft"), {{QStringLiteral("path"), QStringLiteral("/nowhere/x.json")}}),
            entry(QStringLiteral("hard:0"), QStringLiteral("hard"), {{QStringLiteral("seq"), 0}}),
            entry(QStringLiteral("odd:1"), QStringLiteral("odd")),
        });
        posted.clear();
        finished.clear();
        m_fixture.backend->restoreToPointByKey(key);
        QCOMPARE(m_fixture.backend->lastError(), error);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        // A point deleted since the list was read is told: the user sees it leave the list.
        if (key == QLatin1String("soft:missing")) {
            QCOMPARE(posted.count(), 1);
            QCOMPARE(posted.first(), QVariantList({QStringLiteral("The settings restore file is missing, so nothing was restored."),
                                                   QStringLiteral("error")}));
        } else {
            QCOMPARE(posted.count(), 0);
        }
        QVERIFY(!m_fixture.backend->restoreWorking());
    }
    QCOMPARE(BackendTestAccess::queuedUsageEvents(*m_fixture.backend).filter(QStringLiteral("restore_started")),
             QStringList({QStringLiteral("restore_started:soft"), QStringLiteral("restore_started:hard"), QStringLiteral("restore_started:odd")}));

    // A file that is no JSON object fails the job. (The list read since kept the first one
    // aside, as it keeps every file it cannot show; the file is written once no read of the list
    // is under way, which would keep it aside before the job could read it.)
    QTRY_VERIFY_WITH_TIMEOUT(!RestoreTestAccess::restorePointsRefreshing(*m_fixture.backend), kPatienceMs);
    QVERIFY(PlaybookTestSupport::writeFile(softRestoreDir(), QStringLiteral("broken.json"), "{not json"));
    RestoreTestAccess::setRestorePoints(*m_fixture.backend, {entry(QStringLiteral("soft:broken"), QStringLiteral("soft"), {{QStringLiteral("path"), broken}})});
    finished.clear();
    m_fixture.backend->restoreToPointByKey(QStringLiteral("soft:broken"));
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(m_fixture.backend->lastError(), QStringLiteral("Invalid soft restore JSON"));
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("restore_failed"), QStringLiteral("error")}));

    // Without elevation the interface offers the restart as administrator. (The list read after
    // the failed job kept the broken file aside again.)
    QTRY_VERIFY_WITH_TIMEOUT(!RestoreTestAccess::restorePointsRefreshing(*m_fixture.backend), kPatienceMs);
    QVERIFY(PlaybookTestSupport::writeFile(softRestoreDir(), QStringLiteral("broken.json"), "{not json"));
    m_fixture.machine->setSessionElevated(false);
    RestoreTestAccess::setRestorePoints(*m_fixture.backend, {entry(QStringLiteral("soft:broken"), QStringLiteral("soft"), {{QStringLiteral("path"), broken}}),
                                                      entry(QStringLiteral("hard:3"), QStringLiteral("hard"), {{QStringLiteral("seq"), 3}})});
    m_fixture.backend->restoreToPointByKey(QStringLiteral("soft:broken"));
    m_fixture.backend->restoreToPointByKey(QStringLiteral("hard:3"));
    QCOMPARE(admin.count(), 2);
    QCOMPARE(admin.first().first().toString(), QStringLiteral("restoreToPoint"));
    QVERIFY(!m_fixture.backend->restoreWorking());
}

void TestRestoreToPoint::damagedSoftRestoreFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut short") << "cut" << "Invalid soft restore JSON";
    QTest::newRow("not one object") << "array" << "Invalid soft restore JSON";
    QTest::newRow("of another shape") << "another object" << "Invalid soft restore JSON";
    QTest::newRow("its tweaks no list") << "tweaks object" << "Invalid soft restore JSON";
    QTest::newRow("a folder in its place") << "folder" << "Cannot open soft restore file";
    QTest::newRow("far too large") << "huge" << "Cannot open soft restore file";
}

// The restore job reads a settings restore point as the list does: one it cannot use fails the
// job and is kept aside and told once, never left to fail the same way at the next try.
void TestRestoreToPoint::damagedSoftRestoreFiles()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    const QString path = QDir(softRestoreDir()).filePath(QStringLiteral("point.json"));
    QDir().mkpath(softRestoreDir());
    if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else if (damage == QLatin1String("huge")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(32 * 1024 * 1024 + 1));
    } else {
        const QHash<QString, QByteArray> bytes{{QStringLiteral("cut"), "{\"name\":\"Before\",\"tweaks\":[{\"id\":\"qol.us"},
                                               {QStringLiteral("array"), "[1, 2]"},
                                               {QStringLiteral("another object"), R"({"unexpected": true})"},
                                               {QStringLiteral("tweaks object"), R"({"name": "Before", "tweaks": {}})"}};
        QVERIFY(PlaybookTestSupport::writeFile(softRestoreDir(), QStringLiteral("point.json"), bytes.value(damage)));
    }
    BackendTestAccess::setLanguage(*m_fixture.backend, QStringLiteral("en"));
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);

    const RestoreJobResult result = runSoftRestoreJob(m_fixture.backend->engine(), path, {});
    QVERIFY(!result.ok);
    QCOMPARE(result.message, message);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".bad")));
    const auto naming = [&posted] {
        QStringList found;
        for (const QList<QVariant> &call : std::as_const(posted)) {
            if (call.first().toString().contains(QLatin1String("point.json.bad")))
                found.append(call.first().toString());
        }
        return found;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!naming().isEmpty(), kPatienceMs);
    QCoreApplication::processEvents();
    QCOMPARE(naming().size(), 1);
}

void TestRestoreToPoint::systemRestore_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("hard") << "hard";
    QTest::newRow("system") << "system";
}

void TestRestoreToPoint::systemRestore()
{
    QFETCH(QString, type);
    const int sequence = m_fixture.machine->sim().restorePoints().addPoint(QStringLiteral("Before"), QDateTime::currentDateTimeUtc().addDays(-1));
    QCOMPARE(setDword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m"), 1), win32::Success);
    RestoreTestAccess::setRestorePoints(*m_fixture.backend, {entry(QStringLiteral("hard:%1").arg(sequence), type, {{QStringLiteral("seq"), sequence}})});
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);

    m_fixture.backend->restoreToPoint(0);
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("hard_restore_started"), QStringLiteral("success")}));
    QVERIFY(m_fixture.backend->settings().contains(QStringLiteral("tweakGuard/restoreTickMs")));
    QVERIFY(m_fixture.backend->settings().value(QStringLiteral("tweakGuard/restoreWallMs")).toLongLong() > 0);
    QVERIFY(auditHas(QStringLiteral("hard-restore-apply"), QStringLiteral("seq=%1 requested").arg(sequence)));
    QVERIFY(auditHas(QStringLiteral("hard-restore-apply"), QStringLiteral("seq=%1 success=1 ").arg(sequence)));

    // Windows takes the machine back at the restart.
    QCOMPARE(m_fixture.machine->sim().restorePoints().pendingRestore().value_or(0), sequence);
    QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m")), 1);
    QCOMPARE(m_fixture.machine->sim().restart(), sequence);
    QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m")), 0);
}

void TestRestoreToPoint::systemRestoreFailures_data()
{
    QTest::addColumn<QString>("cannedError"); // empty: Windows itself refuses
    QTest::addColumn<bool>("canned");
    QTest::addColumn<QString>("message");
    QTest::newRow("Windows refuses") << QString() << false
                                     << "Restore-Computer : System Restore failed with error 5.\r\n    + FullyQualifiedErrorId : Restore-Computer";
    QTest::newRow("no confirmation") << QString() << true << "no confirmation";
    QTest::newRow("long error output") << QString(500, QLatin1Char('e')) << true << QString(300, QLatin1Char('e'));
}

void TestRestoreToPoint::systemRestoreFailures()
{
    QFETCH(QString, cannedError);
    QFETCH(bool, canned);
    QFETCH(QString, message);
    const int sequence = m_fixture.machine->sim().restorePoints().addPoint(QStringLiteral("Before"), QDateTime::currentDateTimeUtc().addDays(-1));
    if (canned) {
        sim::CommandResponse response;
        response.program = QStringLiteral("powershell.exe");
        response.match = QStringLiteral("Restore-Computer");
        response.errorOutput = cannedError;
        m_fixture.machine->sim().commands().add(response);
    } else {
        m_fixture.machine->sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("systemrestore"), QStringLiteral("restore"), win32::AccessDenied));
    }
    RestoreTestAccess::setRestorePoints(*m_fixture.backend, {entry(QStringLiteral("hard:%1").arg(sequence), QStringLiteral("hard"),
                                                           {{QStringLiteral("seq"), sequence}})});
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);

    m_fixture.backend->restoreToPointByKey(QStringLiteral("hard:%1").arg(sequence));
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_fixture.backend->lastError(), QStringLiteral("Windows did not start the system restore: ") + message);
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("restore_failed"), QStringLiteral("error")}));
    QVERIFY(!m_fixture.backend->settings().contains(QStringLiteral("tweakGuard/restoreTickMs")));
    QVERIFY(!m_fixture.machine->sim().restorePoints().pendingRestore());
}

void TestRestoreToPoint::optimizeAll()
{
    BackendTestAccess::beginOptimization(*m_fixture.backend,
                                         {QStringLiteral("qol.user-values"), QStringLiteral("performance.machine-value"),
                                          QStringLiteral("performance.machine-pair")},
                                         true, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.backend->isOptimizing() && !m_fixture.backend->systemChangeRunning(), kPatienceMs);
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 3);
    QVERIFY(m_fixture.backend->canUndo());
    QVERIFY(m_fixture.backend->optimizationDone());
}

void TestRestoreToPoint::restartProgram()
{
    m_fixture.backend.reset();
    m_fixture.backend = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*m_fixture.backend, QStringLiteral("en"));
    m_fixture.backend->setSetting(QStringLiteral("auditLog"), true);
    m_fixture.backend->engine().setCatalogueFolderForTesting(m_fixture.catalogue->path());
    BackendTestAccess::runStartupRecovery(*m_fixture.backend);
}

namespace {

QJsonObject optimizationJournal()
{
    StateFileWriter::instance().flush();
    QFile file(optimizationJournalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// A point saved before a run, then the run, then the point: the run's figures go with its
// changes, now and after a restart.
void TestRestoreToPoint::softRestoreTakesTheRunBack()
{
    const QString key = softPoint();
    QVERIFY(!key.isEmpty());
    optimizeAll();
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    m_fixture.backend->restoreToPointByKey(key);
    QVERIFY(finished.wait(kPatienceMs));
    QVERIFY(finished.first().first().toBool());
    QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m")), 0);

    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.backend->appliedChangesCount(), 0, kPatienceMs);
    QVERIFY(m_fixture.backend->taskStatus().isEmpty());
    QVERIFY(!m_fixture.backend->optimizationDone());
    // Nothing is left to take back, so nothing offers to.
    QVERIFY(!m_fixture.backend->canUndo());
    QVERIFY(m_fixture.backend->engine().snapshotKeys().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(optimizationJournal().value(QStringLiteral("completedTweakIds")).toArray().isEmpty(), kPatienceMs);

    restartProgram();
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(*m_fixture.backend), kPatienceMs);
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 0);
    QVERIFY(!m_fixture.backend->optimizationDone());
    QVERIFY(!m_fixture.backend->canUndo());
}

namespace {

// Keys no test key lies in, which the machine does not have before a run.
const QString kNest = QStringLiteral("Software\\Pacefire Nest");
const QString kNestInner = kNest + QStringLiteral("\\Inner");

bool keyExists(RegHive hive, const QString &subKey)
{
    return registry().openKey(hive, subKey, RegAccess::Read) == win32::Success;
}

} // namespace

void TestRestoreToPoint::softRestoreEndsTheRecordsOfWhatItPutBack_data()
{
    QTest::addColumn<QStringList>("run");
    QTest::addColumn<QStringList>("leftOutOfThePoint"); // tweaks the point does not put back
    QTest::addColumn<bool>("undoAfter"); // what the point left is undone after it
    // The tweak writes the DWORD 0 over an empty REG_BINARY, which the status probe reads as the
    // same number: a record the restore must end all the same.
    QTest::newRow("a value that was an empty binary") << QStringList{QStringLiteral("qol.zero")} << QStringList() << false;
    // The first change made the outer key, the second the key inside it, whichever the restore
    // meets first.
    QTest::newRow("two changes of one new key") << QStringList{QStringLiteral("qol.nest-outer"), QStringLiteral("qol.nest-sub")}
                                                << QStringList() << false;
    // The record of the change that made the outer key ends with the restore, while the inner
    // change stays: its undo takes the outer key with it.
    QTest::newRow("the outer change put back, the inner one undone")
        << QStringList{QStringLiteral("qol.nest-outer"), QStringLiteral("qol.nest-sub")} << QStringList{QStringLiteral("qol.nest-sub")} << true;
}

// A point saved before a run: restoring it ends the records of every change it put back, and
// the keys the run made go, now or with the undo of what the point did not put back.
void TestRestoreToPoint::softRestoreEndsTheRecordsOfWhatItPutBack()
{
    QFETCH(QStringList, run);
    QFETCH(QStringList, leftOutOfThePoint);
    QFETCH(bool, undoAfter);
    const QString folder = m_fixture.catalogue->path();
    QVERIFY(PlaybookTestSupport::writeFile(folder, QStringLiteral("qol/zero.yml"),
                                           "title: Zero\nactions:\n  - !registryValue: {path: 'HKCU\\" + kUserKey.toUtf8()
                                               + "', value: 'z', data: '0'}\n"));
    QVERIFY(PlaybookTestSupport::writeFile(folder, QStringLiteral("qol/nest-outer.yml"),
                                           "title: Nest outer\nactions:\n  - !registryValue: {path: 'HKCU\\" + kNest.toUtf8()
                                               + "', value: 'o', data: '1'}\n"));
    QVERIFY(PlaybookTestSupport::writeFile(folder, QStringLiteral("qol/nest-sub.yml"),
                                           "title: Nest sub\nactions:\n  - !registryValue: {path: 'HKCU\\" + kNestInner.toUtf8()
                                               + "', value: 's', data: '1'}\n  - !registryValue: {path: 'HKCU\\" + kNestInner.toUtf8()
                                               + "', value: 't', data: '1'}\n"));
    loadCatalogue(*m_fixture.backend, folder);
    QCOMPARE(m_fixture.backend->playbookCount(), 6);
    QCOMPARE(registry().setValue(RegHive::CurrentUser, kUserKey, QStringLiteral("z"), RegValue{RegType::Binary, QByteArray()}), win32::Success);
    QVERIFY(!keyExists(RegHive::CurrentUser, kNest));

    const QString key = softPoint();
    QVERIFY(!key.isEmpty());
    if (!leftOutOfThePoint.isEmpty()) {
        QVERIFY(rewritePoint(key.mid(5), [&](QJsonObject &content) {
            QJsonArray kept;
            for (const QJsonValue &tweak : content.value(QStringLiteral("tweaks")).toArray()) {
                if (!leftOutOfThePoint.contains(tweak.toObject().value(QStringLiteral("id")).toString()))
                    kept.append(tweak);
            }
            content.insert(QStringLiteral("tweaks"), kept);
        }));
    }
    BackendTestAccess::beginOptimization(*m_fixture.backend, run, true, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.backend->isOptimizing() && !m_fixture.backend->systemChangeRunning(), kPatienceMs);
    QCOMPARE(m_fixture.backend->appliedChangesCount(), int(run.size()));
    QVERIFY(m_fixture.backend->canUndo());

    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    m_fixture.backend->restoreToPointByKey(key);
    QVERIFY(finished.wait(kPatienceMs));
    QVERIFY(finished.first().first().toBool());
    RegValue z;
    QCOMPARE(registry().queryValue(RegHive::CurrentUser, kUserKey, QStringLiteral("z"), &z), win32::Success);
    QCOMPARE(z.type, quint32(RegType::Binary));
    QVERIFY(z.data.isEmpty());
    QCOMPARE(m_fixture.backend->canUndo(), undoAfter);
    QCOMPARE(m_fixture.backend->engine().snapshotKeys().isEmpty(), !undoAfter);
    if (undoAfter) {
        QVERIFY(keyExists(RegHive::CurrentUser, kNestInner));
        QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
        m_fixture.backend->undoLastOptimization();
        QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.backend->undoWorking() && !posted.isEmpty(), kPatienceMs);
        QCOMPARE(posted.last(), QVariantList({QStringLiteral("Pacefire changes reverted (1)."), QStringLiteral("result")}));
        QVERIFY(m_fixture.backend->engine().snapshotKeys().isEmpty());
    }
    QVERIFY(!keyExists(RegHive::CurrentUser, kNest));
}

void TestRestoreToPoint::softRestorePutsBackTheBytesItFound_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("before"); // the value's bytes when the point is saved, in hex
    QTest::addColumn<bool>("savedEarlier"); // the point as an earlier version saved it: text only
    QTest::addColumn<QByteArray>("after"); // the bytes the restore puts back
    QTest::newRow("an empty REG_SZ") << quint32(RegType::Sz) << QByteArray("") << false << QByteArray("");
    QTest::newRow("a REG_SZ without its NUL") << quint32(RegType::Sz) << QByteArray("3100") << false << QByteArray("3100");
    QTest::newRow("a REG_MULTI_SZ with an extra NUL")
        << quint32(RegType::MultiSz) << QByteArray("6100000000000000") << false << QByteArray("6100000000000000");
    // Such a point holds the text alone, and is applied from it as it always was.
    QTest::newRow("an empty REG_SZ in a point saved earlier") << quint32(RegType::Sz) << QByteArray("") << true << QByteArray("0000");
}

// A point saved before a run puts back the value it found, byte for byte, where its text could
// not hold it: the change's record ends with it, and nothing offers an undo, now or after a
// restart.
void TestRestoreToPoint::softRestorePutsBackTheBytesItFound()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, before);
    QFETCH(bool, savedEarlier);
    QFETCH(QByteArray, after);
    const QString folder = m_fixture.catalogue->path();
    QVERIFY(PlaybookTestSupport::writeFile(folder, QStringLiteral("qol/text.yml"),
                                           "title: Text\nactions:\n  - !registryValue: {path: 'HKCU\\" + kUserKey.toUtf8()
                                               + "', value: 't', data: 'High', type: REG_SZ}\n"));
    loadCatalogue(*m_fixture.backend, folder);
    QCOMPARE(registry().setValue(RegHive::CurrentUser, kUserKey, QStringLiteral("t"), RegValue{type, QByteArray::fromHex(before)}),
             win32::Success);

    const QString key = softPoint();
    QVERIFY(!key.isEmpty());
    if (savedEarlier) {
        bool hadData = false;
        QVERIFY(rewritePoint(key.mid(5), [&hadData](QJsonObject &content) {
            QJsonArray tweaks;
            for (const QJsonValue &tweak : content.value(QStringLiteral("tweaks")).toArray()) {
                QJsonObject element = tweak.toObject();
                QJsonArray actions;
                for (const QJsonValue &action : element.value(QStringLiteral("actions")).toArray()) {
                    QJsonObject row = action.toObject();
                    hadData = hadData || row.contains(QStringLiteral("valueData"));
                    row.remove(QStringLiteral("valueType"));
                    row.remove(QStringLiteral("valueData"));
                    actions.append(row);
                }
                element.insert(QStringLiteral("actions"), actions);
                tweaks.append(element);
            }
            content.insert(QStringLiteral("tweaks"), tweaks);
        }));
        QVERIFY(hadData);
    }
    BackendTestAccess::beginOptimization(*m_fixture.backend, {QStringLiteral("qol.text")}, true, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.backend->isOptimizing() && !m_fixture.backend->systemChangeRunning(), kPatienceMs);
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 1);

    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    m_fixture.backend->restoreToPointByKey(key);
    QVERIFY(finished.wait(kPatienceMs));
    QVERIFY(finished.first().first().toBool());
    RegValue value;
    QCOMPARE(registry().queryValue(RegHive::CurrentUser, kUserKey, QStringLiteral("t"), &value), win32::Success);
    QCOMPARE(value.type, type);
    QCOMPARE(value.data.toHex(), after);
    if (savedEarlier)
        return;
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.backend->appliedChangesCount(), 0, kPatienceMs);
    QVERIFY(!m_fixture.backend->canUndo());
    QVERIFY(m_fixture.backend->engine().snapshotKeys().isEmpty());

    restartProgram();
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(*m_fixture.backend), kPatienceMs);
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 0);
    QVERIFY(!m_fixture.backend->canUndo());
}

void TestRestoreToPoint::systemRestoreToAPointBeforeARun_data()
{
    QTest::addColumn<qint64>("userValue"); // the user's restore-point creation frequency; -1: none
    QTest::addColumn<bool>("ownPoint"); // the point was made by the program, with the frequency lowered
    QTest::addColumn<qint64>("frequencyAfter");
    QTest::newRow("the program's point: the user's value comes back") << qint64(720) << true << qint64(720);
    QTest::newRow("the program's point: so does its absence") << qint64(-1) << true << qint64(-1);
    QTest::newRow("another program's point: Windows' value stands") << qint64(720) << false << qint64(0);
}

// A Windows point made before a run, then the run, then the point: once the restart has taken
// the machine back, the next start's figures and undo follow it, and the point's lowered
// restore-point interval does not outlive it when the program made the point.
void TestRestoreToPoint::systemRestoreToAPointBeforeARun()
{
    QFETCH(qint64, userValue);
    QFETCH(bool, ownPoint);
    QFETCH(qint64, frequencyAfter);
    sim::SimMachine &sim = m_fixture.machine->sim();
    const auto setFrequency = [](qint64 value) {
        if (value >= 0)
            QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, quint32(value)), win32::Success);
        else
            registry().deleteValue(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue);
    };
    const auto frequency = [] { return dword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue); };
    setFrequency(userValue);
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    int sequence = 0;
    if (ownPoint) {
        m_fixture.backend->createHardRestorePoint(QStringLiteral("Pacefire Hard Restore"));
        QVERIFY(finished.wait(kPatienceMs));
        QVERIFY(finished.first().first().toBool());
        sequence = sim.restorePoints().points().constLast().sequence;
    } else {
        // Made by another program while the interval was off.
        setFrequency(0);
        sequence = sim.restorePoints().addPoint(QStringLiteral("Installed a driver"), QDateTime::currentDateTimeUtc().addSecs(-60));
        setFrequency(userValue);
    }
    QCOMPARE(frequency(), userValue);
    optimizeAll();
    refreshList();
    finished.clear();
    m_fixture.backend->restoreToPointByKey(QStringLiteral("hard:%1").arg(sequence));
    QVERIFY(finished.wait(kPatienceMs));
    QVERIFY(finished.first().first().toBool());

    // The program starts again before the machine does: nothing has been restored yet.
    restartProgram();
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(*m_fixture.backend), kPatienceMs);
    QCOMPARE(m_fixture.backend->appliedChangesCount(), 3);
    QVERIFY(m_fixture.backend->canUndo());
    QCOMPARE(frequency(), userValue);

    // The machine restarts (its tick count starts over) and takes the point's state back.
    QCOMPARE(sim.restart(), sequence);
    sim.simClock().setManual(QDateTime::currentMSecsSinceEpoch(), 60000);
    QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m")), 0);
    QCOMPARE(frequency(), qint64(0));
    restartProgram();
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.backend->restoreWorking(), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.backend->appliedChangesCount(), 0, kPatienceMs);
    QVERIFY(!m_fixture.backend->optimizationDone());
    QVERIFY(!m_fixture.backend->canUndo());
    QVERIFY(m_fixture.backend->engine().snapshotKeys().isEmpty());
    QCOMPARE(frequency(), frequencyAfter);
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

QTEST_GUILESS_MAIN(TestRestoreToPoint)
#include "tst_restoretopoint.moc"
