#include "features/cleaning/OldDownloads.h"
#include "features/cleaning/RecycleBinMover.h"
#include "features/cleaning/RecycleBinPolicy.h"
#include "features/cleaning/RunHistory.h"
#include "features/cleaning/SystemToolPath.h"
#include "features/core/AppPaths.h"
#include "platform/Registry.h"
#include "tests/support/GioTrash.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using platform::RegHive;
using platform::RegValue;
using platform::sim::Fault;

namespace {

const QString kRunMru = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU");

void writeFile(const QString &path, qint64 size = 10)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

void setWriteTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QStringList runHistoryValues()
{
    QList<platform::RegValueEntry> values;
    platform::registry().enumValues(RegHive::CurrentUser, kRunMru, &values);
    QStringList names;
    for (const auto &v : values)
        names << v.name;
    names.sort();
    return names;
}

QStringList backups()
{
    return QDir(appDataDir()).entryList({QStringLiteral("runmru-*.reg")}, QDir::Files, QDir::Name);
}

} // namespace

class TestSpecialCleanItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void runHistoryBacksUpThenDeletes();
    void runHistoryWithoutBackupDeletesNothing_data();
    void runHistoryWithoutBackupDeletesNothing();
    void runHistoryEmpty();
    void oldDownloads();
    void youngByCreation();
    void downloadsBehindLink();
    void recycleBinPolicy_data();
    void recycleBinPolicy();
    void realTrash();
    void trashGoesToTheMachinesBin();

private:
    std::unique_ptr<TestMachine> m_machine;
    QString m_bin;
};

void TestSpecialCleanItems::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_bin = m_machine->root() + QStringLiteral("/C/$Recycle.Bin/") + m_machine->sim().simSystem().userSid();
}

void TestSpecialCleanItems::cleanup()
{
    m_machine.reset();
}

