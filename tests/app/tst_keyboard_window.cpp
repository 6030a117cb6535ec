// The window from the keyboard alone: runs the program's own start-up in this process on a fresh
// simulated machine and drives the real window with Tab, Shift+Tab, Space, Return and Escape only.
// Tab walks the sidebar to the cleaning page's item and Return opens the page; Tab then walks the
// whole page, in one run after the sidebar, the title bar and the header, and comes back round to
// the sidebar, having reached every control of the page a user can click; at every stop the
// focused control shows its ring, in the dark and in the light theme. Space on the Clean button
// opens its confirmation, which takes the focus and keeps it through Tab and Shift+Tab; Escape
// closes it as Cancel does and gives the focus back to the button; Return opens it again and
// Return on its run button starts the clean. Every other page is walked the same way. With
// PACEFIRE_SCREENSHOT_DIR set (tst_keyboard_screens_*, under a virtual X display), it saves a
// screenshot of the focused page and of the dialog.

#include "features/core/Backend.h"
#include "tests/support/LayoutInspector.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QHash>
#include <QQuickItem>
#include <QRegularExpression>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

namespace {

// Enough presses to go round any page and back.
constexpr int kMostStops = 600;

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("cleanRoot"), QStringLiteral("cleanScroll")};
    // The page being walked, the items Tab stopped at on it, in order, and where the walk is.
    int walked = 3;
    QList<QQuickItem *> pageStops;
    QSet<QQuickItem *> seen;
    bool leftPage = false;
    int presses = 0;
    // How often the ring of each kind of stop was looked at.
    QHash<QString, int> ringsSeen;
};

QQuickItem *pageRoot(Drive &d, int page)
{
    QQuickItem *slot = d.driver.item(QStringLiteral("pageSlot%1").arg(page));
    return slot ? slot->property("item").value<QQuickItem *>() : nullptr;
}

bool within(const QQuickItem *item, const QQuickItem *root)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up == root)
            return true;
    }
    return false;
}

QQuickItem *focused(Drive &d)
{
    return d.driver.window()->activeFocusItem();
}

QString describe(const QQuickItem *item)
{
    return item ? LayoutInspector::pathOf(item) : QStringLiteral("nothing");
}

// The window's look without telling the services, as the layout sweep switches it.
void showTheme(QQuickWindow *window, const QString &theme)
{
    window->setProperty("themeSwitching", true);
    window->setProperty("theme", theme);
    window->setProperty("themeSwitching", false);
}

// The focused control shows its ring in both themes; the window is left in the theme it had.
void checkRing(Drive &d, const QString &where)
{
    QQuickWindow *window = d.driver.window();
    const QString theme = window->property("theme").toString();
    for (const QString &look : {QStringLiteral("dark"), QStringLiteral("light")}) {
        showTheme(window, look);
        LayoutInspector::finishTransitions(window);
        for (const LayoutFinding &finding : LayoutInspector::inspectFocus(window))
            d.driver.fail(QStringLiteral("%1 (%2): %3").arg(where, look, finding.line()));
    }
    showTheme(window, theme);
    LayoutInspector::finishTransitions(window);
}

// The kind of a stop: its place in the window without the names a list gives its rows, so that
// the check boxes of two cards ("cleanCard-Kosz", "cleanCard-Cache DNS") or two items of the
// sidebar ("navItem3", "navItem4") are one kind.
QString kindOf(const QQuickItem *item)
{
    static const QRegularExpression rowName(QStringLiteral("([A-Za-z]+)(?:[-_][^/]*|\\d+)(?=/|$)"));
    return LayoutInspector::pathOf(item).replace(rowName, QStringLiteral("\\1"));
}

// The ring of the stop, in both themes, for the first two stops of each kind: a list's hundred
// rows show their rings as its first ones do.
void checkRingOnce(Drive &d, QQuickItem *item)
{
    if (d.ringsSeen[kindOf(item)]++ < 2)
        checkRing(d, describe(item));
}

void press(Drive &d, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(d.driver.window(), key, modifiers);
}

