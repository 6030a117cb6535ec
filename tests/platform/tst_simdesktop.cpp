#include "platform/Win32Error.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/TestMachine.h"

#include <QTest>
#include <QThread>

#include <memory>

// The simulated desktop's input as the input tools rely on it: windows under a point, the cursor,
// keys behind a window of higher rights, hotkeys other programs hold, message-only windows with
// their timers and queues, raw-input streams stamped by the machine clock, and threads the system
// refuses.
class TestSimDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysOfTheWindowSystem_data();
    void keysOfTheWindowSystem();
    void windowUnderAPoint();
    void cursorStaysOnTheDesktop();
    void higherRightsHideTheKeys();
    void hotkeys();
    void messageWindowWaits();
    void rawInputStreams();
    void refusedThread();

private:
    platform::sim::SimDesktop &desktop() { return m_machine->sim().simDesktop(); }

    std::unique_ptr<TestMachine> m_machine;
};

void TestSimDesktop::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestSimDesktop::cleanup()
{
    m_machine.reset();
}

void TestSimDesktop::keysOfTheWindowSystem_data()
{
    QTest::addColumn<quint32>("nativeScanCode");
    QTest::addColumn<quint32>("virtualKey");
    // X11 numbers a key with its PC scan code + 8.
    QTest::newRow("1") << 10u << 0x31u;
    QTest::newRow("0") << 19u << 0x30u;
    QTest::newRow("Q") << 24u << 0x51u;
    QTest::newRow("A") << 38u << 0x41u;
    QTest::newRow("the key left of 1") << 49u << 0xC0u;
    QTest::newRow("Space") << 65u << 0x20u;
    QTest::newRow("F12") << 96u << 0x7Bu;
    QTest::newRow("no code") << 0u << 0u;
    QTest::newRow("beyond the keyboard's main block") << 300u << 0u;
}

void TestSimDesktop::keysOfTheWindowSystem()
{
    QFETCH(quint32, nativeScanCode);
    QTEST(desktop().virtualKeyFromScanCode(nativeScanCode), "virtualKey");
}

void TestSimDesktop::windowUnderAPoint()
{
    using namespace platform::ExStyle;
    const platform::WindowHandle game = desktop().addWindow({0, 4000, true, false, {0, 0, 1920, 1080}, 0, false, QStringLiteral("Game"), 0});
    const platform::WindowHandle overlay =
        desktop().addWindow({0, 4004, true, false, {0, 0, 400, 100}, 0, false, QStringLiteral("Overlay"), Layered | Transparent | ToolWindow});
    const platform::WindowHandle hidden = desktop().addWindow({0, 4008, false, false, {0, 0, 400, 400}, 0, false, QStringLiteral("Hidden"), 0});
    const platform::WindowHandle dialog = desktop().addWindow({0, 4000, true, false, {500, 500, 700, 600}, game, false, QStringLiteral("#32770"), 0});
    QCOMPARE(desktop().windowFromPoint({10, 10})->handle, game);
    QCOMPARE(desktop().windowFromPoint({550, 550})->handle, dialog);
    QCOMPARE(desktop().rootOwner(dialog), game);
    QVERIFY(!desktop().windowFromPoint({5000, 10}));
    QVERIFY(desktop().window(overlay)->toolWindow);
    QCOMPARE(desktop().window(hidden)->className, QStringLiteral("Hidden"));
    // Bringing a window to the front puts it on top.
    desktop().setForegroundWindow(game);
    QCOMPARE(desktop().windowFromPoint({550, 550})->handle, game);
    desktop().removeWindow(game);
    QVERIFY(!desktop().window(game));
    QCOMPARE(desktop().rootOwner(game), platform::WindowHandle(0));
}

