// The floating frame-rate window from the user's side, in two starts of the program on one
// simulated machine. In the first, the window shows over the main window with Ctrl+F12 while a
// measurement runs (the measurement itself stands in as running), stays on top and takes no
// focus; pressed and moved with the machine's mouse it follows the cursor and keeps the place
// where the button is let go; Ctrl+Shift+F12, delivered by the simulated desktop, locks it so that
// clicks pass through it. The second start shows it again where it was left, still locked, and
// the hotkey unlocks it. Under X11 the window system itself is asked: the window is kept above,
// refuses the input focus, and the pointer over a locked window reaches the window below.

#include "platform/Desktop.h"
#include "platform/sim/SimMachine.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/ProgramDriver.h"
#include "features/input/OverlayWindowHelper.h"
#include "features/input/SettingsStore.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr quint32 kF12 = 0x7B;
constexpr quint32 kCtrlShift = platform::HotkeyModifier::Control | platform::HotkeyModifier::Shift;
constexpr int kLeftButton = 1;
// Where the overlay is pressed: on its drag area, clear of the lock button at its right end.
const QPoint kPressAt(20, 20);
const QPoint kDragBy(-200, -150);

struct Drive
{
    ProgramDriver driver;
    QPoint pressedAt;
    QRect before;
};

platform::sim::SimDesktop &desktop()
{
    return ProgramDriver::machine().simDesktop();
}

OverlayWindowHelper *helper(Drive &d)
{
    return d.driver.contextObject<OverlayWindowHelper>("overlayHelper");
}

QQuickWindow *overlay(Drive &d)
{
    return qobject_cast<QQuickWindow *>(d.driver.part(QStringLiteral("fpsOverlayWindow")));
}

QRect physicalRect(Drive &d)
{
    return helper(d)->nativeState().value(QStringLiteral("rect")).toRect();
}

QPoint savedPosition()
{
    const SettingsFile settings(settingsStorePath());
    if (!settings.contains(QStringLiteral("fpsOverlay/x")))
        return QPoint(-1, -1);
    return QPoint(settings.value(QStringLiteral("fpsOverlay/x")).toInt(), settings.value(QStringLiteral("fpsOverlay/y")).toInt());
}

// ---- The X server's view, where the program runs under X11 ----

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

QList<quint32> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    QList<quint32> values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection(), xcb_get_property(connection(), 0, window, name, type, 0, 64), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool keptAbove(xcb_window_t window)
{
    return property(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM).contains(atom("_NET_WM_STATE_ABOVE"));
}

bool refusesFocus(xcb_window_t window)
{
    // WM_HINTS: flags, then the input hint when flag 1 (InputHint) is set.
    const QList<quint32> hints = property(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    return hints.size() >= 2 && (hints.at(0) & 1) && hints.at(1) == 0;
}

// The top-level window that receives the pointer at a point of the screen.
xcb_window_t windowUnderPointer(QPoint point)
{
    xcb_warp_pointer(connection(), XCB_NONE, rootWindow(), 0, 0, 0, 0, int16_t(point.x()), int16_t(point.y()));
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), rootWindow()), nullptr);
    const xcb_window_t child = reply ? reply->child : XCB_NONE;
    std::free(reply);
    return child;
}

// Whether the first window lies above the second in the stacking order.
bool stackedAbove(xcb_window_t upper, xcb_window_t lower)
{
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), rootWindow()), nullptr);
    if (!reply)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(reply);
    const QList<xcb_window_t> order(children, children + xcb_query_tree_children_length(reply));
    std::free(reply);
    return order.indexOf(upper) > order.indexOf(lower) && order.contains(lower);
}

// Locked or not, as the window system enforces it.
void checkClickThrough(Drive &d, bool locked)
{
    QQuickWindow *window = overlay(d);
    if (window->flags().testFlag(Qt::WindowTransparentForInput) != locked)
        d.driver.fail(QStringLiteral("the overlay's window is%1 transparent for input").arg(locked ? QStringLiteral(" not") : QString()));
    const QVariantMap state = helper(d)->nativeState();
    if (state.value(QStringLiteral("transparent")).toBool() != locked)
        d.driver.fail(QStringLiteral("the overlay's style says transparent %1").arg(state.value(QStringLiteral("transparent")).toBool()));
    if (!onX11())
        return;
    const bool reached = windowUnderPointer(window->geometry().center()) == xcb_window_t(window->winId());
    if (reached == locked)
        d.driver.fail(QStringLiteral("the pointer over the %1 overlay %2 it").arg(locked ? "locked" : "unlocked", reached ? "reaches" : "passes"));
}

// ---- Steps ----