void TestSpecialCleanItems::runHistoryBacksUpThenDeletes()
{
    platform::Registry &reg = platform::registry();
    reg.createKey(RegHive::CurrentUser, kRunMru, platform::RegAccess::AllAccess);
    for (const char *name : {"a", "b", "c", "a1", "MRUListEx"})
        reg.setValue(RegHive::CurrentUser, kRunMru, QLatin1String(name), RegValue::fromString(QStringLiteral("cmd\\1")));
    reg.setValue(RegHive::CurrentUser, kRunMru, QStringLiteral("MRUList"), RegValue::fromString(QStringLiteral("cba")));
    const QDateTime when(QDate(2025, 3, 14), QTime(9, 26, 53));
    m_machine->sim().simClock().setManual(when.toMSecsSinceEpoch(), 1000);

    CleanItemResult result = cleanRunHistory();
    QVERIFY(!result.failed);
    QCOMPARE(result.denied, 0);
    const QString first = QStringLiteral("runmru-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".reg");
    QCOMPARE(backups(), QStringList{first});
    QCOMPARE(result.detail, QStringLiteral("backup: ") + appDataDir() + QLatin1Char('/') + first);
    QCOMPARE(runHistoryValues(), (QStringList{QStringLiteral("MRUListEx"), QStringLiteral("a1")}));
    QFile backup(appDataDir() + QLatin1Char('/') + first);
    QVERIFY(backup.open(QIODevice::ReadOnly));
    const QByteArray bytes = backup.readAll();
    QVERIFY(bytes.startsWith("\xff\xfe"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QVERIFY(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\r\n")));
    QVERIFY(text.contains(QStringLiteral("[HKEY_CURRENT_USER\\") + kRunMru + QStringLiteral("]")));
    QVERIFY(text.contains(QStringLiteral("\"MRUList\"=\"cba\"")));
    QVERIFY(text.contains(QStringLiteral("\"a\"=\"cmd\\\\1\"")));

    // The next clean keeps only its own backup.
    reg.setValue(RegHive::CurrentUser, kRunMru, QStringLiteral("d"), RegValue::fromString(QStringLiteral("notepad")));
    m_machine->sim().simClock().advance(61000);
    result = cleanRunHistory();
    QVERIFY(!result.failed);
    QCOMPARE(backups(), QStringList{QStringLiteral("runmru-") + when.addSecs(61).toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".reg")});
    QCOMPARE(runHistoryValues(), (QStringList{QStringLiteral("MRUListEx"), QStringLiteral("a1")}));
}

void TestSpecialCleanItems::runHistoryWithoutBackupDeletesNothing_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("hangMs");
    QTest::addColumn<bool>("missingTool");
    QTest::newRow("reg.exe fails") << 1 << 0 << false;
    QTest::newRow("reg.exe times out") << 0 << 16000 << false;
    QTest::newRow("reg.exe missing") << 0 << 0 << true;
    QTest::newRow("empty backup") << 0 << 0 << false;
}

void TestSpecialCleanItems::runHistoryWithoutBackupDeletesNothing()
{
    QFETCH(int, exitCode);
    QFETCH(int, hangMs);
    QFETCH(bool, missingTool);
    platform::Registry &reg = platform::registry();
    reg.createKey(RegHive::CurrentUser, kRunMru, platform::RegAccess::AllAccess);
    reg.setValue(RegHive::CurrentUser, kRunMru, QStringLiteral("a"), RegValue::fromString(QStringLiteral("x")));
    reg.setValue(RegHive::CurrentUser, kRunMru, QStringLiteral("MRUList"), RegValue::fromString(QStringLiteral("a")));
    if (missingTool) {
        QVERIFY(QFile::remove(systemToolPath("reg.exe")));
    } else {
        // A canned answer stands in for what reg.exe did; "empty backup" answers success without
        // writing anything.
        Fault fault;
        fault.facility = QStringLiteral("process");
        fault.op = QStringLiteral("reg.exe");
        fault.exitCode = exitCode;
        fault.hangMs = hangMs;
        m_machine->sim().faults().add(fault);
    }
    const CleanItemResult result = cleanRunHistory();
    QVERIFY(result.failed);
    QCOMPARE(result.detail, QStringLiteral("RunMRU backup was not written; nothing deleted"));
    QCOMPARE(runHistoryValues(), (QStringList{QStringLiteral("MRUList"), QStringLiteral("a")}));
}

void TestSpecialCleanItems::runHistoryEmpty()
{
    // No key, then a key with nothing of the history: nothing to do, reg.exe not started.
    Fault fault;
    fault.facility = QStringLiteral("process");
    fault.op = QStringLiteral("reg.exe");
    fault.exitCode = 1;
    m_machine->sim().faults().add(fault);
    CleanItemResult result = cleanRunHistory();
    QVERIFY(!result.failed);
    QVERIFY(result.detail.isEmpty());
    platform::registry().createKey(RegHive::CurrentUser, kRunMru, platform::RegAccess::AllAccess);
    platform::registry().setValue(RegHive::CurrentUser, kRunMru, QStringLiteral("a1"), RegValue::fromString(QStringLiteral("x")));
    result = cleanRunHistory();
    QVERIFY(!result.failed);
    QVERIFY(result.detail.isEmpty());
    QVERIFY(backups().isEmpty());
}

// Files are created now and their creation time cannot be set back: the machine's clock moves
// 40 days ahead instead.
void TestSpecialCleanItems::oldDownloads()
{
    const QDateTime realNow = QDateTime::currentDateTimeUtc();
    m_machine->sim().simClock().setManual(realNow.addDays(40).toMSecsSinceEpoch(), 1000);
    const QString downloads = downloadsDir();
    QCOMPARE(downloads, m_machine->root() + QStringLiteral("/C/Users/Player/Downloads"));
    for (const char *name : {"report.pdf", "setup.exe.crdownload", "movie.PART", "~$notes.docx", "desktop.ini", "photo.jpg"})
        writeFile(downloads + QLatin1Char('/') + QLatin1String(name), 1000);
    setWriteTime(downloads + QStringLiteral("/photo.jpg"), realNow.addDays(30));
    writeFile(downloads + QStringLiteral("/folder/inside.pdf"));
    QVERIFY(QFile::link(downloads + QStringLiteral("/report.pdf"), downloads + QStringLiteral("/link.pdf")));
    const QList<DownloadFile> files = ::oldDownloads();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].path, downloads + QStringLiteral("/report.pdf"));
    QCOMPARE(files[0].size, qint64(1000));
}

void TestSpecialCleanItems::youngByCreation()
{
    // Written 40 days ago, created (copied) a day ago.
    const QDateTime realNow = QDateTime::currentDateTimeUtc();
    m_machine->sim().simClock().setManual(realNow.addDays(1).toMSecsSinceEpoch(), 1000);
    const QString file = downloadsDir() + QStringLiteral("/copied.iso");
    writeFile(file);
    setWriteTime(file, realNow.addDays(-39));
    QVERIFY(::oldDownloads().isEmpty());
}

void TestSpecialCleanItems::downloadsBehindLink()
{
    m_machine->sim().simClock().setManual(QDateTime::currentDateTimeUtc().addDays(40).toMSecsSinceEpoch(), 1000);
    const QString downloads = downloadsDir();
    const QString elsewhere = m_machine->root() + QStringLiteral("/C/Elsewhere");
    writeFile(elsewhere + QStringLiteral("/old.zip"));
    QVERIFY(QDir(downloads).removeRecursively());
    QVERIFY(QFile::link(elsewhere, downloads));
    QVERIFY(::oldDownloads().isEmpty());
}

