#include "features/cleaning/RecycleBinMover.h"
#include "features/leftovers/LeftoverCleanRun.h"
#include "features/leftovers/LeftoverScanRun.h"
#include "features/leftovers/MachineLeftoverDisk.h"
#include "platform/Registry.h"
#include "tests/support/GioTrash.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using platform::RegHive;
using platform::RegValue;
using platform::sim::Fault;
using SteamFixture::writeFile;

// The clean run on a scanned Steam tree of the machine, through the machine's own listing, guard,
// safe delete, process table and Recycle Bin: every entry checked again before it is touched,
// install folders only to the Recycle Bin, the rest deleted for good, and what could not be done
// reported.
class TestLeftoverCleanRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusals();
    void steamAtTheStart_data();
    void steamAtTheStart();
    void entriesCheckedAgain();
    void contentDeletedAndEmptiedFoldersRemoved();
    void linkSwappedInAfterTheScan();
    void folderTooBigForTheBinIsKept();
    void noUsableRecycleBin();
    void folderDeletedInsteadOfRecycled();
    void machineReachedThroughALink();
    void steamStartingMidRunStops();
    void cancelStopsBeforeTheNextEntry();
    void incompleteIdsSpareContentOnly();

private:
    // A fresh machine with two Steam libraries and their leftovers.
    void setUpMachine(TestMachine::Reach reach);
    QList<SteamLeftovers::Entry> scan();
    SteamLeftovers::Entry entry(const QList<SteamLeftovers::Entry> &entries, const QString &pathEnd);
    QVariantMap clean(const QList<SteamLeftovers::Entry> &entries, QList<double> *progress = nullptr,
                      const std::function<void(double)> &onProgress = {});
    bool exists(const QString &windowsPath) const { return QFileInfo::exists(m_machine->local(windowsPath)); }
    void addFault(const QString &op, const QString &windowsPath, long error);
    void link(const QString &target, const QString &windowsLink);
    QString bin() const;
    QStringList binItems() const;

    std::unique_ptr<TestMachine> m_machine;
    SteamLeftovers::CleanConfig m_config;
    std::atomic<bool> m_cancel{false};
};

namespace {

QStringList failures(const QVariantMap &outcome)
{
    QStringList lines;
    for (const QVariant &failure : outcome.value("failures").toList()) {
        const QVariantMap map = failure.toMap();
        lines.append(QStringLiteral("%1 %2 %3").arg(map.value("path").toString().section('\\', -1),
                                                     map.value("reason").toString())
                         .arg(map.value("count").toInt()));
    }
    return lines;
}

} // namespace

void TestLeftoverCleanRun::init()
{
    setUpMachine(TestMachine::Reach::Direct);
}

void TestLeftoverCleanRun::setUpMachine(TestMachine::Reach reach)
{
    m_machine.reset();
    m_machine = std::make_unique<TestMachine>(platform::sim::SimMachine::Options(), reach);
    QVERIFY(m_machine->isValid());
    m_cancel = false;
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf",
              SteamFixture::libraryFolders({{"C:\\Steam", {}}, {"C:\\Games", {}}}));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\730\\a.bin", QByteArray(100, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\730\\sub\\deeper\\b.bin", QByteArray(10, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\731\\in use.bin", QByteArray(7, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\731\\free\\c.bin", QByteArray(5, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\732\\a.bin", QByteArray(3, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\downloading\\state_733_1.patch", QByteArray(9, 'x'));
    writeFile(*m_machine, "C:\\Games\\steamapps\\shadercache\\734\\a.bin", QByteArray(4, 'x'));
    writeFile(*m_machine, "C:\\Games\\steamapps\\common\\Old Game\\game.exe", QByteArray(1000, 'x'));
    writeFile(*m_machine, "C:\\Games\\steamapps\\common\\Huge Game\\game.exe", QByteArray(5000, 'x'));
    writeFile(*m_machine, "C:\\Games\\steamapps\\common\\Swapped\\game.exe", QByteArray(20, 'x'));
    writeFile(*m_machine, "C:\\Sentinel\\keep.txt", "sentinel");

    // The machine's own process table and Recycle Bin decide.
    m_config = SteamLeftovers::CleanConfig();
    m_config.steamRoot = QStringLiteral("C:\\Steam");
}

void TestLeftoverCleanRun::cleanup()
{
    m_machine.reset();
}

QList<SteamLeftovers::Entry> TestLeftoverCleanRun::scan()
{
    std::atomic<bool> never{false};
    return SteamLeftovers::runScan({"C:/Steam", QString()}, &never, {}, SteamLeftovers::machineTools()).entries;
}