void TestSimDesktop::cursorStaysOnTheDesktop()
{
    platform::ScreenPoint cursor;
    QVERIFY(desktop().cursorPos(&cursor));
    QCOMPARE(cursor, (platform::ScreenPoint{960, 540}));
    QVERIFY(desktop().setCursorPos({3000, -40}));
    QVERIFY(desktop().cursorPos(&cursor));
    QCOMPARE(cursor, (platform::ScreenPoint{1919, 0}));
    desktop().setInputBlocked(true);
    QVERIFY(!desktop().setCursorPos({10, 10}));
    QCOMPARE(desktop().sendInput({{platform::MouseEventFlag::LeftDown, 0}}), 0u);
    desktop().setInputBlocked(false);
    QCOMPARE(desktop().sendInput({{platform::MouseEventFlag::LeftDown, 0}}), 1u);
    QVERIFY(desktop().syntheticButtonHeld());
    QVERIFY(desktop().keyDown(1));
    QCOMPARE(desktop().sendInput({{platform::MouseEventFlag::LeftUp, 0}}), 1u);
    QVERIFY(!desktop().syntheticButtonHeld());
    QCOMPARE(desktop().syntheticInputCount(), quint64(2));
    m_machine->sim().faults().add({QStringLiteral("desktop"), QStringLiteral("cursorPos"), {}, 5, 0, 0, {}, {}, 1});
    QVERIFY(!desktop().cursorPos(&cursor));
    QVERIFY(desktop().cursorPos(&cursor));
}

void TestSimDesktop::higherRightsHideTheKeys()
{
    const platform::WindowHandle game = desktop().addWindow({0, 4000, true, false, {0, 0, 1920, 1080}, 0, false, QStringLiteral("Game"), 0});
    desktop().setForegroundWindow(game);
    desktop().setKeyDown(0x75, true);
    QVERIFY(desktop().keyDown(0x75));
    bool elevated = true;
    QCOMPARE(desktop().processElevation(4000, &elevated), platform::win32::Success);
    QVERIFY(!elevated);
    QCOMPARE(desktop().processElevation(0, &elevated), platform::win32::InvalidParameter);

    desktop().setProcessElevated(4000, true);
    QCOMPARE(desktop().processElevation(4000, &elevated), platform::win32::AccessDenied);
    QVERIFY(!desktop().keyDown(0x75));
    QCOMPARE(desktop().sendInput({{platform::MouseEventFlag::LeftDown, 0}}), 0u);
    m_machine->setElevated(true);
    QCOMPARE(desktop().processElevation(4000, &elevated), platform::win32::Success);
    QVERIFY(elevated);
    QVERIFY(desktop().keyDown(0x75));
}

void TestSimDesktop::hotkeys()
{
    using namespace platform::HotkeyModifier;
    desktop().takeHotkey(Control | Alt, 0x50);
    QCOMPARE(desktop().registerHotKey(0x500, 1, Control | Alt | NoRepeat, 0x50), platform::win32::HotkeyAlreadyRegistered);
    QCOMPARE(desktop().registerHotKey(0x500, 1, Control | NoRepeat, 0x50), platform::win32::Success);
    QCOMPARE(desktop().registerHotKey(0x502, 7, Control, 0x50), platform::win32::HotkeyAlreadyRegistered);
    // The same window and id take a new combination.
    QCOMPARE(desktop().registerHotKey(0x500, 1, Shift, 0x51), platform::win32::Success);
    QCOMPARE(desktop().registeredHotkeys().size(), 1);
    QVERIFY(!desktop().pressKey(0x50, Control));
    desktop().releaseKey(0x50);
    QVERIFY(desktop().unregisterHotKey(0x500, 1));
    QVERIFY(!desktop().unregisterHotKey(0x500, 1));
    QVERIFY(!desktop().pressKey(0x51, Shift));
}

