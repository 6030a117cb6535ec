#include "features/booster/GameScan.h"
#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using platform::RegHive;
using platform::RegValue;

// The game scan: the script handed to PowerShell as text, answered by the machine from its
// launchers' data (a library whose folder holds brackets included), the reading of its output,
// and the games cache.
class TestGameScan : public QObject
{
    Q_OBJECT

private slots:
    void scriptTakesDataPathsLiterally();
    void inputListsOneLibraryALine();
    void scanFindsTheMachinesGames();
    void scanWithoutAnswer_data();
    void scanWithoutAnswer();
    void output_data();
    void output();
    void cacheIsWrittenWhole();
};

namespace {

bool neverGame(const QString &exe)
{
    static const QStringList names = {"steam", "explorer", "epicgameslauncher"};
    QString file = exe.trimmed().section(QRegularExpression(QStringLiteral("[\\\\/]")), -1).toLower();
    if (file.endsWith(QLatin1String(".exe")))
        file.chop(4);
    return names.contains(file);
}

void writeFile(const QString &windowsPath, const QByteArray &content = "MZ")
{
    const QString local = platform::WinPath::toLocal(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(local));
    file.write(content);
}

void setText(RegHive hive, const QString &key, const QString &name, const QString &value)
{
    platform::Registry &registry = platform::registry();
    registry.createKey(hive, key, platform::RegAccess::SetValue);
    registry.setValue(hive, key, name, RegValue::fromString(value));
}

QByteArray manifest(const QString &name, const QString &installDir)
{
    return QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"1\"\n\t\"name\"\t\t\"%1\"\n\t\"installdir\"\t\t\"%2\"\n}\n").arg(name, installDir).toUtf8();
}

QVariantMap byName(const QVariantList &games, const QString &name)
{
    for (const QVariant &game : games) {
        if (game.toMap().value("name").toString() == name)
            return game.toMap();
    }
    return {};
}

QVariantMap game(const QString &name, const QString &platform, const QString &color, const QString &exe, const QString &exePath,
                 const QString &installPath)
{
    return {{"name", name}, {"platform", platform}, {"coverColor", color}, {"exe", exe}, {"exePath", exePath}, {"installPath", installPath}};
}

QString runScan()
{
    GameScanRun run;
    QSignalSpy finished(&run, &GameScanRun::finished);
    run.start();
    if (!finished.wait(kPatienceMs))
        return QStringLiteral("(no end)");
    return finished.first().first().toString();
}

} // namespace

void TestGameScan::scriptTakesDataPathsLiterally()
{
    const QString script = gameScanScript();
    QVERIFY(script.startsWith(QLatin1Char('\n')));
    QVERIFY(script.endsWith(QLatin1Char('\n')));
    // Every file-system command names its path with -LiteralPath; a wildcard appears only as a
    // -Filter on a folder named literally.
    static const QRegularExpression pathCommand(QStringLiteral("(Test-Path|Get-ChildItem|Get-Content|Get-ItemProperty)\\s+(-\\w+)"));
    int commands = 0;
    for (auto it = pathCommand.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++commands;
        QVERIFY2(m.captured(2) == QLatin1String("-LiteralPath"), qPrintable(m.captured(0)));
    }
    QVERIFY(commands > 10);
    QVERIFY(!script.contains(QRegularExpression(QStringLiteral("\\s-Path\\s"))));
    QVERIFY(!script.contains(QLatin1String("\\*")));
    // The text travels on PowerShell's command line, which Windows caps at 32,767 characters;
    // quoting can double the double quotes, so count them twice.
    const QString commandLine = powerShellArgs(script).join(QLatin1Char(' '));
    QVERIFY2(commandLine.size() + commandLine.count(QLatin1Char('"')) < 32767, qPrintable(QString::number(commandLine.size())));
}

// The libraries reach the script one a line in UTF-8; one whose path would break into two lines
// names no folder Windows allows, and its parts must not pass for libraries of their own.
void TestGameScan::inputListsOneLibraryALine()
{
    QCOMPARE(gameScanInput({QStringLiteral("C:\\Gry Łukasza"), QStringLiteral("C:\\A\nC:\\B"), QString(), QStringLiteral("D:\\Tab\there"),
                            QStringLiteral("C:\\Steam")}),
             QByteArray("C:\\Gry \xc5\x81ukasza\nC:\\Steam\n"));
}

