#include "features/cleaning/DeleteTree.h"
#include "features/cleaning/DirectoryListing.h"
#include "features/cleaning/ReparsePointGuard.h"
#include "platform/Files.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::sim::Fault;

namespace {

void writeFile(const QString &path, int size = 10)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

void setWriteTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

DeleteTreeOptions defaults(const std::atomic<bool> *cancel = nullptr)
{
    DeleteTreeOptions options;
    options.cancel = cancel;
    options.now = QDateTime::currentDateTimeUtc();
    return options;
}

int countFiles(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

QString counters(const DeleteTreeResult &r)
{
    return QStringLiteral("bytes=%1 files=%2 failed=%3 links=%4 locked=%5 denied=%6 rootLinks=%7 rootDenied=%8 cancelled=%9")
        .arg(r.bytes)
        .arg(r.files)
        .arg(r.failed)
        .arg(r.links)
        .arg(r.locked)
        .arg(r.denied)
        .arg(r.rootLinks)
        .arg(r.rootDenied)
        .arg(r.cancelled ? QStringLiteral("true") : QStringLiteral("false"))
        + (r.noRoom != 0 ? QStringLiteral(" noRoom=%1").arg(r.noRoom) : QString());
}

} // namespace

class TestDeleteTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void walks_data();
    void walks();
    void ageFilter_data();
    void ageFilter();
    void fileSwappedForLinkAfterListing();
    void ancestorSwappedBeforeRootOpens();
    void cancelAtEachCheckpoint_data();
    void cancelAtEachCheckpoint();
    void overlappingWalksOnThreads();
    void reparseGuard();
    void machineReachedThroughALink();
    void namesThatAreNotUtf8();
    void listing();

private:
    // Holds the walker at the first matching call until the test lets it go on.
    void gate(const QString &op, const QString &target);
    void waitAtGate();
    void openGate();

    std::unique_ptr<TestMachine> m_machine;
    QString m_base; // the tree's parent, inside the machine's drive
    QString m_outside; // files the walk must never touch
    QString m_gate;
};

void TestDeleteTree::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_base = m_machine->root() + QStringLiteral("/C/Users/Player/AppData/Local/Temp/walk");
    m_outside = m_machine->root() + QStringLiteral("/C/Users/Player/Documents/keep");
    QVERIFY(QDir().mkpath(m_base));
    writeFile(m_outside + QStringLiteral("/precious.txt"));
    m_gate = m_machine->root() + QStringLiteral("/gate");
}

void TestDeleteTree::cleanup()
{
    QFile::remove(m_gate);
    if (m_machine)
        m_machine->sim().faults().clear();
    QCOMPARE(countFiles(m_outside), 1);
    m_machine.reset();
}

void TestDeleteTree::gate(const QString &op, const QString &target)
{
    writeFile(m_gate);
    Fault fault;
    fault.facility = QStringLiteral("file");
    fault.op = op;
    fault.target = target;
    fault.times = 1;
    fault.gate = m_gate;
    m_machine->sim().faults().add(fault);
}

