// Where the keyboard's focus goes when what had it leaves the screen, by the keyboard alone on a
// fresh simulated machine. The cleaning page's confirmation, opened with Space on its Clean
// button, holds the window: Ctrl+1 and Ctrl+4 change nothing under it; Escape closes it and the
// focus is back on the button; the keyboard help opens and closes over the page. From then on
// Tab and Shift+Tab show a ring on every page, through page changes, a second Escape, the help
// opened again and a mouse click. Then what had the focus leaves the screen: the help closes
// over another page than the one its opener is on, and the tray's entry changes the page under
// the open confirmation; the focus is each time on a control the user can see, with its ring,
// and the confirmation takes it again when its page comes back and gives it back to its button
// as it closes. The one-click dialog, opened from its card with Space, is gone round with Tab: its
// groups' headers, its list (which the keys scroll) and its buttons. It runs on a virtual X
// display (tst_keyfocus_window_x11): the tray's entry raises the window, which the offscreen
// platform cannot. It saves the open confirmation as keyfocus-00-confirmation.png, the focus after
// the help closed over another page as keyfocus-01-after-help.png and the one-click dialog as
// keyfocus-02-quick-header.png.

#include "features/core/Backend.h"
#include "tests/support/LayoutInspector.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("cleanRoot"), QStringLiteral("cleanScroll")};
    int presses = 0;
    // Tab and Shift+Tab rounds still to press on the page shown.
    int round = 0;
};

QQuickItem *focused(Drive &d)
{
    return d.driver.window()->activeFocusItem();
}

QString describe(const QQuickItem *item)
{
    return item ? LayoutInspector::pathOf(item) + (item->isVisible() ? QString() : QStringLiteral(" (hidden)"))
                : QStringLiteral("nothing");
}

bool within(const QQuickItem *item, const QQuickItem *root)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up == root)
            return true;
    }
    return !root;
}

void press(Drive &d, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(d.driver.window(), key, modifiers);
}

int page(Drive &d)
{
    return d.driver.window()->property("selectedPage").toInt();
}

QQuickItem *confirmation(Drive &d)
{
    return d.page.named(QStringLiteral("cleanConfirmDialog"));
}

QQuickItem *help(Drive &d)
{
    return d.driver.item(QStringLiteral("shortcutOverlay"));
}

// The focus is on a control the user can see, with its ring; `inside`, when given, holds it.
bool ringShown(Drive &d, const QString &where, const QQuickItem *inside = nullptr)
{
    QQuickItem *item = focused(d);
    if (!item || item == d.driver.window()->contentItem() || !item->isVisible() || !within(item, inside)) {
        d.driver.fail(QStringLiteral("%1: the focus is on %2").arg(where, describe(item)));
        return false;
    }
    for (const LayoutFinding &finding : LayoutInspector::inspectFocus(d.driver.window()))
        d.driver.fail(QStringLiteral("%1: %2").arg(where, finding.line()));
    return true;
}

// The focus on the Clean button, wherever Tab has to go round to reach it.
void addTabToCleanButton(Drive &d)
{
    d.driver.addStep(QStringLiteral("Tab reaches the Clean button"), [&d] {
        if (d.driver.firstPoll())
            d.presses = 0;
        QQuickItem *button = d.page.named(QStringLiteral("cleanButton"));
        if (within(focused(d), button) && button)
            return ringShown(d, QStringLiteral("the Clean button"));
        if (++d.presses > 120) {
            d.driver.fail(QStringLiteral("Tab never reaches the Clean button; it is on %1").arg(describe(focused(d))));
            return true;
        }
        press(d, Qt::Key_Tab);
        return false;
    });
}

// Space on the Clean button opens its confirmation, which takes the focus.
void addOpenConfirmation(Drive &d)
{
    d.driver.addStep(QStringLiteral("Space opens the confirmation, which takes the focus"), [&d] {
        if (d.driver.firstPoll())
            press(d, Qt::Key_Space);
        QQuickItem *dialog = confirmation(d);
        if (!dialog || !dialog->property("opened").toBool())
            return d.driver.waitingFor(QStringLiteral("the confirmation"));
        ringShown(d, QStringLiteral("the opened confirmation"), dialog);
        return true;
    });
}

