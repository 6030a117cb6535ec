#include "features/booster/ProcessList.h"
#include "features/core/Backend.h"
#include "features/core/ProcessProbes.h"
#include "features/core/WindowProbes.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/BoosterTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QSignalSpy>
#include <QTest>

// Holding automatic work while a game, a full-screen program or a presentation is in front, on
// the simulated machine's desktop and process list.
class TestDeferral : public QObject
{
    Q_OBJECT

private slots:
    void blockingApp_data();
    void blockingApp();
    void blockingNameFollowsTheLanguage();
    void sessionGame_data();
    void sessionGame();
    void otherWorkDefers_data();
    void otherWorkDefers();
    void heldTasksWarnOncePerHold();
    void mainWindow_data();
    void mainWindow();
    void processProbes();
};

namespace {

const platform::ScreenRect kScreen{0, 0, 1920, 1080};
const platform::ScreenRect kSecondScreen{1920, 0, 4480, 1440};

// How a game shows on the desktop.
enum class Shown { NoWindow, Foreground, FullScreenBehind, FullScreenMinimised, SmallBehind, FullScreenOnSecondMonitor };

struct Scene
{
    QStringList running; // executables, in process-list order
    QString scannedGame; // an executable the user's game scan found, shown as below
    Shown shown = Shown::NoWindow;
    platform::UserNotificationState state = platform::UserNotificationState::AcceptsNotifications;
    bool ownWindowInFront = false;
    bool stateQueryFails = false;
};

// Sets the machine up as the scene says; returns the process ids in the order of `running`.
QList<quint32> build(TestMachine &machine, Backend &backend, const Scene &scene)
{
    platform::sim::SimDesktop &desktop = machine.sim().simDesktop();
    desktop.setMonitors({{kScreen, {0, 0, 1920, 1040}, true}, {kSecondScreen, kSecondScreen, false}});
    desktop.setNotificationState(scene.state);
    if (scene.stateQueryFails)
        machine.sim().faults().add({QStringLiteral("desktop"), QStringLiteral("notificationState"), {}, 5, 0, 0, {}, {}, -1});
    if (!scene.scannedGame.isEmpty()) {
        BoosterTestAccess::setScannedGames(
            backend, {QVariantMap{{QStringLiteral("name"), QStringLiteral("My Indie Game")},
                                  {QStringLiteral("exe"), QStringLiteral("D:\\Games\\Indie\\") + scene.scannedGame}}});
    }
    QList<quint32> pids;
    for (const QString &exe : scene.running) {
        const quint32 pid = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\") + exe);
        pids.append(pid);
        if (exe != scene.scannedGame)
            continue;
        platform::WindowInfo window{0, pid, true, false, kScreen, 0, false};
        switch (scene.shown) {
        case Shown::NoWindow:
            continue;
        case Shown::Foreground:
            window.rect = {100, 100, 900, 700};
            break;
        case Shown::FullScreenBehind:
            break;
        case Shown::FullScreenMinimised:
            window.minimised = true;
            break;
        case Shown::SmallBehind:
            window.rect = {0, 0, 1920, 1000};
            break;
        case Shown::FullScreenOnSecondMonitor:
            window.rect = {1900, -8, 4488, 1448};
            break;
        }
        const platform::WindowHandle handle = desktop.addWindow(window);
        if (scene.shown == Shown::Foreground)
            desktop.setForegroundWindow(handle);
    }
    if (scene.ownWindowInFront) {
        desktop.setForegroundWindow(
            desktop.addWindow({0, quint32(QCoreApplication::applicationPid()), true, false, kScreen, 0, false}));
    }
    return pids;
}

} // namespace

Q_DECLARE_METATYPE(Scene)

