#include "features/booster/GameProfileEdits.h"
#include "features/booster/GameProfileTransfer.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Game profiles: the import's limits and what it skips (one table), the export file and its
// format, and the profile changes of the booster page.
class TestGameProfileTransfer : public QObject
{
    Q_OBJECT

private slots:
    void importLimits_data();
    void importLimits();
    void exportReadsBackAsItWas();
    void exportWritesWholeFilesOnly();
    void settingAMode();
    void optimizingAGame();
};

namespace {

const GameProfileRules kRules{
    [](const QString &mode) {
        static const QStringList modes = {"balanced", "fps", "competitive", "streaming", "smooth", "light", "aggressive"};
        return modes.contains(mode);
    },
    [](const QString &name) {
        const QString file = name.trimmed().section(QLatin1Char('\\'), -1).toLower();
        return file == QLatin1String("steam.exe") || file == QLatin1String("cmd.exe") || file == QLatin1String("steam");
    },
};

const QVariantList kExisting = {QVariantMap{{"name", "Counter-Strike 2"}, {"exe", "cs2.exe"}, {"exePath", ""}, {"profile", "competitive"}}};

QJsonObject element(const QString &name, const QString &exe = QStringLiteral("game.exe"), const QString &exePath = {},
                    const QString &profile = QStringLiteral("fps"))
{
    return {{"name", name}, {"exe", exe}, {"exePath", exePath}, {"profile", profile}};
}

QString arrayOf(const QList<QJsonValue> &elements)
{
    QJsonArray array;
    for (const QJsonValue &e : elements)
        array.append(e);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A JSON array text of exactly `bytes` UTF-8 bytes, padded inside one name.
QString arrayOfSize(qsizetype bytes)
{
    const QString empty = arrayOf({element(QString())});
    return arrayOf({element(QString(bytes - empty.toUtf8().size(), QLatin1Char(' ')))});
}

} // namespace

void TestGameProfileTransfer::importLimits_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QVariantList>("added"); // the profiles appended, in order

    using R = GameProfileImport::Refusal;
    const QVariantMap game{{"name", "Game"}, {"exe", "game.exe"}, {"exePath", ""}, {"profile", "fps"}};

    QTest::newRow("exactly 1,048,576 bytes parsed") << arrayOfSize(1048576) << int(R::None) << QVariantList{};
    QTest::newRow("one byte more refused") << arrayOfSize(1048577) << int(R::TooLarge) << QVariantList{};
    QTest::newRow("an object, not an array") << QStringLiteral("{\"name\":\"Game\"}") << int(R::NotArray) << QVariantList{};
    QTest::newRow("malformed text") << QStringLiteral("[{\"name\":") << int(R::NotArray) << QVariantList{};
    QTest::newRow("empty text") << QString() << int(R::NotArray) << QVariantList{};
    QList<QJsonValue> many;
    for (int i = 0; i < 201; ++i)
        many.append(element(QStringLiteral("Game %1").arg(i)));
    QTest::newRow("201 elements refused, none taken") << arrayOf(many) << int(R::TooMany) << QVariantList{};
    many.removeLast();
    QVariantList hundreds;
    for (int i = 0; i < 200; ++i)
        hundreds.append(QVariantMap{{"name", QStringLiteral("Game %1").arg(i)}, {"exe", "game.exe"}, {"exePath", ""}, {"profile", "fps"}});
    QTest::newRow("200 elements accepted") << arrayOf(many) << int(R::None) << hundreds;
    QTest::newRow("empty array") << QStringLiteral("[]") << int(R::None) << QVariantList{};

