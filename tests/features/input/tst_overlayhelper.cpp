#include "platform/sim/SimMachine.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/TestMachine.h"
#include "features/input/OverlayWindowHelper.h"
#include "features/input/SettingsStore.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// The floating frame-rate window's native side on a real Qt window (the offscreen platform,
// configured with two screens: 1280×720 at 100 % and 1280×720 logical at 150 % to its right):
// placement in physical pixels, the click-through lock and its Ctrl+Shift+F12 hotkey delivered by
// the simulated desktop, dragging with the desktop's cursor and button, opacity and the debug
// trace.
class TestOverlayHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultPosition_data();
    void defaultPosition();
    void savedPosition_data();
    void savedPosition();
    void resetPosition();
    void lockMakesItClickThrough();
    void hotkeyWhileShown();
    void takenHotkey();
    void dragFollowsTheCursor();
    void dragAcrossScreens();
    void lockingEndsADrag();
    void dragWithoutButtonState();
    void pulledBackOnScreen();
    void opacity_data();
    void opacity();
    void storedSettings_data();
    void storedSettings();
    void debugTrace_data();
    void debugTrace();
    void overlayDestroyedOrHelperGone();

private:
    platform::sim::SimDesktop &desktop() { return m_machine->sim().simDesktop(); }
    QScreen *screen(int index) const { return QGuiApplication::screens().at(index); }
    // Prepares and shows the overlay as the floating window does.
    void show();
    SettingsFile settings() const { return SettingsFile(settingsStorePath()); }

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<QWindow> m_anchor;
    std::unique_ptr<QWindow> m_overlay;
    std::unique_ptr<OverlayWindowHelper> m_helper;
};

namespace {

constexpr quint32 kF12 = 0x7B;
constexpr quint32 kCtrlShift = platform::HotkeyModifier::Control | platform::HotkeyModifier::Shift;
constexpr int kLeftButton = 1;
constexpr int kWait = 10000;

QStringList s_trace;

void collectTrace(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && message.startsWith(QLatin1String("[overlay]")))
        s_trace << message;
}

} // namespace

void TestOverlayHelper::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(screen(1)->devicePixelRatio(), 1.5);
}

void TestOverlayHelper::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_anchor = std::make_unique<QWindow>();
    m_anchor->setGeometry(100, 100, 800, 500);
    m_overlay = std::make_unique<QWindow>();
    m_overlay->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    m_overlay->resize(250, 52);
    m_helper = std::make_unique<OverlayWindowHelper>();
    m_helper->attach(m_overlay.get(), m_anchor.get());
}

void TestOverlayHelper::cleanup()
{
    m_helper.reset();
    m_overlay.reset();
    m_anchor.reset();
    if (m_machine)
        QVERIFY(desktop().registeredHotkeys().isEmpty());
    m_machine.reset();
    qunsetenv("PACEFIRE_OVERLAY_DEBUG");
}

void TestOverlayHelper::show()
{
    m_helper->prepareShow();
    m_overlay->setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_overlay->isExposed(), kWait);
}

void TestOverlayHelper::defaultPosition_data()
{
    QTest::addColumn<int>("anchorScreen");
    QTest::addColumn<QPoint>("logical");
    QTest::addColumn<QRect>("physical");

    // 24 logical pixels from the work area's bottom-right corner: 36 physical pixels at 150 %.
    QTest::newRow("100 % screen") << 0 << QPoint(1006, 644) << QRect(1006, 644, 250, 52);
    QTest::newRow("150 % screen") << 1 << QPoint(2286, 644) << QRect(2789, 966, 375, 78);
}

void TestOverlayHelper::defaultPosition()
{
    QFETCH(int, anchorScreen);
    m_anchor->setScreen(screen(anchorScreen));
    show();
    QTEST(m_overlay->position(), "logical");
    QTEST(m_helper->nativeState().value(QStringLiteral("rect")).toRect(), "physical");
}

void TestOverlayHelper::savedPosition_data()
{
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QPoint>("logical");
    QTest::newRow("on the first screen") << QPoint(40, 30) << QPoint(40, 30);
    QTest::newRow("on the scaled screen") << QPoint(1580, 300) << QPoint(1480, 200);
    QTest::newRow("half off the first screen is pulled in") << QPoint(1100, 30) << QPoint(1030, 30);
    QTest::newRow("on a screen that is gone") << QPoint(5000, 300) << QPoint(1006, 644);
}

void TestOverlayHelper::savedPosition()
{
    QFETCH(QPoint, saved);
    SettingsFile stored = settings();
    stored.setValue(QStringLiteral("fpsOverlay/x"), saved.x());
    stored.setValue(QStringLiteral("fpsOverlay/y"), saved.y());
    stored.sync();
    show();
    QTEST(m_overlay->position(), "logical");
}