// Whether anything answers a click on the mouse area: a handler of the document that declares
// it. (A card that only follows the pointer shows the pointing hand too.) QObject asks only its
// own kind whether a signal is connected; a pointer to that member, named through a class of
// that kind, asks any object without taking it for one.
class ClickListener : public QObject
{
public:
    static bool heard(const QObject *area)
    {
        const QMetaObject *meta = area->metaObject();
        const int index = meta->indexOfSignal("clicked(QQuickMouseEvent*)");
        constexpr auto isConnected = &ClickListener::isSignalConnected;
        return index >= 0 && (area->*isConnected)(meta->method(index));
    }
};

// The controls of the page a user can click: buttons, and mouse areas that show the pointing hand
// and answer a click.
void collectControls(QQuickItem *item, QList<QQuickItem *> *controls)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    const bool button = item->inherits("QQuickAbstractButton");
    const bool area = item->inherits("QQuickMouseArea") && item->property("enabled").toBool()
        && (item->acceptedMouseButtons() & Qt::LeftButton) && item->property("cursorShape").toInt() == Qt::PointingHandCursor
        && ClickListener::heard(item);
    if (button || area)
        controls->append(item);
    for (QQuickItem *child : item->childItems())
        collectControls(child, controls);
}

// A control is reached when Tab stopped at it, at an item that holds it (a button whose mouse area
// it is), or at another control of its own item (a card's check box, which the card's wide area
// only repeats).
bool reached(const Drive &d, const QQuickItem *control)
{
    for (const QQuickItem *stop : d.seen) {
        if (stop == control || within(control, stop) || (control->parentItem() && within(stop, control->parentItem())))
            return true;
    }
    return false;
}

// Tab from wherever the focus is to the page's item in the sidebar, Return on it, and the page
// shows, built and idle; the walk of it starts afresh.
void addOpenByKeys(Drive &d, int page)
{
    d.driver.addStep(QStringLiteral("Tab reaches page %1's item in the sidebar and Return opens the page").arg(page), [&d, page] {
        QQuickItem *item = ProgramDriver::findItem(d.driver.window()->contentItem(), QStringLiteral("navItem%1").arg(page));
        QQuickItem *target = ProgramDriver::findItem(item, QStringLiteral("navMa"));
        if (!target)
            return d.driver.waitingFor(QStringLiteral("the sidebar's item"));
        if (focused(d) != target) {
            if (++d.presses > kMostStops) {
                d.driver.fail(QStringLiteral("Tab never reaches page %1's item; it is on %2").arg(page).arg(describe(focused(d))));
                return true;
            }
            press(d, Qt::Key_Tab);
            return false;
        }
        checkRing(d, describe(target));
        press(d, Qt::Key_Return);
        return true;
    });
    d.driver.addStep(QStringLiteral("page %1 is shown, built and idle").arg(page), [&d, page] {
        if (d.driver.window()->property("selectedPage").toInt() != page)
            d.driver.fail(QStringLiteral("Return on page %1's item opened page %2").arg(page).arg(d.driver.window()->property("selectedPage").toInt()));
        QQuickItem *root = pageRoot(d, page);
        if (!root || !root->isVisible() || !ProgramDriver::built(root) || !d.driver.steady(root))
            return d.driver.waitingFor(QStringLiteral("page %1 built").arg(page));
        // Work that holds a page's buttons disabled: a button it holds would be passed over by
        // the walk, and found enabled once it ends. The cleaning page's sizes and its Disk
        // Cleanup scan; the Windows tools service's script (the tools page's first scan, which a
        // loaded machine makes last long enough for the walk to pass its buttons).
        QObject *cleanup = d.driver.contextObject("windowsCleanup");
        if (page == 3 && (d.driver.backend()->cleaningScanning() || root->property("_effectiveCount").toInt() == 0
                          || (cleanup && cleanup->property("busy").toBool())))
            return d.driver.waitingFor(QStringLiteral("the cleaning page's scans"));
        QObject *tools = d.driver.contextObject("windowsTools");
        if (tools && tools->property("busy").toBool())
            return d.driver.waitingFor(QStringLiteral("the Windows tools service's script"));
        d.walked = page;
        d.pageStops.clear();
        d.seen.clear();
        d.leftPage = false;
        d.presses = 0;
        return true;
    });
}

