#include "platform/HostProcesses.h"
#include "platform/sim/SimMachine.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/TestMachine.h"
#include "features/input/AutoClicker.h"
#include "features/input/SettingsStore.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

// The armed auto clicker clicking on the simulated desktop: its hotkey, stop rules, the checks
// before every press (failsafe corner, the program's own window, the locked target, a window of
// higher rights, refused input, a point off every screen, the user moving the mouse), a held
// button that is always released, and arming that reports a failed start instead of waiting.
class TestClickEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void armAndDisarm();
    void togglesWithTheHotkey();
    void holdsWithTheHotkey();
    void mouseButtonHotkey();
    void stopRules_data();
    void stopRules();
    void heldButtonIsReleased_data();
    void heldButtonIsReleased();
    void failsafeCorner();
    void ownWindowPauses();
    void refusedInput_data();
    void refusedInput();
    void reachesElevatedWindowOnlyWhenElevated();
    void lockedTarget();
    void fixedPoint();
    void mouseMovedPauses();
    void captureWhileClicking();
    void configurationWhileClicking();
    void failedStarts_data();
    void failedStarts();
    void takenHotkey();
    void timerPeriodOnlyWhileClicking();
    void clickTotalSurvivesRestart();

private:
    platform::sim::SimDesktop &desktop() { return m_machine->sim().simDesktop(); }
    // A game window of another process, in front and covering the primary monitor.
    platform::WindowHandle openGame(const QString &exe = QStringLiteral("arena.exe"), bool front = true);
    void setOptions(const QVariantMap &options);
    void arm();
    void pressHotkey(quint32 vk = 0x75);
    QString state() const { return m_clicker->status().value(QStringLiteral("state")).toString(); }
    QString pauseReason() const { return m_clicker->status().value(QStringLiteral("pauseReason")).toString(); }
    QString stopReason() const { return m_clicker->status().value(QStringLiteral("stopReason")).toString(); }
    // Clicks (button presses) the desktop received.
    int presses();
    bool lastEventIsPress();

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<AutoClicker> m_clicker;
    quint32 m_gamePid = 0;
};

namespace {

constexpr int kWait = 10000;
constexpr quint32 kF6 = 0x75;
constexpr quint64 kOwnInputMark = 0x4B574443;

} // namespace

void TestClickEngine::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_clicker = std::make_unique<AutoClicker>();
    desktop().moveCursor({960, 540});
}

void TestClickEngine::cleanup()
{
    m_clicker.reset();
    QVERIFY2(!m_machine || !desktop().syntheticButtonHeld(), "a button is left held");
    m_machine.reset();
}

platform::WindowHandle TestClickEngine::openGame(const QString &exe, bool front)
{
    m_gamePid = m_machine->sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\") + exe);
    platform::WindowInfo window{0, m_gamePid, true, false, {0, 0, 1920, 1080}, 0, false, QStringLiteral("GameWindow"), 0};
    const platform::WindowHandle handle = desktop().addWindow(window);
    if (front)
        desktop().setForegroundWindow(handle);
    return handle;
}

void TestClickEngine::setOptions(const QVariantMap &options)
{
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        QCOMPARE(m_clicker->setOption(it.key(), it.value()), QString());
}

void TestClickEngine::arm()
{
    m_clicker->setArmed(true);
    QVERIFY(m_clicker->armed());
    QCOMPARE(state(), QStringLiteral("armed"));
}

void TestClickEngine::pressHotkey(quint32 vk)
{
    desktop().pressKey(vk, 0);
    desktop().releaseKey(vk);
}

int TestClickEngine::presses()
{
    int count = 0;
    for (const auto &event : desktop().syntheticInput()) {
        if (event.flags & (platform::MouseEventFlag::LeftDown | platform::MouseEventFlag::RightDown | platform::MouseEventFlag::MiddleDown))
            ++count;
    }
    return count;
}

