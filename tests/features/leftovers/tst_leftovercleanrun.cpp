#include "features/leftovers/LeftoverCleanRun.h"
#include "features/leftovers/LeftoverScanRun.h"
#include "tests/support/LeftoverTestDisk.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using SteamFixture::writeFile;

// The clean run on a scanned Steam tree: every entry checked again before it is touched, install
// folders only to the Recycle Bin, the rest deleted for good, and what could not be done reported.
class TestLeftoverCleanRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusals();
    void entriesCheckedAgain();
    void contentDeletedAndEmptiedFoldersRemoved();
    void folderTooBigForTheBinIsKept();
    void steamStartingMidRunStops();
    void cancelStopsBeforeTheNextEntry();
    void incompleteIdsSpareContentOnly();

private:
    QList<SteamLeftovers::Entry> scan();
    SteamLeftovers::Entry entry(const QList<SteamLeftovers::Entry> &entries, const QString &pathEnd);
    QVariantMap clean(const QList<SteamLeftovers::Entry> &entries, QList<double> *progress = nullptr);
    bool exists(const QString &windowsPath) const { return QFileInfo::exists(m_machine->local(windowsPath)); }

    std::unique_ptr<TestMachine> m_machine;
    LeftoverTestDisk m_disk;
    LeftoverTestWalker m_walker;
    SteamLeftovers::CleanConfig m_config;
    QStringList m_recycled;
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
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_walker = LeftoverTestWalker();
    m_disk.unreadable.clear();
    m_recycled.clear();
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

    m_config = SteamLeftovers::CleanConfig();
    m_config.steamRoot = QStringLiteral("C:\\Steam");
    m_config.steamRunning = [] { return false; };
    m_config.recycle = [this](const QString &path, qint64) {
        m_recycled.append(path);
        const QString bin = m_machine->local("C:\\Bin");
        QDir().mkpath(bin);
        const QString local = m_machine->local(path);
        return QDir().rename(local, bin + "/" + QFileInfo(local).fileName()) ? SteamLeftovers::Recycle::Recycled
                                                                            : SteamLeftovers::Recycle::RecycleFailed;
    };
}

void TestLeftoverCleanRun::cleanup()
{
    m_machine.reset();
}

QList<SteamLeftovers::Entry> TestLeftoverCleanRun::scan()
{
    std::atomic<bool> never{false};
    const SteamLeftovers::ScanResult result =
        SteamLeftovers::runScan({"C:/Steam", QString()}, &never, {}, leftoverTestTools(m_disk));
    return result.entries;
}

SteamLeftovers::Entry TestLeftoverCleanRun::entry(const QList<SteamLeftovers::Entry> &entries, const QString &pathEnd)
{
    for (const SteamLeftovers::Entry &e : entries) {
        if (e.path.endsWith(pathEnd))
            return e;
    }
    return {};
}

QVariantMap TestLeftoverCleanRun::clean(const QList<SteamLeftovers::Entry> &entries, QList<double> *progress)
{
    return SteamLeftovers::runClean(entries, m_config, &m_cancel,
                                    [&](double value) {
                                        if (progress)
                                            progress->append(value);
                                    },
                                    leftoverTestTools(m_disk, m_walker));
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

    progress.clear();
    m_config.steamRunning = [] { return true; };
    outcome = clean(entries, &progress);
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("refused"));
    QCOMPARE(outcome.value("code").toString(), QStringLiteral("steamRunning"));
    QCOMPARE(outcome.keys().size(), 6);
    QVERIFY(progress.isEmpty());
    m_config.steamRunning = [] { return false; };

    m_config.steamRoot = QStringLiteral("  ");
    QCOMPARE(clean(entries).value("code").toString(), QStringLiteral("changed"));
    m_config.steamRoot = QStringLiteral("C:/Steam");
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf", "\"libraryfolders\" {");
    QCOMPARE(clean(entries).value("code").toString(), QStringLiteral("changed"));
    QVERIFY(exists("C:\\Steam\\steamapps\\shadercache\\730\\a.bin"));
}

