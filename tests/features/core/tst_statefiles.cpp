#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/statefile/SettingsFile.h"
#include "platform/statefile/StateFile.h"
#include "platform/statefile/StateFileWriter.h"
#include "playbook/SnapshotStoreFile.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

// Every state file follows one rule: a file that cannot be read (cut short, random, empty, of the
// wrong shape, a folder, far too large) is kept beside it under ".bad", the user is told once in
// both languages, the rest of the program goes on with what still reads, and a save that fails
// says so.
class TestStateFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void damagedFiles_data();
    void damagedFiles();
    void failedSavesAreTold_data();
    void failedSavesAreTold();
    void readOnlyFilesAreSavedOrTold_data();
    void readOnlyFilesAreSavedOrTold();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

QString pathOf(const QString &name)
{
    return QDir(appDataDir()).filePath(name);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray bytesOf(const QString &path)
{
    // The file as on disk once every save the program asked for is done.
    StateFileWriter::instance().flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray randomBytes()
{
    QRandomGenerator generator(20);
    QByteArray bytes(3000, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray protectedText(const QJsonDocument &document)
{
    QByteArray text;
    SnapshotStoreFile::protectText(document.toJson(QJsonDocument::Compact), &text);
    return text;
}

// A sound example of each file, to cut short.
QByteArray soundContent(const QString &name)
{
    if (name == QLatin1String("optimization_log.json"))
        return R"([{"name":"Tweak","id":"qol.x","status":"done","completed":1,"total":1}])";
    if (name == QLatin1String("settings.ini"))
        return "[General]\nauditLog=true\nappLanguage=en\n\n[tweakGuard]\nlastCheckMs=5\n";
    if (name == QLatin1String("playbook_snapshots.json"))
        return protectedText(QJsonDocument(QJsonObject{{QStringLiteral("svc|x"), QJsonObject{{QStringLiteral("OriginalValue"), "2"}}}}));
    if (name == QLatin1String("playbook_snapshots.journal"))
        return "Pacefire snapshot journal 1 0123456789abcdef\n";
    return R"({"schemaVersion":2,"state":"completed","completedTweakIds":["qol.x"]})";
}

// The same kind of content in the wrong shape.
QByteArray wrongShape(const QString &name)
{
    if (name == QLatin1String("optimization_log.json"))
        return R"({"entries":[]})";
    if (name == QLatin1String("playbook_snapshots.json"))
        return protectedText(QJsonDocument(QJsonArray{1, 2}));
    return "[1, 2]";
}

// Where each file's limit lies, a little above which it is refused unread.
qint64 hugeSize(const QString &name)
{
    return (name == QLatin1String("settings.ini") ? 8 : 32) * 1024 * 1024 + 1;
}

void makeDamaged(const QString &name, const QString &damage)
{
    const QString path = pathOf(name);
    QDir().mkpath(appDataDir());
    if (damage == QLatin1String("truncated")) {
        const QByteArray sound = soundContent(name);
        writeBytes(path, sound.left(name == QLatin1String("settings.ini") ? sound.indexOf("[tweakGuard]") + 6 : sound.size() / 2));
    } else if (damage == QLatin1String("random")) {
        writeBytes(path, randomBytes());
    } else if (damage == QLatin1String("empty")) {
        writeBytes(path, QByteArray());
    } else if (damage == QLatin1String("wrong shape")) {
        writeBytes(path, wrongShape(name));
    } else if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else if (damage == QLatin1String("huge")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(hugeSize(name))); // sparse: nothing is written
    }
}

QStringList messages(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &call : spy)
        list.append(call.first().toString());
    return list;
}

} // namespace

void TestStateFiles::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestStateFiles::cleanup()
{
    m_machine.reset();
}

void TestStateFiles::damagedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    // "moved": kept aside whole; "copied": what reads is used and a copy kept; "none": not damage.
    QTest::addColumn<QString>("kept");

    const QStringList damages{"truncated", "random", "empty", "wrong shape", "folder", "huge"};
    for (const char *file : {"optimization_log.json", "optimization_journal.json", "last_performance_report.json",
                             "quick_optimization.json", "playbook_snapshots.json"}) {
        for (const QString &damage : damages)
            QTest::addRow("%s %s", file, qPrintable(damage)) << QString::fromLatin1(file) << damage << "moved";
    }
    for (const QString &damage : {QStringLiteral("truncated"), QStringLiteral("random"), QStringLiteral("empty"), QStringLiteral("folder"),
                                  QStringLiteral("huge")}) {
        QTest::addRow("playbook_snapshots.journal %s", qPrintable(damage)) << "playbook_snapshots.journal" << damage << "moved";
    }
    QTest::newRow("settings.ini truncated") << "settings.ini" << "truncated" << "copied";
    QTest::newRow("settings.ini random") << "settings.ini" << "random" << "moved";
    QTest::newRow("settings.ini empty") << "settings.ini" << "empty" << "none";
    QTest::newRow("settings.ini folder") << "settings.ini" << "folder" << "moved";
    QTest::newRow("settings.ini huge") << "settings.ini" << "huge" << "moved";
    QTest::newRow("audit.log folder") << "audit.log" << "folder" << "moved";
}

