#include "features/cleaning/RecycleBinEmpty.h"
#include "features/cleaning/RecycleBinMover.h"
#include "features/leftovers/RecycleBinRoom.h"
#include "platform/Machine.h"
#include "platform/RecycleBin.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/Volumes.h"
#include "platform/sim/HostFileNames.h"
#include "tests/support/GioTrash.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

// The machine's Recycle Bin is the freedesktop trash: what the program moves there, sizes and
// empties is what gio finds there, and the room it leaves follows the user's and the machine's
// policies.
class TestRecycleBin : public QObject
{
    Q_OBJECT

private slots:
    void emptiesTheRealTrash();
    void alreadyEmpty();
    void failedEmptyKeepsWhatItCouldNotRemove();
    void otherDrives();
    void room();
    void killedBeforeTheMove();
    void namesThatAreNotUtf8();
    void missingToolFailsNamingItsPackage_data();
    void missingToolFailsNamingItsPackage();
};

namespace {

QString binHome()
{
    return qEnvironmentVariable("XDG_DATA_HOME");
}

QString documents()
{
    return systemInfo().knownFolder(KnownFolder::Documents);
}

bool writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(QByteArray(size, 'x')) == size;
}

// Moves a file or folder to the Recycle Bin as the program does.
bool trash(const QString &path)
{
    QString place;
    return sendToRecycleBin(path, &place) && place.startsWith(binHome() + QStringLiteral("/Trash/files/"));
}

qint64 binBytes(qint64 *items = nullptr)
{
    qint64 bytes = -1;
    qint64 count = -1;
    if (!hresult::succeeded(recycleBin().query(QString(), &bytes, &count)))
        return -1;
    if (items)
        *items = count;
    return bytes;
}

} // namespace

void TestRecycleBin::emptiesTheRealTrash()
{
    TestMachine machine;
    QVERIFY(binHome().startsWith(machine.root()));
    QVERIFY(writeFile(documents() + QStringLiteral("/old.iso"), 3000));
    QVERIFY(writeFile(documents() + QStringLiteral("/Shots/a.png"), 1000));
    QVERIFY(writeFile(documents() + QStringLiteral("/Shots/b.png"), 500));
    QVERIFY(QFile::link(documents() + QStringLiteral("/old.iso"), documents() + QStringLiteral("/Shots/link.iso")));
    QVERIFY(trash(documents() + QStringLiteral("/Shots")));
    QVERIFY(trash(documents() + QStringLiteral("/old.iso")));

    const QStringList listed = gioTrashList(binHome());
    QCOMPARE(listed.size(), 2);
    QVERIFY2(listed.filter(QStringLiteral("old.iso")).size() == 1, qPrintable(listed.join('\n')));
    qint64 items = 0;
    // A link in the bin counts as a link, not as what it points to.
    QCOMPARE(binBytes(&items), qint64(4500));
    QCOMPARE(items, qint64(2));
    qint64 onC = 0;
    QVERIFY(hresult::succeeded(recycleBin().query(QStringLiteral("C:\\"), &onC, &items)));
    QCOMPARE(onC, qint64(4500));

    const RecycleBinEmptyOutcome outcome = emptyRecycleBins();
    QCOMPARE(outcome.failed, false);
    QCOMPARE(outcome.freedBytes, qint64(4500));
    QCOMPARE(gioTrashList(binHome()), QStringList());
    QCOMPARE(binBytes(), qint64(0));
    QVERIFY(QDir(binHome() + QStringLiteral("/Trash/info")).isEmpty());
}

void TestRecycleBin::alreadyEmpty()
{
    TestMachine machine;
    // Windows reports a failure for an empty bin; nothing is left, so it counts as done.
    QCOMPARE(recycleBin().empty(QString()), hresult::Unexpected);
    const RecycleBinEmptyOutcome outcome = emptyRecycleBins();
    QCOMPARE(outcome.failed, false);
    QCOMPARE(outcome.freedBytes, qint64(0));
}

