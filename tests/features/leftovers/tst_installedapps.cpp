#include "features/leftovers/GamesCacheNames.h"
#include "features/leftovers/InstalledApps.h"
#include "features/leftovers/LeftoverPath.h"
#include "features/leftovers/MachineLeftoverDisk.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QFile>
#include <QTest>

// What Steam has installed, from the manifests of every library, and which libraries stay
// uncertain; the game booster's names by install folder.
class TestInstalledApps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void installDirKeys_data();
    void installDirKeys();
    void manifests_data();
    void manifests();
    void manifestThatIsALink();
    void gamesCache();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

QString sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list.join(QLatin1Char(','));
}

} // namespace

void TestInstalledApps::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestInstalledApps::cleanupTestCase()
{
    m_machine.reset();
}

void TestInstalledApps::installDirKeys_data()
{
    QTest::addColumn<QString>("installdir");
    QTest::addColumn<QString>("key");
    QTest::newRow("name") << " Team Fortress 2 " << "team fortress 2";
    QTest::newRow("sub-path") << "Foo\\bin" << "foo";
    QTest::newRow("leading separators") << "\\\\/Foo/x" << "foo";
    QTest::newRow("spaces") << "   " << "";
    QTest::newRow("separators only") << "\\/\\" << "";
}

void TestInstalledApps::installDirKeys()
{
    QFETCH(QString, installdir);
    QFETCH(QString, key);
    QCOMPARE(installDirKey(installdir), key);
}

void TestInstalledApps::manifests_data()
{
    // Manifest files of the one library C:/Lib as "name=content" (content as Latin-1, byte for
    // byte); content "!" is a folder.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<quint32>>("listed");
    QTest::addColumn<bool>("appsBlock");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("dirs");
    QTest::addColumn<bool>("uncertain");
    QTest::addColumn<bool>("complete");

    const QString tf2 = SteamFixture::appManifest(440, "Team Fortress 2");
    QTest::newRow("one good manifest") << QStringList{"appmanifest_440.acf=" + tf2} << QList<quint32>{440} << true
                                       << "440" << "team fortress 2" << false << true;
    QTest::newRow("leading zero in the name")
        << QStringList{"appmanifest_070.acf=" + SteamFixture::appManifest(70, "Half-Life")} << QList<quint32>{}
        << true << "70" << "half-life" << false << true;
    QTest::newRow("unreadable manifest keeps its name's id")
        << QStringList{"appmanifest_730.acf=\"AppState\" {"} << QList<quint32>{} << true << "730" << "" << true
        << true;
    QTest::newRow("no id anywhere")
        << QStringList{"appmanifest_x.acf=\"AppState\" { \"appid\" \"0\" \"installdir\" \"G\" }"}
        << QList<quint32>{} << true << "" << "" << true << false;
    QTest::newRow("installdir of spaces")
        << QStringList{"appmanifest_5.acf=" + SteamFixture::appManifest(5, "   ")} << QList<quint32>{} << true << "5"
        << "" << true << true;
    QTest::newRow("installdir sub-path")
        << QStringList{"appmanifest_5.acf=" + SteamFixture::appManifest(5, "Foo\\\\bin")} << QList<quint32>{} << true
        << "5" << "foo" << false << true;
    QTest::newRow("listed app without manifest")
        << QStringList{"appmanifest_10.acf=" + SteamFixture::appManifest(10, "Ten")} << QList<quint32>{10, 20} << true
        << "10,20" << "ten" << true << true;
    QTest::newRow("manifest-named folder ignored, upper-case file read")
        << QStringList{"appmanifest_5.acf=!", "APPMANIFEST_6.ACF=" + SteamFixture::appManifest(6, "Six")}
        << QList<quint32>{} << true << "6" << "six" << false << true;
    QTest::newRow("installdir not UTF-8")
        << QStringList{"appmanifest_5.acf="
                       + QString::fromLatin1("\"AppState\" { \"appid\" \"5\" \"installdir\" \"G\xFF\" }")}
        << QList<quint32>{} << true << "5" << "" << true << true;
    QTest::newRow("hostile nesting in a manifest")
        << QStringList{"appmanifest_9.acf=\"AppState\" {" + QString("\"k\" {").repeated(80)}
        << QList<quint32>{} << true << "9" << "" << true << true;
    QTest::newRow("manifest above 4 MiB")
        << QStringList{"appmanifest_8.acf=" + tf2 + QString(4194304, QLatin1Char(' '))} << QList<quint32>{} << true
        << "8" << "" << true << true;
}