void TestStateFiles::damagedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, kept);
    if (file == QLatin1String("audit.log"))
        SettingsFile(pathOf(QStringLiteral("settings.ini"))).setValue(QStringLiteral("auditLog"), true);
    makeDamaged(file, damage);
    const QString path = pathOf(file);
    const QString aside = path + QStringLiteral(".bad");
    const QByteArray damagedBytes = QFileInfo(path).isFile() && damage != QLatin1String("huge") ? bytesOf(path) : QByteArray();

    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    backend.loadOptimizationLog();
    BackendTestAccess::recoverOptimizationJournal(backend);
    backend.appendAuditLog(QStringLiteral("test"), QStringLiteral("a line")); // opens the audit log when it is on

    if (kept == QLatin1String("none")) {
        QCoreApplication::processEvents();
        QCOMPARE(messages(posted), QStringList());
        QVERIFY(!QFile::exists(aside));
        return;
    }
    // Told once, naming the file and where it was kept.
    QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 1, kPatienceMs);
    const QString message = posted.first().first().toString();
    const bool snapshots = file.startsWith(QLatin1String("playbook_snapshots."));
    QVERIFY2(message.contains(snapshots ? QStringLiteral("The record of previous values") : file), qPrintable(message));
    QVERIFY2(message.contains(QFileInfo(aside).fileName()), qPrintable(message));
    QCOMPARE(posted.first().last().toString(), QStringLiteral("warning"));
    // Nothing of it is lost.
    QVERIFY(QFileInfo::exists(aside));
    if (!damagedBytes.isEmpty())
        QCOMPARE(bytesOf(aside), damagedBytes);
    if (damage == QLatin1String("huge"))
        QCOMPARE(QFileInfo(aside).size(), hugeSize(file));
    // And on record in both languages, with the audit log off.
    const QStringList records = BackendTestAccess::auditLogLines().filter(QStringLiteral(" | state-file | "));
    QCOMPARE(records.size(), 1);
    QVERIFY2(records.first().contains(QStringLiteral("zachowano jako")) && records.first().contains(QLatin1String("was kept as")),
             qPrintable(records.first()));
    QVERIFY2(records.first().contains(QFileInfo(aside).fileName()), qPrintable(records.first()));

    if (kept == QLatin1String("copied")) {
        // What still read is in use: the settings before the cut.
        QVERIFY(QFile::exists(path));
        QVERIFY(backend.settingsMap().value(QStringLiteral("auditLog")).toBool());
        QCOMPARE(backend.appLanguage(), QStringLiteral("en"));
    }
    if (file == QLatin1String("optimization_log.json")) {
        // Saved at exit unchanged, the log is not put back as an empty one over nothing.
        backend.saveOptimizationLog();
        QVERIFY(!QFile::exists(path));
    }
}

