#include "features/cleaning/BrowserCaches.h"
#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanLocations.h"
#include "features/cleaning/CleanTargetPaths.h"
#include "features/core/AppPaths.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QString describe(const CleanLocation &l)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(l.path, l.patterns.join(QLatin1Char(';')))
        .arg(l.minAgeDays)
        .arg(l.recursive ? QStringLiteral("r") : QStringLiteral("f"), l.needsAdmin ? QStringLiteral("admin") : QStringLiteral("user"));
}

} // namespace

class TestCleanCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void table();
    void namesMatchThePage();
    void unattendedAndSavedSelections();
    void catalogueMap();
    void locations_data();
    void locations();
    void installerLeftoverOfAnyName();
    void badBases();
    void browserFinders();

private:
    // The folders a seeded machine has, with "{L}", "{R}"… standing for its bases.
    QString expand(const QString &text) const;
    void seedBrowsersAndLaunchers();

    std::unique_ptr<TestMachine> m_machine;
    QString m_local, m_roaming, m_programData, m_windows, m_temp, m_home, m_programsX86;
};

void TestCleanCatalogue::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_local = qEnvironmentVariable("LOCALAPPDATA");
    m_roaming = qEnvironmentVariable("APPDATA");
    m_programData = qEnvironmentVariable("ProgramData");
    m_windows = windowsDir();
    m_temp = QDir::tempPath();
    m_home = m_machine->root() + QStringLiteral("/C/Users/Player");
    m_programsX86 = qEnvironmentVariable("ProgramFiles(x86)");
    QVERIFY(m_local.startsWith(m_machine->root()));
    QVERIFY(m_temp.startsWith(m_machine->root()));
    seedBrowsersAndLaunchers();
}

QString TestCleanCatalogue::expand(const QString &text) const
{
    QString out = text;
    out.replace(QStringLiteral("{L}"), m_local);
    out.replace(QStringLiteral("{R}"), m_roaming);
    out.replace(QStringLiteral("{P}"), m_programData);
    out.replace(QStringLiteral("{W}"), m_windows);
    out.replace(QStringLiteral("{T}"), m_temp);
    out.replace(QStringLiteral("{H}"), m_home);
    out.replace(QStringLiteral("{X86}"), m_programsX86);
    out.replace(QStringLiteral("{X64}"), qEnvironmentVariable("ProgramW6432"));
    return out;
}

void TestCleanCatalogue::seedBrowsersAndLaunchers()
{
    const QString chrome = m_local + QStringLiteral("/Google/Chrome/User Data");
    for (const char *profile : {"Default", "Profile 1", "profile 2", "System Profile"})
        QVERIFY(QDir().mkpath(chrome + QLatin1Char('/') + QLatin1String(profile)));
    QVERIFY(QDir().mkpath(m_local + QStringLiteral("/Microsoft/Edge/User Data/Default")));
    QVERIFY(QDir().mkpath(m_roaming + QStringLiteral("/Opera Software/Opera Stable")));
    QVERIFY(QDir().mkpath(m_local + QStringLiteral("/Mozilla/Firefox/Profiles/abc.default-release")));
    QVERIFY(QDir().mkpath(m_roaming + QStringLiteral("/Mozilla/Firefox/Profiles/abc.default-release")));
    touch(m_roaming + QStringLiteral("/Mozilla/Firefox/Profiles/profiles.ini.bak"));
    for (const char *folder : {"webcache", "webcache_4147", "webcache.old"})
        QVERIFY(QDir().mkpath(m_local + QStringLiteral("/EpicGamesLauncher/Saved/") + QLatin1String(folder)));

    // Steam in the 32-bit program folder, as Steam writes its path: lower case, forward slashes.
    QVERIFY(QDir().mkpath(m_programsX86 + QStringLiteral("/Steam/appcache")));
    platform::Registry &reg = platform::registry();
    reg.createKey(platform::RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), platform::RegAccess::AllAccess);
    reg.setValue(platform::RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), QStringLiteral("SteamPath"),
                 platform::RegValue::fromString(QStringLiteral("c:/program files (x86)/steam")));

    // Installer leftovers in Temp, and what is not one.
    touch(m_temp + QStringLiteral("/MSIEXEC1a2b.tmp"));
    QVERIFY(QDir().mkpath(m_temp + QStringLiteral("/SetupFiles")));
    touch(m_temp + QStringLiteral("/driver-install.log"));
    touch(m_temp + QStringLiteral("/notes.txt"));
    QVERIFY(QFile::link(m_temp + QStringLiteral("/SetupFiles"), m_temp + QStringLiteral("/setup-link")));
}