SteamLeftovers::Entry TestLeftoverCleanRun::entry(const QList<SteamLeftovers::Entry> &entries, const QString &pathEnd)
{
    for (const SteamLeftovers::Entry &e : entries) {
        if (e.path.endsWith(pathEnd))
            return e;
    }
    return {};
}

QVariantMap TestLeftoverCleanRun::clean(const QList<SteamLeftovers::Entry> &entries, QList<double> *progress,
                                        const std::function<void(double)> &onProgress)
{
    return SteamLeftovers::runClean(entries, m_config, &m_cancel,
                                    [&](double value) {
                                        if (progress)
                                            progress->append(value);
                                        if (onProgress)
                                            onProgress(value);
                                    },
                                    SteamLeftovers::machineTools());
}

void TestLeftoverCleanRun::addFault(const QString &op, const QString &windowsPath, long error)
{
    Fault fault;
    fault.facility = QStringLiteral("file");
    fault.op = op;
    fault.target = m_machine->local(windowsPath);
    fault.error = error;
    m_machine->sim().faults().add(fault);
}

void TestLeftoverCleanRun::link(const QString &target, const QString &windowsLink)
{
    const QString local = m_machine->local(windowsLink);
    QDir().mkpath(QFileInfo(local).path());
    QVERIFY(QFile::link(m_machine->local(target), local));
}

QString TestLeftoverCleanRun::bin() const
{
    return m_machine->root() + QStringLiteral("/C/$Recycle.Bin/") + m_machine->sim().simSystem().userSid();
}

QStringList TestLeftoverCleanRun::binItems() const
{
    return QDir(bin() + QStringLiteral("/Trash/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

void TestLeftoverCleanRun::refusals()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    QCOMPARE(entries.size(), 8);
    QList<double> progress;
    QVariantMap outcome = clean({}, &progress);
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("done"));
    QCOMPARE(outcome.value("code").toString(), QString());
    QCOMPARE(outcome.value("cleaned").toInt(), 0);
    QCOMPARE(outcome.value("freedBytes").toDouble(), 0.0);
    QCOMPARE(outcome.keys().size(), 6);
    QCOMPARE(progress, QList<double>{1.0});

    m_config.steamRoot = QStringLiteral("  ");
    QCOMPARE(clean(entries).value("code").toString(), QStringLiteral("changed"));
    m_config.steamRoot = QStringLiteral("C:/Steam");
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf", "\"libraryfolders\" {");
    outcome = clean(entries);
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("refused"));
    QCOMPARE(outcome.value("code").toString(), QStringLiteral("changed"));
    QCOMPARE(outcome.keys().size(), 6);
    QVERIFY(exists("C:\\Steam\\steamapps\\shadercache\\730\\a.bin"));
}

void TestLeftoverCleanRun::steamAtTheStart_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("snapshotFails");
    QTest::newRow("client") << "C:\\Program Files (x86)\\Steam\\steam.exe" << false;
    QTest::newRow("web helper, other case") << "C:\\Program Files (x86)\\Steam\\bin\\cef\\SteamWebHelper.EXE" << false;
    QTest::newRow("process table unreadable") << QString() << true;
}

void TestLeftoverCleanRun::steamAtTheStart()
{
    QFETCH(QString, image);
    QFETCH(bool, snapshotFails);
    const QList<SteamLeftovers::Entry> entries = scan();
    if (!image.isEmpty())
        m_machine->sim().simProcesses().startProcess(image);
    if (snapshotFails) {
        Fault fault;
        fault.facility = QStringLiteral("process");
        fault.op = QStringLiteral("snapshot");
        fault.error = 5;
        m_machine->sim().faults().add(fault);
    }
    QList<double> progress;
    const QVariantMap outcome = clean(entries, &progress);
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("refused"));
    QCOMPARE(outcome.value("code").toString(), QStringLiteral("steamRunning"));
    QCOMPARE(outcome.keys().size(), 6);
    QVERIFY(progress.isEmpty());
    QVERIFY(exists("C:\\Steam\\steamapps\\shadercache\\730\\a.bin"));
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Old Game\\game.exe"));
}

