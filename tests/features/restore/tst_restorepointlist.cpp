#include "features/core/Backend.h"
#include "features/restore/RestorePointList.h"
#include "platform/statefile/StateFile.h"
#include "playbook/SoftRestore.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/RestoreTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace RestoreTestSupport;

// The list of restore points: Windows points from the query's output and soft restore files, in
// one list newest first; one query at a time; deleting entries.
class TestRestorePointList : public QObject
{
    Q_OBJECT

private slots:
    void windowsOutput_data();
    void windowsOutput();
    void softFilesAndOrder();
    void softFileVersion_data();
    void softFileVersion();
    void refreshesCoalesce();
    void deleting();
    void deletingAFileThatStays();
    void deletingWaitsForARestoreJob();
    void unreadableSoftFilesAreKeptAndTold();
};

namespace {

QStringList keys(const QVariantList &list)
{
    QStringList result;
    for (const QVariant &entry : list)
        result.append(entry.toMap().value(QStringLiteral("key")).toString());
    return result;
}

// English texts, the audit log on, and the list of points read once.
void listPoints(Backend &backend)
{
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    backend.setSetting(QStringLiteral("auditLog"), true);
    QSignalSpy changed(&backend, &Backend::restorePointsChanged);
    backend.refreshRestorePoints();
    QVERIFY(changed.wait(kPatienceMs));
}

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

void TestRestorePointList::windowsOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("nothing") << "" << QStringList();
    QTest::newRow("empty array") << "[]" << QStringList();
    QTest::newRow("not JSON") << "Get-ComputerRestorePoint : Access denied" << QStringList();
    QTest::newRow("one point: an object") << R"({"SequenceNumber":57,"Description":"x","CreationTime":"2024-05-01T10:20:30"})"
                                          << QStringList{QStringLiteral("hard:57")};
    QTest::newRow("newest first; an unreadable time last")
        << R"([{"SequenceNumber":3,"Description":"a","CreationTime":"bad"},)"
           R"({"SequenceNumber":4,"Description":"b","CreationTime":"2024-05-01T10:20:30"},)"
           R"({"SequenceNumber":5,"Description":"c","CreationTime":"2024-05-02T10:20:30"}])"
        << QStringList{QStringLiteral("hard:5"), QStringLiteral("hard:4"), QStringLiteral("hard:3")};
}

