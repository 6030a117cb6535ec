#include "features/leftovers/LeftoverScanRun.h"
#include "features/leftovers/MachineLeftoverDisk.h"
#include "platform/Registry.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QTest>

using SteamFixture::writeFile;

// One whole scan on a Steam tree of the machine: from the Steam root to named, measured, grouped
// leftovers and the summary; the states of a missing Steam and a damaged library list.
class TestLeftoverScanRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noSteam_data();
    void noSteam();
    void damagedLibraryList();
    void cleanSteam();
    void scanNamesMeasuresAndGroups();
    void cancelBetweenCandidates();
    void hostileFilesMakeTheScanCautious();

private:
    SteamLeftovers::ScanResult run(const QString &root, std::atomic<bool> *cancel = nullptr,
                                   QList<double> *progress = nullptr);

    std::unique_ptr<TestMachine> m_machine;
};

void TestLeftoverScanRun::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestLeftoverScanRun::cleanup()
{
    m_machine.reset();
}

SteamLeftovers::ScanResult TestLeftoverScanRun::run(const QString &root, std::atomic<bool> *cancel,
                                                    QList<double> *progress)
{
    std::atomic<bool> never{false};
    const SteamLeftovers::Tools tools = SteamLeftovers::machineTools();
    const SteamLeftovers::ScanPaths paths{root, m_machine->local("C:\\Users\\Player\\AppData\\Roaming\\Pacefire\\games-cache.json")};
    return SteamLeftovers::runScan(paths, cancel ? cancel : &never,
                                   [&](double value) {
                                       if (progress)
                                           progress->append(value);
                                   },
                                   tools);
}

void TestLeftoverScanRun::noSteam_data()
{
    QTest::addColumn<QString>("root");
    QTest::newRow("not registered") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("folder gone") << "C:/Program Files (x86)/Steam";
    QTest::newRow("relative") << "Steam";
    QTest::newRow("missing drive") << "Q:/Steam";
}

void TestLeftoverScanRun::noSteam()
{
    QFETCH(QString, root);
    SteamFixture::makeFolder(*m_machine, "C:\\Work\\Steam");
    const SteamLeftovers::ScanResult result = run(root);
    QCOMPARE(result.state, QStringLiteral("noSteam"));
    QVERIFY(result.summary.isEmpty());
    QVERIFY(result.entries.isEmpty());
}

void TestLeftoverScanRun::damagedLibraryList()
{
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf", "\"libraryfolders\" { \"0\" {");
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\730\\a.bin", "xx");
    const SteamLeftovers::ScanResult result = run("C:/Steam");
    QCOMPARE(result.state, QStringLiteral("error"));
    QCOMPARE(result.error, QStringLiteral("libraryList"));
    QVERIFY(result.groups.isEmpty());
    QVERIFY(result.summary.isEmpty());
}

void TestLeftoverScanRun::cleanSteam()
{
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf",
              SteamFixture::libraryFolders({{"C:\\Steam", {440}}, {"D:\\Gone", {}}}));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\appmanifest_440.acf", SteamFixture::appManifest(440, "TF2"));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\common\\TF2\\a.bin", "x");
    QList<double> progress;
    // Backslashes, spaces and a trailing slash as the registry may hold them.
    const SteamLeftovers::ScanResult result = run("  C:\\Steam\\ ", nullptr, &progress);
    QCOMPARE(result.state, QStringLiteral("ready"));
    QCOMPARE(result.summary.value("totalBytes").toDouble(), 0.0);
    QCOMPARE(result.summary.value("items").toInt(), 0);
    QCOMPARE(result.summary.value("games").toInt(), 0);
    QCOMPARE(result.summary.value("libraries").toInt(), 1);
    QCOMPARE(result.summary.value("steamRoot").toString(), QStringLiteral("C:\\Steam"));
    QVERIFY(result.summary.value("kinds").toMap().isEmpty());
    QVERIFY(result.summary.value("notes").toStringList().isEmpty());
    QCOMPARE(result.summary.value("skipped").toList().size(), 1);
    QVERIFY(progress.isEmpty());
}