void TestLeftoverCleanRun::entriesCheckedAgain()
{
    QList<SteamLeftovers::Entry> entries = scan();
    // Gone since the scan: counted as cleaned, nothing freed.
    QDir(m_machine->local("C:\\Steam\\steamapps\\shadercache\\732")).removeRecursively();
    // Attributes that cannot be read are no proof that it is gone.
    addFault(QStringLiteral("attributes"), "C:\\Steam\\steamapps\\downloading\\state_733_1.patch", 5);
    // The game of one shader cache and of one install folder was installed again.
    writeFile(*m_machine, "C:\\Steam\\steamapps\\appmanifest_730.acf", SteamFixture::appManifest(730, "CS"));
    writeFile(*m_machine, "C:\\Games\\steamapps\\appmanifest_5.acf", SteamFixture::appManifest(5, "old game"));
    // A folder swapped for a link to a sentinel after the scan.
    QVERIFY(QDir(m_machine->local("C:\\Games\\steamapps\\common\\Swapped")).removeRecursively());
    link("C:\\Sentinel", "C:\\Games\\steamapps\\common\\Swapped");
    // An entry whose library is no longer Steam's, and one whose path no longer classifies.
    SteamLeftovers::Entry foreign = entry(entries, "734");
    foreign.library = QStringLiteral("C:/Elsewhere");
    SteamLeftovers::Entry moved = entry(entries, "731");
    moved.kind = QStringLiteral("download");

    const QList<SteamLeftovers::Entry> selected{entry(entries, "732"), entry(entries, "state_733_1.patch"),
                                               entry(entries, "730"), entry(entries, "Old Game"),
                                               entry(entries, "Swapped"), foreign, moved};
    const QVariantMap outcome = clean(selected);
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("done"));
    QCOMPARE(failures(outcome), (QStringList{"state_733_1.patch denied 1", "730 reinstalled 1",
                                             "Old Game reinstalled 1", "Swapped unsafe 1", "734 changed 1",
                                             "731 unsafe 1"}));
    QCOMPARE(outcome.value("cleaned").toInt(), 1);
    QCOMPARE(outcome.value("freedBytes").toDouble(), 0.0);
    QVERIFY(binItems().isEmpty());
    QVERIFY(exists("C:\\Sentinel\\keep.txt"));
    QVERIFY(exists("C:\\Steam\\steamapps\\downloading\\state_733_1.patch"));
    QVERIFY(exists("C:\\Steam\\steamapps\\shadercache\\730\\a.bin"));
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Old Game\\game.exe"));
}

void TestLeftoverCleanRun::contentDeletedAndEmptiedFoldersRemoved()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    addFault(QStringLiteral("delete"), "C:\\Steam\\steamapps\\shadercache\\731\\in use.bin", 32);
    QList<double> progress;
    const QVariantMap outcome = clean({entry(entries, "730"), entry(entries, "731"), entry(entries, "state_733_1.patch"),
                                       entry(entries, "Old Game")},
                                      &progress);
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("done"));
    QCOMPARE(failures(outcome), QStringList{"731 locked 1"});
    QCOMPARE(outcome.value("cleaned").toInt(), 3);
    QCOMPARE(outcome.value("freedBytes").toDouble(), 110.0 + 5 + 9);
    QCOMPARE(outcome.value("recycledBytes").toDouble(), 1000.0);
    QCOMPARE(progress, (QList<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
    QVERIFY(!exists("C:\\Steam\\steamapps\\shadercache\\730"));
    QVERIFY(exists("C:\\Steam\\steamapps\\shadercache\\731\\in use.bin"));
    QVERIFY(!exists("C:\\Steam\\steamapps\\shadercache\\731\\free"));
    QVERIFY(!exists("C:\\Steam\\steamapps\\downloading\\state_733_1.patch"));
    QVERIFY(exists("C:\\Steam\\steamapps\\downloading"));
    QVERIFY(!exists("C:\\Games\\steamapps\\common\\Old Game"));

    // The install folder is in the machine's Recycle Bin, as the desktop's own tools see it.
    QCOMPARE(binItems(), QStringList{"Old Game"});
    QVERIFY(QFileInfo::exists(bin() + QStringLiteral("/Trash/files/Old Game/game.exe")));
    const QStringList listed = gioTrashList(bin());
    QCOMPARE(listed.size(), 1);
    QVERIFY2(listed[0].startsWith(QStringLiteral("trash:///Old")), qPrintable(listed[0]));
    QVERIFY2(listed[0].endsWith(m_machine->local("C:\\Games\\steamapps\\common") + QStringLiteral("/Old Game")),
             qPrintable(listed[0]));
}

// A folder above a leftover, or a folder inside one, swapped for a link after the scan: the real
// safe delete leaves whatever the link leads to alone.
void TestLeftoverCleanRun::linkSwappedInAfterTheScan()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    writeFile(*m_machine, "C:\\Sentinel\\734\\a.bin", "sentinel");
    QVERIFY(QDir().rename(m_machine->local("C:\\Games\\steamapps\\shadercache"), m_machine->local("C:\\Games\\moved")));
    link("C:\\Sentinel", "C:\\Games\\steamapps\\shadercache");
    link("C:\\Sentinel", "C:\\Steam\\steamapps\\shadercache\\730\\sub\\inner");

    const QVariantMap outcome = clean({entry(entries, "734"), entry(entries, "730")});
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("done"));
    QCOMPARE(failures(outcome), (QStringList{"734 unsafe 1", "730 links 1"}));
    QCOMPARE(outcome.value("cleaned").toInt(), 0);
    QCOMPARE(outcome.value("freedBytes").toDouble(), 110.0);
    QVERIFY(exists("C:\\Sentinel\\keep.txt"));
    QVERIFY(exists("C:\\Sentinel\\734\\a.bin"));
    // The folders the deletion emptied are gone; the one holding the link stays, with its link.
    QVERIFY(!exists("C:\\Steam\\steamapps\\shadercache\\730\\sub\\deeper"));
    QVERIFY(QFileInfo(m_machine->local("C:\\Steam\\steamapps\\shadercache\\730\\sub") + "/inner").isSymLink());
}