void TestRestorePointList::windowsOutput()
{
    QFETCH(QString, output);
    QFETCH(QStringList, keys);
    QTemporaryDir empty;
    const QVariantList list = buildRestorePointList(output, empty.path());
    QCOMPARE(::keys(list), keys);
    for (const QVariant &value : list) {
        const QVariantMap entry = value.toMap();
        QCOMPARE(entry.value(QStringLiteral("type")).toString(), QStringLiteral("hard"));
        QCOMPARE(entry.value(QStringLiteral("deletable")).toBool(), false);
        if (entry.value(QStringLiteral("seq")).toInt() == 4) {
            // The query's time is UTC without saying so.
            QCOMPARE(entry.value(QStringLiteral("dateUtc")).toString(), QStringLiteral("2024-05-01T10:20:30Z"));
            QCOMPARE(entry.value(QStringLiteral("date")).toString(),
                     QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            QCOMPARE(entry.value(QStringLiteral("name")).toString(), QStringLiteral("b"));
        }
        if (entry.value(QStringLiteral("seq")).toInt() == 3)
            QCOMPARE(entry.value(QStringLiteral("date")).toString(), QString());
    }
}

void TestRestorePointList::softFilesAndOrder()
{
    QTemporaryDir folder;
    const QString dir = folder.path();
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("newest.json"),
                                           R"({"name":"Newest","savedAtUtc":"2024-06-01T08:00:00Z","version":2,)"
                                           R"("tweaks":[{"id":"a","actions":[{},{}]},{"id":"b","actions":[{}]}]})"));
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("20240101-000000-unnamed.json"), R"({"version":"two","tweaks":[]})"));
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("broken.json"), "{not json"));
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("array.json"), "[]"));
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral(".hidden.json"), "{}"));
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("notes.txt"), "{}"));
    // Without savedAtUtc the file's time places it: between the two Windows points.
    setModified(dir + QStringLiteral("/20240101-000000-unnamed.json"), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));

    const QString windows = R"([{"SequenceNumber":4,"Description":"b","CreationTime":"2024-05-01T10:20:30"},)"
                            R"({"SequenceNumber":5,"Description":"c","CreationTime":"2024-05-02T10:20:30"}])";
    const QVariantList list = buildRestorePointList(windows, dir);
    const QString unnamedKey = QStringLiteral("soft:") + dir + QStringLiteral("/20240101-000000-unnamed.json");
    QCOMPARE(keys(list), QStringList({QStringLiteral("soft:") + dir + QStringLiteral("/newest.json"), QStringLiteral("hard:5"), unnamedKey,
                                      QStringLiteral("hard:4")}));

    const QVariantMap newest = list.first().toMap();
    QCOMPARE(newest.value(QStringLiteral("name")).toString(), QStringLiteral("Newest"));
    QCOMPARE(newest.value(QStringLiteral("dateUtc")).toString(), QStringLiteral("2024-06-01T08:00:00Z"));
    QCOMPARE(newest.value(QStringLiteral("tweakCount")).toLongLong(), 2);
    QCOMPARE(newest.value(QStringLiteral("actionCount")).toInt(), 3);
    QCOMPARE(newest.value(QStringLiteral("seq")).toInt(), -1);
    QCOMPARE(newest.value(QStringLiteral("deletable")).toBool(), true);
    QCOMPARE(newest.value(QStringLiteral("sizeBytes")).toLongLong(), QFileInfo(dir + QStringLiteral("/newest.json")).size());
    const QVariantMap unnamed = list.at(2).toMap();
    QCOMPARE(unnamed.value(QStringLiteral("name")).toString(), QStringLiteral("20240101-000000-unnamed"));
    QCOMPARE(unnamed.value(QStringLiteral("version")).toInt(), 2);
    QCOMPARE(unnamed.value(QStringLiteral("notes")).toString(), QString());
    QCOMPARE(unnamed.value(QStringLiteral("dateUtc")).toString(), QStringLiteral("2024-05-01T12:00:00Z"));
}

void TestRestorePointList::softFileVersion_data()
{
    QTest::addColumn<QJsonValue>("version");
    QTest::addColumn<int>("read");
    QTest::newRow("whole") << QJsonValue(3) << 3;
    QTest::newRow("whole, written as a fraction") << QJsonValue(3.0) << 3;
    QTest::newRow("the largest int") << QJsonValue(2147483647) << 2147483647;
    QTest::newRow("a fraction") << QJsonValue(2.5) << 2;
    QTest::newRow("text") << QJsonValue(QStringLiteral("two")) << 2;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 2;
    // Whole numbers no int holds (the conversion used to be undefined).
    QTest::newRow("above int") << QJsonValue(2147483648.0) << 2;
    QTest::newRow("far above int") << QJsonValue(1e300) << 2;
    QTest::newRow("far below int") << QJsonValue(-3e9) << 2;
}

void TestRestorePointList::softFileVersion()
{
    QFETCH(QJsonValue, version);
    QFETCH(int, read);
    QJsonObject content{{QStringLiteral("name"), QStringLiteral("n")}};
    if (!version.isUndefined())
        content.insert(QStringLiteral("version"), version);
    const QVariant entry = softRestoreEntry(QFileInfo(QStringLiteral("/nowhere/point.json")), content).second.value(QStringLiteral("version"));
    QCOMPARE(entry.typeId(), int(QMetaType::Int));
    QCOMPARE(entry.toInt(), read);
}

void TestRestorePointList::refreshesCoalesce()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    machine.sim().restorePoints().addPoint(QStringLiteral("Windows point"), QDateTime::currentDateTimeUtc().addDays(-1));
    Backend backend;
    QSignalSpy changed(&backend, &Backend::restorePointsChanged);
    backend.refreshRestorePoints();
    backend.refreshRestorePoints();
    backend.refreshRestorePoints();
    // Two requests during the query give exactly one more query.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kPatienceMs);
    QVERIFY(!RestoreTestAccess::restorePointsRefreshing(backend));
    QCOMPARE(keys(backend.restorePoints()), QStringList({QStringLiteral("hard:1")}));
}