bool TestClickEngine::lastEventIsPress()
{
    const auto log = desktop().syntheticInput();
    return !log.isEmpty() && log.last().flags == platform::MouseEventFlag::LeftDown;
}

void TestClickEngine::armAndDisarm()
{
    QSignalSpy status(m_clicker.get(), &AutoClicker::statusChanged);
    arm();
    QCOMPARE(desktop().messageWindowClasses(), QStringList{QStringLiteral("PacefireAutoClicker")});
    const auto hotkeys = desktop().registeredHotkeys();
    QCOMPARE(hotkeys.size(), 1);
    QCOMPARE(hotkeys.first().id, 0x4B43);
    QCOMPARE(hotkeys.first().virtualKey, kF6);
    QCOMPARE(hotkeys.first().modifiers, platform::HotkeyModifier::NoRepeat);
    const int emitted = status.count();
    m_clicker->setArmed(true);
    QCOMPARE(status.count(), emitted);

    const QStringList keys{"state", "pauseReason", "clicks", "cps", "elapsedMs", "stopReason", "targetElevated", "targetName", "totalClicks"};
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    QCOMPARE(m_clicker->status().keys(), sortedKeys);

    m_clicker->setArmed(false);
    QVERIFY(!m_clicker->armed());
    QCOMPARE(state(), QStringLiteral("off"));
    QVERIFY(desktop().messageWindowClasses().isEmpty());
    QVERIFY(desktop().registeredHotkeys().isEmpty());
    m_clicker->setArmed(false);
    QCOMPARE(m_clicker->status().keys(), sortedKeys);
}

void TestClickEngine::togglesWithTheHotkey()
{
    openGame();
    setOptions({{"cps", 50}});
    arm();
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 10, kWait);
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("armed"), kWait);
    QCOMPARE(stopReason(), QStringLiteral("user"));
    const int made = presses();
    QTest::qWait(200);
    QCOMPARE(presses(), made);
    // Every press is released, every event is marked as the program's own and lands in the game.
    const auto log = desktop().syntheticInput();
    for (qsizetype i = 0; i < log.size(); ++i) {
        QCOMPARE(log.at(i).flags, i % 2 ? platform::MouseEventFlag::LeftUp : platform::MouseEventFlag::LeftDown);
        QCOMPARE(log.at(i).extraInfo, kOwnInputMark);
        QCOMPARE(log.at(i).cursor, (platform::ScreenPoint{960, 540}));
        QVERIFY(log.at(i).window != 0);
    }
    // A click the stop cut short between press and release does not count.
    const auto clicks = [&] { return m_clicker->status().value(QStringLiteral("clicks")).toLongLong(); };
    QTRY_VERIFY2_WITH_TIMEOUT(clicks() == made || clicks() == made - 1, qPrintable(QStringLiteral("%1 of %2").arg(clicks()).arg(made)), kWait);
    QCOMPARE(m_clicker->totalClicks(), clicks());
}

void TestClickEngine::holdsWithTheHotkey()
{
    openGame();
    setOptions({{"mode", "hold"}, {"cps", 40}});
    arm();
    desktop().pressKey(kF6, 0);
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 3, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    desktop().releaseKey(kF6);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("armed"), kWait);
    QCOMPARE(stopReason(), QStringLiteral("user"));

    // Behind a game with higher rights the key never reads as down: clicking stops at once.
    desktop().setProcessElevated(m_gamePid, true);
    desktop().clearSyntheticInput();
    desktop().pressKey(kF6, 0);
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), QStringLiteral("elevated"), kWait);
    QCOMPARE(presses(), 0);
    desktop().releaseKey(kF6);
}