// Escape closes the confirmation, as Cancel does, and the focus is back on the Clean button.
void addEscapeConfirmation(Drive &d)
{
    d.driver.addStep(QStringLiteral("Escape closes the confirmation and the focus is back on the Clean button"), [&d] {
        if (d.driver.firstPoll())
            press(d, Qt::Key_Escape);
        if (ProgramDriver::shown(confirmation(d)))
            return d.driver.waitingFor(QStringLiteral("the confirmation to close"));
        if (d.driver.backend()->cleanWorking())
            d.driver.fail(QStringLiteral("Escape started the clean"));
        if (!within(focused(d), d.page.named(QStringLiteral("cleanButton"))))
            d.driver.fail(QStringLiteral("after Escape the focus is on %1").arg(describe(focused(d))));
        ringShown(d, QStringLiteral("the Clean button after Escape"));
        return true;
    });
}

// A page shortcut, and the page it shows once built.
void addPageKey(Drive &d, Qt::Key key, int shows)
{
    d.driver.addStep(QStringLiteral("Ctrl+%1 shows page %2").arg(QKeySequence(key).toString()).arg(shows), [&d, key, shows] {
        if (d.driver.firstPoll())
            press(d, key, Qt::ControlModifier);
        QQuickItem *slot = d.driver.item(QStringLiteral("pageSlot%1").arg(shows));
        QQuickItem *root = slot ? slot->property("item").value<QQuickItem *>() : nullptr;
        if (page(d) != shows || !root || !ProgramDriver::built(root) || !d.driver.steady(root))
            return d.driver.waitingFor(QStringLiteral("page %1, built, in place of %2").arg(shows).arg(page(d)));
        return true;
    });
}

// Tab three times, then Shift+Tab three times: a ring at every stop.
void addTabsShowRings(Drive &d, const QString &where)
{
    d.driver.addStep(QStringLiteral("Tab and Shift+Tab show a ring %1").arg(where), [&d, where] {
        if (d.driver.firstPoll())
            d.round = 0;
        press(d, d.round < 3 ? Qt::Key_Tab : Qt::Key_Backtab);
        ringShown(d, QStringLiteral("%1, press %2").arg(where).arg(d.round + 1));
        return ++d.round == 6;
    });
}