void TestRestorePointList::deleting()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    const int sequence = machine.sim().restorePoints().addPoint(QStringLiteral("Windows point"), QDateTime::currentDateTimeUtc().addDays(-1));
    const QString dir = softRestoreDir();
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("mine.json"), R"({"name":"Mine","tweaks":[]})"));
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("gone.json"), R"({"name":"Gone","tweaks":[]})"));
    Backend backend;
    listPoints(backend);
    QCOMPARE(backend.restorePoints().size(), 3);
    QSignalSpy posted(&backend, &Backend::notificationReady);

    // Nothing at all for a key or an index that is not in the list.
    backend.deleteRestorePointByKey(QString());
    backend.deleteRestorePointByKey(QStringLiteral("soft:/nowhere.json"));
    backend.deleteRestorePoint(-1);
    backend.deleteRestorePoint(3);
    QCOMPARE(posted.count(), 0);

    // A Windows point cannot be deleted on its own.
    backend.deleteRestorePointByKey(QStringLiteral("hard:%1").arg(sequence));
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("hard_restore_delete_unsupported"), QStringLiteral("warning")}));
    QCOMPARE(backend.lastError(), QStringLiteral("Single Windows restore points cannot be deleted. Use the System Protection settings."));
    QCOMPARE(backend.restorePoints().size(), 3);

    const QString mine = dir + QStringLiteral("/mine.json");
    backend.deleteRestorePointByKey(QStringLiteral("soft:") + mine);
    QVERIFY(!QFile::exists(mine));
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("soft_restore_deleted"), QStringLiteral("success")}));
    QVERIFY(auditHas(QStringLiteral("soft-restore-delete"), mine));
    QCOMPARE(backend.restorePoints().size(), 2);

    // A file already deleted outside the program: the entry goes, without an audit line.
    const QString gone = dir + QStringLiteral("/gone.json");
    QVERIFY(QFile::remove(gone));
    int index = -1;
    const QStringList listed = keys(backend.restorePoints());
    index = int(listed.indexOf(QStringLiteral("soft:") + gone));
    QVERIFY(index >= 0);
    backend.deleteRestorePoint(index);
    QCOMPARE(posted.last().first().toString(), QStringLiteral("soft_restore_deleted"));
    QVERIFY(!auditHas(QStringLiteral("soft-restore-delete"), gone));
    QTRY_VERIFY_WITH_TIMEOUT(!RestoreTestAccess::restorePointsRefreshing(backend), kPatienceMs);
    QCOMPARE(keys(backend.restorePoints()), QStringList({QStringLiteral("hard:%1").arg(sequence)}));
}

void TestRestorePointList::deletingAFileThatStays()
{
    TestMachine machine;
    const QString dir = softRestoreDir();
    const QString path = dir + QStringLiteral("/stuck.json");
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("stuck.json"), R"({"name":"Stuck","tweaks":[]})"));
    Backend backend;
    listPoints(backend);
    QCOMPARE(backend.restorePoints().size(), 1);

    // Something else holds the name now and cannot be removed like a file.
    QVERIFY(QFile::remove(path));
    QVERIFY(PlaybookTestSupport::writeFile(path, QStringLiteral("inside"), "x"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QSignalSpy changed(&backend, &Backend::restorePointsChanged);
    backend.deleteRestorePoint(0);

    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first().at(1).toString(), QStringLiteral("error"));
    QCOMPARE(posted.first().first().toString(), QStringLiteral("The settings restore point could not be deleted. The file is still there: ") + path);
    QCOMPARE(backend.lastError(), posted.first().first().toString());
    QCOMPARE(backend.restorePoints().size(), 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!auditHas(QStringLiteral("soft-restore-delete")));
}