void TestRecycleBin::failedEmptyKeepsWhatItCouldNotRemove()
{
    TestMachine machine;
    QVERIFY(writeFile(documents() + QStringLiteral("/video.mp4"), 2 * 1048576));
    QVERIFY(writeFile(documents() + QStringLiteral("/note.txt"), 10));
    QVERIFY(trash(documents() + QStringLiteral("/video.mp4")));
    QVERIFY(trash(documents() + QStringLiteral("/note.txt")));
    sim::Fault fault;
    fault.facility = QStringLiteral("recycleBin");
    fault.op = QStringLiteral("remove");
    fault.target = binHome() + QStringLiteral("/Trash/files/video.mp4");
    fault.error = hresult::AccessDenied;
    machine.sim().faults().add(fault);

    const RecycleBinEmptyOutcome outcome = emptyRecycleBins();
    QCOMPARE(outcome.failed, true);
    QCOMPARE(outcome.freedBytes, qint64(0));
    QCOMPARE(outcome.detail, QStringLiteral("SHEmptyRecycleBin 0x80070005"));
    const QStringList listed = gioTrashList(binHome());
    QCOMPARE(listed.size(), 1);
    QVERIFY2(listed.first().contains(QStringLiteral("video.mp4")), qPrintable(listed.first()));
}

void TestRecycleBin::otherDrives()
{
    TestMachine machine;
    qint64 bytes = 0;
    qint64 items = 0;
    QCOMPARE(recycleBin().query(QStringLiteral("D:\\"), &bytes, &items), hresult::fromWin32(3));
    QCOMPARE(recycleBin().empty(QStringLiteral("D:\\")), hresult::fromWin32(3));
}

void TestRecycleBin::room()
{
    TestMachine machine;
    machine.setElevated(true);
    machine.sim().simVolumes().setDiskSpace(QLatin1Char('C'), qint64(100) * 1073741824, qint64(40) * 1073741824);
    QVERIFY(writeFile(documents() + QStringLiteral("/old.iso"), 4096));
    QVERIFY(trash(documents() + QStringLiteral("/old.iso")));
    const QString path = documents() + QStringLiteral("/Downloads/setup.exe");
    QString volumeName;
    QCOMPARE(volumes().volumeNameForMountPoint(QStringLiteral("C:\\"), 50, &volumeName), 0L);
    const QString bitBucket = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\")
                              + volumeGuidOf(volumeName);
    const QString policies = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
    const auto set = [](RegHive hive, const QString &key, const char *name, quint32 value) {
        registry().createKey(hive, key, RegAccess::AllAccess);
        registry().setValue(hive, key, QLatin1String(name), RegValue::fromDword(value));
    };

    // 5 % of the volume, less what the bin holds.
    RecycleBinRoom room = recycleBinRoomOf(path);
    QCOMPARE(room.available, true);
    QCOMPARE(room.roomBytes, qint64(5120) * 1048576 - 4096);
    // The volume's own limit, in megabytes.
    set(RegHive::CurrentUser, bitBucket, "MaxCapacity", 10);
    QCOMPARE(recycleBinRoomOf(path).roomBytes, qint64(10) * 1048576 - 4096);
    // A drive that the machine does not have: no figure, no refusal.
    room = recycleBinRoomOf(QStringLiteral("D:\\Games\\old"));
    QCOMPARE(room.available, true);
    QCOMPARE(room.roomBytes, qint64(-1));
    // Files of the volume are deleted, not recycled.
    set(RegHive::CurrentUser, bitBucket, "NukeOnDelete", 1);
    QCOMPARE(recycleBinRoomOf(path).available, false);
    set(RegHive::CurrentUser, bitBucket, "NukeOnDelete", 0);
    QCOMPARE(recycleBinRoomOf(path).available, true);
    for (const RegHive hive : {RegHive::LocalMachine, RegHive::CurrentUser}) {
        set(hive, policies, "NoRecycleFiles", 1);
        QCOMPARE(recycleBinRoomOf(path).available, false);
        QCOMPARE(recycleBinRoomOf(QStringLiteral("D:\\Games\\old")).available, false);
        set(hive, policies, "NoRecycleFiles", 0);
    }
    QCOMPARE(recycleBinRoomOf(path).available, true);
}

