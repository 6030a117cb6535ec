#include "features/leftovers/LibraryLeftoverScan.h"
#include "features/leftovers/MachineLeftoverDisk.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using SteamFixture::makeFolder;
using SteamFixture::writeFile;

// Every library's leftovers on a Steam tree of the machine: what is found, what is passed over,
// and the notes of libraries that were not scanned.
class TestLibraryLeftoverScan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findsLeftoversOfUninstalledGames();
    void incompleteIdsLeaveOnlyInstallFolders();
    void uncertainLibraryKeepsItsInstallFolders();

private:
    void link(const QString &target, const QString &windowsLink);
    QString scan(const InstalledApps &installed, QHash<QString, QString> *notes = nullptr);

    std::unique_ptr<TestMachine> m_machine;
    QList<SteamLibrary> m_libraries;
};

void TestLibraryLeftoverScan::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    const QString s = QStringLiteral("C:\\Steam\\SteamApps\\");
    for (const char *folder : {"ShaderCache\\440", "shadercache\\730", "shadercache\\0440", "shadercache\\abc",
                               "shadercache\\7", "workshop\\content\\731", "downloading\\734", "temp\\735",
                               "common\\Team Fortress 2", "common\\Old Game", "common\\dota 2 beta",
                               "common\\Steamworks Shared"})
        writeFile(*m_machine, s + folder + "\\data.bin", "x");
    for (const char *file : {"shadercache\\999", "workshop\\appworkshop_730.acf", "workshop\\appworkshop_731.acf.bak",
                             "downloading\\state_732_1.patch", "downloading\\STATE_733_2.PATCH"})
        writeFile(*m_machine, s + file, "x");
    makeFolder(*m_machine, s + "workshop\\appworkshop_736.acf");
    // A folder whose name is not valid UTF-8: its name leads back to it, so it is found as the
    // left-behind folder it is.
    QVERIFY(QDir().mkpath(m_machine->local(s + "common")));
    QVERIFY(::mkdir((QFile::encodeName(m_machine->local(s + "common")) + "/Bad\xFF").constData(), 0755) == 0);
    makeFolder(*m_machine, "C:\\Elsewhere\\555");
    link("C:\\Elsewhere\\555", s + "shadercache\\555");
    link("C:\\Elsewhere\\555", s + "common\\Linked Game");
    writeFile(*m_machine, s + "appmanifest_440.acf", SteamFixture::appManifest(440, "Team Fortress 2"));
    writeFile(*m_machine, "C:\\Lib2\\steamapps\\appmanifest_570.acf", SteamFixture::appManifest(570, "Dota 2 Beta"));
    writeFile(*m_machine, "C:\\Lib2\\steamapps\\shadercache\\737\\a.bin", "x");
    writeFile(*m_machine, "C:\\Target\\steamapps\\shadercache\\738\\a.bin", "x");
    makeFolder(*m_machine, "C:\\JunctionLib");
    link("C:\\Target\\steamapps", "C:\\JunctionLib\\steamapps");
    m_libraries = {{"C:/Steam", {440}, true},
                   {"c:/steam/", {}, false},
                   {"C:/Lib2", {570}, true},
                   {"D:/Missing", {}, true},
                   {"C:/JunctionLib", {}, true}};
}

void TestLibraryLeftoverScan::cleanup()
{
    m_machine.reset();
}

void TestLibraryLeftoverScan::link(const QString &target, const QString &windowsLink)
{
    const QString local = m_machine->local(windowsLink);
    QVERIFY(QFile::link(m_machine->local(target), local));
}

QString TestLibraryLeftoverScan::scan(const InstalledApps &installed, QHash<QString, QString> *notes)
{
    QHash<QString, QString> ownNotes;
    const MachineLeftoverDisk disk;
    const QList<SteamLeftovers::Entry> entries =
        scanLibraryLeftovers(m_libraries, installed, notes ? notes : &ownNotes, disk);
    QStringList lines;
    for (const SteamLeftovers::Entry &e : entries) {
        lines.append(QStringLiteral("%1 %2 %3%4%5").arg(e.kind, e.path).arg(e.appId)
                     .arg(e.isFile ? " file" : "", e.installedElsewhere ? " elsewhere" : ""));
        if (e.library != QLatin1String("C:/Steam") && e.library != QLatin1String("C:/Lib2"))
            return QStringLiteral("library ") + e.library;
    }
    // Each folder's items come in the file system's order.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

void TestLibraryLeftoverScan::findsLeftoversOfUninstalledGames()
{
    const MachineLeftoverDisk disk;
    const InstalledApps installed = scanAppManifests(m_libraries, disk);
    QHash<QString, QString> notes;
    const QString found = scan(installed, &notes);
    QCOMPARE(found, QStringLiteral(
        "download C:/Steam/steamapps/downloading/734 734\n"
        "download C:/Steam/steamapps/downloading/STATE_733_2.PATCH 733 file\n"
        "download C:/Steam/steamapps/downloading/state_732_1.patch 732 file\n"
        "download C:/Steam/steamapps/temp/735 735\n"
        "folder C:/Steam/steamapps/common/Bad\uF7FF 0\n"
        "folder C:/Steam/steamapps/common/Old Game 0\n"
        "folder C:/Steam/steamapps/common/dota 2 beta 0 elsewhere\n"
        "shader C:/Lib2/steamapps/shadercache/737 737\n"
        "shader C:/Steam/steamapps/shadercache/730 730\n"
        "workshop C:/Steam/steamapps/workshop/appworkshop_730.acf 730 file\n"
        "workshop C:/Steam/steamapps/workshop/content/731 731"));
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.value("D:/Missing"), QStringLiteral("missing"));
    QCOMPARE(notes.value("C:/JunctionLib"), QStringLiteral("link"));
    QVERIFY(QFile::exists(m_machine->local("C:\\Steam\\SteamApps\\shadercache\\730\\data.bin")));
}

void TestLibraryLeftoverScan::incompleteIdsLeaveOnlyInstallFolders()
{
    const MachineLeftoverDisk disk;
    InstalledApps installed = scanAppManifests(m_libraries, disk);
    installed.idsComplete = false;
    QCOMPARE(scan(installed), QStringLiteral("folder C:/Steam/steamapps/common/Bad\uF7FF 0\n"
                                             "folder C:/Steam/steamapps/common/Old Game 0\n"
                                             "folder C:/Steam/steamapps/common/dota 2 beta 0 elsewhere"));
}

void TestLibraryLeftoverScan::uncertainLibraryKeepsItsInstallFolders()
{
    writeFile(*m_machine, "C:\\Steam\\steamapps\\appmanifest_9.acf", "\"AppState\" { \"appid\" \"9\" }");
    const MachineLeftoverDisk disk;
    const InstalledApps installed = scanAppManifests(m_libraries, disk);
    QVERIFY(installed.uncertainLibraries.contains("c:/steam"));
    QVERIFY(!scan(installed).contains(QLatin1String("folder ")));
}

QTEST_GUILESS_MAIN(TestLibraryLeftoverScan)
#include "tst_libraryleftoverscan.moc"