void TestDeleteTree::waitAtGate()
{
    // The fault is used up as the walker reaches it, before it waits at the gate.
    const auto reached = [&] {
        QFile file(m_machine->root() + QStringLiteral("/faults.json"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonArray rules = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rules")).toArray();
        return !rules.isEmpty() && rules.last().toObject().value(QStringLiteral("times")).toInt() == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reached(), 30000);
}

void TestDeleteTree::openGate()
{
    QVERIFY(QFile::remove(m_gate));
}

// Each row builds a small tree under the walk folder and checks the counters and what is left.
void TestDeleteTree::walks_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("roots"); // relative to the walk folder
    QTest::addColumn<bool>("deleteFiles");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("left"); // files left under the walk folder

    const QStringList all{QStringLiteral("t")};
    const QString tree = QStringLiteral("tree");
    QTest::newRow("deletes files, keeps folders") << tree << all << true << QStringList() << true
                                                 << "bytes=30 files=3 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 0;
    QTest::newRow("measure changes nothing") << tree << all << false << QStringList() << true
                                             << "bytes=30 files=3 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 3;
    QTest::newRow("patterns match whole names, any case") << QStringLiteral("patterns") << all << true << QStringList{QStringLiteral("*.tmp")} << true
                                                          << "bytes=20 files=2 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 2;
    QTest::newRow("not recursive") << tree << all << true << QStringList() << false
                                   << "bytes=10 files=1 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 2;
    QTest::newRow("same root in other forms, nested root: listed once")
        << tree << QStringList{QStringLiteral("t"), QStringLiteral("t/"), QStringLiteral("t/a/.."), QStringLiteral("t/a"), QStringLiteral(" ")} << false
        << QStringList() << true << "bytes=30 files=3 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 3;
    QTest::newRow("missing root counts nothing") << tree << QStringList{QStringLiteral("nowhere")} << true << QStringList() << true
                                                 << "bytes=0 files=0 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 3;
    QTest::newRow("a single file as root") << tree << QStringList{QStringLiteral("t/a/one.bin")} << true << QStringList() << true
                                           << "bytes=10 files=1 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 2;
    QTest::newRow("links inside are neither followed nor deleted") << QStringLiteral("links") << all << true << QStringList() << true
                                                                   << "bytes=10 files=1 failed=2 links=2 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 1;
    QTest::newRow("root under a link") << QStringLiteral("links") << QStringList{QStringLiteral("via/t")} << true << QStringList() << true
                                       << "bytes=0 files=0 failed=1 links=0 locked=0 denied=0 rootLinks=1 rootDenied=0 cancelled=false" << 2;
    QTest::newRow("root that is a link") << QStringLiteral("links") << QStringList{QStringLiteral("via")} << false << QStringList() << true
                                         << "bytes=0 files=0 failed=1 links=0 locked=0 denied=0 rootLinks=1 rootDenied=0 cancelled=false" << 2;
    QTest::newRow("depth 65: listings stop 64 levels below the root") << QStringLiteral("deep") << all << true << QStringList() << true
                                                                      << "bytes=650 files=65 failed=1 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 2;
    QTest::newRow("read-only file") << QStringLiteral("readonly") << all << true << QStringList() << true
                                    << "bytes=10 files=1 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false" << 0;
    QTest::newRow("in use and denied") << QStringLiteral("faults") << all << true << QStringList() << true
                                       << "bytes=10 files=1 failed=3 links=0 locked=1 denied=2 rootLinks=0 rootDenied=0 cancelled=false" << 3;
    // A deletion the disk had no room for is neither in use nor denied.
    QTest::newRow("no room on the disk") << QStringLiteral("noRoom") << all << true << QStringList() << true
                                         << "bytes=20 files=2 failed=1 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false noRoom=1"
                                         << 1;
    QTest::newRow("measuring ignores in use and denied files") << QStringLiteral("faults") << all << false << QStringList() << true
                                                               << "bytes=30 files=3 failed=1 links=0 locked=0 denied=1 rootLinks=0 rootDenied=0 cancelled=false" << 4;
    QTest::newRow("root that cannot be opened") << QStringLiteral("rootDenied") << all << true << QStringList() << true
                                                << "bytes=0 files=0 failed=1 links=0 locked=0 denied=1 rootLinks=0 rootDenied=1 cancelled=false" << 3;
    QTest::newRow("root whose attributes cannot be read") << QStringLiteral("rootUnreadable") << all << false << QStringList() << true
                                                          << "bytes=0 files=0 failed=1 links=0 locked=0 denied=1 rootLinks=0 rootDenied=1 cancelled=false" << 3;
}

void TestDeleteTree::walks()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, roots);
    QFETCH(bool, deleteFiles);
    QFETCH(QStringList, patterns);
    QFETCH(bool, recursive);
    QFETCH(QString, expected);
    QFETCH(int, left);

    const QString t = m_base + QStringLiteral("/t");
    const auto fault = [&](const QString &op, const QString &target, long error) {
        Fault f;
        f.facility = QStringLiteral("file");
        f.op = op;
        f.target = target;
        f.error = error;
        m_machine->sim().faults().add(f);
    };
    if (layout == QLatin1String("tree") || layout == QLatin1String("faults") || layout == QLatin1String("noRoom")) {
        writeFile(t + QStringLiteral("/top.txt"));
        writeFile(t + QStringLiteral("/a/one.bin"));
        writeFile(t + QStringLiteral("/a/b/two.dat"));
    }
    if (layout == QLatin1String("faults")) {
        writeFile(t + QStringLiteral("/c/hidden.txt"));
        fault(QStringLiteral("delete"), t + QStringLiteral("/top.txt"), 32);
        fault(QStringLiteral("delete"), t + QStringLiteral("/a/one.bin"), 5);
        fault(QStringLiteral("list"), t + QStringLiteral("/c"), 5);
    } else if (layout == QLatin1String("noRoom")) {
        fault(QStringLiteral("delete"), t + QStringLiteral("/top.txt"), 112);
    } else if (layout == QLatin1String("patterns")) {
        writeFile(t + QStringLiteral("/A.TMP"));
        writeFile(t + QStringLiteral("/sub/b.tmp"));
        writeFile(t + QStringLiteral("/a.tmp.bak"));
        writeFile(t + QStringLiteral("/tmp"));
    } else if (layout == QLatin1String("links")) {
        writeFile(t + QStringLiteral("/plain.txt"));
        QVERIFY(QFile::link(m_outside + QStringLiteral("/precious.txt"), t + QStringLiteral("/file-link")));
        QVERIFY(QFile::link(m_outside, t + QStringLiteral("/folder-link")));
        QVERIFY(QFile::link(m_base, m_base + QStringLiteral("/via")));
    } else if (layout == QLatin1String("deep")) {
        QString folder = t;
        for (int level = 0; level <= 66; ++level) {
            writeFile(folder + QStringLiteral("/f.txt"));
            folder += QStringLiteral("/d");
        }
    } else if (layout == QLatin1String("readonly")) {
        writeFile(t + QStringLiteral("/locked.txt"));
        QVERIFY(QFile::setPermissions(t + QStringLiteral("/locked.txt"), QFileDevice::ReadOwner));
    } else if (layout == QLatin1String("rootDenied") || layout == QLatin1String("rootUnreadable")) {
        writeFile(t + QStringLiteral("/top.txt"));
        writeFile(t + QStringLiteral("/a/one.bin"));
        writeFile(t + QStringLiteral("/a/b/two.dat"));
        if (layout == QLatin1String("rootDenied"))
            fault(QStringLiteral("open"), t, 5);
        else
            fault(QStringLiteral("attributes"), t, 5);
    }

    QStringList absolute;
    for (const QString &root : roots)
        absolute << (root.trimmed().isEmpty() ? root : m_base + QLatin1Char('/') + root);
    DeleteTreeOptions options = defaults();
    options.patterns = patterns;
    options.recursive = recursive;
    // A relative root is taken from the current folder.
    QDir::setCurrent(m_base);
    if (QTest::currentDataTag() == QLatin1String("same root in other forms, nested root: listed once"))
        absolute << QStringLiteral("t/a/b");
    const DeleteTreeResult result = deleteTree(absolute, options, deleteFiles);
    QCOMPARE(counters(result), expected);
    m_machine->sim().faults().clear();
    QCOMPARE(countFiles(m_base), left);
    if (layout == QLatin1String("tree") && deleteFiles)
        QVERIFY(QFileInfo(t + QStringLiteral("/a/b")).isDir()); // folders stay, emptied
    if (layout == QLatin1String("links"))
        QVERIFY(QFileInfo(t + QStringLiteral("/file-link")).isSymLink());
}