void TestGameScan::scanFindsTheMachinesGames()
{
    TestMachine machine;
    // Steam, with a second library whose folder name holds brackets.
    setText(RegHive::CurrentUser, "Software\\Valve\\Steam", "SteamPath", "C:\\Program Files (x86)\\Steam");
    const QString steam = QStringLiteral("C:\\Program Files (x86)\\Steam\\steamapps");
    writeFile(steam + "\\appmanifest_730.acf", manifest("Counter-Strike 2", "Counter-Strike Global Offensive"));
    writeFile(steam + "\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe", QByteArray(4096, 'x'));
    writeFile(steam + "\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\crashhandler64.exe");
    writeFile(steam + "\\appmanifest_228980.acf", manifest("Steamworks Common Redistributables", "Steamworks Shared"));
    // A manifest's text is KeyValues too: "\\" is one backslash and "\"" a quote.
    writeFile(steam + "\\appmanifest_323170.acf", manifest("Half-Life \\\\ \\\"Uplink\\\"", "Half-Life Uplink"));
    // Steam writes every library but its own folder as KeyValues text, with its backslashes
    // doubled, and at times with a separator at the end.
    writeFile(steam + "\\libraryfolders.vdf", "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n\t}\n"
                                               "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Games [SSD]\"\n\t}\n"
                                               "\t\"2\"\n\t{\n\t\t\"path\"\t\t\"c:\\\\steamlibrary\\\\\"\n\t}\n}\n");
    writeFile("C:\\SteamLibrary\\steamapps\\appmanifest_367520.acf", manifest("Hollow Knight", "Hollow Knight"));
    writeFile("C:\\SteamLibrary\\steamapps\\common\\Hollow Knight\\hollow_knight.exe");
    writeFile("C:\\Games [SSD]\\steamapps\\appmanifest_1245620.acf", manifest("ELDEN RING", "ELDEN RING"));
    writeFile("C:\\Games [SSD]\\steamapps\\common\\ELDEN RING\\eldenring.exe");
    writeFile("C:\\Games [SSD]\\steamapps\\common\\ELDEN RING\\EasyAntiCheat_EOS_Setup.exe");
    // Epic Games: one named, one known only by its folder.
    const QString programData = platform::WinPath::toWindows(platform::systemInfo().knownFolder(platform::KnownFolder::ProgramData));
    writeFile(programData + "\\Epic\\UnrealEngineLauncher\\LauncherInstalled.dat",
              R"({"InstallationList":[{"DisplayName":"Fortnite","InstallLocation":"C:\\Program Files\\Epic Games\\Fortnite"},)"
              R"({"DisplayName":"0123456789abcdef01234567","InstallLocation":"C:\\Program Files\\Epic Games\\Hades"}]})");
    writeFile("C:\\Program Files\\Epic Games\\Fortnite\\FortniteGame\\Binaries\\Win64\\FortniteClient-Win64-Shipping.exe");
    // GOG and EA in the registry (written as their installers do, elevated); an uninstaller entry
    // is dropped.
    machine.setElevated(true);
    setText(RegHive::LocalMachine, "SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207664643", "gameName", "The Witcher 3: Wild Hunt");
    setText(RegHive::LocalMachine, "SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207664643", "path", "C:\\GOG Games\\The Witcher 3");
    writeFile("C:\\GOG Games\\The Witcher 3\\bin\\x64\\witcher3.exe");
    setText(RegHive::LocalMachine, "SOFTWARE\\GOG.com\\Games\\1", "GAME", "Uninstall Something");
    // A folder written with a doubled separator and one at its end, which Windows reads as one.
    setText(RegHive::LocalMachine, "SOFTWARE\\WOW6432Node\\EA Games\\Battlefield 2042", "InstallDir", "C:\\EA\\\\Battlefield 2042\\");
    writeFile("C:\\EA\\Battlefield 2042\\BF2042.exe");
    machine.setElevated(false);
    // Riot Games and Battle.net.
    const QString localAppData = platform::WinPath::toWindows(platform::systemInfo().knownFolder(platform::KnownFolder::LocalAppData));
    writeFile(localAppData + "\\Riot Games\\Riot Client\\RiotClientServices.exe");
    QDir().mkpath(platform::WinPath::toLocal(localAppData + "\\Riot Games\\VALORANT"));
    QDir().mkpath(platform::WinPath::toLocal(localAppData + "\\Riot Games\\Metadata"));
    writeFile(programData + "\\Battle.net\\Agent\\product.db", "\x0a\x12 name=\"Overwatch\"\n\x08 name=agent\n");
    // A running game, a store game and Start-menu shortcuts.
    machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\RL\\RocketLeague.exe"));
    machine.sim().cmdlets().setPackages({{"Mojang.MinecraftUWP", "Mojang.MinecraftUWP_1.0_x64__8wekyb3d8bbwe"},
                                         {"Microsoft.XboxGamingOverlay", "Microsoft.XboxGamingOverlay_7_x64__8wekyb3d8bbwe"}});
    const QString programs = platform::systemInfo().knownFolder(platform::KnownFolder::CommonStartMenuPrograms);
    const auto link = [&](const QString &name, const QString &target, const QString &arguments = {}) {
        writeFile(platform::WinPath::toWindows(programs) + "\\Games\\" + name + ".lnk",
                  QJsonDocument(QJsonObject{{"shellLink", 1}, {"target", target}, {"arguments", arguments}}).toJson());
    };
    link("Hades II", "C:\\Games\\Hades II\\Hades2.exe");
    link("Portal 2", "C:\\Program Files (x86)\\Steam\\steam.exe", "steam://rungameid/620");
    link("Steam", "C:\\Program Files (x86)\\Steam\\steam.exe");
    link("Notepad", "C:\\Windows\\notepad.exe");

    const QString output = runScan();
    const std::optional<QVariantList> games = parseGameScanOutput(output, neverGame);
    QVERIFY2(games, qPrintable(output));

    // A library's path is read as KeyValues text: one backslash where the list writes two.
    QCOMPARE(byName(*games, "ELDEN RING"),
             game("ELDEN RING", "Steam", "#1b2838", "eldenring.exe", "C:\\Games [SSD]\\steamapps\\common\\ELDEN RING\\eldenring.exe",
                  "C:\\Games [SSD]\\steamapps\\common\\ELDEN RING"));
    QCOMPARE(byName(*games, "Hollow Knight"),
             game("Hollow Knight", "Steam", "#1b2838", "hollow_knight.exe", "c:\\steamlibrary\\steamapps\\common\\Hollow Knight\\hollow_knight.exe",
                  "c:\\steamlibrary\\steamapps\\common\\Hollow Knight"));
    // The Steam folder is also in libraryfolders.vdf: read once, one entry.
    const QVariantMap cs2 = byName(*games, "Counter-Strike 2");
    QCOMPARE(cs2.value("exe").toString(), QStringLiteral("cs2.exe"));
    QCOMPARE(cs2.value("platform").toString(), QStringLiteral("Steam"));
    QCOMPARE(byName(*games, "Fortnite").value("exe").toString(), QStringLiteral("FortniteClient-Win64-Shipping.exe"));
    QCOMPARE(byName(*games, "Hades").value("platform").toString(), QStringLiteral("Epic Games"));
    QCOMPARE(byName(*games, "The Witcher 3: Wild Hunt").value("exePath").toString(), QStringLiteral("C:\\GOG Games\\The Witcher 3\\bin\\x64\\witcher3.exe"));
    QCOMPARE(byName(*games, "Battlefield 2042"), game("Battlefield 2042", "EA app", "#ff4747", "BF2042.exe", "C:\\EA\\Battlefield 2042\\BF2042.exe",
                                                     "C:\\EA\\\\Battlefield 2042\\")); // the only candidate
    QCOMPARE(byName(*games, "VALORANT").value("platform").toString(), QStringLiteral("Riot Games"));
    QCOMPARE(byName(*games, "Overwatch").value("platform").toString(), QStringLiteral("Battle.net"));
    QCOMPARE(byName(*games, "Rocket League"), game("Rocket League", "Running", "#39e991", "RocketLeague.exe", "RocketLeague.exe", ""));
    QCOMPARE(byName(*games, "Mojang.MinecraftUWP").value("platform").toString(), QStringLiteral("Microsoft Store"));
    QCOMPARE(byName(*games, "Hades II"), game("Hades II", "Shortcut", "#596275", "Hades2.exe", "C:\\Games\\Hades II\\Hades2.exe", "C:\\Games\\Hades II"));
    QCOMPARE(byName(*games, "Portal 2"), game("Portal 2", "Shortcut", "#596275", "", "", ""));
    QCOMPARE(byName(*games, "Half-Life \\ \"Uplink\"").value("installPath").toString(), steam + "\\common\\Half-Life Uplink");
    for (const char *absent : {"Steam", "Notepad", "Uninstall Something", "Steamworks Common Redistributables", "Microsoft.XboxGamingOverlay", "Metadata"})
        QVERIFY2(byName(*games, absent).isEmpty(), absent);
    QCOMPARE(games->size(), 14);
}