void TestCleanCatalogue::table()
{
    const auto &table = cleanCatalogueTable();
    QCOMPARE(table.size(), 53);
    int danger = 0, confirm = 0, shader = 0, perBrowser = 0, action = 0, blocking = 0;
    for (const CleanCatalogueEntry &e : table) {
        danger += e.danger;
        confirm += e.needsConfirm;
        shader += e.shader;
        perBrowser += e.perBrowser;
        action += !e.action.isEmpty();
        blocking += !e.blockingProcesses.isEmpty();
    }
    QCOMPARE(danger, 9);
    QCOMPARE(confirm, 1);
    QCOMPARE(shader, 3);
    QCOMPARE(perBrowser, 4);
    QCOMPARE(action, 5);
    QCOMPARE(blocking, 20);
    QCOMPARE(table.value(QStringLiteral("Cache Steam")).blockingProcesses,
             (QStringList{QStringLiteral("steam.exe"), QStringLiteral("steamwebhelper.exe")}));
    // Keys compare exactly.
    QVERIFY(!table.contains(QStringLiteral("kosz")));
    QVERIFY(!table.contains(QStringLiteral("Pamiec miniatur")));
}

void TestCleanCatalogue::namesMatchThePage()
{
    QFile file(QStringLiteral(PAGE_HELPERS));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString source = QString::fromUtf8(file.readAll());
    source.remove(QStringLiteral(".pragma library"));
    QJSEngine engine;
    const QJSValue loaded = engine.evaluate(source);
    QVERIFY2(!loaded.isError(), qPrintable(loaded.toString()));
    const QStringList pageNames = engine.evaluate(QStringLiteral("cleanRows.map(function(r) { return r.name })")).toVariant().toStringList();
    QCOMPARE(pageNames.size(), 53);
    QStringList catalogueNames = cleanCatalogueTable().keys();
    QStringList sortedPage = pageNames;
    std::sort(catalogueNames.begin(), catalogueNames.end());
    std::sort(sortedPage.begin(), sortedPage.end());
    QCOMPARE(catalogueNames, sortedPage);
}

void TestCleanCatalogue::unattendedAndSavedSelections()
{
    QVERIFY(isUnattendedCleanItem(QStringLiteral("Kosz")));
    QVERIFY(isUnattendedCleanItem(QStringLiteral("Cache Discord")));
    QVERIFY(!isUnattendedCleanItem(QStringLiteral("Folder Pobrane")));
    QVERIFY(!isUnattendedCleanItem(QStringLiteral("Shader Cache DirectX")));
    QVERIFY(!isUnattendedCleanItem(QStringLiteral("Historia RDP")));
    QVERIFY(!isUnattendedCleanItem(QStringLiteral("Not an item")));
    int unattended = 0;
    for (const QString &name : cleanCatalogueTable().keys())
        unattended += isUnattendedCleanItem(name);
    QCOMPARE(unattended, 9);

    QStringList saved{QStringLiteral("__initialized__"), QStringLiteral("Kosz"), QStringLiteral("Shader Cache DirectX"),
                      QStringLiteral("Pamięć podręczna Steam"), QStringLiteral("Cache DNS")};
    saved.erase(dropUnknownCleanKeys(saved.begin(), saved.end()), saved.end());
    QCOMPARE(saved, (QStringList{QStringLiteral("__initialized__"), QStringLiteral("Kosz"), QStringLiteral("Cache DNS")}));
}