    QTest::newRow("wrong types") << arrayOf({QJsonValue(5), QJsonValue("text"), QJsonArray{}, QJsonObject{{"name", 5}, {"exe", "a.exe"}, {"profile", "fps"}},
                                             QJsonObject{{"name", "Typed"}, {"exe", true}, {"profile", "fps"}},
                                             QJsonObject{{"name", "NoMode"}, {"exe", "a.exe"}, {"profile", 1}}})
                                 << int(R::None) << QVariantList{};
    QTest::newRow("name of 120 characters taken, 121 skipped")
        << arrayOf({element(QString(121, QLatin1Char('n'))), element(QString(120, QLatin1Char('n')))}) << int(R::None)
        << QVariantList{QVariantMap{{"name", QString(120, QLatin1Char('n'))}, {"exe", "game.exe"}, {"exePath", ""}, {"profile", "fps"}}};
    QTest::newRow("control characters deleted, spaces trimmed")
        << arrayOf({element(QStringLiteral(" Ga\tme\n "), QStringLiteral("  game.exe  "))}) << int(R::None) << QVariantList{game};
    QTest::newRow("exe with a path, a launcher, too long or no .exe")
        << arrayOf({element("A", "C:\\x\\a.exe"), element("B", "steam.exe"), element("C", QString(257, QLatin1Char('c')) + ".exe"),
                    element("D", "d.bat"), element("E", "cmd.exe")})
        << int(R::None) << QVariantList{};
    QTest::newRow("suffix in capitals") << arrayOf({element("Caps", "CAPS.EXE")}) << int(R::None)
                                        << QVariantList{QVariantMap{{"name", "Caps"}, {"exe", "CAPS.EXE"}, {"exePath", ""}, {"profile", "fps"}}};
    QTest::newRow("not a boost mode") << arrayOf({element("Game", "game.exe", {}, "FPS"), element("Game", "game.exe", {}, "turbo")})
                                      << int(R::None) << QVariantList{};
    QTest::newRow("exePath of another file emptied")
        << arrayOf({element("Game", "game.exe", "D:\\Games\\other.exe")}) << int(R::None) << QVariantList{game};
    QTest::newRow("exePath kept when it names the exe")
        << arrayOf({element("Game", "game.exe", "D:\\Games\\GAME.exe")}) << int(R::None)
        << QVariantList{QVariantMap{{"name", "Game"}, {"exe", "game.exe"}, {"exePath", "D:\\Games\\GAME.exe"}, {"profile", "fps"}}};
    QTest::newRow("network exePath emptied")
        << arrayOf({element("Game", "game.exe", "\\\\attacker\\share\\game.exe"), element("Game2", "game.exe", "//host/s/game.exe")})
        << int(R::None)
        << QVariantList{game, QVariantMap{{"name", "Game2"}, {"exe", "game.exe"}, {"exePath", ""}, {"profile", "fps"}}};
    QTest::newRow("exePath of 32,768 characters skipped")
        << arrayOf({element("Game", "game.exe", "C:\\" + QString(32756, QLatin1Char('p')) + "\\game.exe")}) << int(R::None) << QVariantList{};
    QTest::newRow("existing names and repeats skipped, letter case ignored")
        << arrayOf({element("counter-strike 2"), element("Game"), element("GAME", "other.exe")}) << int(R::None) << QVariantList{game};
}

void TestGameProfileTransfer::importLimits()
{
    QFETCH(QString, json);
    QFETCH(int, refusal);
    QFETCH(QVariantList, added);
    const GameProfileImport result = importGameProfiles(json, kExisting, kRules);
    QCOMPARE(int(result.refusal), refusal);
    QCOMPARE(result.profiles.mid(0, kExisting.size()), kExisting);
    QCOMPARE(result.profiles.mid(kExisting.size()), added);
    QCOMPARE(result.added, added.size());
    if (result.refusal != GameProfileImport::Refusal::None) {
        QVERIFY(!gameProfileImportRefusal(result.refusal, true).isEmpty());
        QVERIFY(gameProfileImportRefusal(result.refusal, true) != gameProfileImportRefusal(result.refusal, false));
    }
}

void TestGameProfileTransfer::exportReadsBackAsItWas()
{
    const QVariantList profiles = {QVariantMap{{"name", "Elden Ring"}, {"exe", "eldenring.exe"}, {"exePath", "D:\\ER\\eldenring.exe"},
                                               {"profile", "fps"}, {"detected", false}, {"installPath", "D:\\ER"}},
                                   QVariantMap{{"name", "No exe"}, {"profile", "light"}}};
    const QByteArray json = gameProfilesJson(profiles);
    // Four-space indentation, members sorted, only the four keys.
    QVERIFY(json.contains("\n    {\n        \"exe\": \"eldenring.exe\",\n        \"exePath\": "));
    QVERIFY(!json.contains("installPath"));
    QVERIFY(!json.contains("detected"));
    // Importing an export into the same list adds nothing; into an empty one, every valid profile.
    QCOMPARE(importGameProfiles(QString::fromUtf8(json), profiles, kRules).added, 0);
    const GameProfileImport fresh = importGameProfiles(QString::fromUtf8(json), {}, kRules);
    QCOMPARE(fresh.added, 1); // "No exe" has no executable
    QCOMPARE(gameProfilesJson({}), QByteArray("[\n]\n"));
}

void TestGameProfileTransfer::exportWritesWholeFilesOnly()
{
    TestMachine machine;
    const QString desktop = platform::systemInfo().knownFolder(platform::KnownFolder::Desktop);
    QVERIFY(QDir().mkpath(desktop));
    QCOMPARE(gameProfilesExportFolder(), desktop);
    const QDateTime at(QDate(2024, 3, 9), QTime(14, 5, 7));
    const QString path = writeGameProfilesExport(desktop, at, "[]");
    QCOMPARE(path, QDir(desktop).filePath(QStringLiteral("Pacefire_GameProfiles_20240309_140507.json")));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("[]"));
    written.close();

    // A file of the same name is replaced.
    QCOMPARE(writeGameProfilesExport(desktop, at, "[1]"), path);
    // A place that cannot take the file is a failure, and nothing of it is left behind.
    const QString blocked = QDir(desktop).filePath(QStringLiteral("blocked"));
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(writeGameProfilesExport(QDir(blocked).filePath(QStringLiteral("sub")), at, "[3]").isEmpty());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("[1]"));
    QCOMPARE(QDir(desktop).entryList(QDir::Files).size(), 2);

    // No Desktop: Documents.
    QVERIFY(QDir(desktop).removeRecursively());
    QCOMPARE(gameProfilesExportFolder(), platform::systemInfo().knownFolder(platform::KnownFolder::Documents));
}

