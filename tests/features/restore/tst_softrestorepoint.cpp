#include "features/core/Backend.h"
#include "features/restore/SoftRestorePointJob.h"
#include "playbook/SoftRestore.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace RestoreTestSupport;

// Soft restore points made through the backend: file names, pruning of the automatic ones,
// refusals and failures, and what the interface is told.
class TestSoftRestorePoint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void namesAndCollisions();
    void defaultsOfTheInvokables();
    void pruningKeepsFiveAutomaticFiles_data();
    void pruningKeepsFiveAutomaticFiles();
    void successTellsTheInterface();
    void refusals();
    void writeFailure();

private:
    // Makes a point and waits for its end; the file's name, or empty when the job failed.
    QString makePoint(const QString &name, const QString &notes = QString());

    RestoreTestSupport::Fixture m_fixture;
};

namespace {

// 2025-03-01 14:05:09 local time: the stamp of every file the tests make.
const QDateTime kNow(QDate(2025, 3, 1), QTime(14, 5, 9));
const QString kStamp = QStringLiteral("20250301-140509");

QStringList softFiles()
{
    return QDir(softRestoreDir()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

QJsonObject fileContent(const QString &name)
{
    QFile file(QDir(softRestoreDir()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

void TestSoftRestorePoint::init()
{
    QVERIFY(m_fixture.setUp());
    m_fixture.machine->sim().simClock().setManual(kNow.toMSecsSinceEpoch(), 1000);
}

void TestSoftRestorePoint::cleanup()
{
    m_fixture.tearDown();
}

QString TestSoftRestorePoint::makePoint(const QString &name, const QString &notes)
{
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    const QStringList before = softFiles();
    m_fixture.backend->createSoftRestorePoint(name, notes);
    if (!finished.wait(kPatienceMs) || !finished.first().first().toBool())
        return {};
    for (const QString &file : softFiles()) {
        if (!before.contains(file))
            return file;
    }
    return {};
}

void TestSoftRestorePoint::namesAndCollisions()
{
    QCOMPARE(makePoint(QStringLiteral("a/b:c")), kStamp + QStringLiteral("-a_b_c.json"));
    QCOMPARE(makePoint(QStringLiteral("a/b:c")), kStamp + QStringLiteral("-a_b_c-1.json"));
    QCOMPARE(makePoint(QStringLiteral("a/b:c")), kStamp + QStringLiteral("-a_b_c-2.json"));

    // Blanks name the file "restore"; the file keeps the name as given.
    const QString blanks = makePoint(QStringLiteral("   "));
    QCOMPARE(blanks, kStamp + QStringLiteral("-restore.json"));
    QCOMPARE(fileContent(blanks).value(QStringLiteral("name")).toString(), QStringLiteral("   "));

    const QString sixty = QString(60, QLatin1Char('x'));
    QCOMPARE(makePoint(sixty), kStamp + QLatin1Char('-') + QString(48, QLatin1Char('x')) + QStringLiteral(".json"));
    QCOMPARE(makePoint(sixty), kStamp + QLatin1Char('-') + QString(40, QLatin1Char('x')) + QStringLiteral("-1.json"));
}

void TestSoftRestorePoint::defaultsOfTheInvokables()
{
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    m_fixture.backend->createRestorePoint();
    QVERIFY(finished.wait(kPatienceMs));
    const QJsonObject content = fileContent(softFiles().value(0));
    QCOMPARE(content.value(QStringLiteral("name")).toString(), QStringLiteral("Pacefire Soft Restore"));
    QCOMPARE(content.value(QStringLiteral("notes")).toString(), QStringLiteral("Playbook settings snapshot"));
    // The body is the engine's: every tweak of the catalogue with its actions.
    QCOMPARE(content.value(QStringLiteral("tweaks")).toArray().size(), 3);

    const QString unnamed = makePoint(QString());
    QCOMPARE(fileContent(unnamed).value(QStringLiteral("name")).toString(), QStringLiteral("Pacefire Soft Restore"));
    QVERIFY(!fileContent(unnamed).contains(QStringLiteral("notes")));
}

void TestSoftRestorePoint::pruningKeepsFiveAutomaticFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("automaticLeft");
    QTest::newRow("automatic point") << QString::fromLatin1(kAutomaticSoftRestoreName) << 5;
    QTest::newRow("point of the user") << QStringLiteral("Pacefire Soft Restore") << 7;
}

void TestSoftRestorePoint::pruningKeepsFiveAutomaticFiles()
{
    QFETCH(QString, name);
    QFETCH(int, automaticLeft);
    const QString folder = softRestoreDir();
    for (int day = 1; day <= 7; ++day) {
        QVERIFY(PlaybookTestSupport::writeFile(folder, QStringLiteral("2025020%1-080000-Pacefire before optimization.json").arg(day), "{}"));
    }
    QVERIFY(PlaybookTestSupport::writeFile(folder, QStringLiteral("20240101-080000-Pacefire Soft Restore.json"), "{}"));
    QVERIFY(PlaybookTestSupport::writeFile(folder, QStringLiteral("20240101-080000-mine.json"), "{}"));

    const QString made = makePoint(name, QStringLiteral("Playbook settings snapshot"));
    QVERIFY(!made.isEmpty());
    const QStringList automatic = QDir(folder).entryList({QStringLiteral("*-Pacefire before optimization*.json")}, QDir::Files, QDir::Name);
    if (name == QLatin1String(kAutomaticSoftRestoreName)) {
        // The new file and the four newest earlier ones: the three oldest go.
        QCOMPARE(automatic.size(), automaticLeft);
        QCOMPARE(automatic.first(), QStringLiteral("20250204-080000-Pacefire before optimization.json"));
        QCOMPARE(automatic.last(), made);
    } else {
        QCOMPARE(automatic.size(), automaticLeft);
    }
    // Points of other names are never pruned.
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("20240101-080000-Pacefire Soft Restore.json"))));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("20240101-080000-mine.json"))));
}

