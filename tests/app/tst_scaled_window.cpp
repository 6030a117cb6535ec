// The real window on a scaled screen of a real X server, as on a laptop at 125 % to 200 % or a
// full-HD screen at 150 % and 200 %: run under Xvfb with the screen's size (PACEFIRE_XVFB_SCREEN)
// and QT_SCALE_FACTOR set, with a taskbar along the screen's bottom edge that windows must leave
// free. The window opens inside the area the screen lets windows use, as the X server draws it in
// the screen's pixels, at its designed size where that fits and the area's size otherwise, its
// minimum no larger than the area and its title bar on screen; every page is shown and scrolled
// through a screenful at a time, and the layout inspector judges each view in both languages and
// both themes (a control beyond the screen's usable area is a finding); a window shown again from
// a place no screen shows comes back onto the screen. PACEFIRE_SCALED_PAGES (page numbers, comma
// separated) walks only those pages: the suite gives each screen's pages to several runs, which
// go side by side rather than one after the other.

#include "features/core/Backend.h"
#include "tests/support/ProgramDriver.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QSize kDesigned(1100, 680);
const QSize kDesignedMinimum(980, 620);
// The taskbar, in the screen's own pixels.
constexpr quint32 kTaskbarPixels = 48;

// The connection that tells the X server of the taskbar, also asked where it draws the window.
xcb_connection_t *g_connection = nullptr;

// What a desktop's panel tells windows: the area of the screen they may use, on the root window
// (_NET_WORKAREA), as a taskbar along the bottom edge does. The connection stays open while the
// program runs: a virtual X server resets, and forgets the property, once its last client goes.
xcb_connection_t *reserveTaskbar()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char *name = "_NET_WORKAREA";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (!atom) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const quint32 area[4] = {0, 0, screen->width_in_pixels, quint32(screen->height_in_pixels) - kTaskbarPixels};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_CARDINAL, 32, 4, area);
    free(atom);
    // A round trip: the property is set before the program asks for it.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return connection;
}

// The screenshots' prefix: the screen's size and its scale ("scaled-1366x768-150").
QString scaleName()
{
    return QStringLiteral("scaled-%1-%2")
        .arg(qEnvironmentVariable("PACEFIRE_XVFB_SCREEN"))
        .arg(qRound(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble() * 100));
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1 x %2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The screen's usable area in its own pixels, as the taskbar leaves it.
QRect deviceWorkArea()
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(g_connection)).data;
    return QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels - int(kTaskbarPixels));
}

// Where the X server draws the window, in the screen's pixels: what the user sees of it, which
// Qt's logical geometry gives only rounded. Empty while the server does not know the window.
QRect drawnOnScreen(QWindow *window)
{
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(g_connection, xcb_get_geometry(g_connection, id), nullptr);
    if (!geometry)
        return {};
    const xcb_window_t root = geometry->root;
    const QSize size(geometry->width, geometry->height);
    free(geometry);
    xcb_translate_coordinates_reply_t *place =
        xcb_translate_coordinates_reply(g_connection, xcb_translate_coordinates(g_connection, id, root, 0, 0), nullptr);
    if (!place)
        return {};
    const QRect drawn(QPoint(place->dst_x, place->dst_y), size);
    free(place);
    return drawn;
}

// The title bar, in the screen's coordinates.
QRect titleBarOnScreen(ProgramDriver &driver)
{
    QQuickItem *bar = driver.item(QStringLiteral("customTitleBar"));
    if (!bar || bar->width() <= 0)
        return {};
    return bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())).toAlignedRect().translated(driver.window()->position());
}

// Where the window stands against the screen's usable area; empty when it is where it belongs.
QString misplacement(ProgramDriver &driver, bool opening)
{
    QQuickWindow *window = driver.window();
    const QRect area = window->screen()->availableGeometry();
    const QRect placed = window->geometry();
    const QRect title = titleBarOnScreen(driver);
    if (!area.contains(placed))
        return QStringLiteral("the window is %1, outside the usable area %2").arg(describe(placed), describe(area));
    if (title.isEmpty() || !area.contains(title))
        return QStringLiteral("its title bar is %1, outside the usable area %2").arg(describe(title), describe(area));
    if (window->minimumWidth() > area.width() || window->minimumHeight() > area.height())
        return QStringLiteral("its minimum %1 x %2 exceeds the usable area %3")
            .arg(window->minimumWidth()).arg(window->minimumHeight()).arg(describe(area));
    // What the screen draws: Qt rounds a scaled window's place and size to its pixels, and a
    // window one logical pixel too wide is drawn past the screen's edge.
    const QRect drawn = drawnOnScreen(window);
    const QRect work = deviceWorkArea();
    const qreal ratio = window->devicePixelRatio();
    if (drawn.isEmpty() || !work.contains(drawn))
        return QStringLiteral("the screen draws the window at %1, past its usable area %2 in its pixels")
            .arg(describe(drawn), describe(work));
    if (opening) {
        // The designed size where it fits; where it does not, as much of the area as whole
        // logical pixels inside it give, less at most the half pixel Qt's rounding of the area
        // leaves unknown.
        const QSize designed(qRound(kDesigned.width() * ratio), qRound(kDesigned.height() * ratio));
        const auto fills = [ratio](int drawnLength, int designedLength, int workLength) {
            return designedLength <= workLength ? drawnLength == designedLength : workLength - drawnLength < 2 * ratio;
        };
        if (!fills(drawn.width(), designed.width(), work.width()) || !fills(drawn.height(), designed.height(), work.height()))
            return QStringLiteral("the screen draws the window at %1 in its usable area %2 in its pixels")
                .arg(describe(drawn), describe(work));
        if (window->minimumSize() != kDesignedMinimum.boundedTo(placed.size()))
            return QStringLiteral("its minimum is %1 x %2 at the size %3")
                .arg(window->minimumWidth()).arg(window->minimumHeight()).arg(describe(placed));
    }
    return {};
}