void TestLeftoverCleanRun::entriesCheckedAgain()
{
    QList<SteamLeftovers::Entry> entries = scan();
    // Gone since the scan: counted as cleaned, nothing freed.
    QDir(m_machine->local("C:\\Steam\\steamapps\\shadercache\\732")).removeRecursively();
    // Attributes that cannot be read are no proof that it is gone.
    m_disk.unreadable.insert("c:/steam/steamapps/downloading/state_733_1.patch");
    // The game of one shader cache and of one install folder was installed again.
    writeFile(*m_machine, "C:\\Steam\\steamapps\\appmanifest_730.acf", SteamFixture::appManifest(730, "CS"));
    writeFile(*m_machine, "C:\\Games\\steamapps\\appmanifest_5.acf", SteamFixture::appManifest(5, "old game"));
    // A folder swapped for a link to a sentinel after the scan.
    QVERIFY(QDir(m_machine->local("C:\\Games\\steamapps\\common\\Swapped")).removeRecursively());
    QVERIFY(QFile::link(m_machine->local("C:\\Sentinel"), m_machine->local("C:\\Games\\steamapps\\common") + "/Swapped"));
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
    QVERIFY(m_recycled.isEmpty());
    QVERIFY(exists("C:\\Sentinel\\keep.txt"));
    QVERIFY(exists("C:\\Steam\\steamapps\\downloading\\state_733_1.patch"));
    QVERIFY(exists("C:\\Steam\\steamapps\\shadercache\\730\\a.bin"));
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Old Game\\game.exe"));
}

void TestLeftoverCleanRun::contentDeletedAndEmptiedFoldersRemoved()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    m_walker.locked.insert("in use.bin");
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
    QCOMPARE(m_recycled, QStringList{"C:/Games/steamapps/common/Old Game"});
    QVERIFY(exists("C:\\Bin\\Old Game\\game.exe"));
}

void TestLeftoverCleanRun::folderTooBigForTheBinIsKept()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    RecycleBinFacts facts;
    facts.fixedVolume = true;
    facts.volumeGuid = QStringLiteral("{guid}");
    facts.maxCapacityMb = 1; // 1,048,576 bytes, of which little is left
    facts.bytesInBin = 1048576 - 2000;
    const RecycleBinRoom policy = computeRecycleBinRoom(facts);
    QCOMPARE(policy.roomBytes, 2000);
    const auto move = m_config.recycle;
    m_config.recycle = [&](const QString &path, qint64 bytes) {
        if (const auto refusal = recycleRefusal(policy, bytes))
            return *refusal;
        return move(path, bytes);
    };
    const QVariantMap outcome = clean({entry(entries, "Huge Game"), entry(entries, "Old Game")});
    QCOMPARE(failures(outcome), QStringList{"Huge Game tooBigForBin 1"});
    QCOMPARE(outcome.value("recycledBytes").toDouble(), 1000.0);
    QCOMPARE(outcome.value("freedBytes").toDouble(), 0.0);
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Huge Game\\game.exe"));

    // Without a mover nothing is recycled, and nothing is deleted instead.
    m_config.recycle = nullptr;
    const QVariantMap unmoved = clean({entry(entries, "Huge Game")});
    QCOMPARE(failures(unmoved), QStringList{"Huge Game noRecycleBin 1"});
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Huge Game\\game.exe"));
}

void TestLeftoverCleanRun::steamStartingMidRunStops()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    int checks = 0;
    // The check at the start, then one per entry that passed its checks: Steam starts before the
    // third entry is touched.
    m_config.steamRunning = [&] { return ++checks > 3; };
    const QList<SteamLeftovers::Entry> five{entry(entries, "730"), entry(entries, "732"), entry(entries, "734"),
                                            entry(entries, "state_733_1.patch"), entry(entries, "Old Game")};
    QList<double> progress;
    const QVariantMap outcome = clean(five, &progress);
    QCOMPARE(outcome.value("state").toString(), QStringLiteral("stopped"));
    QCOMPARE(outcome.value("code").toString(), QStringLiteral("steamRunning"));
    QCOMPARE(failures(outcome), QStringList{"734 steamRunning 3"});
    QCOMPARE(outcome.value("cleaned").toInt(), 2);
    QCOMPARE(progress.last(), 1.0);
    QVERIFY(exists("C:\\Games\\steamapps\\shadercache\\734\\a.bin"));
    QVERIFY(exists("C:\\Games\\steamapps\\common\\Old Game\\game.exe"));
}

void TestLeftoverCleanRun::cancelStopsBeforeTheNextEntry()
{
    const QList<SteamLeftovers::Entry> entries = scan();
    const QVariantMap outcome = SteamLeftovers::runClean(
        {entry(entries, "730"), entry(entries, "732")}, m_config, &m_cancel,
        [&](double value) {
            if (value > 0)
                m_cancel = true;
        },
        leftoverTestTools(m_disk, m_walker));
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