// Tab from the page's item in the sidebar round the whole window: the rest of the sidebar, the
// title bar and the header, then every control of the page in one run, then the window's own
// layers and the sidebar again; every stop shows its ring in both themes, and every control of
// the page a user can click is among the stops.
void addWalk(Drive &d, int page)
{
    d.driver.addStep(QStringLiteral("Tab walks the whole of page %1 in one run and comes back round to the sidebar").arg(page), [&d, page] {
        QQuickItem *sidebar = d.driver.item(QStringLiteral("sidebar"));
        QQuickItem *titleBar = d.driver.item(QStringLiteral("customTitleBar"));
        QQuickItem *header = d.driver.item(QStringLiteral("headerBar"));
        press(d, Qt::Key_Tab);
        d.driver.progressed();
        QQuickItem *item = focused(d);
        const QString where = describe(item);
        if (!item || ++d.presses > kMostStops) {
            d.driver.fail(QStringLiteral("the walk never came back to the sidebar; it is on %1").arg(where));
            return true;
        }
        checkRingOnce(d, item);
        if (within(item, pageRoot(d, page))) {
            if (d.leftPage)
                d.driver.fail(QStringLiteral("Tab came back into the page at %1 after leaving it").arg(where));
            if (page == 3 && d.pageStops.size() == 20)
                d.driver.shoot(QStringLiteral("keyboard-01-page-focus"));
            d.pageStops << item;
            d.seen.insert(item);
            return false;
        }
        // Before the page: the rest of the sidebar, the title bar and the header.
        if (d.pageStops.isEmpty()) {
            if (!within(item, sidebar) && !within(item, titleBar) && !within(item, header))
                d.driver.fail(QStringLiteral("between the sidebar and the page Tab stopped at %1").arg(where));
            return false;
        }
        // After it, the window's own layers (a toast), and then the sidebar again.
        d.leftPage = true;
        return within(item, sidebar);
    });
    d.driver.addStep(QStringLiteral("every control of page %1 was reached").arg(page), [&d, page] {
        QList<QQuickItem *> controls;
        collectControls(pageRoot(d, page), &controls);
        for (const QQuickItem *control : std::as_const(controls)) {
            if (!reached(d, control))
                d.driver.fail(QStringLiteral("Tab never reaches %1").arg(describe(control)));
        }
        if (controls.isEmpty())
            d.driver.fail(QStringLiteral("page %1 holds no control").arg(page));
        d.presses = 0;
        return true;
    });
}

void addCleaningPageSteps(Drive &d);

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("English; the first Tab puts the focus in the sidebar"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            press(d, Qt::Key_Tab);
        }
        QQuickItem *item = focused(d);
        if (!item || !within(item, d.driver.item(QStringLiteral("sidebar"))))
            return d.driver.waitingFor(QStringLiteral("the focus in the sidebar, not on %1").arg(describe(item)));
        checkRing(d, QStringLiteral("the sidebar's first stop"));
        return true;
    });
    // PACEFIRE_KEYBOARD_PAGES (page numbers, comma separated) names the pages one run walks, so
    // that the pages go to runs side by side; without it one run walks them all. The cleaning
    // page's walk comes with its confirmation and the clean.
    const QStringList only = qEnvironmentVariable("PACEFIRE_KEYBOARD_PAGES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto walks = [&only](int page) { return only.isEmpty() || only.contains(QString::number(page)); };
    if (walks(3))
        addCleaningPageSteps(d);
    for (const int page : {0, 1, 2, 4, 5, 7, 8, 9, 10, 11}) {
        if (!walks(page))
            continue;
        addOpenByKeys(d, page);
        addWalk(d, page);
    }
}

