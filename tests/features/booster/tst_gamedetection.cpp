// Game detection: the known-games table, the names that are never games, the FiveM game process,
// which running game is picked (the foreground first, then the boosted game, then the latest
// started) and what a tick does with the session; and the same on a simulated machine.
#include "features/booster/GameDetection.h"
#include "features/booster/ProcessQueries.h"
#include "platform/Machine.h"
#include "tests/support/TestMachine.h"

#include <QTest>

class TestGameDetection : public QObject
{
    Q_OBJECT

private slots:
    void neverGames_data();
    void neverGames();
    void fiveMGameProcess_data();
    void fiveMGameProcess();
    void knownGamesTable();
    void candidates();
    void choice_data();
    void choice();
    void actions_data();
    void actions();
    void onTheMachine();
    void gamingSettingsPages();
};

using CreationTimes = QHash<quint32, quint64>;
Q_DECLARE_METATYPE(CreationTimes)

void TestGameDetection::neverGames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("never");
    QTest::newRow("full path") << "C:\\Program Files\\Steam\\steam.exe" << true;
    QTest::newRow("mixed case with .exe") << "Steam.exe" << true;
    QTest::newRow("blanks around") << "  steam  " << true;
    QTest::newRow("forward slashes") << "D:/x/EpicGamesLauncher.EXE" << true;
    QTest::newRow("name with a blank") << "Battle.net Helper.exe" << true;
    QTest::newRow("the program itself") << "Pacefire.exe" << true;
    QTest::newRow("a game") << "cs2.exe" << false;
    QTest::newRow("only a prefix") << "steamgame.exe" << false;
    QTest::newRow("empty") << "" << false;
}

void TestGameDetection::neverGames()
{
    QFETCH(QString, name);
    QFETCH(bool, never);
    QCOMPARE(isNeverGame(name), never);
}

void TestGameDetection::fiveMGameProcess_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("game");
    QTest::newRow("with a build") << "fivem_b3095_gtaprocess" << true;
    QTest::newRow("without a build") << "fivem_gtaprocess" << true;
    QTest::newRow("build without digits") << "fivem_b_gtaprocess" << false;
    QTest::newRow("trailing text") << "fivem_gtaprocess2" << false;
    QTest::newRow("upper case") << "FiveM_b3095_GTAProcess" << false;
    QTest::newRow("the launcher") << "fivem" << false;
}

void TestGameDetection::fiveMGameProcess()
{
    QFETCH(QString, name);
    QFETCH(bool, game);
    QCOMPARE(isFiveMGameProcess(name), game);
}

void TestGameDetection::knownGamesTable()
{
    const QVariantList scanned = {
        QVariantMap{{"name", "Store"}, {"exe", "steam.exe"}},
        QVariantMap{{"name", "Frontier"}, {"exe", "D:\\Games\\Frontier\\Launcher.exe"}},
        QVariantMap{{"name", "Counter Strike (scan)"}, {"exe", "cs2.exe"}},
        QVariantMap{{"name", ""}, {"exe", "nameless.exe"}},
        QVariantMap{{"name", "No exe"}},
        QVariantMap{{"name", "Minecraft"}, {"exe", "D:/Games/Minecraft.Windows.exe"}},
    };
    const QVariantList profiles = {
        QVariantMap{{"name", "My Build"}, {"exe", "cs2.exe"}},
        QVariantMap{{"name", "Mine"}, {"exe", "C:\\Tools\\mytool.exe"}},
    };
    const KnownGames known = buildKnownGames(scanned, profiles);
    QCOMPARE(known.table.value("cs2"), QStringLiteral("My Build"));
    QCOMPARE(known.table.value("launcher"), QStringLiteral("Frontier"));
    QCOMPARE(known.table.value("minecraft.windows"), QStringLiteral("Minecraft"));
    QCOMPARE(known.table.value("mytool"), QStringLiteral("Mine"));
    QCOMPARE(known.table.value("league of legends"), QStringLiteral("League of Legends"));
    QVERIFY(!known.table.contains("steam"));
    QVERIFY(!known.table.contains("nameless"));
    QCOMPARE(known.table.size(), 18 + 2);
    QCOMPARE(known.scanOnlyKeys, QSet<QString>({"launcher"}));
    // A profile naming the scanned executable makes it the user's own.
    const QVariantList withProfile = profiles + QVariantList{QVariantMap{{"name", "Frontier"}, {"exe", "launcher.exe"}}};
    QVERIFY(buildKnownGames(scanned, withProfile).scanOnlyKeys.isEmpty());
}

void TestGameDetection::candidates()
{
    const QHash<QString, QString> table = buildKnownGames({}, {}).table;
    const QList<ProcessEntry> alone = {{10, "explorer", 0}, {20, "fivem", 0}, {30, "league of legends", 0}};
    QCOMPARE(findGameCandidates(alone, table),
             (QList<GameCandidate>{{20, "FiveM", false}, {30, "League of Legends", false}}));
    // While FiveM's game process runs, the session follows it and not the launcher.
    const QList<ProcessEntry> playing = {{20, "fivem", 0}, {24, "fivem_b3095_gtaprocess", 20}, {30, "cs2", 0}};
    QCOMPARE(findGameCandidates(playing, table), (QList<GameCandidate>{{24, "FiveM", true}, {30, "Counter-Strike 2", false}}));
}