void TestInstalledApps::manifests()
{
    QFETCH(QStringList, files);
    QFETCH(QList<quint32>, listed);
    QFETCH(bool, appsBlock);
    QFETCH(QString, installed);
    QFETCH(QString, dirs);
    QFETCH(bool, uncertain);
    QFETCH(bool, complete);

    SteamFixture::removeFolder(*m_machine, "C:\\Lib");
    for (const QString &file : files) {
        const QString name = file.section(QLatin1Char('='), 0, 0);
        const QString content = file.section(QLatin1Char('='), 1);
        if (content == QLatin1String("!"))
            SteamFixture::makeFolder(*m_machine, "C:\\Lib\\steamapps\\" + name);
        else
            SteamFixture::writeFile(*m_machine, "C:\\Lib\\steamapps\\" + name, content.toLatin1());
    }
    SteamLibrary library{QStringLiteral("C:/Lib"), QSet<quint32>(listed.cbegin(), listed.cend()), appsBlock};
    const MachineLeftoverDisk disk;
    const InstalledApps apps = scanAppManifests({library}, disk);
    QCOMPARE(SteamFixture::idText(apps.installedIds), installed);
    QCOMPARE(sorted(apps.installDirs.value("c:/lib")), dirs);
    QVERIFY(apps.installDirs.contains("c:/lib"));
    QCOMPARE(apps.uncertainLibraries.contains("c:/lib"), uncertain);
    QCOMPARE(apps.idsComplete, complete);
}

void TestInstalledApps::manifestThatIsALink()
{
    const MachineLeftoverDisk disk;
    SteamFixture::removeFolder(*m_machine, "C:\\Lib");
    SteamFixture::writeFile(*m_machine, "C:\\Elsewhere\\real.acf", SteamFixture::appManifest(77, "Linked"));
    SteamFixture::makeFolder(*m_machine, "C:\\Lib\\steamapps");
    QVERIFY(QFile::link(m_machine->local("C:\\Elsewhere\\real.acf"),
                        m_machine->local("C:\\Lib\\steamapps") + "/appmanifest_77.acf"));
    // Missing libraries: with Steam's own app list the ids are still known; without, they are not.
    const InstalledApps apps = scanAppManifests({{"C:/Lib", {}, false},
                                                 {"C:/Gone", {30}, true},
                                                 {"D:/OtherDrive", {}, true}},
                                                disk);
    QCOMPARE(SteamFixture::idText(apps.installedIds), QStringLiteral("30,77"));
    QVERIFY(apps.installDirs.value("c:/lib").isEmpty());
    QCOMPARE(sorted(apps.uncertainLibraries), QStringLiteral("c:/gone,c:/lib,d:/otherdrive"));
    QVERIFY(apps.idsComplete);
    const InstalledApps unlisted = scanAppManifests({{"C:/Gone", {}, false}}, disk);
    QVERIFY(!unlisted.idsComplete);
}

void TestInstalledApps::gamesCache()
{
    const QString path = m_machine->local("C:\\cache\\games-cache.json");
    SteamFixture::writeFile(*m_machine, "C:\\cache\\games-cache.json",
                            R"({"games": [
                                {"name": " Portal 2 ", "installPath": "D:\\Games\\Portal 2", "platform": "steam"},
                                {"name": "Portal Two", "installPath": "d:/games/portal 2/"},
                                {"name": "", "installPath": "D:\\Games\\Nameless"},
                                {"name": "No Path", "installPath": 5},
                                "not an object"
                            ]})");
    const QHash<QString, QString> names = readGamesCacheNames(path);
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.value("d:/games/portal 2"), QStringLiteral("Portal Two"));

    QVERIFY(readGamesCacheNames(QString()).isEmpty());
    QVERIFY(readGamesCacheNames(path + ".missing").isEmpty());
    QVERIFY(parseGamesCacheNames(R"([{"games": []}])").isEmpty());
    QVERIFY(parseGamesCacheNames("{\"games\": [{\"name\": \"x\", ").isEmpty());
    QByteArray large = R"({"games": [{"name": "Big", "installPath": "C:\\Big"}]})";
    large += QByteArray(gamesCacheLimit - large.size(), ' ');
    SteamFixture::writeFile(*m_machine, "C:\\cache\\limit.json", large);
    QCOMPARE(readGamesCacheNames(m_machine->local("C:\\cache\\limit.json")).size(), 1);
    SteamFixture::writeFile(*m_machine, "C:\\cache\\over.json", large + ' ');
    QVERIFY(readGamesCacheNames(m_machine->local("C:\\cache\\over.json")).isEmpty());
}

QTEST_GUILESS_MAIN(TestInstalledApps)
#include "tst_installedapps.moc"