void TestGameProfileTransfer::settingAMode()
{
    QVariantList profiles = kExisting;
    const QVariantList scanned = {QVariantMap{{"name", "ELDEN RING"}, {"exe", "steam.exe"}, {"exePath", "C:\\Steam\\steam.exe"}},
                                  QVariantMap{{"name", "Elden Ring"}, {"exe", "eldenring.exe"}, {"exePath", "D:\\ER\\eldenring.exe"},
                                              {"installPath", "D:\\ER"}}};
    QVERIFY(!setGameProfileMode(profiles, scanned, QStringLiteral("Elden Ring"), QStringLiteral("turbo"), kRules));
    QVERIFY(!setGameProfileMode(profiles, scanned, QStringLiteral("   "), QStringLiteral("fps"), kRules));
    QCOMPARE(profiles, kExisting);

    // Names match exactly: another letter case makes a second profile.
    QVERIFY(setGameProfileMode(profiles, scanned, QStringLiteral("counter-strike 2"), QStringLiteral("light"), kRules));
    QCOMPARE(profiles.size(), 2);
    QCOMPARE(profiles.last().toMap(), (QVariantMap{{"name", "counter-strike 2"}, {"profile", "light"}, {"detected", false}}));
    QVERIFY(setGameProfileMode(profiles, scanned, QStringLiteral("Counter-Strike 2"), QStringLiteral("smooth"), kRules));
    QCOMPARE(profiles.first().toMap().value("profile").toString(), QStringLiteral("smooth"));
    QCOMPARE(profiles.first().toMap().value("exe").toString(), QStringLiteral("cs2.exe"));

    // A new game from the scan, passing over the launcher entry.
    QVERIFY(setGameProfileMode(profiles, scanned, QStringLiteral("Elden Ring"), QStringLiteral("fps"), kRules));
    QCOMPARE(profiles.last().toMap(), (QVariantMap{{"name", "Elden Ring"}, {"profile", "fps"}, {"detected", false}, {"exe", "eldenring.exe"},
                                                   {"exePath", "D:\\ER\\eldenring.exe"}, {"installPath", "D:\\ER"}}));
}

void TestGameProfileTransfer::optimizingAGame()
{
    const QHash<QString, QString> known = {{"cs2", "Counter-Strike 2"}, {"witcher3", "The Witcher 3"}};
    QVariantList profiles = kExisting;
    profiles.append(QVariantMap{{"name", "Pathy"}, {"exe", "D:\\P\\pathy.exe"}, {"exePath", "D:\\P\\pathy.exe"}, {"profile", "odd"}});

    // A profile's exe holding a path is still resolved; only its file name counts.
    GameExecutable exe = resolveGameExecutable(QStringLiteral("pathy"), profiles, {}, known, kRules);
    QCOMPARE(exe.exe, QStringLiteral("pathy.exe"));
    QCOMPARE(exe.exePath, QStringLiteral("D:\\P\\pathy.exe"));
    prepareOptimizedGameProfile(profiles, QStringLiteral("pathy"), exe, kRules);
    QCOMPARE(profiles.last().toMap().value("profile").toString(), QStringLiteral("fps")); // not a mode: "fps"
    QCOMPARE(profiles.last().toMap().value("name").toString(), QStringLiteral("Pathy"));

    // A valid mode stays; optimizing matches names ignoring case.
    exe = resolveGameExecutable(QStringLiteral("COUNTER-STRIKE 2"), profiles, {}, known, kRules);
    prepareOptimizedGameProfile(profiles, QStringLiteral("COUNTER-STRIKE 2"), exe, kRules);
    QCOMPARE(profiles.first().toMap().value("profile").toString(), QStringLiteral("competitive"));
    QCOMPARE(profiles.size(), 2);

    // Known only to the built-in list: key + ".exe", no path.
    exe = resolveGameExecutable(QStringLiteral("the witcher 3"), profiles, {}, known, kRules);
    QCOMPARE(exe.exe, QStringLiteral("witcher3.exe"));
    QVERIFY(exe.exePath.isEmpty());
    prepareOptimizedGameProfile(profiles, QStringLiteral("the witcher 3"), exe, kRules);
    QCOMPARE(profiles.last().toMap(), (QVariantMap{{"name", "the witcher 3"}, {"exe", "witcher3.exe"}, {"exePath", ""}, {"profile", "fps"},
                                                   {"detected", false}}));
    QCOMPARE(gameProcessName(QStringLiteral("Minecraft.Windows.exe")), QStringLiteral("minecraft.windows"));

    // Nobody knows it.
    QVERIFY(resolveGameExecutable(QStringLiteral("Unknown"), profiles, {}, known, kRules).exe.isEmpty());
    QCOMPARE(unknownGameExecutableNotice(QStringLiteral("Unknown")).en,
             QStringLiteral("The .exe of \"Unknown\" is unknown. Run the game scan to find it."));
}

QTEST_GUILESS_MAIN(TestGameProfileTransfer)
#include "tst_gameprofiletransfer.moc"