void TestDeferral::blockingApp_data()
{
    using State = platform::UserNotificationState;
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("expected");
    const QString fullScreen = QStringLiteral("a full-screen app");
    QTest::newRow("nothing") << Scene{} << QString();
    QTest::newRow("Direct3D full screen") << Scene{{}, {}, Shown::NoWindow, State::RunningDirect3dFullScreen} << fullScreen;
    QTest::newRow("presentation mode") << Scene{{}, {}, Shown::NoWindow, State::PresentationMode} << fullScreen;
    QTest::newRow("busy with this program in front") << Scene{{}, {}, Shown::NoWindow, State::Busy, true} << QString();
    QTest::newRow("busy with nothing of this program in front") << Scene{{}, {}, Shown::NoWindow, State::Busy} << fullScreen;
    QTest::newRow("built-in game minimised to the tray") << Scene{{"cs2.exe"}, {}} << "Counter-Strike 2";
    QTest::newRow("built-in game, state unknown")
        << Scene{{"cs2.exe"}, {}, Shown::NoWindow, State::PresentationMode, false, true} << "Counter-Strike 2";
    QTest::newRow("first of two games in the list") << Scene{{"notepad.exe", "R5Apex.exe", "cs2.exe"}, {}} << "Apex Legends";
    QTest::newRow("scanned game without a window") << Scene{{"indie.exe"}, "indie.exe"} << QString();
    QTest::newRow("scanned game in front") << Scene{{"indie.exe"}, "indie.exe", Shown::Foreground} << "My Indie Game";
    QTest::newRow("scanned game full screen behind") << Scene{{"indie.exe"}, "indie.exe", Shown::FullScreenBehind} << "My Indie Game";
    QTest::newRow("scanned game full screen but minimised") << Scene{{"indie.exe"}, "indie.exe", Shown::FullScreenMinimised} << QString();
    QTest::newRow("scanned game not covering the monitor") << Scene{{"indie.exe"}, "indie.exe", Shown::SmallBehind} << QString();
    QTest::newRow("scanned game full screen on the second monitor")
        << Scene{{"indie.exe"}, "indie.exe", Shown::FullScreenOnSecondMonitor} << "My Indie Game";
    QTest::newRow("scanned game not running") << Scene{{"notepad.exe"}, "indie.exe", Shown::Foreground} << QString();
}

void TestDeferral::blockingApp()
{
    QFETCH(Scene, scene);
    QFETCH(QString, expected);
    TestMachine machine;
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    build(machine, backend, scene);
    QCOMPARE(backend.blockingAppName(), expected);
    QCOMPARE(backend.gameOrFullScreenAppActive(), !expected.isEmpty());
    QCOMPARE(backend.shouldDeferAutomaticTasks(), !expected.isEmpty());
}

void TestDeferral::blockingNameFollowsTheLanguage()
{
    TestMachine machine;
    Backend backend;
    build(machine, backend, Scene{{}, {}, Shown::NoWindow, platform::UserNotificationState::PresentationMode});
    BackendTestAccess::setLanguage(backend, QStringLiteral("pl"));
    QCOMPARE(backend.blockingAppName(), QStringLiteral("aplikacja pełnoekranowa"));
    BackendTestAccess::setLanguage(backend, QStringLiteral("EN"));
    QCOMPARE(backend.blockingAppName(), QStringLiteral("aplikacja pełnoekranowa"));
}

void TestDeferral::sessionGame_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("sessionGame");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("active"); // with what else runs
    QTest::newRow("no session, a game runs") << Scene{{"cs2.exe"}, {}} << QString() << false << true;
    QTest::newRow("built-in game, minimised") << Scene{{"cs2.exe"}, {}} << "cs2" << true << true;
    QTest::newRow("scanned game without a window") << Scene{{"indie.exe"}, "indie.exe"} << "indie" << false << false;
    QTest::newRow("scanned game in front") << Scene{{"indie.exe"}, "indie.exe", Shown::Foreground} << "indie" << true << true;
}

void TestDeferral::sessionGame()
{
    QFETCH(Scene, scene);
    QFETCH(QString, sessionGame);
    QFETCH(bool, visible);
    QFETCH(bool, active);
    TestMachine machine;
    Backend backend;
    const QList<quint32> pids = build(machine, backend, scene);
    if (!sessionGame.isEmpty())
        BoosterTestAccess::setBoostSession(backend, pids.first(), sessionGame);
    QCOMPARE(backend.detectedGameVisible(), visible);
    QCOMPARE(backend.gameOrFullScreenAppActive(), active);
}

void TestDeferral::otherWorkDefers_data()
{
    QTest::addColumn<QString>("flag");
    for (const char *flag : {"isOptimizing", "optimizationStep", "optimizationPreflight", "undoWorking", "advancedOptimizing",
                             "advancedPreflight", "advancedStep", "restoreWorking", "cleanWorking", "proOptimizing",
                             "benchmarkRunning", "repairRunning", "boostingRam"})
        QTest::newRow(flag) << QString::fromLatin1(flag);
    QTest::newRow("external work") << QString();
}

void TestDeferral::otherWorkDefers()
{
    QFETCH(QString, flag);
    TestMachine machine;
    Backend backend;
    QVERIFY(!backend.shouldDeferAutomaticTasks());
    // The one-click optimization and the power-plan creation hold nothing by themselves.
    *BackendTestAccess::flag(backend, QStringLiteral("quickOptimizing")) = true;
    *BackendTestAccess::flag(backend, QStringLiteral("powerPlanBusy")) = true;
    QVERIFY(!backend.shouldDeferAutomaticTasks());
    if (flag.isEmpty())
        backend.setExternalWork(true, QStringLiteral("gameLeftovers"));
    else
        *BackendTestAccess::flag(backend, flag) = true;
    QVERIFY(backend.shouldDeferAutomaticTasks());
    QVERIFY(backend.blockingAppName().isEmpty());
}