void TestOverlayHelper::resetPosition()
{
    SettingsFile stored = settings();
    stored.setValue(QStringLiteral("fpsOverlay/x"), 40);
    stored.setValue(QStringLiteral("fpsOverlay/y"), 30);
    stored.sync();
    show();
    QCOMPARE(m_overlay->position(), QPoint(40, 30));
    m_helper->resetPosition();
    QCOMPARE(m_overlay->position(), QPoint(1006, 644));
    QVERIFY(!settings().contains(QStringLiteral("fpsOverlay/x")));
    QVERIFY(!settings().contains(QStringLiteral("fpsOverlay/y")));
}

void TestOverlayHelper::lockMakesItClickThrough()
{
    show();
    QVariantMap state = m_helper->nativeState();
    QVERIFY(state.value(QStringLiteral("hasWindow")).toBool());
    QVERIFY(state.value(QStringLiteral("noActivate")).toBool());
    QVERIFY(state.value(QStringLiteral("toolWindow")).toBool());
    QVERIFY(state.value(QStringLiteral("topmost")).toBool());
    QVERIFY(!state.value(QStringLiteral("appWindow")).toBool());
    QVERIFY(!state.value(QStringLiteral("transparent")).toBool());
    QVERIFY(!state.value(QStringLiteral("owned")).toBool());
    QVERIFY(!m_overlay->flags().testFlag(Qt::WindowTransparentForInput));

    QSignalSpy locked(m_helper.get(), &OverlayWindowHelper::lockedChanged);
    m_helper->setLocked(true);
    QCOMPARE(locked.count(), 1);
    QVERIFY(m_overlay->flags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(m_overlay->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_overlay->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    state = m_helper->nativeState();
    QVERIFY(state.value(QStringLiteral("transparent")).toBool());
    QVERIFY(state.value(QStringLiteral("layered")).toBool());
    QCOMPARE(state.value(QStringLiteral("exStyle")).toString(), QStringLiteral("80800a8"));
    QVERIFY(settings().value(QStringLiteral("fpsOverlay/locked")).toBool());
    m_helper->setLocked(true);
    QCOMPARE(locked.count(), 1);

    m_helper->setLocked(false);
    QVERIFY(!m_overlay->flags().testFlag(Qt::WindowTransparentForInput));
    state = m_helper->nativeState();
    QVERIFY(!state.value(QStringLiteral("transparent")).toBool());
    QVERIFY(state.value(QStringLiteral("layered")).toBool());
    QVERIFY(!settings().value(QStringLiteral("fpsOverlay/locked")).toBool());
}

void TestOverlayHelper::hotkeyWhileShown()
{
    QSignalSpy registered(m_helper.get(), &OverlayWindowHelper::hotkeyRegisteredChanged);
    show();
    QVERIFY(m_helper->hotkeyRegistered());
    QCOMPARE(registered.count(), 1);
    const auto hotkeys = desktop().registeredHotkeys();
    QCOMPARE(hotkeys.size(), 1);
    QCOMPARE(hotkeys.first().window, platform::WindowHandle(m_overlay->winId()));
    QCOMPARE(hotkeys.first().id, OverlayWindowHelper::kHotkeyId);
    QCOMPARE(hotkeys.first().modifiers, kCtrlShift | platform::HotkeyModifier::NoRepeat);
    QCOMPARE(hotkeys.first().virtualKey, kF12);

    QVERIFY(desktop().pressKey(kF12, kCtrlShift));
    QTRY_VERIFY_WITH_TIMEOUT(m_helper->locked(), kWait);
    QVERIFY(!desktop().pressKey(kF12, kCtrlShift)); // held down: no repeat
    desktop().releaseKey(kF12);
    QVERIFY(settings().value(QStringLiteral("fpsOverlay/locked")).toBool());
    QVERIFY(!desktop().pressKey(kF12, platform::HotkeyModifier::Control));
    desktop().releaseKey(kF12);
    QVERIFY(desktop().pressKey(kF12, kCtrlShift));
    desktop().releaseKey(kF12);
    QTRY_VERIFY_WITH_TIMEOUT(!m_helper->locked(), kWait);

    // Hidden, the combination is free for other programs.
    m_overlay->setVisible(false);
    QVERIFY(!m_helper->hotkeyRegistered());
    QVERIFY(desktop().registeredHotkeys().isEmpty());
    QVERIFY(!desktop().pressKey(kF12, kCtrlShift));
    desktop().releaseKey(kF12);
    QTest::qWait(50);
    QVERIFY(!m_helper->locked());
    show();
    QVERIFY(m_helper->hotkeyRegistered());
}

void TestOverlayHelper::takenHotkey()
{
    desktop().takeHotkey(kCtrlShift, kF12);
    QSignalSpy registered(m_helper.get(), &OverlayWindowHelper::hotkeyRegisteredChanged);
    show();
    QVERIFY(!m_helper->hotkeyRegistered());
    QCOMPARE(registered.count(), 0);
    QVERIFY(desktop().registeredHotkeys().isEmpty());
}

void TestOverlayHelper::dragFollowsTheCursor()
{
    show();
    QCOMPARE(m_overlay->position(), QPoint(1006, 644));
    desktop().moveCursor({1010, 650});
    desktop().setKeyDown(kLeftButton, true);
    QSignalSpy dragging(m_helper.get(), &OverlayWindowHelper::draggingChanged);
    m_helper->beginDrag();
    QVERIFY(m_helper->dragging());
    desktop().moveCursor({510, 300});
    // The overlay follows on its own, as it must while a game holds the mouse messages.
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->position(), QPoint(506, 294), kWait);
    desktop().setKeyDown(kLeftButton, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_helper->dragging(), kWait);
    QCOMPARE(dragging.count(), 2);
    QCOMPARE(settings().value(QStringLiteral("fpsOverlay/x")).toInt(), 506);
    QCOMPARE(settings().value(QStringLiteral("fpsOverlay/y")).toInt(), 294);

    // With the buttons swapped, the right button is the one that drags.
    desktop().setMouseButtonsSwapped(true);
    desktop().setKeyDown(2, true);
    m_helper->beginDrag();
    desktop().moveCursor({600, 300});
    m_helper->dragMove();
    QCOMPARE(m_overlay->position(), QPoint(596, 294));
    m_helper->endDrag();
    desktop().setKeyDown(2, false);
    QCOMPARE(settings().value(QStringLiteral("fpsOverlay/x")).toInt(), 596);
}

void TestOverlayHelper::dragAcrossScreens()
{
    show();
    desktop().moveCursor({1010, 650});
    desktop().setKeyDown(kLeftButton, true);
    m_helper->beginDrag();
    // Onto the 150 % screen: the physical top-left keeps its offset from the cursor.
    desktop().moveCursor({1500, 300});
    m_helper->dragMove();
    QCOMPARE(m_overlay->position(), QPoint(1424, 196));
    QCOMPARE(m_helper->nativeState().value(QStringLiteral("rect")).toRect(), QRect(1496, 294, 375, 78));
    // Past the last screen's edge, it stays inside the monitor it is centred on.
    desktop().moveCursor({3300, 1070});
    m_helper->dragMove();
    QCOMPARE(m_helper->nativeState().value(QStringLiteral("rect")).toRect(), QRect(2825, 1002, 375, 78));
    m_helper->endDrag();
    desktop().setKeyDown(kLeftButton, false);
    QCOMPARE(settings().value(QStringLiteral("fpsOverlay/x")).toInt(), 2825);
    QCOMPARE(settings().value(QStringLiteral("fpsOverlay/y")).toInt(), 1002);
}

void TestOverlayHelper::lockingEndsADrag()
{
    show();
    desktop().moveCursor({1010, 650});
    desktop().setKeyDown(kLeftButton, true);
    m_helper->beginDrag();
    desktop().moveCursor({210, 150});
    m_helper->setLocked(true);
    QVERIFY(!m_helper->dragging());
    QCOMPARE(m_overlay->position(), QPoint(206, 144));
    QCOMPARE(settings().value(QStringLiteral("fpsOverlay/x")).toInt(), 206);
    // Locked, nothing drags.
    m_helper->beginDrag();
    QVERIFY(!m_helper->dragging());
    desktop().setKeyDown(kLeftButton, false);
}

void TestOverlayHelper::dragWithoutButtonState()
{
    show();
    desktop().moveCursor({1010, 650});
    m_helper->beginDrag(); // the button does not read as pressed
    QVERIFY(m_helper->dragging());
    QTest::qWait(300);
    QVERIFY(m_helper->dragging());
    // The cursor leaves the overlay where it cannot follow, past the screens' left edge, and
    // stays out for a second.
    desktop().moveCursor({-400, 650});
    QTRY_VERIFY_WITH_TIMEOUT(!m_helper->dragging(), kWait);
    QCOMPARE(m_overlay->position().x(), 0);
}

void TestOverlayHelper::pulledBackOnScreen()
{
    show();
    m_overlay->setPosition(500, 690);
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->position(), QPoint(500, 668), kWait);
}