void TestSpecialCleanItems::recycleBinPolicy_data()
{
    QTest::addColumn<QString>("setting"); // hive|value|data, or "" for none
    QTest::addColumn<qint64>("inBinMb");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<qint64>("freeMb");

    QTest::newRow("machine policy") << QStringLiteral("HKLM|NoRecycleFiles|1") << qint64(0) << false << qint64(-1);
    QTest::newRow("user policy") << QStringLiteral("HKCU|NoRecycleFiles|1") << qint64(0) << false << qint64(-1);
    QTest::newRow("policy of 2 is no policy") << QStringLiteral("HKLM|NoRecycleFiles|2") << qint64(0) << true << qint64(50000);
    QTest::newRow("volume deletes instead") << QStringLiteral("volume|NukeOnDelete|1") << qint64(0) << false << qint64(-1);
    QTest::newRow("volume limit") << QStringLiteral("volume|MaxCapacity|2048") << qint64(500) << true << qint64(1548);
    QTest::newRow("5 % of the volume") << QString() << qint64(0) << true << qint64(50000);
    QTest::newRow("more in the bin than its limit") << QStringLiteral("volume|MaxCapacity|100") << qint64(500) << true << qint64(0);
}

void TestSpecialCleanItems::recycleBinPolicy()
{
    QFETCH(QString, setting);
    QFETCH(qint64, inBinMb);
    QFETCH(bool, allowed);
    QFETCH(qint64, freeMb);

    m_machine->sim().simVolumes().setDiskSpace(QLatin1Char('C'), qint64(1000000) * 1048576, qint64(1000) * 1048576);
    m_machine->setElevated(true); // to write the machine's policy
    platform::Registry &reg = platform::registry();
    if (!setting.isEmpty()) {
        const QStringList parts = setting.split(QLatin1Char('|'));
        QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
        RegHive hive = parts[0] == QLatin1String("HKLM") ? RegHive::LocalMachine : RegHive::CurrentUser;
        if (parts[0] == QLatin1String("volume")) {
            const QString volume = m_machine->sim().simVolumes().volumeOfDrive(QLatin1Char('C'));
            key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\")
                  + volume.mid(volume.indexOf(QLatin1Char('{')), volume.indexOf(QLatin1Char('}')) - volume.indexOf(QLatin1Char('{')) + 1);
        }
        reg.createKey(hive, key, platform::RegAccess::AllAccess);
        reg.setValue(hive, key, parts[1], RegValue::fromDword(parts[2].toUInt()));
    }
    if (inBinMb > 0) {
        // A sparse file: its size counts, no disk space is used.
        const QString file = m_machine->root() + QStringLiteral("/C/Users/Player/Documents/big.bin");
        writeFile(file, inBinMb * 1048576);
        QVERIFY(sendToRecycleBin(file));
    }
    const RecycleBinPolicy policy = ::recycleBinPolicy(m_machine->root() + QStringLiteral("/C/Users/Player/Downloads"));
    QCOMPARE(policy.allowed, allowed);
    QCOMPARE(policy.freeBytes, freeMb < 0 ? freeMb : freeMb * 1048576);
}

void TestSpecialCleanItems::realTrash()
{
    const QString victim = m_machine->root() + QStringLiteral("/C/Users/Player/Downloads/victim.txt");
    writeFile(victim);
    // A bin that is gone (a new profile, a cleaned drive) is made again before the move.
    QVERIFY(QDir(m_bin).removeRecursively());
    QString place;
    QVERIFY(sendToRecycleBin(victim, &place));
    QVERIFY(!QFile::exists(victim));
    QCOMPARE(place, m_bin + QStringLiteral("/Trash/files/victim.txt"));
    QVERIFY(QFile::exists(place));
    QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/files/victim.txt")));

    const QStringList listed = gioTrashList(m_bin);
    QCOMPARE(listed.size(), 1);
    QVERIFY2(listed[0].startsWith(QStringLiteral("trash:///victim.txt")), qPrintable(listed[0]));
    QVERIFY2(listed[0].endsWith(victim), qPrintable(listed[0]));

    // A refused move leaves the file where it was.
    writeFile(victim);
    Fault fault;
    fault.facility = QStringLiteral("shell");
    fault.op = QStringLiteral("recycle");
    fault.error = 5;
    m_machine->sim().faults().add(fault);
    QVERIFY(!sendToRecycleBin(victim));
    QVERIFY(QFile::exists(victim));
}

// Whatever trash the data folder of the process names, the item goes to the machine's Recycle
// Bin and nowhere else.
void TestSpecialCleanItems::trashGoesToTheMachinesBin()
{
    const QString victim = m_machine->root() + QStringLiteral("/C/Users/Player/Downloads/victim.txt");
    writeFile(victim);
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString elsewhere = m_machine->root() + QStringLiteral("/elsewhere");
    qputenv("XDG_DATA_HOME", QFile::encodeName(elsewhere));
    QString place;
    const bool moved = sendToRecycleBin(victim, &place);
    qputenv("XDG_DATA_HOME", dataHome);
    QVERIFY(moved);
    QVERIFY(!QFile::exists(victim));
    QCOMPARE(place, QString::fromLocal8Bit(dataHome) + QStringLiteral("/Trash/files/victim.txt"));
    QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/Trash")));
}

QTEST_GUILESS_MAIN(TestSpecialCleanItems)
#include "tst_specialcleanitems.moc"