void showOverlay(Drive &d)
{
    d.driver.addStep(QStringLiteral("Ctrl+F12 shows the frame-rate window while a measurement runs"), [&d] {
        if (d.driver.firstPoll()) {
            // The frame measurement itself is not built yet: the window takes it as running.
            d.driver.window()->setProperty("fpsMeasuring", true);
            QTest::keyClick(d.driver.window(), Qt::Key_F12, Qt::ControlModifier);
        }
        QQuickWindow *window = overlay(d);
        QQuickItem *dragArea = window ? ProgramDriver::findItem(window->contentItem(), QStringLiteral("dragArea")) : nullptr;
        return window && window->isVisible() && window->isExposed() && dragArea && dragArea->width() > 0 && helper(d)
            && helper(d)->hotkeyRegistered();
    });
    d.driver.addStep(QStringLiteral("it is a tool window kept on top that takes no focus"), [&d] {
        QQuickWindow *window = overlay(d);
        const QVariantMap state = helper(d)->nativeState();
        for (const char *key : {"noActivate", "toolWindow", "topmost"}) {
            if (!state.value(QString::fromLatin1(key)).toBool())
                d.driver.fail(QStringLiteral("the overlay is not %1").arg(QString::fromLatin1(key)));
        }
        if (state.value(QStringLiteral("appWindow")).toBool())
            d.driver.fail(QStringLiteral("the overlay shows in the taskbar"));
        if (onX11()) {
            const auto id = xcb_window_t(window->winId());
            if (!keptAbove(id))
                d.driver.fail(QStringLiteral("the window manager is not asked to keep the overlay above"));
            if (!refusesFocus(id))
                d.driver.fail(QStringLiteral("the overlay accepts the input focus"));
            if (!stackedAbove(id, xcb_window_t(d.driver.window()->winId())))
                d.driver.fail(QStringLiteral("the overlay is below the main window"));
        }
        return true;
    });
}

void firstStart(Drive &d)
{
    d.driver.addStartupSteps();
    showOverlay(d);
    d.driver.addStep(QStringLiteral("the overlay starts in the bottom-right corner, unlocked"), [&d] {
        if (helper(d)->locked())
            d.driver.fail(QStringLiteral("a new machine's overlay is locked"));
        checkClickThrough(d, false);
        const QRect screen = d.driver.window()->screen()->availableGeometry();
        const QRect rect = physicalRect(d);
        if (rect.right() + 1 + 24 != screen.right() + 1 || rect.bottom() + 1 + 24 != screen.bottom() + 1)
            d.driver.fail(QStringLiteral("the overlay starts at %1,%2").arg(rect.x()).arg(rect.y()));
        return true;
    });
    d.driver.addStep(QStringLiteral("pressed and moved with the mouse, the overlay follows the cursor"), [&d] {
        QQuickWindow *window = overlay(d);
        if (d.driver.firstPoll()) {
            d.before = physicalRect(d);
            d.pressedAt = d.before.topLeft() + kPressAt;
            desktop().moveCursor({d.pressedAt.x(), d.pressedAt.y()});
            desktop().setKeyDown(kLeftButton, true);
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, kPressAt);
            const QPoint to = d.pressedAt + kDragBy;
            desktop().moveCursor({to.x(), to.y()});
            QTest::mouseMove(window, kPressAt + QPoint(1, 1));
        }
        return helper(d)->dragging() && physicalRect(d).topLeft() == d.before.topLeft() + kDragBy;
    });
    d.driver.addStep(QStringLiteral("let go, it stays and keeps the place"), [&d] {
        if (d.driver.firstPoll()) {
            desktop().setKeyDown(kLeftButton, false);
            QTest::mouseRelease(overlay(d), Qt::LeftButton, Qt::NoModifier, kPressAt);
        }
        return !helper(d)->dragging() && savedPosition() == d.before.topLeft() + kDragBy
            && physicalRect(d).topLeft() == savedPosition();
    });
    d.driver.addStep(QStringLiteral("Ctrl+Shift+F12 from the desktop locks it: clicks pass through"), [&d] {
        if (d.driver.firstPoll()) {
            if (!desktop().pressKey(kF12, kCtrlShift))
                d.driver.fail(QStringLiteral("the desktop found no hotkey for Ctrl+Shift+F12"));
            desktop().releaseKey(kF12);
        }
        if (!helper(d)->locked())
            return false;
        checkClickThrough(d, true);
        QQuickItem *lockButton = ProgramDriver::findItem(overlay(d)->contentItem(), QStringLiteral("lockButton"));
        if (!lockButton || lockButton->property("look").toMap().value(QStringLiteral("icon")).toString() != QLatin1String("check"))
            d.driver.fail(QStringLiteral("the lock button does not show the lock"));
        return true;
    });
}

void secondStart(Drive &d)
{
    d.driver.addStartupSteps();
    showOverlay(d);
    d.driver.addStep(QStringLiteral("after the restart it is where it was left, still locked"), [&d] {
        const QPoint saved = savedPosition();
        if (saved == QPoint(-1, -1))
            d.driver.fail(QStringLiteral("no position was kept"));
        if (physicalRect(d).topLeft() != saved)
            d.driver.fail(QStringLiteral("the overlay came back at %1,%2, not %3,%4")
                              .arg(physicalRect(d).x()).arg(physicalRect(d).y()).arg(saved.x()).arg(saved.y()));
        if (!helper(d)->locked())
            d.driver.fail(QStringLiteral("the lock was not kept"));
        checkClickThrough(d, true);
        return true;
    });
    d.driver.addStep(QStringLiteral("Ctrl+Shift+F12 unlocks it again"), [&d] {
        if (d.driver.firstPoll()) {
            desktop().pressKey(kF12, kCtrlShift);
            desktop().releaseKey(kF12);
        }
        if (helper(d)->locked())
            return false;
        checkClickThrough(d, false);
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramDriver::driveTwoStarts<Drive>(
        argc, argv, firstStart,
        "PASS: the frame-rate window showed on top without focus, was dragged and locked from the desktop's hotkey",
        secondStart, "PASS: the frame-rate window came back where it was left, locked, and unlocked from the hotkey", 150000,
        "PASS: the frame-rate window's position and lock survived a restart");
}