void TestCleanCatalogue::catalogueMap()
{
    const QVariantMap map = buildCleanCatalogueMap();
    QCOMPARE(map.size(), 53);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariantMap flags = it.value().toMap();
        QCOMPARE(flags.keys(), (QStringList{QStringLiteral("adminOnly"), QStringLiteral("danger"), QStringLiteral("needsAdmin"),
                                            QStringLiteral("needsConfirm"), QStringLiteral("shader")}));
        for (const QVariant &flag : flags)
            QCOMPARE(flag.typeId(), QMetaType::Bool);
    }
    const auto flag = [&](const char *item, const char *name) { return map.value(QString::fromUtf8(item)).toMap().value(QLatin1String(name)).toBool(); };
    QVERIFY(flag("Cache Delivery Optimization", "needsAdmin") && flag("Cache Delivery Optimization", "adminOnly"));
    QVERIFY(!flag("Kosz", "needsAdmin") && !flag("Kosz", "adminOnly"));
    QVERIFY(flag("Pliki dziennika", "needsAdmin") && !flag("Pliki dziennika", "adminOnly"));
    QVERIFY(flag("Windows Update", "needsAdmin") && flag("Windows Update", "adminOnly"));
    QVERIFY(flag("Folder Pobrane", "danger") && flag("Folder Pobrane", "needsConfirm"));
    QVERIFY(flag("Shader Cache DirectX", "shader"));
}