bool pageShown(ProgramDriver &driver, int page)
{
    QObject *slot = driver.part(QStringLiteral("pageSlot%1").arg(page));
    QObject *stack = driver.part(QStringLiteral("mainStack"));
    return driver.window()->property("selectedPage").toInt() == page && slot && slot->property("status").toInt() == 1 /* Ready */
        && stack && qFuzzyCompare(stack->property("opacity").toReal(), 1.0);
}

// The page's own scroll view: the tallest flickable of the page's slot.
QObject *pageFlickable(ProgramDriver &driver, int page)
{
    QQuickItem *slot = driver.item(QStringLiteral("pageSlot%1").arg(page));
    QQuickItem *tallest = nullptr;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->inherits("QQuickFlickable") && (!tallest || item->height() > tallest->height()))
            tallest = item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    if (slot)
        walk(slot);
    return tallest;
}

struct Drive
{
    ProgramDriver driver;
};

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the window opens inside the screen's usable area, title bar included"), [&d] {
        QQuickWindow *window = d.driver.window();
        // The taskbar is there: the usable area is less than the screen.
        if (window->screen()->availableGeometry() == window->screen()->geometry())
            return d.driver.waitingFor(QStringLiteral("the screen's usable area to leave the taskbar out"));
        const QString wrong = misplacement(d.driver, true);
        return wrong.isEmpty() || d.driver.waitingFor(wrong);
    });
    d.driver.addStep(QStringLiteral("the pages warm up"), [&d] {
        QObject *repair = d.driver.part(QStringLiteral("pageSlot8"));
        return repair && repair->property("status").toInt() == 1;
    });
    struct Visit { int page; const char *name; };
    static const Visit visits[] = {
        {0, "dashboard"}, {1, "optimization"}, {2, "game-booster"}, {3, "cleaning"}, {4, "advanced"}, {5, "restore-points"},
        {7, "settings"}, {8, "repair"}, {9, "windows-tools"}, {10, "player-tools"}, {11, "auto-clicker"},
    };
    const QStringList only = qEnvironmentVariable("PACEFIRE_SCALED_PAGES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const Visit &visit : visits) {
        if (!only.isEmpty() && !only.contains(QString::number(visit.page)))
            continue;
        const QString shot = QStringLiteral("%1-page-%2-%3").arg(scaleName()).arg(visit.page, 2, 10, QLatin1Char('0')).arg(QLatin1String(visit.name));
        d.driver.addStep(QStringLiteral("page %1 shows on the scaled screen").arg(visit.page), [&d, visit, shot] {
            if (d.driver.firstPoll())
                d.driver.window()->setProperty("selectedPage", visit.page);
            if (!pageShown(d.driver, visit.page))
                return false;
            d.driver.shoot(shot);
            return true;
        });
        // The rest of the page, a screenful at a time: what lies below the fold of a small
        // screen is judged as the user scrolls to it.
        auto part = std::make_shared<int>(0);
        auto moved = std::make_shared<bool>(false);
        auto lastY = std::make_shared<qreal>(-1e9);
        d.driver.addStep(QStringLiteral("page %1 shows whole, scrolled a screenful at a time").arg(visit.page),
                         [&d, visit, shot, part, moved, lastY] {
            QObject *flick = pageFlickable(d.driver, visit.page);
            if (!flick)
                return true;
            if (*moved) {
                *moved = false;
                d.driver.shoot(QStringLiteral("%1-%2").arg(shot).arg(*part));
                return false;
            }
            // The end as the view's own bounds give it; a look of the other language may have
            // moved the view back from one it had reached.
            const qreal y = flick->property("contentY").toReal();
            const qreal height = flick->property("height").toReal();
            const qreal end = flick->property("originY").toReal() + flick->property("contentHeight").toReal()
                + flick->property("bottomMargin").toReal() - height;
            const qreal next = qMin(end, y + height);
            if (next <= y + 1 || y <= *lastY + 1)
                return true;
            *lastY = y;
            flick->setProperty("contentY", next);
            ++*part;
            *moved = true;
            d.driver.progressed();
            return d.driver.waitingFor(QStringLiteral("the view to be judged at %1").arg(y));
        });
    }
    d.driver.addStep(QStringLiteral("a window shown again from where no screen shows comes back onto the screen"), [&d] {
        QQuickWindow *window = d.driver.window();
        if (d.driver.firstPoll()) {
            // As a window hidden on a screen that was then unplugged.
            window->hide();
            const QRect area = window->screen()->availableGeometry();
            window->setPosition(area.right() + 2000, area.bottom() + 2000);
            emit d.driver.backend()->showWindowRequested();
        }
        if (!window->isVisible())
            return d.driver.waitingFor(QStringLiteral("the window to show"));
        const QString wrong = misplacement(d.driver, false);
        return wrong.isEmpty() || d.driver.waitingFor(wrong);
    });
}

} // namespace

int main(int, char **argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        std::printf("FAIL: this drive needs an X server (run it through run_under_xvfb.sh)\n");
        return 1;
    }
    g_connection = reserveTaskbar();
    if (!g_connection) {
        std::printf("FAIL: could not tell the X server of a taskbar\n");
        return 1;
    }
    const int code = ProgramDriver::drive<Drive>(argv[0], addSteps,
                                                 "PASS: the window opens inside the scaled screen's usable area, every page passes the "
                                                 "layout inspector there, and a window shown from off screen comes back");
    xcb_disconnect(g_connection);
    return code;
}