void addHelpOpensAndCloses(Drive &d)
{
    d.driver.addStep(QStringLiteral("Ctrl+/ opens the keyboard help, which takes the focus"), [&d] {
        if (d.driver.firstPoll())
            press(d, Qt::Key_Slash, Qt::ControlModifier);
        if (!ProgramDriver::shown(help(d)))
            return d.driver.waitingFor(QStringLiteral("the help"));
        if (!within(focused(d), help(d)))
            d.driver.fail(QStringLiteral("the help opened, but the focus is on %1").arg(describe(focused(d))));
        return true;
    });
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("English, and Ctrl+4 opens the cleaning page, idle"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            press(d, Qt::Key_4, Qt::ControlModifier);
        }
        QQuickItem *button = d.page.named(QStringLiteral("cleanButton"));
        QObject *cleanup = d.driver.contextObject("windowsCleanup");
        if (!button || !d.driver.steady(button) || backend->cleaningScanning() || (cleanup && cleanup->property("busy").toBool()))
            return d.driver.waitingFor(QStringLiteral("the cleaning page and its scans"));
        return true;
    });
    addTabToCleanButton(d);
    addOpenConfirmation(d);
    driver.addStep(QStringLiteral("Ctrl+1 and Ctrl+4 change nothing under the open confirmation"), [&d] {
        press(d, Qt::Key_1, Qt::ControlModifier);
        if (page(d) != 3)
            d.driver.fail(QStringLiteral("Ctrl+1 changed the page under the confirmation to %1").arg(page(d)));
        press(d, Qt::Key_4, Qt::ControlModifier);
        if (!ProgramDriver::shown(confirmation(d)))
            d.driver.fail(QStringLiteral("the confirmation went"));
        ringShown(d, QStringLiteral("the confirmation after Ctrl+1 and Ctrl+4"), confirmation(d));
        d.driver.shoot(QStringLiteral("keyfocus-00-confirmation"));
        return true;
    });
    addEscapeConfirmation(d);
    addHelpOpensAndCloses(d);
    driver.addStep(QStringLiteral("Tab keeps the focus in the help, and Escape closes it over the Clean button"), [&d] {
        if (d.driver.firstPoll()) {
            press(d, Qt::Key_Tab);
            if (!within(focused(d), help(d)))
                d.driver.fail(QStringLiteral("Tab took the focus out of the help to %1").arg(describe(focused(d))));
            press(d, Qt::Key_Escape);
        }
        if (ProgramDriver::shown(help(d)))
            return d.driver.waitingFor(QStringLiteral("the help to close"));
        if (!within(focused(d), d.page.named(QStringLiteral("cleanButton"))))
            d.driver.fail(QStringLiteral("the help closed, and the focus is on %1").arg(describe(focused(d))));
        return ringShown(d, QStringLiteral("the Clean button after the help"));
    });
    addTabsShowRings(d, QStringLiteral("on the cleaning page"));
    addPageKey(d, Qt::Key_2, 1);
    addTabsShowRings(d, QStringLiteral("on the optimization page"));
    driver.addStep(QStringLiteral("a second Escape changes nothing"), [&d] {
        press(d, Qt::Key_Escape);
        return true;
    });
    addPageKey(d, Qt::Key_1, 0);
    addTabsShowRings(d, QStringLiteral("on the dashboard"));
    addHelpOpensAndCloses(d);
    driver.addStep(QStringLiteral("Escape closes the help again"), [&d] {
        if (d.driver.firstPoll())
            press(d, Qt::Key_Escape);
        return !ProgramDriver::shown(help(d)) || d.driver.waitingFor(QStringLiteral("the help to close"));
    });
    addTabsShowRings(d, QStringLiteral("after the help opened again"));
    driver.addStep(QStringLiteral("a click on the header"), [&d] {
        d.driver.click(d.driver.item(QStringLiteral("headerBar")), QPointF(20, 20));
        return true;
    });
    addTabsShowRings(d, QStringLiteral("after a click"));

    // The help closes over another page than its opener's.
    addPageKey(d, Qt::Key_4, 3);
    addTabToCleanButton(d);
    addHelpOpensAndCloses(d);
    driver.addStep(QStringLiteral("Ctrl+2 behind the help shows the optimization page, and Escape closes the help"), [&d] {
        if (d.driver.firstPoll()) {
            press(d, Qt::Key_2, Qt::ControlModifier);
            press(d, Qt::Key_Escape);
        }
        if (page(d) != 1 || ProgramDriver::shown(help(d)))
            return d.driver.waitingFor(QStringLiteral("page 1 without the help, not page %1").arg(page(d)));
        QQuickItem *item = focused(d);
        if (!item || !item->isVisible())
            return d.driver.waitingFor(QStringLiteral("the focus on a control that shows, not on %1").arg(describe(item)));
        ringShown(d, QStringLiteral("the focus after the help closed over another page"));
        d.driver.shoot(QStringLiteral("keyfocus-01-after-help"));
        return true;
    });
    addTabsShowRings(d, QStringLiteral("after the help closed over another page"));

    // The tray's entry changes the page under the open confirmation.
    addPageKey(d, Qt::Key_4, 3);
    addTabToCleanButton(d);
    addOpenConfirmation(d);
    driver.addStep(QStringLiteral("the tray's \"Open optimization\" shows page 1 under the open confirmation"), [&d] {
        if (d.driver.firstPoll()) {
            QAction *open = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *menu = qobject_cast<QMenu *>(widget)) {
                    for (QAction *action : menu->actions()) {
                        if (action->text() == QLatin1String("Open optimization"))
                            open = action;
                    }
                }
            }
            if (!open) {
                d.driver.fail(QStringLiteral("the tray has no \"Open optimization\""));
                return true;
            }
            open->trigger();
        }
        QQuickItem *item = focused(d);
        if (page(d) != 1 || !item || !item->isVisible())
            return d.driver.waitingFor(QStringLiteral("page 1 with the focus on a control that shows, not on %1").arg(describe(item)));
        ringShown(d, QStringLiteral("the focus after the tray changed the page"));
        return true;
    });
    addTabsShowRings(d, QStringLiteral("with the confirmation open on the page left"));
    driver.addStep(QStringLiteral("back on the cleaning page, the confirmation is open and holds the focus"), [&d] {
        if (d.driver.firstPoll())
            press(d, Qt::Key_4, Qt::ControlModifier);
        QQuickItem *dialog = confirmation(d);
        if (page(d) != 3 || !dialog || !dialog->property("opened").toBool())
            return d.driver.waitingFor(QStringLiteral("the confirmation on page 3"));
        ringShown(d, QStringLiteral("the confirmation, back with its page"), dialog);
        return true;
    });
    addEscapeConfirmation(d);

    // The one-click dialog, opened from its card by the keys.
    addPageKey(d, Qt::Key_2, 1);
    driver.addStep(QStringLiteral("Tab reaches the one-click card's button and Space opens the dialog"), [&d] {
        if (d.driver.firstPoll())
            d.presses = 0;
        QQuickItem *dialog = d.driver.item(QStringLiteral("quickOptimizeDialog"));
        if (ProgramDriver::shown(dialog))
            return dialog->property("canRun").toBool() || d.driver.waitingFor(QStringLiteral("the plan"));
        QQuickItem *run = d.driver.item(QStringLiteral("qoptCardRunMa"));
        if (!run || !run->isEnabled())
            return d.driver.waitingFor(QStringLiteral("the card's button"));
        if (focused(d) == run) {
            ringShown(d, QStringLiteral("the card's button"));
            press(d, Qt::Key_Space);
            return false;
        }
        if (++d.presses > 120) {
            d.driver.fail(QStringLiteral("Tab never reaches the card's button; it is on %1").arg(describe(focused(d))));
            return true;
        }
        press(d, Qt::Key_Tab);
        return false;
    });
    driver.addStep(QStringLiteral("Tab goes round every control of the one-click dialog, the groups' headers and its list too"), [&d] {
        QQuickItem *dialog = d.driver.item(QStringLiteral("quickOptimizeDialog"));
        QQuickItem *list = d.driver.item(QStringLiteral("qoptList"));
        QQuickItem *start = focused(d);
        QStringList stops;
        for (int i = 0; i < 30; ++i) {
            press(d, Qt::Key_Tab);
            if (!ringShown(d, QStringLiteral("Tab %1 in the one-click dialog").arg(i + 1), dialog))
                return true;
            stops << focused(d)->objectName();
            if (focused(d)->objectName() == QLatin1String("qoptGroupHeader_gaming"))
                d.driver.shoot(QStringLiteral("keyfocus-02-quick-header"));
            if (focused(d) == list) {
                press(d, Qt::Key_End);
                if (list->property("contentY").toReal() < list->property("contentHeight").toReal() - list->height() - 0.5)
                    d.driver.fail(QStringLiteral("End on the list did not scroll it to its end"));
                press(d, Qt::Key_Home);
            }
            if (focused(d) == start)
                break;
        }
        for (const char *name : {"qoptGroupHeader_gaming", "qoptGroupHeader_desktop", "qoptDialogCancel", "qoptDialogRun"}) {
            if (!stops.contains(QLatin1String(name)))
                d.driver.fail(QStringLiteral("Tab never reaches %1; it went %2").arg(QLatin1String(name), stops.join(QStringLiteral(", "))));
        }
        if (list->property("scrolls").toBool() && !stops.contains(QStringLiteral("qoptList")))
            d.driver.fail(QStringLiteral("the list scrolls but Tab never reaches it"));
        press(d, Qt::Key_Escape);
        return true;
    });
    driver.addStep(QStringLiteral("Escape closes the one-click dialog and the focus is back on the card's button"), [&d] {
        if (ProgramDriver::shown(d.driver.item(QStringLiteral("quickOptimizeDialog"))))
            return d.driver.waitingFor(QStringLiteral("the dialog to close"));
        if (focused(d) != d.driver.item(QStringLiteral("qoptCardRunMa")))
            d.driver.fail(QStringLiteral("the dialog closed, and the focus is on %1").arg(describe(focused(d))));
        ringShown(d, QStringLiteral("the card's button after the dialog"));
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive(argv[0], addSteps, "PASS: the keyboard's focus is always on a control the user can see");
}