void TestGameScan::scanWithoutAnswer_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failure");
    QTest::newRow("PowerShell cannot start") << "missing" << int(GameScanFailure::NotStarted);
    QTest::newRow("killed at its time-out") << "hang" << int(GameScanFailure::TimedOut);
    // Stopped once it has printed more than the program reads, however long its time-out.
    QTest::newRow("printing without end") << "flood" << int(GameScanFailure::TooLarge);
}

// A scan that cannot start, never ends or prints without end gives no answer, and says why, so
// that the games stay as they were and the user learns the cause.
void TestGameScan::scanWithoutAnswer()
{
    QFETCH(QString, fault);
    QFETCH(int, failure);
    TestMachine machine;
    platform::sim::CommandResponse response;
    response.program = QStringLiteral("powershell.exe");
    response.match = QStringLiteral("steamLibraries");
    response.output = QStringLiteral("{\"name\":\"A\",\"platform\":\"Steam\"},\n");
    response.hang = fault == QLatin1String("hang");
    response.endless = fault == QLatin1String("flood");
    if (fault == QLatin1String("missing"))
        QVERIFY(QFile::remove(powerShellPath()));
    else
        machine.sim().commands().add(response);
    GameScanRun run;
    run.setTimeoutMs(fault == QLatin1String("hang") ? 500 : kPatienceMs * 10);
    QSignalSpy finished(&run, &GameScanRun::finished);
    run.start();
    QVERIFY(finished.wait(kPatienceMs));
    // Not even the whole lines before the cap: a part of a list may read as a shorter list.
    QCOMPARE(finished.first().first().toString(), QString());
    QCOMPARE(run.failure(), std::optional(GameScanFailure(failure)));
}