void TestClickEngine::mouseButtonHotkey()
{
    openGame();
    QCOMPARE(m_clicker->setHotkeyMouse(Qt::BackButton), QString());
    arm();
    QVERIFY(desktop().registeredHotkeys().isEmpty()); // polled, so the game keeps the button
    desktop().setKeyDown(5, true);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    // Holding it does not repeat: the engine reads it held a few times more.
    const quint64 held = desktop().keyStateReads(5);
    QTRY_VERIFY_WITH_TIMEOUT(desktop().keyStateReads(5) >= held + 3, kWait);
    QCOMPARE(state(), QStringLiteral("running"));
    // The user lets the button go and clicks it again once the engine has seen it up, as quickly
    // as a hand does.
    desktop().setKeyDown(5, false);
    const quint64 released = desktop().keyStateReads(5);
    QTRY_VERIFY_WITH_TIMEOUT(desktop().keyStateReads(5) > released, kWait);
    desktop().setKeyDown(5, true);
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), QStringLiteral("user"), kWait);
    desktop().setKeyDown(5, false);
}

void TestClickEngine::stopRules_data()
{
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("clicks");

    QTest::newRow("one click") << QVariantMap{{"stopMode", "clicks"}, {"stopClicks", 1}} << "clicks" << 1;
    QTest::newRow("twelve double clicks")
        << QVariantMap{{"stopMode", "clicks"}, {"stopClicks", 12}, {"cps", 100}, {"clickType", "double"}, {"pressMs", 0}}
        << "clicks" << 24;
    QTest::newRow("one second") << QVariantMap{{"stopMode", "time"}, {"stopSeconds", 1}, {"cps", 2}} << "time" << -1;
}

void TestClickEngine::stopRules()
{
    QFETCH(QVariantMap, options);
    QFETCH(QString, reason);
    QFETCH(int, clicks);
    openGame();
    setOptions(options);
    arm();
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), reason, kWait);
    QCOMPARE(state(), QStringLiteral("armed"));
    if (clicks >= 0) {
        QCOMPARE(presses(), clicks);
    } else {
        // Two clicks a second for one second: the stop comes at the set moment, before the click
        // that would fall on it.
        QVERIFY2(presses() >= 1 && presses() <= 2, qPrintable(QString::number(presses())));
        const double elapsed = m_clicker->status().value(QStringLiteral("elapsedMs")).toDouble();
        QVERIFY2(elapsed >= 1000 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    }
}

void TestClickEngine::heldButtonIsReleased_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("disarming") << "disarm";
    QTest::newRow("the hotkey") << "hotkey";
    QTest::newRow("the failsafe corner") << "corner";
    QTest::newRow("a new hotkey") << "newHotkey";
    QTest::newRow("a new rate") << "newRate";
    QTest::newRow("quitting") << "quit";
}

void TestClickEngine::heldButtonIsReleased()
{
    QFETCH(QString, how);
    openGame();
    // Half a second down in every second.
    setOptions({{"cps", 1}, {"pressMs", 500}});
    arm();
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(lastEventIsPress(), kWait);
    QVERIFY(desktop().syntheticButtonHeld());
    if (how == QLatin1String("disarm")) {
        m_clicker->setArmed(false);
    } else if (how == QLatin1String("hotkey")) {
        pressHotkey();
    } else if (how == QLatin1String("corner")) {
        desktop().moveCursor({0, 0});
    } else if (how == QLatin1String("newHotkey")) {
        QCOMPARE(m_clicker->setHotkeyFromQt(Qt::Key_F8, Qt::NoModifier), QString());
    } else if (how == QLatin1String("newRate")) {
        setOptions({{"cps", 0.5}});
    } else {
        m_clicker.reset();
    }
    // The press's own release was cancelled with the clicking: only the stop lets the button go.
    QTRY_VERIFY_WITH_TIMEOUT(!desktop().syntheticButtonHeld(), kWait);
    QCOMPARE(desktop().syntheticInput().last().flags, platform::MouseEventFlag::LeftUp);
}