void TestOverlayHelper::opacity_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("0.1 is raised to 0.3") << 0.1 << 0.3;
    QTest::newRow("2 is lowered to 1") << 2.0 << 1.0;
    QTest::newRow("not a number") << std::nan("") << 0.3;
    QTest::newRow("0.55") << 0.55 << 0.55;
}

void TestOverlayHelper::opacity()
{
    QFETCH(double, value);
    QFETCH(double, stored);
    QSignalSpy changed(m_helper.get(), &OverlayWindowHelper::opacityChanged);
    m_helper->setOpacity(value);
    QCOMPARE(m_helper->opacity(), stored);
    QCOMPARE(changed.count(), stored == 1.0 ? 0 : 1);
    m_helper->setOpacity(stored);
    QCOMPARE(changed.count(), stored == 1.0 ? 0 : 1);
    QCOMPARE(settings().value(QStringLiteral("fpsOverlay/opacity"), 1.0).toDouble(), stored);
}

void TestOverlayHelper::storedSettings_data()
{
    QTest::addColumn<QVariant>("opacity");
    QTest::addColumn<double>("read");
    QTest::newRow("none") << QVariant() << 1.0;
    QTest::newRow("0.7") << QVariant(0.7) << 0.7;
    QTest::newRow("above 1") << QVariant(4) << 1.0;
    QTest::newRow("below 0.3") << QVariant(0.05) << 0.3;
    QTest::newRow("not a number") << QVariant(QStringLiteral("dim")) << 0.3;
}