// A move is recorded before the item moves: a process killed in between leaves the item in its
// place and a record of nothing, which the bin does not count and the next move steps around;
// every item in the bin names its original place.
void TestRecycleBin::killedBeforeTheMove()
{
    TestMachine machine;
    const QString file = documents() + QStringLiteral("/save.dat");
    QVERIFY(writeFile(file, 700));
    const QString info = binHome() + QStringLiteral("/Trash/info/");
    QVERIFY(QDir().mkpath(info));
    QFile record(info + QStringLiteral("save.dat.trashinfo"));
    QVERIFY(record.open(QIODevice::WriteOnly));
    QVERIFY(record.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(file, "/") + "\nDeletionDate=2026-01-01T10:00:00\n") > 0);
    record.close();
    qint64 items = -1;
    QCOMPARE(binBytes(&items), qint64(0));
    QCOMPARE(items, qint64(0));

    QString place;
    QVERIFY(sendToRecycleBin(file, &place));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QFileInfo(place).size(), qint64(700));
    QSettings moved(info + QFileInfo(place).fileName() + QStringLiteral(".trashinfo"), QSettings::IniFormat);
    QCOMPARE(QUrl::fromPercentEncoding(moved.value(QStringLiteral("Trash Info/Path")).toByteArray()), file);
    QCOMPARE(binBytes(&items), qint64(700));
    QCOMPARE(items, qint64(1));
    QVERIFY2(gioTrashList(binHome()).size() == 1, qPrintable(gioTrashList(binHome()).join('\n')));
}

// A folder and a file whose names are not UTF-8 go to the bin, are sized there and leave it when
// it is emptied, by the bytes of their names.
void TestRecycleBin::namesThatAreNotUtf8()
{
    TestMachine machine;
    const QByteArray folder = QFile::encodeName(documents()) + "/Caf\xE9";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    const int fd = ::open((folder + "/\xFF.bin").constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, QByteArray(1000, 'x').constData(), 1000), ssize_t(1000));
    ::close(fd);
    QVERIFY(trash(platform::sim::decodeHostName(folder)));
    struct stat st {};
    QVERIFY(::lstat(folder.constData(), &st) != 0);
    const QStringList listed = gioTrashList(binHome());
    QCOMPARE(listed.size(), 1);
    qint64 items = 0;
    QCOMPARE(binBytes(&items), qint64(1000));
    QCOMPARE(items, qint64(1));

    const RecycleBinEmptyOutcome outcome = emptyRecycleBins();
    QCOMPARE(outcome.failed, false);
    QCOMPARE(outcome.freedBytes, qint64(1000));
    QCOMPARE(gioTrashList(binHome()), QStringList());
    QVERIFY(QDir(binHome() + QStringLiteral("/Trash/info")).isEmpty());
}

void TestRecycleBin::missingToolFailsNamingItsPackage_data()
{
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QString>("package");
    const QString all = QStringLiteral("dbus-run-session dbus-daemon gio");
    QTest::newRow("all there") << all.split(' ') << QString();
    for (const char *missing : {"dbus-run-session", "dbus-daemon", "gio"}) {
        QStringList tools = all.split(' ');
        tools.removeOne(QLatin1String(missing));
        QTest::newRow(missing) << tools << (qstrcmp(missing, "gio") == 0 ? QStringLiteral("libglib2.0-bin") : QStringLiteral("dbus"));
    }
}

// A test that reads the trash with a tool missing from PATH fails, and its failure names the
// package to install, even when all it checks is how many lines came back.
void TestRecycleBin::missingToolFailsNamingItsPackage()
{
    QFETCH(QStringList, tools);
    QFETCH(QString, package);
    QTemporaryDir bin;
    QTemporaryDir data;
    QVERIFY(bin.isValid() && data.isValid());
    for (const QString &tool : std::as_const(tools)) {
        const QString found = QStandardPaths::findExecutable(tool);
        QVERIFY2(!found.isEmpty(), qPrintable(tool));
        QVERIFY(QFile::link(found, bin.filePath(tool)));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/gio_trash_helper"), QStringList());
    QVERIFY2(helper.waitForFinished(kPatienceMs), qPrintable(helper.errorString()));
    const QString output = QString::fromUtf8(helper.readAll());
    if (package.isEmpty()) {
        QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0, qPrintable(output));
        return;
    }
    QVERIFY2(helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("FAIL!")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("install the Debian package ") + package), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestRecycleBin)
#include "tst_recyclebin.moc"