void TestGameDetection::choice_data()
{
    QTest::addColumn<quint32>("foreground");
    QTest::addColumn<quint32>("boosted");
    QTest::addColumn<CreationTimes>("created");
    QTest::addColumn<quint32>("chosen");
    const CreationTimes times = {{10, 500}, {20, 900}, {30, 700}};
    QTest::newRow("the foreground game") << 30u << 10u << times << 30u;
    QTest::newRow("a non-game in front keeps the boosted game") << 99u << 10u << times << 10u;
    QTest::newRow("nothing in front: the boosted game") << 0u << 10u << times << 10u;
    QTest::newRow("boosted game gone: the latest started") << 0u << 77u << times << 20u;
    QTest::newRow("no session: the latest started") << 0u << 0u << times << 20u;
    QTest::newRow("equal times: the first in the snapshot") << 0u << 0u << CreationTimes{{10, 900}, {20, 900}, {30, 900}} << 10u;
    QTest::newRow("unreadable times are passed over") << 0u << 0u << CreationTimes{{30, 100}} << 30u;
    QTest::newRow("no time readable: the first") << 0u << 0u << CreationTimes{} << 10u;
}

void TestGameDetection::choice()
{
    QFETCH(quint32, foreground);
    QFETCH(quint32, boosted);
    QFETCH(CreationTimes, created);
    QFETCH(quint32, chosen);
    const QList<GameCandidate> candidates = {{10, "A", false}, {20, "B", false}, {30, "C", false}};
    int asked = 0;
    const DetectedGame game = chooseDetectedGame(candidates, foreground, boosted, [&](quint32 pid) -> std::optional<quint64> {
        ++asked;
        return created.contains(pid) ? std::optional<quint64>(created.value(pid)) : std::nullopt;
    });
    QCOMPARE(game.pid, chosen);
    QCOMPARE(game.name, QString(QChar(u'A' + (chosen / 10 - 1))));
    // Creation times are read only when neither the foreground nor the boosted game decides.
    const bool decidedEarly = chosen == foreground || chosen == boosted;
    QCOMPARE(asked, decidedEarly ? 0 : 3);
    QCOMPARE(chooseDetectedGame({}, 10, 10, [](quint32) { return std::optional<quint64>(1); }), DetectedGame{});
}

void TestGameDetection::actions_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<quint32>("chosen");
    QTest::addColumn<quint32>("session");
    QTest::addColumn<QString>("expected"); // e end, a arm, t tick, s start
    QTest::newRow("off, no session") << false << 10u << 0u << "";
    QTest::newRow("off, a session runs") << false << 10u << 10u << "e";
    QTest::newRow("no game, no session") << true << 0u << 0u << "a";
    QTest::newRow("no game any more") << true << 0u << 10u << "ea";
    QTest::newRow("the same game") << true << 10u << 10u << "t";
    QTest::newRow("a first game") << true << 10u << 0u << "s";
    QTest::newRow("another game") << true << 20u << 10u << "es";
}

void TestGameDetection::actions()
{
    QFETCH(bool, on);
    QFETCH(quint32, chosen);
    QFETCH(quint32, session);
    QFETCH(QString, expected);
    const DetectionActions a = detectionActions(on, chosen, session);
    QString letters;
    if (a.endSession)
        letters += 'e';
    if (a.arm)
        letters += 'a';
    if (a.tickSession)
        letters += 't';
    if (a.startSession)
        letters += 's';
    QCOMPARE(letters, expected);
}

void TestGameDetection::onTheMachine()
{
    TestMachine machine;
    auto &processes = machine.sim().simProcesses();
    const quint32 apex = processes.startProcess(QStringLiteral("C:\\Games\\Apex\\r5apex.exe"));
    const quint32 league = processes.startProcess(QStringLiteral("C:\\Riot Games\\League of Legends.EXE"));
    const QList<ProcessEntry> snapshot = listProcesses();
    const QList<GameCandidate> candidates = findGameCandidates(snapshot, buildKnownGames({}, {}).table);
    QCOMPARE(candidates.size(), 2);
    // Neither in front: the one started last.
    QCOMPARE(chooseDetectedGame(candidates, foregroundProcessId(), 0, processCreationTime).pid, league);
    platform::WindowInfo window;
    window.processId = apex;
    window.visible = true;
    window.rect = {0, 0, 800, 600};
    machine.sim().simDesktop().setForegroundWindow(machine.sim().simDesktop().addWindow(window));
    QCOMPARE(foregroundProcessId(), apex);
    QCOMPARE(chooseDetectedGame(candidates, foregroundProcessId(), league, processCreationTime).pid, apex);
    QVERIFY(!processCreationTime(0x7ffffff0));
}

void TestGameDetection::gamingSettingsPages()
{
    QCOMPARE(gamingSettingsUri("power"), QStringLiteral("ms-settings:powersleep"));
    QCOMPARE(gamingSettingsUri("captures"), QStringLiteral("ms-settings:gaming-gamedvr"));
    QCOMPARE(gamingSettingsUri("GameMode"), QString());
    QCOMPARE(gamingSettingsUri(""), QString());
}

QTEST_GUILESS_MAIN(TestGameDetection)
#include "tst_gamedetection.moc"