void TestLeftoverCleanRun::folderTooBigForTheBinIsKept()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    // A Recycle Bin of 1 MB that already holds all but 2000 bytes of it.
    const QString guid = volumeGuidOf(m_machine->sim().simVolumes().volumeOfDrive('C'));
    QVERIFY(!guid.isEmpty());
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\") + guid;
    auto &registry = m_machine->sim().registry();
    registry.createKey(RegHive::CurrentUser, key, platform::RegAccess::AllAccess);
    registry.setValue(RegHive::CurrentUser, key, "MaxCapacity", RegValue::fromDword(1));
    const QString filler = m_machine->local("C:\\Users\\Player\\Documents\\filler.bin");
    {
        QFile file(filler);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(1048576 - 2000));
    }
    QVERIFY(sendToRecycleBin(filler));
    const RecycleBinRoom room = queryRecycleBinPolicy("C:\\Games\\steamapps\\common\\Huge Game");
    QVERIFY(room.available);
    QCOMPARE(room.roomBytes, 2000);

    const QVariantMap outcome = clean({entry(entries, "Huge Game"), entry(entries, "Old Game")});
    QCOMPARE(failures(outcome), QStringList{"Huge Game tooBigForBin 1"});
    QCOMPARE(outcome.value("cleaned").toInt(), 1);
    QCOMPARE(outcome.value("recycledBytes").toDouble(), 1000.0);
    QCOMPARE(outcome.value("freedBytes").toDouble(), 0.0);
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Huge Game\\game.exe"));
    QCOMPARE(binItems(), (QStringList{"Old Game", "filler.bin"}));
}

void TestLeftoverCleanRun::noUsableRecycleBin()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    m_machine->sim().simVolumes().setDriveType('C', platform::DriveType::Removable);
    QVariantMap outcome = clean({entry(entries, "Old Game")});
    QCOMPARE(failures(outcome), QStringList{"Old Game noRecycleBin 1"});
    m_machine->sim().simVolumes().setDriveType('C', platform::DriveType::Fixed);

    // A bin that refuses the move: the folder stays, and is reported.
    Fault fault;
    fault.facility = QStringLiteral("shell");
    fault.op = QStringLiteral("recycle");
    fault.error = 5;
    m_machine->sim().faults().add(fault);
    outcome = clean({entry(entries, "Old Game")});
    QCOMPARE(failures(outcome), QStringList{"Old Game recycleFailed 1"});
    QCOMPARE(outcome.value("cleaned").toInt(), 0);
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Old Game\\game.exe"));
    QVERIFY(binItems().isEmpty());

    // A disk without room for the move: the folder stays, for the full disk it is.
    m_machine->sim().faults().clear();
    fault.error = 112;
    m_machine->sim().faults().add(fault);
    outcome = clean({entry(entries, "Old Game")});
    QCOMPARE(failures(outcome), QStringList{"Old Game diskFull 1"});
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Old Game\\game.exe"));
    QVERIFY(binItems().isEmpty());
}

