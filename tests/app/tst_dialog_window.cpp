// Every dialog of the window fits its texts, in Polish and in English: runs the program's own
// start-up in this process on a fresh simulated machine, elevated, and opens each dialog as the
// user meets it: the restart as administrator, the one-click optimization's confirmation, its
// details and its undo after a real run, the optimization page's select-all warning and the two
// confirmation questions. In each, every text and box that is shown lies inside the dialog's card
// and no text that neither wraps nor elides is squeezed; the change list opens at its first row.
// With PACEFIRE_SCREENSHOT_DIR set (tst_dialog_screens, under a virtual X display), it saves a
// screenshot of each dialog in Polish.

#include "features/core/Backend.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/ProgramDriver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

struct Drive
{
    ProgramDriver driver;
};

const QStringList kLanguages{QStringLiteral("pl"), QStringLiteral("en")};

// How far an item's scene rectangle may pass its card's (anti-aliasing, half pixels).
constexpr qreal kSlack = 1.0;

QString describe(QQuickItem *item)
{
    QString name = item->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(item->metaObject()->className());
    const QString text = item->property("text").toString();
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text.left(60));
}

bool showing(QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

// What of the card's content does not fit: items drawn outside the card (horizontally always;
// vertically unless inside a scrolling list, whose clip shows the rest on scrolling) and texts
// that neither wrap nor elide and are narrower than their line.
void collectOverflow(QQuickItem *item, const QRectF &card, bool inList, QStringList *faults)
{
    for (QQuickItem *child : item->childItems()) {
        if (!showing(child))
            continue;
        const QRectF rect = child->mapRectToScene(child->boundingRect());
        if (rect.left() < card.left() - kSlack || rect.right() > card.right() + kSlack)
            faults->append(QStringLiteral("%1 runs past the card's side (%2..%3 of %4..%5)")
                               .arg(describe(child)).arg(rect.left()).arg(rect.right()).arg(card.left()).arg(card.right()));
        else if (!inList && (rect.top() < card.top() - kSlack || rect.bottom() > card.bottom() + kSlack))
            faults->append(QStringLiteral("%1 runs past the card's top or bottom").arg(describe(child)));
        if (child->inherits("QQuickText")) {
            const bool wraps = child->property("wrapMode").toInt() != 0;
            const bool elides = child->property("elide").toInt() != 0;
            if (!wraps && !elides && child->implicitWidth() > child->width() + kSlack)
                faults->append(QStringLiteral("%1 is cut (%2 of %3 px)").arg(describe(child)).arg(child->width()).arg(child->implicitWidth()));
        }
        collectOverflow(child, card, inList || child->inherits("QQuickFlickable"), faults);
    }
}

QStringList overflow(QQuickItem *card)
{
    QStringList faults;
    if (!card)
        return {QStringLiteral("no card")};
    collectOverflow(card, card->mapRectToScene(card->boundingRect()), false, &faults);
    return faults;
}

// The card of a yes-or-no question, which holds its title, text and buttons.
QQuickItem *questionCard(ProgramDriver &driver, const QString &name)
{
    return driver.item(name + QStringLiteral("Card"));
}

bool setLanguage(ProgramDriver &driver, const QString &lang)
{
    Backend *backend = driver.backend();
    if (backend->appLanguage() != lang)
        backend->setAppLanguage(lang);
    return driver.window()->property("lang").toString() == lang;
}

// Opens a dialog, waits until it stands still, checks that it fits in both languages, takes its
// Polish screenshot and closes it.
void addDialogStep(Drive &d, const QString &what, const QString &shot, std::function<void()> open,
                   std::function<QQuickItem *()> card, std::function<bool()> ready, std::function<void()> close)
{
    const auto languages = std::make_shared<QStringList>(kLanguages);
    d.driver.addStep(what, [&d, shot, open, card, ready, close, languages] {
        if (d.driver.firstPoll())
            open();
        QQuickItem *panel = card();
        if (languages->isEmpty())
            return true;
        const QString lang = languages->first();
        if (!setLanguage(d.driver, lang) || !panel || !showing(panel) || !ready() || !d.driver.steady(panel))
            return false;
        for (const QString &fault : overflow(panel))
            d.driver.fail(QStringLiteral("%1 (%2): %3").arg(shot, lang, fault));
        if (lang == QLatin1String("pl"))
            d.driver.shoot(QStringLiteral("dialog-pl-") + shot);
        languages->removeFirst();
        if (!languages->isEmpty())
            return false;
        close();
        setLanguage(d.driver, QStringLiteral("pl"));
        return true;
    });
}

QQuickItem *inQuickDialog(Drive &d, const QString &name)
{
    return ProgramDriver::findItem(d.driver.item(QStringLiteral("quickOptimizeDialog")), name);
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the catalogue is loaded; Polish, elevated"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        ProgramDriver::machine().simSystem().setElevationOverride(1);
        OptimizationTestSupport::allowRestorePoints(ProgramDriver::machine());
        return setLanguage(d.driver, QStringLiteral("pl"));
    });

    addDialogStep(
        d, QStringLiteral("the restart as administrator fits"), QStringLiteral("admin"),
        [&d] { d.driver.part(QStringLiteral("adminElevateDialog"))->setProperty("visible", true); },
        [&d] { return d.driver.item(QStringLiteral("adminCard")); },
        [&d] { return d.driver.part(QStringLiteral("adminElevateDialog"))->property("opacity").toReal() == 1.0; },
        [&d] { d.driver.part(QStringLiteral("adminElevateDialog"))->setProperty("visible", false); });

    const auto quickCard = [&d] { return inQuickDialog(d, QStringLiteral("qoptDialogCard")); };
    const auto closeQuick = [&d] { QMetaObject::invokeMethod(d.driver.part(QStringLiteral("quickOptimizeDialog")), "hide"); };
    addDialogStep(
        d, QStringLiteral("the one-click confirmation fits"), QStringLiteral("quick-confirm"),
        [&d] { QMetaObject::invokeMethod(d.driver.window(), "showQuickOptimize", Q_ARG(QVariant, QStringLiteral("confirm"))); },
        quickCard,
        [&d] { return d.driver.part(QStringLiteral("quickOptimizeDialog"))->property("canRun").toBool(); },
        [] {});
    driver.addStep(QStringLiteral("the one-click run ends"), [&d] {
        if (d.driver.firstPoll())
            d.driver.click(inQuickDialog(d, QStringLiteral("qoptDialogRun")));
        Backend *backend = d.driver.backend();
        return !ProgramDriver::shown(d.driver.part(QStringLiteral("quickOptimizeDialog"))) && !backend->quickOptimizing()
            && !backend->changeTaskRunning() && backend->canUndoQuick();
    });
    addDialogStep(
        d, QStringLiteral("the one-click details fit"), QStringLiteral("quick-details"),
        [&d] { QMetaObject::invokeMethod(d.driver.window(), "showQuickOptimize", Q_ARG(QVariant, QStringLiteral("details"))); },
        quickCard, [] { return true; }, closeQuick);
    addDialogStep(
        d, QStringLiteral("the one-click undo fits and opens at its first change"), QStringLiteral("quick-undo"),
        [&d] {
            // The details were scrolled to their end before they closed: the undo list still
            // opens at its top.
            QQuickItem *list = inQuickDialog(d, QStringLiteral("qoptList"));
            if (list)
                list->setProperty("contentY", qMax(0.0, list->property("contentHeight").toReal() - list->height()));
            QMetaObject::invokeMethod(d.driver.window(), "showQuickOptimize", Q_ARG(QVariant, QStringLiteral("undo")));
        },
        quickCard,
        [&d] {
            QQuickItem *list = inQuickDialog(d, QStringLiteral("qoptList"));
            const QList<QQuickItem *> rows = ProgramDriver::findItems(list, QStringLiteral("qoptRow_advanced.usb"));
            if (!list || rows.isEmpty() || !showing(rows.first()))
                return false;
            // The first row of the list is whole inside the list's view.
            const QRectF view = list->mapRectToScene(list->boundingRect());
            const QRectF row = rows.first()->mapRectToScene(rows.first()->boundingRect());
            if (row.top() < view.top() - kSlack)
                d.driver.fail(QStringLiteral("the undo list opens with its first row cut (%1 above the view's top %2)")
                                  .arg(row.top()).arg(view.top()));
            return true;
        },
        closeQuick);
    addDialogStep(
        d, QStringLiteral("the undo question fits"), QStringLiteral("confirm-undo"),
        [&d] { QMetaObject::invokeMethod(d.driver.part(QStringLiteral("confirmUndoDialog")), "open"); },
        [&d] { return questionCard(d.driver, QStringLiteral("confirmUndoDialog")); },
        [&d] { return d.driver.part(QStringLiteral("confirmUndoDialog"))->property("opened").toBool(); },
        [&d] { QMetaObject::invokeMethod(d.driver.part(QStringLiteral("confirmUndoDialog")), "close"); });
    addDialogStep(
        d, QStringLiteral("the Downloads question fits"), QStringLiteral("confirm-clean"),
        [&d] { QMetaObject::invokeMethod(d.driver.part(QStringLiteral("confirmCleanDialog")), "open"); },
        [&d] { return questionCard(d.driver, QStringLiteral("confirmCleanDialog")); },
        [&d] { return d.driver.part(QStringLiteral("confirmCleanDialog"))->property("opened").toBool(); },
        [&d] { QMetaObject::invokeMethod(d.driver.part(QStringLiteral("confirmCleanDialog")), "close"); });
    driver.addStep(QStringLiteral("the optimization page opens"), [&d] {
        if (d.driver.firstPoll())
            QTest::keyClick(d.driver.window(), Qt::Key_2, Qt::ControlModifier);
        QObject *slot = d.driver.part(QStringLiteral("pageSlot1"));
        return ProgramDriver::shown(d.driver.part(QStringLiteral("optRoot"))) && slot && slot->property("status").toInt() == 1;
    });
    addDialogStep(
        d, QStringLiteral("the select-all warning fits"), QStringLiteral("select-all"),
        [&d] { QMetaObject::invokeMethod(d.driver.part(QStringLiteral("selectAllWarnDialog")), "show", Q_ARG(QVariant, QVariant())); },
        [&d] { return d.driver.item(QStringLiteral("selectAllWarnPanel")); },
        [&d] { return d.driver.part(QStringLiteral("selectAllWarnDialog"))->property("opacity").toReal() == 1.0; },
        [&d] { QMetaObject::invokeMethod(d.driver.part(QStringLiteral("selectAllWarnDialog")), "hide"); });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive(argv[0], addSteps, "PASS: every dialog fits its texts in Polish and in English");
}