void TestDeleteTree::ageFilter_data()
{
    QTest::addColumn<qint64>("nowOffsetDays"); // the walk's reference time against the real clock
    QTest::addColumn<qint64>("writeOffsetDays"); // the file's last-write time
    QTest::addColumn<int>("minAgeDays");
    QTest::addColumn<bool>("taken");

    // Files are created now: their creation time is the real clock, which cannot be set back.
    QTest::newRow("old by creation and write") << qint64(30) << qint64(-40) << 7 << true;
    QTest::newRow("young by write") << qint64(30) << qint64(25) << 7 << false;
    QTest::newRow("young by creation, old by write") << qint64(3) << qint64(-40) << 7 << false;
    QTest::newRow("no age filter") << qint64(0) << qint64(0) << 0 << true;
    QTest::newRow("negative age: no filter") << qint64(0) << qint64(0) << -3 << true;
}

void TestDeleteTree::ageFilter()
{
    QFETCH(qint64, nowOffsetDays);
    QFETCH(qint64, writeOffsetDays);
    QFETCH(int, minAgeDays);
    QFETCH(bool, taken);

    const QString file = m_base + QStringLiteral("/t/file.log");
    writeFile(file);
    const QDateTime realNow = QDateTime::currentDateTimeUtc();
    setWriteTime(file, realNow.addDays(writeOffsetDays));
    QList<platform::FileEntry> entries;
    QCOMPARE(platform::files().list(m_base + QStringLiteral("/t"), &entries), 0L);
    QCOMPARE(entries.size(), 1);
    QVERIFY2(entries[0].creationTime > 0, "the file system must report creation times");

    DeleteTreeOptions options = defaults();
    options.minAgeDays = minAgeDays;
    options.now = realNow.addDays(nowOffsetDays);
    const DeleteTreeResult result = deleteTree({m_base + QStringLiteral("/t")}, options, true);
    QCOMPARE(result.files, taken ? 1 : 0);
    QCOMPARE(result.failed, 0);
    QCOMPARE(QFile::exists(file), !taken);
}