void TestClickEngine::failsafeCorner()
{
    // Two screens side by side: the top-left of the right one is no corner of the desktop.
    desktop().setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, false}});
    openGame();
    setOptions({{"cps", 50}});
    arm();
    desktop().moveCursor({1921, 1});
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 5, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    desktop().moveCursor({2, 2});
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), QStringLiteral("failsafe"), kWait);
    // From the corner, clicking stops again before its first press.
    desktop().clearSyntheticInput();
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->status().value(QStringLiteral("clicks")).toInt(), 0, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), QStringLiteral("failsafe"), kWait);
    QCOMPARE(presses(), 0);
}

void TestClickEngine::ownWindowPauses()
{
    const platform::WindowHandle game = openGame();
    setOptions({{"cps", 50}});
    arm();
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 3, kWait);
    desktop().setForegroundWindow(desktop().addWindow(
        {0, platform::HostProcesses::currentProcessId(), true, false, {100, 100, 900, 700}, 0, false, QStringLiteral("Qt6QWindow"), 0}));
    QTRY_COMPARE_WITH_TIMEOUT(pauseReason(), QStringLiteral("pacefire"), kWait);
    QCOMPARE(state(), QStringLiteral("paused"));
    const int made = presses();
    QTest::qWait(200);
    QCOMPARE(presses(), made);
    desktop().setForegroundWindow(game);
    desktop().moveCursor({1500, 900}); // off the program's window
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(presses() > made, kWait);
}

void TestClickEngine::refusedInput_data()
{
    QTest::addColumn<bool>("elevatedGame");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the lock screen") << false << "blocked";
    QTest::newRow("a game with higher rights") << true << "elevated";
}

void TestClickEngine::refusedInput()
{
    QFETCH(bool, elevatedGame);
    openGame();
    if (elevatedGame)
        desktop().setProcessElevated(m_gamePid, true);
    else
        desktop().setInputBlocked(true);
    arm();
    pressHotkey();
    QFETCH(QString, reason);
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), reason, kWait);
    // Not one event reached the input stream.
    QCOMPARE(desktop().syntheticInputCount(), quint64(0));
}

void TestClickEngine::reachesElevatedWindowOnlyWhenElevated()
{
    m_machine->setElevated(true);
    openGame();
    desktop().setProcessElevated(m_gamePid, true);
    setOptions({{"cps", 50}});
    arm();
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 3, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    // Nothing is out of reach for a program with the same rights.
    QCOMPARE(m_clicker->status().value(QStringLiteral("targetElevated")).toBool(), false);
    pressHotkey();
}

void TestClickEngine::lockedTarget()
{
    const platform::WindowHandle other = openGame(QStringLiteral("browser.exe"), false);
    const platform::WindowHandle game = openGame();
    const quint32 gamePid = m_gamePid;
    setOptions({{"cps", 50}, {"lockWindow", true}});
    arm();
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    QCOMPARE(m_clicker->status().value(QStringLiteral("targetName")).toString(), QStringLiteral("arena.exe"));
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 3, kWait);

    desktop().setForegroundWindow(other);
    QTRY_COMPARE_WITH_TIMEOUT(pauseReason(), QStringLiteral("otherWindow"), kWait);
    const int made = presses();
    QTest::qWait(200);
    QCOMPARE(presses(), made);
    desktop().setForegroundWindow(game);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);

    desktop().removeWindow(game);
    desktop().setForegroundWindow(other);
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), QStringLiteral("windowClosed"), kWait);

    // Started with a window of the shell in front, the target is the window that stays in front
    // for 300 ms.
    const platform::WindowHandle taskbar = desktop().addWindow(
        {0, gamePid, true, false, {0, 1040, 1920, 1080}, 0, false, QStringLiteral("Shell_TrayWnd"), 0});
    desktop().setForegroundWindow(taskbar);
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(pauseReason(), QStringLiteral("otherWindow"), kWait);
    QCOMPARE(m_clicker->status().value(QStringLiteral("targetName")).toString(), QString());
    desktop().setForegroundWindow(other);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    QCOMPARE(m_clicker->status().value(QStringLiteral("targetName")).toString(), QStringLiteral("browser.exe"));
    pressHotkey();
}