void TestLeftoverScanRun::scanNamesMeasuresAndGroups()
{
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf",
              SteamFixture::libraryFolders({{"C:\\Steam", {}}, {"C:\\Games", {}}}));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\730\\a.bin", QByteArray(100, 'x'));
    writeFile(*m_machine, "C:\\Games\\steamapps\\shadercache\\730\\b.bin", QByteArray(50, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\workshop\\content\\20\\mod.bin", QByteArray(30, 'x'));
    writeFile(*m_machine, "C:\\Games\\steamapps\\common\\Old Game\\game.exe", QByteArray(1000, 'x'));
    writeFile(*m_machine, "C:\\Games\\steamapps\\common\\Boosted\\game.exe", QByteArray(10, 'x'));
    writeFile(*m_machine, "C:\\Games\\steamapps\\common\\Hollow\\empty.bin", QByteArray());
    SteamFixture::makeFolder(*m_machine, "C:\\Steam\\steamapps\\shadercache\\731\\sub");

    SteamFixture::AppInfoWriter cache(0x07564429);
    cache.addApp(730, "Counter-Strike 2", "Counter-Strike Global Offensive");
    cache.addApp(100, "Old Game Deluxe", "old game");
    writeFile(*m_machine, "C:\\Steam\\appcache\\appinfo.vdf", cache.bytes());
    writeFile(*m_machine, "C:\\Users\\Player\\AppData\\Roaming\\Pacefire\\games-cache.json",
              R"({"games": [{"name": "Boosted Game", "installPath": "C:\\Games\\steamapps\\common\\boosted"}]})");
    auto &registry = m_machine->sim().registry();
    m_machine->setElevated(true); // writes below HKEY_LOCAL_MACHINE
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App 20");
    registry.createKey(platform::RegHive::LocalMachine, key, platform::RegAccess::AllAccess);
    registry.setValue(platform::RegHive::LocalMachine, key, "DisplayName", platform::RegValue::fromString("Mod Game"));

    QList<double> progress;
    const SteamLeftovers::ScanResult result = run("C:/Steam", nullptr, &progress);
    QCOMPARE(result.state, QStringLiteral("ready"));
    QCOMPARE(progress, (QList<double>{1.0 / 7, 2.0 / 7, 3.0 / 7, 4.0 / 7, 5.0 / 7, 6.0 / 7, 1.0}));
    QStringList named;
    for (const SteamLeftovers::Entry &e : result.entries)
        named.append(QStringLiteral("%1 %2 %3 %4").arg(e.appId).arg(e.bytes).arg(e.name, e.nameSource));
    QCOMPARE(named, (QStringList{"730 100 Counter-Strike 2 appinfo", "20 30 Mod Game registry",
                                 "730 50 Counter-Strike 2 appinfo", "0 10 Boosted Game gamesCache",
                                 "100 1000 Old Game Deluxe appinfo"}));
    QCOMPARE(result.groups.size(), 4);
    QCOMPARE(result.groups[0].toMap().value("name").toString(), QStringLiteral("Old Game Deluxe"));
    QCOMPARE(result.groups[1].toMap().value("bytes").toDouble(), 150.0);
    QCOMPARE(result.summary.value("totalBytes").toDouble(), 1190.0);
    QCOMPARE(result.summary.value("folderBytes").toDouble(), 1010.0);
    QCOMPARE(result.summary.value("games").toInt(), 4);
    QCOMPARE(result.summary.value("libraries").toInt(), 2);
}

void TestLeftoverScanRun::cancelBetweenCandidates()
{
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\730\\a.bin", "x");
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\731\\a.bin", "x");
    std::atomic<bool> cancel{false};
    const SteamLeftovers::ScanResult result = SteamLeftovers::runScan(
        {"C:/Steam", QString()}, &cancel, [&](double) { cancel = true; }, SteamLeftovers::machineTools());
    QVERIFY(result.cancelled);
    QVERIFY(result.state.isEmpty());
    QVERIFY(result.groups.isEmpty());
}

void TestLeftoverScanRun::hostileFilesMakeTheScanCautious()
{
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf",
              SteamFixture::libraryFolders({{"C:\\Steam", {}}, {"C:\\Games", {}}}));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\730\\a.bin", "x");
    writeFile(*m_machine, "C:\\Games\\steamapps\\common\\Old Game\\a.bin", "x");
    writeFile(*m_machine, "C:\\Steam\\steamapps\\common\\Maybe Installed\\a.bin", "x");
    // A manifest nested beyond reason in the root library, and an app-information cache whose
    // string table lies past its end.
    writeFile(*m_machine, "C:\\Steam\\steamapps\\appmanifest_9.acf", "\"AppState\" {" + QByteArray("\"k\" {").repeated(100));
    SteamFixture::AppInfoWriter cache(0x07564429);
    cache.addApp(100, "Old Game Deluxe", "old game");
    QByteArray damaged = cache.bytes();
    damaged.replace(8, 8, SteamFixture::u64(quint64(damaged.size()) * 2));
    writeFile(*m_machine, "C:\\Steam\\appcache\\appinfo.vdf", damaged);

    SteamLeftovers::ScanResult result = run("C:/Steam");
    QCOMPARE(result.state, QStringLiteral("ready"));
    QCOMPARE(result.summary.value("notes").toStringList(), QStringList{"foldersSkipped"});
    QStringList found;
    for (const SteamLeftovers::Entry &e : result.entries)
        found.append(e.path.section('/', -1) + ":" + e.name + ":" + e.nameSource);
    QCOMPARE(found, (QStringList{"730::", "Old Game:Old Game:folder"}));

    // A manifest that names no app at all: no app-id-named leftover can be trusted.
    writeFile(*m_machine, "C:\\Games\\steamapps\\appmanifest_x.acf", "\"AppState\" { \"installdir\" \"G\" }");
    result = run("C:/Steam");
    QCOMPARE(result.summary.value("notes").toStringList(), (QStringList{"incomplete", "foldersSkipped"}));
    QVERIFY(result.entries.isEmpty());
}

QTEST_GUILESS_MAIN(TestLeftoverScanRun)
#include "tst_leftoverscanrun.moc"