void TestCleanCatalogue::locations_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("expected"); // path|patterns|age|r or f|admin or user
    QTest::addColumn<bool>("listed"); // the order comes from a folder listing

    const auto row = [](const char *item, QStringList expected, bool listed = false) {
        QTest::newRow(item) << QString::fromUtf8(item) << expected << listed;
    };
    const QString user = QStringLiteral("||0|r|user");
    row("Pliki tymczasowe", {"{T}||7|r|user"});
    row("Kosz", {});
    row("Pamięć miniatur", {"{L}/Microsoft/Windows/Explorer|thumbcache_*.db|0|f|user"});
    row("Cache ikon", {"{L}/Microsoft/Windows/Explorer|iconcache_*.db|0|f|user", "{L}/IconCache.db" + user});
    row("Pliki dziennika", {"{T}|*.log|7|f|user", "{W}/Logs||14|r|admin"});
    row("Stare pliki tymczasowe Windows", {"{W}/Temp||7|r|admin"});
    row("Pamięć podręczna sterowników", {"{L}/NVIDIA/DXCache" + user});
    row("Windows Update", {"{W}/SoftwareDistribution/Download||10|r|admin"});
    row("Prefetch i indeksowanie", {"{W}/Prefetch|*.pf|30|f|admin"});
    row("Raporty błędów", {"{L}/Microsoft/Windows/WER" + user, "{P}/Microsoft/Windows/WER/ReportArchive||0|r|admin",
                           "{P}/Microsoft/Windows/WER/ReportQueue||0|r|admin", "{P}/Microsoft/Windows/WER/Temp||0|r|admin"});
    row("Instalacje tymczasowe", {"{T}/MSIEXEC1a2b.tmp||7|r|user", "{T}/SetupFiles||7|r|user", "{T}/driver-install.log||7|r|user"}, true);
    row("Cache DISM", {"{W}/Logs/CBS|*.log;*.cab|14|f|admin"});
    row("Cache Delivery Optimization",
        {"{W}/ServiceProfiles/NetworkService/AppData/Local/Microsoft/Windows/DeliveryOptimization/Cache||0|r|admin",
         "{W}/SoftwareDistribution/DeliveryOptimization||0|r|admin"});
    row("Logi Windows Defender", {"{P}/Microsoft/Windows Defender/Support||14|f|admin"});
    row("Zrzuty LiveKernelReports", {"{W}/LiveKernelReports|*.dmp|0|r|admin"});

    const QString chrome = QStringLiteral("{L}/Google/Chrome/User Data/");
    const QString edge = QStringLiteral("{L}/Microsoft/Edge/User Data/Default");
    const QString opera = QStringLiteral("{R}/Opera Software/Opera Stable");
    const QStringList profiles{chrome + "Default", chrome + "Profile 1", chrome + "profile 2", edge, opera};
    const QString firefox = QStringLiteral("{L}/Mozilla/Firefox/Profiles/abc.default-release/cache2");
    const QString firefoxRoaming = QStringLiteral("{R}/Mozilla/Firefox/Profiles/abc.default-release");
    QStringList caches;
    for (const QString &p : profiles)
        for (const char *c : {"/Cache", "/Code Cache", "/GPUCache"})
            caches << p + QLatin1String(c) + user;
    const QStringList operaLocal{"{L}/Opera Software/Opera Stable/Cache" + user, "{L}/Opera Software/Opera GX Stable/Cache" + user};
    row("Cache przeglądarek", caches + operaLocal + QStringList{firefox + user}, true);
    row("Cache Chrome", caches.filter(QStringLiteral("/Google/Chrome/")), true);
    row("Cache Edge", caches.filter(QStringLiteral("/Microsoft/Edge/")));
    row("Cache Firefox", {firefox + user});
    row("Cache Opera", caches.filter(QStringLiteral("/Opera Software/")) + operaLocal);
    row("Cache Brave", {});
    QStringList history, cookies, sessions;
    for (const QString &p : profiles) {
        history << p + "/History" + user << p + "/History-journal" + user;
        for (const char *c : {"/Network/Cookies", "/Network/Cookies-journal", "/Cookies", "/Cookies-journal"})
            cookies << p + QLatin1String(c) + user;
        sessions << p + "/Sessions" + user << p + "/Session Storage" + user;
    }
    for (const char *c : {"/cookies.sqlite", "/cookies.sqlite-wal", "/cookies.sqlite-shm"})
        cookies << firefoxRoaming + QLatin1String(c) + user;
    row("Historia przeglądarek", history, true);
    row("Ciasteczka przeglądarek", cookies, true);
    row("Pełne czyszczenie przeglądarek",
        cookies + caches + operaLocal + QStringList{firefox + user} + sessions
            + QStringList{firefoxRoaming + "/sessionstore.jsonlz4" + user, firefoxRoaming + "/sessionstore-backups" + user},
        true);

    row("Shader Cache DirectX", {"{L}/D3DSCache" + user});
    row("Shader Cache NVIDIA/AMD", {"{L}/NVIDIA/GLCache" + user, "{L}/AMD/DxCache" + user, "{L}/AMD/DxcCache" + user,
                                    "{L}/AMD/GLCache" + user, "{L}/AMD/VkCache" + user});
    // Steam's registry path and the 32-bit program folder name the same folder.
    row("Cache Steam", {"{X86}/Steam/appcache" + user, "{X86}/Steam/appcache" + user,
                        "{X64}/Steam/appcache" + user});
    row("Logi Epic Games", {"{L}/EpicGamesLauncher/Saved/Logs" + user});
    row("Cache Epic Games", {"{L}/EpicGamesLauncher/Saved/webcache" + user, "{L}/EpicGamesLauncher/Saved/webcache_4147" + user}, true);
    row("Cache Origin/EA", {"{L}/Origin/cache" + user, "{L}/Electronic Arts/EA Desktop/Cache" + user});
    row("Cache Ubisoft Connect", {"{L}/Ubisoft Game Launcher/cache" + user});
    row("Cache Battle.net", {"{L}/Battle.net/Cache" + user});
    row("Cache GOG Galaxy", {"{L}/GOG.com/Galaxy/Cache" + user});
    row("Riot Vanguard cache", {"{L}/Riot Vanguard/Logs" + user});
    const QString store = QStringLiteral("{L}/Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Roaming/.minecraft");
    row("Cache Minecraft Launcher", {"{R}/.minecraft/webcache" + user, "{R}/.minecraft/webcache2" + user, store + "/webcache" + user,
                                     store + "/webcache2" + user});
    row("Cache Discord", {"{R}/discord/Cache" + user, "{R}/discord/Code Cache" + user, "{R}/discord/GPUCache" + user});
    row("Cache Spotify", {"{R}/Spotify/Data/storage/cache" + user});
    row("Cache Teams", {"{R}/Microsoft/Teams/Cache" + user, "{L}/Microsoft/Teams/Cache" + user});
    row("Cache Slack", {"{R}/Slack/Cache" + user, "{R}/Slack/Code Cache" + user});
    row("Cache Zoom", {"{R}/Zoom/data/cache" + user});
    row("Cache VSCode", {"{R}/Code/Cache" + user, "{R}/Code/CachedData" + user, "{R}/Code/Code Cache" + user});
    row("Cache Adobe", {"{R}/Adobe/Cache" + user});
    row("Cache OBS Studio", {"{R}/obs-studio/plugin_config/obs-browser/Cache" + user, "{R}/obs-studio/plugin_config/obs-browser/Code Cache" + user,
                             "{R}/obs-studio/plugin_config/obs-browser/GPUCache" + user, "{R}/obs-studio/browser_plugins/cache" + user});
    row("Cache Java", {"{H}/AppData/LocalLow/Sun/Java/Deployment/cache" + user, "{R}/Sun/Java/Deployment/cache" + user});
    row("Cache OneDrive", {"{L}/Microsoft/OneDrive/logs||14|r|user", "{L}/Microsoft/OneDrive/setup/logs||14|r|user"});
    row("Folder Pobrane", {});
    row("Crash dumpy", {"{L}/CrashDumps" + user, "{W}/Minidump|*.dmp|0|f|admin"});
    row("Historia PowerShell", {"{R}/Microsoft/Windows/PowerShell/PSReadLine/ConsoleHost_history.txt" + user});
    row("Historia wyszukiwania Windows", {"{L}/Microsoft/Windows/ConnectedSearch/History" + user});
    row("Ostatnio otwierane pliki", {"{R}/Microsoft/Windows/Recent|*.lnk|0|f|user"});
    row("Historia URL uruchomień", {});
    row("Historia RDP", {"{L}/Microsoft/Terminal Server Client/Cache" + user});
    row("Cache DNS", {});
    QTest::newRow("unknown key") << QStringLiteral("Cache steam") << QStringList() << false;
}