void TestRestorePointList::deletingWaitsForARestoreJob()
{
    TestMachine machine;
    const QString dir = softRestoreDir();
    const QString path = dir + QStringLiteral("/busy.json");
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("busy.json"), R"({"name":"Busy","tweaks":[]})"));
    Backend backend;
    listPoints(backend);
    QCOMPARE(backend.restorePoints().size(), 1);
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QSignalSpy changed(&backend, &Backend::restorePointsChanged);

    // While a restore point job runs (it may be restoring this very file) the point stays.
    *BackendTestAccess::flag(backend, QStringLiteral("restoreWorking")) = true;
    backend.deleteRestorePointByKey(QStringLiteral("soft:") + path);
    backend.deleteRestorePoint(0);
    QVERIFY(QFile::exists(path));
    QCOMPARE(backend.restorePoints().size(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(posted.count(), 2);
    QCOMPARE(posted.first(), QVariantList({QStringLiteral("Wait until Pacefire finishes with the restore point."), QStringLiteral("warning")}));
    QVERIFY(!auditHas(QStringLiteral("soft-restore-delete")));

    // Once the job is over the same request deletes it.
    *BackendTestAccess::flag(backend, QStringLiteral("restoreWorking")) = false;
    backend.deleteRestorePointByKey(QStringLiteral("soft:") + path);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("soft_restore_deleted"), QStringLiteral("success")}));
}

// A soft restore file the list cannot show is the user's all the same: it is kept aside under
// ".bad" and told once, and the list shows the points that read.
void TestRestorePointList::unreadableSoftFilesAreKeptAndTold()
{
    TestMachine machine;
    const QString dir = softRestoreDir();
    QVERIFY(PlaybookTestSupport::writeFile(dir, QStringLiteral("good.json"), R"({"name":"Good","tweaks":[]})"));
    const QList<std::pair<QString, QByteArray>> damaged = {
        {QStringLiteral("cut.json"), R"({"name":"Cut","tweaks":[{"id":)"},
        {QStringLiteral("random.json"), QByteArray::fromHex("e3ff0012a7c4")},
        {QStringLiteral("emptied.json"), QByteArray()},
        {QStringLiteral("array.json"), "[1]"},
        // Another file's object: no point to list, nothing a restore could put back.
        {QStringLiteral("other.json"), R"({"unexpected": true})"},
    };
    for (const auto &[name, bytes] : damaged)
        QVERIFY(PlaybookTestSupport::writeFile(dir, name, bytes));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder.json/inside")));
    QFile huge(dir + QStringLiteral("/huge.json"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(StateFile::kDefaultMaxBytes + 1)); // sparse: nothing is written
    huge.close();

    Backend backend;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    listPoints(backend);
    QCOMPARE(keys(backend.restorePoints()), QStringList{QStringLiteral("soft:") + dir + QStringLiteral("/good.json")});
    QStringList names;
    for (const auto &[name, bytes] : damaged)
        names << name;
    names << QStringLiteral("folder.json") << QStringLiteral("huge.json");
    for (const QString &name : std::as_const(names)) {
        const QString path = dir + QLatin1Char('/') + name;
        QVERIFY2(!QFileInfo::exists(path) && QFileInfo::exists(path + QStringLiteral(".bad")), qPrintable(name));
    }
    for (const auto &[name, bytes] : damaged) {
        QFile kept(dir + QLatin1Char('/') + name + QStringLiteral(".bad"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }
    QTRY_COMPARE_WITH_TIMEOUT(posted.size(), int(names.size()), kPatienceMs);
    for (const QString &name : std::as_const(names)) {
        const auto told = std::count_if(posted.cbegin(), posted.cend(), [&name](const QList<QVariant> &call) {
            const QString message = call.first().toString();
            return message.contains(name + QStringLiteral(" (settings restore point)")) && message.contains(QLatin1String("restore points"));
        });
        QVERIFY2(told == 1, qPrintable(name));
    }
    // Listed again: nothing more to tell.
    listPoints(backend);
    QCoreApplication::processEvents();
    QCOMPARE(posted.size(), int(names.size()));
}

QTEST_GUILESS_MAIN(TestRestorePointList)
#include "tst_restorepointlist.moc"