void TestStateFiles::failedSavesAreTold_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("settings") << "settings.ini";
    QTest::newRow("optimization journal") << "optimization_journal.json";
    QTest::newRow("optimization log") << "optimization_log.json";
    QTest::newRow("performance report") << "last_performance_report.json";
    QTest::newRow("one-click state") << "quick_optimization.json";
    QTest::newRow("snapshot store") << "playbook_snapshots.json";
}

void TestStateFiles::failedSavesAreTold()
{
    QFETCH(QString, file);
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    // Something in the way of the save appears after the start (once the saves the start asked
    // for have reached the disk, so that none of them puts the file back).
    StateFileWriter::instance().flush();
    const auto blockIt = [&] {
        QFile::remove(pathOf(file));
        return QDir().mkpath(pathOf(file) + QStringLiteral("/inside"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(blockIt(), kPatienceMs);
    const auto save = [&] {
        if (file == QLatin1String("settings.ini")) {
            backend.setSetting(QStringLiteral("uiAnimations"), false);
        } else if (file == QLatin1String("optimization_journal.json")) {
            OptimizationTestAccess::lastAppliedTweakIds(backend) = {QStringLiteral("qol.x")};
            BackendTestAccess::writeOptimizationJournal(backend, QStringLiteral("running"));
        } else if (file == QLatin1String("optimization_log.json")) {
            backend.clearOptimizationLog();
        } else if (file == QLatin1String("last_performance_report.json")) {
            BackendTestAccess::buildPerformanceReport(backend);
        } else if (file == QLatin1String("quick_optimization.json")) {
            BackendTestAccess::updateQuickOwnership(backend);
        } else {
            m_machine->sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("dpapi"), QStringLiteral("protect"),
                                                                     platform::win32::AccessDenied));
            QVERIFY(!backend.engine().recordSnapshot(QStringLiteral("svc|x"), PlaybookSnapshot()));
        }
    };
    save();
    QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 1, kPatienceMs);
    const QString message = posted.first().first().toString();
    QVERIFY2(message.contains(QLatin1String("could not be saved")), qPrintable(message));
    QCOMPARE(posted.first().last().toString(), QStringLiteral("error"));
    // Once, not at every save.
    save();
    QCoreApplication::processEvents();
    QCOMPARE(posted.size(), 1);
}

void TestStateFiles::readOnlyFilesAreSavedOrTold_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("settings") << "settings.ini";
    QTest::newRow("optimization log") << "optimization_log.json";
}

// A file the user made read-only: the change reaches it (an administrator may write it), or the
// user is told that it did not. Never both unsaved and unsaid.
void TestStateFiles::readOnlyFilesAreSavedOrTold()
{
    QFETCH(QString, file);
    const QString path = pathOf(file);
    QDir().mkpath(appDataDir());
    writeBytes(path, soundContent(file));
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    backend.loadOptimizationLog();
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (file == QLatin1String("settings.ini"))
        backend.setSetting(QStringLiteral("uiAnimations"), false);
    else
        backend.clearOptimizationLog();
    QCoreApplication::processEvents();
    const QByteArray now = bytesOf(path);
    const bool saved = file == QLatin1String("settings.ini") ? now.contains("uiAnimations=false") : QJsonDocument::fromJson(now).isArray() && QJsonDocument::fromJson(now).array().isEmpty();
    if (!saved) {
        QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 1, kPatienceMs);
        QVERIFY2(messages(posted).first().contains(QLatin1String("could not be saved")), qPrintable(messages(posted).first()));
    } else {
        QCOMPARE(messages(posted).filter(QStringLiteral("could not be saved")), QStringList());
    }
}

QTEST_MAIN(TestStateFiles)
#include "tst_statefiles.moc"