void TestClickEngine::fixedPoint()
{
    openGame();
    setOptions({{"cps", 50}, {"position", "fixed"}});
    // Without a captured point the engine clicks at the cursor.
    arm();
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 2, kWait);
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("armed"), kWait);
    QCOMPARE(desktop().syntheticInput().last().cursor, (platform::ScreenPoint{960, 540}));
    m_clicker->setArmed(false);

    // A point on a monitor that was unplugged.
    desktop().moveCursor({5000, 500});
    QCOMPARE(m_clicker->capturePoint(QStringLiteral("fixed")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->config().value(QStringLiteral("fixedX")).toInt(), 5000, kWait);
    desktop().moveCursor({960, 540});
    desktop().clearSyntheticInput();
    arm();
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), QStringLiteral("offscreen"), kWait);
    QCOMPARE(presses(), 0);
}

void TestClickEngine::mouseMovedPauses()
{
    openGame();
    desktop().moveCursor({500, 400});
    QCOMPARE(m_clicker->capturePoint(QStringLiteral("fixed")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->captureTarget(), QString(), kWait);
    desktop().moveCursor({900, 900});
    setOptions({{"cps", 50}});
    arm();
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 3, kWait);
    QCOMPARE(desktop().syntheticInput().last().cursor, (platform::ScreenPoint{500, 400}));
    // The user takes the mouse 7 px away: clicking waits until it rests for half a second.
    desktop().moveCursor({507, 400});
    QTRY_COMPARE_WITH_TIMEOUT(pauseReason(), QStringLiteral("mouseMoved"), kWait);
    const int made = presses();
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(presses() > made, kWait);
    QCOMPARE(desktop().syntheticInput().last().cursor, (platform::ScreenPoint{500, 400}));
    pressHotkey();
}

void TestClickEngine::captureWhileClicking()
{
    openGame();
    setOptions({{"cps", 50}});
    arm();
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 3, kWait);
    desktop().moveCursor({300, 200});
    QCOMPARE(m_clicker->capturePoint(QStringLiteral("fixed")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(pauseReason(), QStringLiteral("capturing"), kWait);
    // Once the point is taken, clicking goes on there.
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(desktop().syntheticInput().last().cursor, (platform::ScreenPoint{300, 200}), kWait);
    pressHotkey();
}

void TestClickEngine::configurationWhileClicking()
{
    openGame();
    setOptions({{"cps", 20}});
    arm();
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 2, kWait);
    // A new rate reaches the running engine without stopping it.
    setOptions({{"cps", 100}, {"button", "right"}});
    // At 100 clicks a second the button is down nearly all the time: look for a right click
    // anywhere in the log, not only as the last event.
    const auto rightClicked = [this] {
        const auto log = desktop().syntheticInput();
        return std::any_of(log.cbegin(), log.cend(), [](const auto &event) { return event.flags == platform::MouseEventFlag::RightUp; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(rightClicked(), kWait);
    // The status is published on a timer of its own: read the first one published after the
    // right click.
    QSignalSpy published(m_clicker.get(), &AutoClicker::statusChanged);
    QTRY_VERIFY_WITH_TIMEOUT(published.count() > 0, kWait);
    QCOMPARE(state(), QStringLiteral("running"));
    QCOMPARE(stopReason(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(m_clicker->status().value(QStringLiteral("cps")).toDouble() > 30, kWait);
    // A new hotkey stops the clicking and is the one that starts it again.
    QCOMPARE(m_clicker->setHotkeyFromQt(Qt::Key_K, Qt::ControlModifier), QString());
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), QStringLiteral("user"), kWait);
    const auto onlyControlK = [this] {
        const auto hotkeys = desktop().registeredHotkeys();
        return hotkeys.size() == 1 && hotkeys.first().virtualKey == 0x4B
            && hotkeys.first().modifiers == (platform::HotkeyModifier::Control | platform::HotkeyModifier::NoRepeat);
    };
    QTRY_VERIFY_WITH_TIMEOUT(onlyControlK(), kWait);
    // The old key reaches nobody.
    QVERIFY(!desktop().pressKey(kF6, 0));
    desktop().releaseKey(kF6);
    QCOMPARE(state(), QStringLiteral("armed"));
    desktop().pressKey(0x4B, platform::HotkeyModifier::Control);
    desktop().releaseKey(0x4B);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("running"), kWait);
    desktop().pressKey(0x4B, platform::HotkeyModifier::Control);
    desktop().releaseKey(0x4B);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("armed"), kWait);
}

void TestClickEngine::failedStarts_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("times");
    QTest::newRow("the system refuses the thread") << "startThread" << "PacefireAutoClicker" << 1;
    QTest::newRow("no message window") << "createWindow" << "PacefireAutoClicker" << 1;
    QTest::newRow("no timer of either kind") << "createTimer" << "" << 2;
}