void TestCleanCatalogue::locations()
{
    QFETCH(QString, item);
    QFETCH(QStringList, expected);
    QFETCH(bool, listed);
    QStringList actual;
    for (const CleanLocation &l : cleanLocationsFor(item))
        actual << describe(l);
    for (QString &e : expected)
        e = expand(e);
    if (listed) {
        std::sort(actual.begin(), actual.end());
        std::sort(expected.begin(), expected.end());
    }
    QCOMPARE(actual, expected);
}

// An installer leftover whose name is not UTF-8 (any program names its files in Temp) is a
// location that leads to it, not to a name that no file has.
void TestCleanCatalogue::installerLeftoverOfAnyName()
{
    const QByteArray raw = QFile::encodeName(m_temp) + "/setup\xFF.tmp";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    QStringList found;
    for (const CleanLocation &l : cleanLocationsFor(QStringLiteral("Instalacje tymczasowe"))) {
        quint32 attributes = 0;
        if (l.path.startsWith(m_temp + QStringLiteral("/setup")) && l.path.endsWith(QLatin1String(".tmp"))
            && platform::files().attributes(l.path, &attributes) == 0)
            found << l.path;
    }
    ::unlink(raw.constData());
    QCOMPARE(found.size(), 1);
}

// A base that is empty or relative gives no location: nothing is looked for relative to the
// current folder.
void TestCleanCatalogue::badBases()
{
    const QByteArray local = qgetenv("LOCALAPPDATA");
    const QByteArray programData = qgetenv("ProgramData");
    const QByteArray x86 = qgetenv("ProgramFiles(x86)");

    qputenv("LOCALAPPDATA", "");
    QVERIFY(cleanLocationsFor(QStringLiteral("Windows Update")).isEmpty());
    qputenv("LOCALAPPDATA", "AppData/Local");
    QVERIFY(cleanLocationsFor(QStringLiteral("Pliki tymczasowe")).isEmpty());
    QVERIFY(chromiumProfileDirs().isEmpty());
    qputenv("LOCALAPPDATA", local);

    qputenv("ProgramData", "");
    QCOMPARE(cleanLocationsFor(QStringLiteral("Raporty błędów")).size(), 1);
    QVERIFY(cleanLocationsFor(QStringLiteral("Logi Windows Defender")).isEmpty());
    qputenv("ProgramData", "ProgramData");
    QCOMPARE(cleanLocationsFor(QStringLiteral("Raporty błędów")).size(), 1);
    qputenv("ProgramData", programData);

    platform::Registry &reg = platform::registry();
    const QString steam = QStringLiteral("Software\\Valve\\Steam");
    qputenv("ProgramFiles(x86)", "Program Files (x86)");
    reg.setValue(platform::RegHive::CurrentUser, steam, QStringLiteral("SteamPath"), platform::RegValue::fromString(QStringLiteral("steam")));
    QVERIFY(steamInstallDir().isEmpty());
    QCOMPARE(cleanLocationsFor(QStringLiteral("Cache Steam")).size(), 1); // only ProgramW6432's
    qputenv("ProgramFiles(x86)", x86);
    reg.setValue(platform::RegHive::CurrentUser, steam, QStringLiteral("SteamPath"),
                 platform::RegValue::fromString(QStringLiteral("c:/program files (x86)/steam")));
    QCOMPARE(steamInstallDir(), m_programsX86 + QStringLiteral("/Steam"));
}