void TestDeferral::heldTasksWarnOncePerHold()
{
    TestMachine machine;
    machine.sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch(), 1000000);
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    const QString english = QStringLiteral("Pacefire has been holding automatic tasks (update, cleaning, optimization) for hours "
                                           "because Counter-Strike 2 is running. Close it to let them run.");

    backend.warnTasksHeldLong(QStringLiteral("Counter-Strike 2"));
    machine.sim().simClock().advance(21599999);
    backend.warnTasksHeldLong(QStringLiteral("Counter-Strike 2"));
    QCOMPARE(posted.count(), 0);
    machine.sim().simClock().advance(1);
    backend.warnTasksHeldLong(QStringLiteral("Counter-Strike 2"));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.at(0), (QVariantList{english, QStringLiteral("warning")}));
    machine.sim().simClock().advance(86400000);
    backend.warnTasksHeldLong(QStringLiteral("Counter-Strike 2"));
    QCOMPARE(posted.count(), 1);

    // Let go, then held again: a new hold, in the language of the moment.
    backend.warnTasksHeldLong(QString());
    BackendTestAccess::setLanguage(backend, QStringLiteral("pl"));
    backend.warnTasksHeldLong(QStringLiteral("aplikacja pełnoekranowa"));
    machine.sim().simClock().advance(21599999);
    backend.warnTasksHeldLong(QStringLiteral("aplikacja pełnoekranowa"));
    QCOMPARE(posted.count(), 1);
    machine.sim().simClock().advance(1);
    backend.warnTasksHeldLong(QStringLiteral("aplikacja pełnoekranowa"));
    QCOMPARE(posted.count(), 2);
    QCOMPARE(posted.at(1).first().toString(),
             QStringLiteral("Automatyczne zadania Pacefire (aktualizacja, czyszczenie, optymalizacja) czekają od kilku godzin, "
                            "bo działa: aplikacja pełnoekranowa. Zamknij ten program, aby mogły się wykonać."));
}

void TestDeferral::mainWindow_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<quint64>("owner");
    QTest::addColumn<bool>("toolWindow");
    QTest::addColumn<bool>("found");
    QTest::newRow("visible main window") << true << quint64(0) << false << true;
    QTest::newRow("hidden") << false << quint64(0) << false << false;
    QTest::newRow("owned dialog") << true << quint64(0x20002) << false << false;
    QTest::newRow("tool window") << true << quint64(0) << true << false;
}

void TestDeferral::mainWindow()
{
    QFETCH(bool, visible);
    QFETCH(quint64, owner);
    QFETCH(bool, toolWindow);
    QFETCH(bool, found);
    WindowSearch search{42, false};
    QCOMPARE(findMainWindow({0x10002, 42, visible, true, {}, owner, toolWindow}, search), !found);
    QCOMPARE(search.found, found);
    WindowSearch other{43, false};
    QVERIFY(findMainWindow({0x10002, 42, true, false, {}, 0, false}, other));
    QVERIFY(!other.found);
}

void TestDeferral::processProbes()
{
    TestMachine machine;
    platform::sim::SimProcesses &processes = machine.sim().simProcesses();
    const quint32 game = processes.startProcess(QStringLiteral("C:\\Program Files\\Riot Games\\League of Legends.EXE"));
    QVERIFY(anyProcessRunning({QStringLiteral("league of legends.exe")}));
    QVERIFY(!anyProcessRunning({QStringLiteral("league of legends")}));
    QCOMPARE(processFileName(game), QStringLiteral("league of legends.exe"));
    QCOMPARE(listProcesses().first().name, QStringLiteral("league of legends"));

    // This program's own, real process is on the list under its own name.
    QVERIFY(ownExeName().endsWith(QLatin1String(".exe")));
    QVERIFY(anyProcessRunning({ownExeName().toUpper()}));
    QCOMPARE(listProcesses().last().pid, quint32(QCoreApplication::applicationPid()));

    machine.sim().faults().add({QStringLiteral("process"), QStringLiteral("imageName"), QStringLiteral("C:\\Program Files\\Riot"), 5, 0, 0, {}, {}, -1});
    QCOMPARE(processFileName(game), QString());
    processes.endProcess(game);
    QCOMPARE(processFileName(game), QString());
    QVERIFY(!anyProcessRunning({QStringLiteral("league of legends.exe")}));

    // Without a process list, callers must assume the process runs.
    machine.sim().faults().add({QStringLiteral("process"), QStringLiteral("snapshot"), {}, 5, 0, 0, {}, {}, -1});
    QVERIFY(anyProcessRunning({QStringLiteral("league of legends.exe")}));
    QVERIFY(listProcesses().isEmpty());
}

QTEST_GUILESS_MAIN(TestDeferral)

#include "tst_deferral.moc"