void TestClickEngine::failedStarts()
{
    QFETCH(QString, op);
    QFETCH(QString, target);
    QFETCH(int, times);
    const QString facility = op == QLatin1String("startThread") ? QStringLiteral("process") : QStringLiteral("desktop");
    m_machine->sim().faults().add({facility, op, target, 8, 0, 0, {}, {}, times});
    m_clicker->setArmed(true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_clicker->armed(), kWait);
    QCOMPARE(state(), QStringLiteral("off"));
    QCOMPARE(stopReason(), QStringLiteral("failed"));
    QVERIFY(desktop().messageWindowClasses().isEmpty());
    // The next arming works.
    arm();
    QCOMPARE(stopReason(), QString());
}

void TestClickEngine::takenHotkey()
{
    desktop().takeHotkey(0, kF6);
    m_clicker->setArmed(true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_clicker->armed(), kWait);
    QCOMPARE(stopReason(), QStringLiteral("hotkeyTaken"));
    QVERIFY(desktop().messageWindowClasses().isEmpty());
    // A new hotkey may be free: the failure is no longer shown.
    QCOMPARE(m_clicker->setHotkeyFromQt(Qt::Key_F7, Qt::NoModifier), QString());
    QCOMPARE(stopReason(), QString());
    arm();
}

void TestClickEngine::timerPeriodOnlyWhileClicking()
{
    m_machine->sim().faults().add({QStringLiteral("desktop"), QStringLiteral("createTimer"), QStringLiteral("highResolution"), 50, 0, 0, {}, {}, 1});
    openGame();
    setOptions({{"cps", 50}});
    arm();
    QCOMPARE(desktop().timerPeriodRaisedCount(), 0);
    pressHotkey();
    QTRY_VERIFY_WITH_TIMEOUT(presses() >= 3, kWait);
    QCOMPARE(desktop().timerPeriodRaisedCount(), 1);
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(desktop().timerPeriodRaisedCount(), 0, kWait);
}

void TestClickEngine::clickTotalSurvivesRestart()
{
    openGame();
    // Long enough for the status to see it running.
    setOptions({{"stopMode", "clicks"}, {"stopClicks", 30}, {"cps", 100}});
    arm();
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(stopReason(), QStringLiteral("clicks"), kWait);
    // Saved when the clicking stopped, before any disarming.
    QTRY_COMPARE_WITH_TIMEOUT(
        SettingsFile(settingsStorePath()).value(QStringLiteral("autoClicker/totalClicks")).toLongLong(), 30LL, kWait);
    QCOMPARE(m_clicker->totalClicks(), 30LL);
    pressHotkey();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->totalClicks(), 60LL, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("armed"), kWait);
    m_clicker.reset();
    m_clicker = std::make_unique<AutoClicker>();
    QCOMPARE(m_clicker->totalClicks(), 60LL);
    QCOMPARE(m_clicker->status().value(QStringLiteral("state")).toString(), QStringLiteral("off"));
}

QTEST_GUILESS_MAIN(TestClickEngine)
#include "tst_clickengine.moc"