void TestSoftRestorePoint::successTellsTheInterface()
{
    m_fixture.backend->setSetting(QStringLiteral("auditLog"), true);
    QStringList order;
    QObject listening; // the connections end with the test
    connect(m_fixture.backend.get(), &Backend::restorePointFinished, &listening, [&order](bool ok) { order.append(ok ? "finished:1" : "finished:0"); });
    connect(m_fixture.backend.get(), &Backend::notificationReady, &listening,
            [&order](const QString &message, const QString &type) { order.append(message + QLatin1Char(':') + type); });
    connect(m_fixture.backend.get(), &Backend::restorePointsChanged, &listening, [&order] { order.append(QStringLiteral("list")); });
    QSignalSpy errors(m_fixture.backend.get(), &Backend::lastErrorChanged);
    QSignalSpy created(m_fixture.backend.get(), &Backend::restorePointCreated);

    const QString made = makePoint(QStringLiteral("Before my change"), QStringLiteral("notes"));
    QVERIFY(!made.isEmpty());
    QCOMPARE(order.mid(0, 2), QStringList({QStringLiteral("finished:1"), QStringLiteral("soft_restore_created:success")}));
    QCOMPARE(m_fixture.backend->lastNotification(), QStringLiteral("soft_restore_created"));
    QVERIFY(m_fixture.backend->restoreDone());
    // The interface's "created" banner follows this signal, not restoreDone (a restore sets it too).
    QCOMPARE(created.count(), 1);
    QCOMPARE(created.first().first().toBool(), true);
    QCOMPARE(errors.count(), 0);
    QVERIFY(BackendTestAccess::queuedUsageEvents(*m_fixture.backend).contains(QStringLiteral("restore_point_created:soft")));
    QVERIFY(auditHas(QStringLiteral("soft-restore-create"), QDir(softRestoreDir()).filePath(made)));
    // The list is refreshed, so the new file shows in it.
    QTRY_VERIFY_WITH_TIMEOUT(order.contains(QStringLiteral("list")), kPatienceMs);
    QCOMPARE(m_fixture.backend->restorePoints().value(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Before my change"));
}

void TestSoftRestorePoint::refusals()
{
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    QSignalSpy working(m_fixture.backend.get(), &Backend::restoreWorkingChanged);

    // A second job while one runs: refused without a word.
    *BackendTestAccess::flag(*m_fixture.backend, QStringLiteral("restoreWorking")) = true;
    QVERIFY(!BackendTestAccess::beginSoftRestorePoint(*m_fixture.backend, QStringLiteral("x"), QString()));
    QCOMPARE(posted.count(), 0);
    // Through the invokable the system-change gate answers first.
    m_fixture.backend->createSoftRestorePoint(QStringLiteral("x"));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first().at(1).toString(), QStringLiteral("warning"));
    *BackendTestAccess::flag(*m_fixture.backend, QStringLiteral("restoreWorking")) = false;
    posted.clear();

    // Without a catalogue there is nothing to record.
    Backend bare;
    BackendTestAccess::setLanguage(bare, QStringLiteral("en"));
    QSignalSpy barePosted(&bare, &Backend::notificationReady);
    QVERIFY(!BackendTestAccess::beginSoftRestorePoint(bare, QStringLiteral("x"), QString()));
    QCOMPARE(barePosted.count(), 1);
    QCOMPARE(barePosted.first(), QVariantList({QStringLiteral("The optimization catalogue is not loaded, so the settings restore point "
                                                              "cannot be saved."),
                                               QStringLiteral("error")}));
    QVERIFY(!bare.restoreWorking());
    QCOMPARE(working.count(), 0);
    QVERIFY(softFiles().isEmpty());
}

void TestSoftRestorePoint::writeFailure()
{
    // The folder's place is taken by a file: nothing can be written into it.
    const QString folder = softRestoreDir();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(PlaybookTestSupport::writeFile(QFileInfo(folder).path(), QFileInfo(folder).fileName(), "not a folder"));
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    QSignalSpy listed(m_fixture.backend.get(), &Backend::restorePointsChanged);
    QSignalSpy created(m_fixture.backend.get(), &Backend::restorePointCreated);

    m_fixture.backend->createSoftRestorePoint(QString::fromLatin1(kAutomaticSoftRestoreName), QStringLiteral("Playbook settings snapshot"));
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(created.count(), 1);
    QCOMPARE(created.first().first().toBool(), false);
    QCOMPARE(m_fixture.backend->lastError(), QStringLiteral("Cannot write soft restore file"));
    QCOMPARE(posted.last(), QVariantList({QStringLiteral("restore_failed"), QStringLiteral("error")}));
    QVERIFY(!m_fixture.backend->restoreDone());
    QVERIFY(!m_fixture.backend->restoreWorking());
    QVERIFY(listed.wait(kPatienceMs));
}

QTEST_GUILESS_MAIN(TestSoftRestorePoint)
#include "tst_softrestorepoint.moc"