void TestDeleteTree::fileSwappedForLinkAfterListing()
{
    const QString t = m_base + QStringLiteral("/t");
    writeFile(t + QStringLiteral("/victim.txt"));
    gate(QStringLiteral("delete"), t + QStringLiteral("/victim.txt"));
    QFuture<DeleteTreeResult> walk = QtConcurrent::run([t] { return deleteTree({t}, defaults(), true); });
    waitAtGate();
    QVERIFY(QFile::remove(t + QStringLiteral("/victim.txt")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("/precious.txt"), t + QStringLiteral("/victim.txt")));
    openGate();
    const DeleteTreeResult result = walk.result();
    QCOMPARE(counters(result), QStringLiteral("bytes=0 files=0 failed=1 links=1 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false"));
    QVERIFY(QFileInfo(t + QStringLiteral("/victim.txt")).isSymLink());
}

// The root is checked for links by its path and then opened: a folder above it swapped for a
// link in between must not send the walk into the link's target.
void TestDeleteTree::ancestorSwappedBeforeRootOpens()
{
    const QString parent = m_base + QStringLiteral("/parent");
    writeFile(parent + QStringLiteral("/t/file.txt"));
    const QString decoy = m_base + QStringLiteral("/decoy");
    writeFile(decoy + QStringLiteral("/t/decoy.txt"));
    gate(QStringLiteral("open"), parent + QStringLiteral("/t"));
    QFuture<DeleteTreeResult> walk = QtConcurrent::run([parent] { return deleteTree({parent + QStringLiteral("/t")}, defaults(), true); });
    waitAtGate();
    QVERIFY(QDir().rename(parent, m_base + QStringLiteral("/moved")));
    QVERIFY(QFile::link(decoy, parent));
    openGate();
    const DeleteTreeResult result = walk.result();
    QCOMPARE(counters(result), QStringLiteral("bytes=0 files=0 failed=1 links=0 locked=0 denied=0 rootLinks=1 rootDenied=0 cancelled=false"));
    QVERIFY(QFile::exists(decoy + QStringLiteral("/t/decoy.txt")));
    QVERIFY(QFile::exists(m_base + QStringLiteral("/moved/t/file.txt")));
}

void TestDeleteTree::cancelAtEachCheckpoint_data()
{
    QTest::addColumn<QString>("checkpoint");
    QTest::addColumn<int>("deleted");
    QTest::newRow("before the first root") << QStringLiteral("root") << 0;
    QTest::newRow("before the next root") << QStringLiteral("nextRoot") << 1;
    QTest::newRow("before the next folder") << QStringLiteral("folder") << 1;
    QTest::newRow("before the next item of a listing") << QStringLiteral("item") << 1;
}

void TestDeleteTree::cancelAtEachCheckpoint()
{
    QFETCH(QString, checkpoint);
    QFETCH(int, deleted);

    const QString t = m_base + QStringLiteral("/t");
    QStringList roots{t};
    if (checkpoint == QLatin1String("root") || checkpoint == QLatin1String("item")) {
        for (int i = 0; i < 4; ++i)
            writeFile(t + QStringLiteral("/f%1.txt").arg(i));
    } else if (checkpoint == QLatin1String("nextRoot")) {
        writeFile(m_base + QStringLiteral("/single.txt"));
        writeFile(t + QStringLiteral("/f.txt"));
        roots.prepend(m_base + QStringLiteral("/single.txt"));
    } else {
        // One file per folder: the cancel set at the first file is seen when the next folder
        // is taken from the stack.
        writeFile(t + QStringLiteral("/a/f.txt"));
        writeFile(t + QStringLiteral("/b/f.txt"));
        writeFile(t + QStringLiteral("/c/f.txt"));
    }
    const int before = countFiles(m_base);

    auto cancel = std::make_shared<std::atomic<bool>>(false);
    if (checkpoint == QLatin1String("root")) {
        cancel->store(true);
    } else {
        gate(QStringLiteral("delete"), checkpoint == QLatin1String("nextRoot") ? m_base + QStringLiteral("/single.txt") : t + QLatin1Char('/'));
    }
    QFuture<DeleteTreeResult> walk = QtConcurrent::run([roots, cancel] { return deleteTree(roots, defaults(cancel.get()), true); });
    if (checkpoint != QLatin1String("root")) {
        waitAtGate();
        cancel->store(true);
        openGate();
    }
    const DeleteTreeResult result = walk.result();
    QVERIFY(result.cancelled);
    QCOMPARE(result.files, deleted);
    QCOMPARE(result.failed, 0);
    QCOMPARE(countFiles(m_base), before - deleted);
}