void TestOverlayHelper::storedSettings()
{
    QFETCH(QVariant, opacity);
    SettingsFile stored = settings();
    if (opacity.isValid())
        stored.setValue(QStringLiteral("fpsOverlay/opacity"), opacity);
    stored.setValue(QStringLiteral("fpsOverlay/locked"), true);
    stored.sync();
    m_helper = std::make_unique<OverlayWindowHelper>();
    QTEST(m_helper->opacity(), "read");
    QVERIFY(m_helper->locked());
    m_helper->attach(m_overlay.get(), m_anchor.get());
    show();
    QVERIFY(m_overlay->flags().testFlag(Qt::WindowTransparentForInput));
}

void TestOverlayHelper::debugTrace_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("traced");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("7") << QByteArray("7") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("-1") << QByteArray("-1") << false;
    QTest::newRow("not a number") << QByteArray("yes") << false;
    QTest::newRow("unset") << QByteArray() << false;
}

void TestOverlayHelper::debugTrace()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, traced);
    if (!value.isNull())
        qputenv("PACEFIRE_OVERLAY_DEBUG", value);
    m_helper = std::make_unique<OverlayWindowHelper>();
    m_helper->attach(m_overlay.get(), m_anchor.get());
    s_trace.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectTrace);
    show();
    m_helper->setLocked(true);
    m_helper->resetPosition();
    m_overlay->setVisible(false);
    qInstallMessageHandler(previous);
    if (!traced) {
        QCOMPARE(s_trace, QStringList());
        return;
    }
    QStringList events;
    for (const QString &line : std::as_const(s_trace))
        events << line.section(QLatin1Char(' '), 1, 1);
    QVERIFY2(events.contains(QStringLiteral("default")), qPrintable(s_trace.join(QLatin1Char('\n'))));
    QVERIFY(events.contains(QStringLiteral("shown")));
    QVERIFY(events.contains(QStringLiteral("locked")));
    QVERIFY(events.contains(QStringLiteral("hidden")));
    const QString locked = s_trace.filter(QStringLiteral("[overlay] locked ")).value(0);
    QVERIFY2(locked.startsWith(QStringLiteral("[overlay] locked locked true hotkey true exStyle 80800a8 noActivate true "
                                              "toolWindow true topmost true layered true transparent true owned false")),
             qPrintable(locked));
    QVERIFY(locked.contains(QStringLiteral(" rect 1006,644 250x52")));
}

void TestOverlayHelper::overlayDestroyedOrHelperGone()
{
    show();
    desktop().setKeyDown(kLeftButton, true);
    m_helper->beginDrag();
    QVERIFY(m_helper->dragging());
    m_overlay.reset();
    QVERIFY(!m_helper->dragging());
    QVERIFY(!m_helper->hotkeyRegistered());
    QVERIFY(desktop().registeredHotkeys().isEmpty());
    desktop().setKeyDown(kLeftButton, false);

    // The helper leaving takes the hotkey with it and hides the overlay.
    m_overlay = std::make_unique<QWindow>();
    m_overlay->setFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_overlay->resize(250, 52);
    m_helper->attach(m_overlay.get(), m_anchor.get());
    show();
    QVERIFY(m_helper->hotkeyRegistered());
    m_helper.reset();
    QVERIFY(!m_overlay->isVisible());
    QVERIFY(desktop().registeredHotkeys().isEmpty());
}

int main(int argc, char **argv)
{
    // Two screens side by side, the second at 150 %.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const auto screen = [](const char *name, int x, double dpr) {
        return QJsonObject{{"name", name}, {"x", x}, {"y", 0}, {"width", 1280}, {"height", 720},
                           {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", dpr}};
    };
    file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen("A", 0, 1.0), screen("B", 1280, 1.5)}}}).toJson());
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QGuiApplication app(argc, argv);
    TestOverlayHelper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_overlayhelper.moc"