void TestCleanCatalogue::browserFinders()
{
    // Profile folders: "Default" and "Profile <n>" in any letter case, not "System Profile".
    const QStringList profiles = chromiumProfileDirs();
    QVERIFY(!profiles.contains(m_local + QStringLiteral("/Google/Chrome/User Data/System Profile")));
    QCOMPARE(profiles.filter(QStringLiteral("/Google/Chrome/")).size(), 3);
    // Opera's root folder comes first among its entries.
    QCOMPARE(profiles.last(), m_roaming + QStringLiteral("/Opera Software/Opera Stable"));

    QCOMPARE(profileSubdirs({}), QStringList());
    const QStringList files = profileSubdirs({QStringLiteral("History"), QStringLiteral("History-journal")});
    QCOMPARE(files.size(), 2 * profiles.size());
    QCOMPARE(files[0], profiles[0] + QStringLiteral("/History"));
    QCOMPARE(files[1], profiles[0] + QStringLiteral("/History-journal"));
    QCOMPARE(files[2], profiles[1] + QStringLiteral("/History"));

    QVERIFY(firefoxProfileDirs(m_machine->root() + QStringLiteral("/nowhere")).isEmpty());
    QCOMPARE(firefoxProfileDirs(m_roaming), QStringList{m_roaming + QStringLiteral("/Mozilla/Firefox/Profiles/abc.default-release")});
    QCOMPARE(locationsFromDirs({QStringLiteral("/a"), QStringLiteral("/a")}).size(), 2);
    QCOMPARE(browserCacheLocations(QStringLiteral("/MICROSOFT/edge/")).size(), 3);

    // Without APPDATA there are no Chromium profiles; the Opera and Firefox cache paths remain.
    const QByteArray roaming = qgetenv("APPDATA");
    qunsetenv("APPDATA");
    QVERIFY(chromiumProfileDirs().isEmpty());
    QCOMPARE(browserCacheDirs().size(), 3);
    qputenv("APPDATA", roaming);
}

QTEST_GUILESS_MAIN(TestCleanCatalogue)
#include "tst_cleancatalogue.moc"