void TestDeleteTree::overlappingWalksOnThreads()
{
    const QString t = m_base + QStringLiteral("/t");
    constexpr int kFiles = 600;
    for (int i = 0; i < kFiles; ++i)
        writeFile(t + QStringLiteral("/d%1/f%2.txt").arg(i % 7).arg(i));
    const QStringList roots{t};
    QList<QFuture<DeleteTreeResult>> walks;
    for (int i = 0; i < 3; ++i)
        walks << QtConcurrent::run([roots] { return deleteTree(roots, defaults(), true); });
    walks << QtConcurrent::run([roots] { return deleteTree(roots, defaults(), false); });
    int files = 0;
    for (int i = 0; i < 3; ++i) {
        const DeleteTreeResult r = walks[i].result();
        QCOMPARE(r.failed, 0); // a file another walk took first is simply gone
        files += r.files;
    }
    QCOMPARE(walks[3].result().failed, 0);
    QCOMPARE(files, kFiles);
    QCOMPARE(countFiles(t), 0);
}

void TestDeleteTree::reparseGuard()
{
    const QString t = m_base + QStringLiteral("/t");
    writeFile(t + QStringLiteral("/file.txt"));
    QVERIFY(QFile::link(t, m_base + QStringLiteral("/link")));
    struct Row
    {
        QString path;
        ReparseCheck answer;
        int isDirectory; // -1: left as it was
    };
    const QList<Row> rows{
        {t, ReparseCheck::Clear, 1},
        {t + QStringLiteral("/file.txt"), ReparseCheck::Clear, 0},
        {t + QStringLiteral("/missing"), ReparseCheck::Missing, -1},
        {t + QStringLiteral("/nowhere/missing"), ReparseCheck::Missing, -1},
        {m_base + QStringLiteral("/link"), ReparseCheck::Crossed, 1},
        {m_base + QStringLiteral("/link/file.txt"), ReparseCheck::Crossed, 0},
        {t + QStringLiteral("/../t/./file.txt"), ReparseCheck::Clear, 0},
    };
    for (const Row &row : rows) {
        bool isDirectory = true;
        const bool untouched = true;
        QCOMPARE(pathCrossesReparsePoint(row.path, &isDirectory), row.answer);
        if (row.isDirectory >= 0)
            QCOMPARE(isDirectory, row.isDirectory == 1);
        else
            QCOMPARE(isDirectory, untouched);
    }
    QDir::setCurrent(m_base);
    bool isDirectory = false;
    QCOMPARE(pathCrossesReparsePoint(QStringLiteral("t"), &isDirectory), ReparseCheck::Clear);
    QVERIFY(isDirectory);

    Fault denied;
    denied.facility = QStringLiteral("file");
    denied.op = QStringLiteral("attributes");
    denied.target = m_base; // every item below it too, and the folder above the file
    denied.error = 5;
    m_machine->sim().faults().add(denied);
    QCOMPARE(pathCrossesReparsePoint(t, &isDirectory), ReparseCheck::Unreadable);
}

