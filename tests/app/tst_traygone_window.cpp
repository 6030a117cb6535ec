// The real window on a virtual X display whose notification area comes and goes: an X client of
// the test's own (tray_owner) owns the tray selection as a desktop panel does and is killed as a
// crashing panel is. A window hidden in the tray when the area goes would be reachable by nothing
// (no icon, no second start in sight): it comes back by itself, mapped by the X server and in the
// normal state, never minimised where the taskbar that would give it back may have gone with the
// panel. Runs on a virtual X display (tst_traygone_window_x11).

#include "features/core/Backend.h"
#include "tests/support/ProgramDriver.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>

#include <xcb/xcb.h>

#include <memory>

namespace {

struct Drive
{
    ProgramDriver driver;
    // The notification area of the moment, and what it printed.
    std::unique_ptr<QProcess> panel;
    QByteArray panelOutput;
};

void startPanel(Drive &d)
{
    d.panelOutput.clear();
    d.panel = std::make_unique<QProcess>();
    d.panel->setProgram(QStringLiteral(TRAY_OWNER));
    d.panel->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    d.panel->start();
}

bool panelSaid(Drive &d, const QByteArray &word)
{
    if (d.panel)
        d.panelOutput += d.panel->readAllStandardOutput();
    return d.panelOutput.contains(word);
}

// Killed by its process id, as a panel that crashes: the X server destroys its window.
void crashPanel(Drive &d)
{
    d.panel->kill();
    d.panel->waitForFinished(kPatienceMs);
    d.panel.reset();
}

// How the X server itself holds the window: XCB_MAP_STATE_UNMAPPED, _UNVIEWABLE or _VIEWABLE.
int mapState(QWindow *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return -1;
    xcb_connection_t *connection = x11->connection();
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, xcb_window_t(window->winId())), nullptr);
    const int state = reply ? reply->map_state : -1;
    free(reply);
    return state;
}

void addSteps(Drive &d)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        d.driver.fail(QStringLiteral("the drive needs an X display, not %1").arg(QGuiApplication::platformName()));
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("a notification area appears and the icon docks in it"), [&d] {
        if (d.driver.firstPoll())
            startPanel(d);
        if (!panelSaid(d, "ready\n") || !d.driver.backend()->trayAvailable())
            return d.driver.waitingFor(QStringLiteral("the area and the program's word that it has one"));
        return panelSaid(d, "dock ") || d.driver.waitingFor(QStringLiteral("the icon docked"));
    });
    // One step from the close to the window's return: a hidden window draws no frame, which the
    // driver waits for before it polls a step.
    d.driver.addStep(QStringLiteral("the title bar's close hides the window in the tray; the tray's crash brings it back"), [&d] {
        QQuickWindow *window = d.driver.window();
        if (d.driver.firstPoll()) {
            if (!d.driver.backend()->minimizeToTray())
                d.driver.fail(QStringLiteral("the drive expects the setting to minimise to the tray"));
            d.driver.click(d.driver.item(QStringLiteral("titleCloseMa")));
        }
        if (d.panel) {
            if (window->isVisible() || mapState(window) != XCB_MAP_STATE_UNMAPPED)
                return d.driver.waitingFor(QStringLiteral("the window hidden in the tray"));
            crashPanel(d);
        }
        if (d.driver.backend()->trayAvailable())
            return d.driver.waitingFor(QStringLiteral("the program's word that the area went"));
        if (!window->isVisible() || (window->windowStates() & Qt::WindowMinimized) || mapState(window) != XCB_MAP_STATE_VIEWABLE)
            return d.driver.waitingFor(QStringLiteral("the window shown again, not minimised (visible %1, states %2, X map state %3)")
                                           .arg(window->isVisible())
                                           .arg(int(window->windowStates()))
                                           .arg(mapState(window)));
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "PASS: a window hidden in a tray that crashes comes back where the user can reach it");
}