// The cleaning page walked, then its confirmation by the keyboard alone and the clean it starts.
void addCleaningPageSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    addOpenByKeys(d, 3);
    addWalk(d, 3);
    driver.addStep(QStringLiteral("Shift+Tab goes back to the Clean button and Space opens its confirmation"), [&d] {
        QQuickItem *button = d.page.named(QStringLiteral("cleanButton"));
        QQuickItem *dialog = d.page.named(QStringLiteral("cleanConfirmDialog"));
        if (!button || !dialog)
            return d.driver.waitingFor(QStringLiteral("the Clean button and its confirmation"));
        if (!within(focused(d), button)) {
            if (++d.presses > kMostStops) {
                d.driver.fail(QStringLiteral("Shift+Tab never reaches the Clean button"));
                return true;
            }
            press(d, Qt::Key_Backtab);
            return false;
        }
        checkRing(d, QStringLiteral("the Clean button"));
        press(d, Qt::Key_Space);
        if (!ProgramDriver::shown(dialog))
            d.driver.fail(QStringLiteral("Space on the Clean button opened nothing"));
        return true;
    });
    driver.addStep(QStringLiteral("the confirmation holds the focus through Tab and Shift+Tab"), [&d] {
        QQuickItem *dialog = d.page.named(QStringLiteral("cleanConfirmDialog"));
        if (dialog->property("opened").toBool() == false)
            return false;
        QQuickItem *item = focused(d);
        if (!within(item, dialog) || item == dialog)
            d.driver.fail(QStringLiteral("a key opened the confirmation, but the focus is on %1").arg(describe(item)));
        QSet<QQuickItem *> stops;
        for (int i = 0; i < 8; ++i) {
            press(d, i < 4 ? Qt::Key_Tab : Qt::Key_Backtab);
            item = focused(d);
            if (!within(item, dialog))
                d.driver.fail(QStringLiteral("press %1 took the focus out of the dialog to %2").arg(i + 1).arg(describe(item)));
            checkRing(d, describe(item));
            stops.insert(item);
        }
        if (stops.size() < 2)
            d.driver.fail(QStringLiteral("Tab found only %1 control in the dialog").arg(stops.size()));
        d.driver.shoot(QStringLiteral("keyboard-02-confirm-focus"));
        press(d, Qt::Key_Escape);
        return true;
    });
    driver.addStep(QStringLiteral("Escape closed it and the focus is back on the Clean button"), [&d] {
        QQuickItem *dialog = d.page.named(QStringLiteral("cleanConfirmDialog"));
        if (ProgramDriver::shown(dialog))
            return d.driver.waitingFor(QStringLiteral("the confirmation to close on Escape"));
        if (d.driver.backend()->cleanWorking())
            d.driver.fail(QStringLiteral("Escape started the clean"));
        if (!within(focused(d), d.page.named(QStringLiteral("cleanButton"))))
            d.driver.fail(QStringLiteral("after Escape the focus is on %1").arg(describe(focused(d))));
        press(d, Qt::Key_Return);
        d.presses = 0;
        return true;
    });
    driver.addStep(QStringLiteral("Return opened it again; Tab to its run button and Return start the clean"), [&d] {
        QQuickItem *dialog = d.page.named(QStringLiteral("cleanConfirmDialog"));
        QQuickItem *run = d.page.named(QStringLiteral("cleanConfirmRun"));
        if (!dialog->property("opened").toBool() || !run)
            return d.driver.waitingFor(QStringLiteral("the confirmation, opened by Return"));
        if (!within(focused(d), run)) {
            if (++d.presses > 40) {
                d.driver.fail(QStringLiteral("Tab never reaches the run button"));
                return true;
            }
            press(d, Qt::Key_Tab);
            return false;
        }
        press(d, Qt::Key_Return);
        return true;
    });
    driver.addStep(QStringLiteral("the clean runs and ends"), [&d] {
        Backend *backend = d.driver.backend();
        if (ProgramDriver::shown(d.page.named(QStringLiteral("cleanConfirmDialog"))))
            return d.driver.waitingFor(QStringLiteral("the confirmation to close on its run button"));
        return !backend->cleanWorking() && backend->cleanProgress() == 1.0;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive(argv[0], addSteps, "PASS: a page and its dialog are driven by the keyboard alone, with a ring at every stop");
}