// A machine whose folder lies below a host folder that is a link (a home folder that is one):
// the check of a clean root ends at the drive's root, and the walk opens, measures and empties
// the root as anywhere else; a link inside the drive is still refused.
void TestDeleteTree::machineReachedThroughALink()
{
    m_machine.reset();
    m_machine = std::make_unique<TestMachine>(platform::sim::SimMachine::Options(), TestMachine::Reach::ThroughLink);
    QVERIFY(m_machine->isValid());
    QVERIFY(QFileInfo(QFileInfo(m_machine->root()).path()).isSymLink());
    m_base = m_machine->root() + QStringLiteral("/C/Users/Player/AppData/Local/Temp/walk");
    m_outside = m_machine->root() + QStringLiteral("/C/Users/Player/Documents/keep");
    writeFile(m_outside + QStringLiteral("/precious.txt"));
    const QString t = m_base + QStringLiteral("/t");
    writeFile(t + QStringLiteral("/a.tmp"));
    writeFile(t + QStringLiteral("/sub/b.tmp"));
    QVERIFY(QFile::link(m_outside, m_base + QStringLiteral("/link")));

    bool isDirectory = false;
    QCOMPARE(pathCrossesReparsePoint(t, &isDirectory), ReparseCheck::Clear);
    QVERIFY(isDirectory);
    QCOMPARE(pathCrossesReparsePoint(m_base + QStringLiteral("/link/precious.txt"), &isDirectory), ReparseCheck::Crossed);

    const DeleteTreeResult measured = deleteTree({t}, defaults(), false);
    QCOMPARE(counters(measured), QStringLiteral("bytes=20 files=2 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false"));
    const DeleteTreeResult deleted = deleteTree({t, m_base + QStringLiteral("/link")}, defaults(), true);
    QCOMPARE(counters(deleted), QStringLiteral("bytes=20 files=2 failed=1 links=0 locked=0 denied=0 rootLinks=1 rootDenied=0 cancelled=false"));
    QCOMPARE(countFiles(t), 0);
}

// Linux names may hold bytes that are not UTF-8: such files and folders are measured and deleted
// like any other, by the bytes they were listed with.
void TestDeleteTree::namesThatAreNotUtf8()
{
    const QByteArray t = QFile::encodeName(m_base) + "/t";
    const QByteArray folder = t + "/caf\xE9";
    QVERIFY(::mkdir(t.constData(), 0700) == 0);
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    for (const QByteArray &file : {QByteArray(folder + "/\xFF\xFE.bin"), QByteArray(t + "/plain.txt"), QByteArray(t + "/half\xC5.txt")}) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "0123456789", 10), ssize_t(10));
        ::close(fd);
    }
    const QString root = QFile::decodeName(t);
    QList<DirectoryItem> items;
    bool opened = false;
    items = listDirectory(root, &opened);
    QVERIFY(opened);
    QCOMPARE(items.size(), 3);
    for (const DirectoryItem &item : std::as_const(items)) {
        bool isDirectory = false;
        QCOMPARE(pathCrossesReparsePoint(root + QLatin1Char('/') + item.name, &isDirectory), ReparseCheck::Clear);
    }

    const DeleteTreeResult measured = deleteTree({root}, defaults(), false);
    QCOMPARE(counters(measured), QStringLiteral("bytes=30 files=3 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false"));
    const DeleteTreeResult deleted = deleteTree({root}, defaults(), true);
    QCOMPARE(counters(deleted), QStringLiteral("bytes=30 files=3 failed=0 links=0 locked=0 denied=0 rootLinks=0 rootDenied=0 cancelled=false"));
    QCOMPARE(countFiles(root), 0);
    struct stat st {};
    QVERIFY(::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode));
}

void TestDeleteTree::listing()
{
    const QString t = m_base + QStringLiteral("/t");
    writeFile(t + QStringLiteral("/file.txt"));
    QVERIFY(QDir().mkpath(t + QStringLiteral("/sub")));
    QVERIFY(QFile::link(t + QStringLiteral("/sub"), t + QStringLiteral("/junction")));
    bool opened = false;
    QList<DirectoryItem> items = listDirectory(t, &opened);
    QVERIFY(opened);
    QMap<QString, quint32> byName;
    for (const DirectoryItem &item : items)
        byName.insert(item.name, item.attributes);
    QCOMPARE(byName.keys(), (QStringList{QStringLiteral("file.txt"), QStringLiteral("junction"), QStringLiteral("sub")}));
    QVERIFY(byName.value(QStringLiteral("sub")) & platform::FileAttribute::Directory);
    QVERIFY(byName.value(QStringLiteral("junction")) & platform::FileAttribute::ReparsePoint);
    QVERIFY(!(byName.value(QStringLiteral("file.txt")) & platform::FileAttribute::Directory));

    QVERIFY(listDirectory(t + QStringLiteral("/sub"), &opened).isEmpty());
    QVERIFY(opened);
    QVERIFY(listDirectory(t + QStringLiteral("/missing"), &opened).isEmpty());
    QVERIFY(!opened);
    QVERIFY(listDirectory(t + QStringLiteral("/file.txt"), &opened).isEmpty());
    QVERIFY(!opened);
}

QTEST_GUILESS_MAIN(TestDeleteTree)
#include "tst_deletetree.moc"