void TestSimDesktop::messageWindowWaits()
{
    long error = 0;
    const std::unique_ptr<platform::MessageWindow> window = desktop().createMessageWindow(QStringLiteral("Probe"), &error);
    QVERIFY(window);
    QCOMPARE(desktop().messageWindowClasses(), QStringList{QStringLiteral("Probe")});
    QCOMPARE(window->wait(20), platform::WaitResult::Timeout);
    QCOMPARE(window->createTimer(), platform::TimerKind::HighResolution);
    platform::Clock &clock = m_machine->sim().simClock();
    const double start = clock.performanceCounterMs();
    window->setTimer(30);
    QCOMPARE(window->wait(-1), platform::WaitResult::Timer);
    QVERIFY(clock.performanceCounterMs() - start >= 30);
    window->setTimer(30);
    window->cancelTimer();
    QCOMPARE(window->wait(60), platform::WaitResult::Timeout);

    // A message posted from another thread wakes a wait without limit.
    QThread *poster = QThread::create([this, handle = window->handle()] {
        QThread::msleep(30);
        desktop().postMessage(handle, platform::WindowMessageId::App + 1, 0, 0);
    });
    poster->start();
    QCOMPARE(window->wait(-1), platform::WaitResult::Message);
    QCOMPARE(window->takeMessage()->message, platform::WindowMessageId::App + 1);
    QVERIFY(!window->takeMessage());
    poster->wait();
    delete poster;
    QVERIFY(!desktop().postMessage(0x1234, 1, 0, 0));

    QVERIFY(desktop().postMessage(window->handle(), 1, 0, 0));
    window->signal();
    QCOMPARE(window->wait(-1), platform::WaitResult::Signalled);
}

void TestSimDesktop::rawInputStreams()
{
    long error = 0;
    std::unique_ptr<platform::MessageWindow> window = desktop().createMessageWindow(QStringLiteral("Raw"), &error);
    // Reports before the registration go nowhere.
    desktop().addRawMouseStream(0xA1, 1000, 5);
    QTest::qWait(20);
    QCOMPARE(desktop().registerRawMouseInput(window->handle()), platform::win32::Success);
    QCOMPARE(desktop().rawInputTarget(), window->handle());
    QCOMPARE(window->wait(30), platform::WaitResult::Timeout);

    platform::Clock &clock = m_machine->sim().simClock();
    const double streamStart = clock.performanceCounterMs();
    desktop().addRawMouseStream(0xA1, 200, 10, 2, -1);
    QList<double> times;
    while (times.size() < 10 && window->wait(2000) == platform::WaitResult::Message) {
        while (const std::optional<platform::WindowMessage> message = window->takeMessage()) {
            QCOMPARE(message->message, platform::WindowMessageId::Input);
            platform::RawMouseReport report;
            QVERIFY(desktop().rawInputData(message->lParam, &report));
            QVERIFY(!desktop().rawInputData(message->lParam, &report)); // read once
            QCOMPARE(report.device, quint64(0xA1));
            QCOMPARE(report.lastX, 2);
            QCOMPARE(report.lastY, -1);
            times << clock.performanceCounterMs();
        }
    }
    QCOMPARE(times.size(), 10);
    // 200 reports a second arrive 5 ms apart, never early: the tenth 45 ms after the first.
    QVERIFY2(times.last() - streamStart >= 45, qPrintable(QString::number(times.last() - streamStart)));
    QCOMPARE(desktop().registerRawMouseInput(0), platform::win32::Success);
    QCOMPARE(desktop().rawInputTarget(), platform::WindowHandle(0));
    window.reset();
    QVERIFY(desktop().messageWindowClasses().isEmpty());
}

void TestSimDesktop::refusedThread()
{
    bool ran = false;
    std::unique_ptr<QThread> thread(QThread::create([&ran] { ran = true; }));
    thread->setObjectName(QStringLiteral("Worker"));
    m_machine->sim().faults().add({QStringLiteral("process"), QStringLiteral("startThread"), QStringLiteral("Worker"), 8, 0, 0, {}, {}, 1});
    QVERIFY(!m_machine->sim().processes().startThread(*thread, QThread::NormalPriority));
    QVERIFY(thread->wait(1000));
    QVERIFY(!ran);
    QVERIFY(m_machine->sim().processes().startThread(*thread, QThread::NormalPriority));
    QVERIFY(thread->wait(10000));
    QVERIFY(ran);
}

QTEST_GUILESS_MAIN(TestSimDesktop)
#include "tst_simdesktop.moc"