void TestGameScan::output_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QVariantList>("games");
    QTest::newRow("empty output: the list stays") << QString() << false << QVariantList{};
    QTest::newRow("cut off by the time-out") << QStringLiteral("[{\"name\":\"A\"") << false << QVariantList{};
    QTest::newRow("an empty array empties the list") << QStringLiteral("[]") << true << QVariantList{};
    QTest::newRow("one object is a list of one")
        << QStringLiteral(R"({"name":" Game ","platform":"GOG","exe":"g.exe","exePath":"C:\\g.exe","installPath":"C:\\"})") << true
        << QVariantList{game("Game", "GOG", "#2a2a2a", "g.exe", "C:\\g.exe", "C:\\")};
    QTest::newRow("uninstallers and blank names dropped")
        << QStringLiteral(R"([{"name":"ODINSTALUJ gre"},{"name":"   "},{"name":"Unins000"},{"name":"Deinstalator"},{"name":"Ok","coverColor":"#123456"}])")
        << true << QVariantList{game("Ok", "", "#123456", "", "", "")};
    QTest::newRow("a launcher's executable is dropped, the entry stays")
        << QStringLiteral(R"([{"name":"Steam game","exe":"steam.exe","exePath":"C:\\S\\steam.exe","installPath":"C:\\S"}])") << true
        << QVariantList{game("Steam game", "", "#2a2a2a", "", "", "C:\\S")};
    QTest::newRow("wrong types read as empty") << QStringLiteral(R"([5,{"name":"N","platform":3,"coverColor":7}])") << true
                                               << QVariantList{game("N", "", "#2a2a2a", "", "", "")};
    QTest::newRow("a number is no list") << QStringLiteral("42") << false << QVariantList{};
}

void TestGameScan::output()
{
    QFETCH(QString, output);
    QFETCH(bool, parsed);
    QFETCH(QVariantList, games);
    const std::optional<QVariantList> result = parseGameScanOutput(output, neverGame);
    QCOMPARE(result.has_value(), parsed);
    if (result)
        QCOMPARE(*result, games);
}

void TestGameScan::cacheIsWrittenWhole()
{
    TestMachine machine;
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("games-cache.json"));
    const QVariantList games = {game("Game", "GOG", "#86328a", "g.exe", "C:\\g.exe", "C:\\")};
    QVERIFY(writeGamesCache(path, games).wait().ok);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(!written.contains('\n'));
    QCOMPARE(QJsonDocument::fromJson(written).object().value("games").toVariant().toList(), games);
    file.close();
    // A cache that cannot be written leaves the old one.
    QVERIFY(!writeGamesCache(QDir(path).filePath(QStringLiteral("x")), {}).wait().ok);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
}

QTEST_GUILESS_MAIN(TestGameScan)
#include "tst_gamescan.moc"