// A shell that deletes the folder instead of recycling it, answering success without a place in
// the bin or an error: the folder is gone, so it counts as cleaned and its space as reclaimed
// (deleted, not moved to the bin), never as a folder that stays; the report names it as deleted
// for good, since the user was told it would go to the bin.
void TestLeftoverCleanRun::folderDeletedInsteadOfRecycled()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    for (const long error : {0L, 5L}) {
        Fault fault;
        fault.facility = QStringLiteral("shell");
        fault.op = QStringLiteral("recycle");
        fault.error = error;
        fault.output = QStringLiteral("deleteForGood");
        fault.times = 1;
        m_machine->sim().faults().add(fault);
        const QVariantMap outcome = clean({entry(entries, "Old Game")});
        QCOMPARE(failures(outcome), QStringList{"Old Game deletedForGood 1"});
        QCOMPARE(outcome.value("cleaned").toInt(), 1);
        QCOMPARE(outcome.value("freedBytes").toDouble(), 1000.0);
        QCOMPARE(outcome.value("recycledBytes").toDouble(), 0.0);
        QVERIFY(!exists("C:\\Games\\steamapps\\common\\Old Game"));
        QVERIFY(binItems().isEmpty());
        writeFile(*m_machine, "C:\\Games\\steamapps\\common\\Old Game\\game.exe", QByteArray(1000, 'x'));
    }
}

// The machine's folder below a host folder that is a link (a home folder that is one): every
// library is scanned, and its leftovers are deleted and recycled as on any machine.
void TestLeftoverCleanRun::machineReachedThroughALink()
{
    setUpMachine(TestMachine::Reach::ThroughLink);
    QVERIFY(QFileInfo(QFileInfo(m_machine->root()).path()).isSymLink());
    const QList<SteamLeftovers::Entry> entries = scan();
    QCOMPARE(entries.size(), 8);
    const QVariantMap outcome = clean({entry(entries, "730"), entry(entries, "Old Game")});
    QCOMPARE(failures(outcome), QStringList());
    QCOMPARE(outcome.value("cleaned").toInt(), 2);
    QCOMPARE(outcome.value("freedBytes").toDouble(), 110.0);
    QCOMPARE(outcome.value("recycledBytes").toDouble(), 1000.0);
    QVERIFY(!exists("C:\\Steam\\steamapps\\shadercache\\730"));
    QCOMPARE(binItems(), QStringList{"Old Game"});
}

void TestLeftoverCleanRun::steamStartingMidRunStops()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    const QList<SteamLeftovers::Entry> five{entry(entries, "730"), entry(entries, "732"), entry(entries, "734"),
                                            entry(entries, "state_733_1.patch"), entry(entries, "Old Game")};
    QList<double> progress;
    // Steam starts once two entries are done, before the third is touched.
    const QVariantMap outcome = clean(five, &progress, [&](double value) {
        if (qFuzzyCompare(value, 0.4))
            m_machine->sim().simProcesses().startProcess(QStringLiteral("C:\\Program Files (x86)\\Steam\\steam.exe"));
    });
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("stopped"));
    QCOMPARE(outcome.value("code").toString(), QStringLiteral("steamRunning"));
    QCOMPARE(failures(outcome), QStringList{"734 steamRunning 3"});
    QCOMPARE(outcome.value("cleaned").toInt(), 2);
    QCOMPARE(progress.last(), 1.0);
    QVERIFY(!exists("C:\\Steam\\steamapps\\shadercache\\732"));
    QVERIFY(exists("C:\\Games\\steamapps\\shadercache\\734\\a.bin"));
    QVERIFY(exists("C:\\Steam\\steamapps\\downloading\\state_733_1.patch"));
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Old Game\\game.exe"));
}

void TestLeftoverCleanRun::cancelStopsBeforeTheNextEntry()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    const QVariantMap outcome = clean({entry(entries, "730"), entry(entries, "732")}, nullptr, [&](double value) {
        if (value > 0)
            m_cancel = true;
    });
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("cancelled"));
    QCOMPARE(outcome.value("cleaned").toInt(), 1);
    QVERIFY(exists("C:\\Steam\\steamapps\\shadercache\\732\\a.bin"));
}

void TestLeftoverCleanRun::incompleteIdsSpareContentOnly()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    // A manifest that names no app at all: any shader cache may now belong to an installed game.
    writeFile(*m_machine, "C:\\Steam\\steamapps\\appmanifest_bad.acf", "\"AppState\" { }");
    const QVariantMap outcome = clean({entry(entries, "730"), entry(entries, "Old Game")});
    QCOMPARE(failures(outcome), QStringList{"730 changed 1"});
    QCOMPARE(outcome.value("recycledBytes").toDouble(), 1000.0);
    QVERIFY(exists("C:\\Steam\\steamapps\\shadercache\\730\\a.bin"));
}

QTEST_GUILESS_MAIN(TestLeftoverCleanRun)
#include "tst_leftovercleanrun.moc"
