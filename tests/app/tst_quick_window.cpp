// A one-click optimization from the user's side: runs the program's own start-up in this process
// on a fresh simulated machine, elevated, and drives the real window. The dashboard's one-click
// button opens the dialog, which works out the plan and lists its changes; the keyboard moves to
// the run button and starts it. The optimization page's card follows the run through its stages
// and then reports the result; its details open the dialog's list of what the run did. The card's
// undo opens the dialog in undo mode, whose run button takes every change back: the machine is as
// it was, the card says the changes were undone and no longer offers the undo, and the dashboard
// offers the same run again. The service offers every member the window uses, so no QML warning
// about it is excused; only a member of a tool service that is not built yet may explain one. With
// PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each state.

#include "features/core/Backend.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/MachineState.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ShellInterfaceAudit.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// What the drive remembers between its steps.
struct Drive
{
    ProgramDriver driver;
    MachineState before;
    QStringList runIds;
    // Every text the card's stage line took, whether or not the page was on screen then.
    std::unique_ptr<QSignalSpy> stageTexts;
    bool runningSeen = false;
};

QQuickItem *dialog(Drive &d)
{
    return d.driver.item(QStringLiteral("quickOptimizeDialog"));
}

QQuickItem *inDialog(Drive &d, const QString &name)
{
    return ProgramDriver::findItem(dialog(d), name);
}

// The one-click card of the optimization page.
QQuickItem *card(Drive &d)
{
    return ProgramDriver::findItem(d.driver.item(QStringLiteral("optRoot")), QStringLiteral("qoptCard"));
}

QQuickItem *inCard(Drive &d, const QString &name)
{
    return ProgramDriver::findItem(card(d), name);
}

QQuickItem *focused(Drive &d)
{
    return d.driver.window()->activeFocusItem();
}

// The optimization page is loaded and its card stands still where it will be clicked.
bool cardReady(Drive &d)
{
    QObject *slot = d.driver.part(QStringLiteral("pageSlot1"));
    QQuickItem *root = card(d);
    return slot && slot->property("status").toInt() == 1 /* Loader.Ready */ && root && root->isVisible()
        && root->opacity() == 1.0 && d.driver.steady(root);
}

// The run's ids as the plan lists them, groups in order.
QStringList planRunIds(const QVariantMap &plan)
{
    QStringList ids;
    for (const QVariant &group : plan.value(QStringLiteral("groups")).toList()) {
        for (const QVariant &item : group.toMap().value(QStringLiteral("items")).toList()) {
            const QVariantMap map = item.toMap();
            if (map.value(QStringLiteral("state")).toString() == QLatin1String("run"))
                ids << map.value(QStringLiteral("id")).toString();
        }
    }
    return ids;
}

// The texts the card's stage line took, in order, each once.
QStringList stagesSeen(const Drive &d)
{
    QStringList stages;
    for (const QList<QVariant> &emission : std::as_const(*d.stageTexts)) {
        const QString text = emission.value(0).toString();
        if (!stages.contains(text))
            stages << text;
    }
    return stages;
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the catalogue is loaded"), [&d] {
        Backend *backend = d.driver.backend();
        // The start's own start-with-Windows entry, written a second in, is on the machine first:
        // the state the undo must come back to is taken after it.
        if (!backend || !backend->playbookLoaded() || !BackendTestAccess::autostartRegistered(*backend))
            return false;
        ProgramDriver::machine().simSystem().setElevationOverride(1);
        backend->setAppLanguage(QStringLiteral("en"));
        // Windows takes its time over the restore point and one change waits at its write, so
        // that the card can be seen in each stage.
        OptimizationTestSupport::allowRestorePoints(ProgramDriver::machine(), 800);
        ProgramDriver::machine().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"),
                                               QStringLiteral("HKCU\\Control Panel\\Mouse\\MouseSpeed"), 0, 1200, 0, {}, {}, 1});
        d.before = MachineState::read(ProgramDriver::machine().root());
        return true;
    });
    driver.addStep(QStringLiteral("the optimization page's card is built in the background"), [&d] {
        QQuickItem *stage = inCard(d, QStringLiteral("qoptCardStage"));
        if (!stage)
            return false;
        // The run is short: its stages are caught as the card's stage line changes, and the page
        // only has to be on screen for a moment of it.
        d.stageTexts = std::make_unique<QSignalSpy>(stage, SIGNAL(textChanged(QString)));
        if (!d.stageTexts->isValid())
            d.driver.fail(QStringLiteral("the card's stage line cannot be followed"));
        const QStringList missing = ShellInterfaceAudit::missingMembers().filter(QRegularExpression(QStringLiteral("^backend\\.")));
        if (!missing.isEmpty())
            d.driver.fail(QStringLiteral("the service lacks members the window uses: %1").arg(missing.join(QStringLiteral(", "))));
        return true;
    });
    driver.addStep(QStringLiteral("the dashboard's one-click button opens the dialog"), [&d] {
        QQuickItem *button = d.driver.item(QStringLiteral("qoptDashRun"));
        if (!button || !button->property("canClick").toBool() || !d.driver.steady(button))
            return false;
        if (d.driver.firstPoll())
            d.driver.click(button);
        return ProgramDriver::shown(dialog(d)) && dialog(d)->property("mode").toString() == QLatin1String("confirm");
    });
    driver.addStep(QStringLiteral("the dialog works out the plan and lists its changes"), [&d] {
        QQuickItem *run = inDialog(d, QStringLiteral("qoptDialogRun"));
        if (!run || !dialog(d)->property("canRun").toBool() || !run->isEnabled())
            return false;
        d.runIds = planRunIds(d.driver.backend()->quickOptimizationPlan());
        if (d.runIds.isEmpty()) {
            d.driver.fail(QStringLiteral("the plan of a fresh machine has nothing to run"));
            return true;
        }
        if (ProgramDriver::textOf(run) != QStringLiteral("Optimize (%1)").arg(d.runIds.size()))
            d.driver.fail(QStringLiteral("the run button reads %1").arg(ProgramDriver::textOf(run)));
        for (const QString &id : std::as_const(d.runIds)) {
            if (!inDialog(d, QStringLiteral("qoptRow_") + id))
                d.driver.fail(QStringLiteral("the dialog does not list %1").arg(id));
        }
        if (ProgramDriver::textOf(inDialog(d, QStringLiteral("qoptDialogTitle"))) != QLatin1String("Apply the recommended set?"))
            d.driver.fail(
                QStringLiteral("the dialog's title reads %1").arg(ProgramDriver::textOf(inDialog(d, QStringLiteral("qoptDialogTitle")))));
        d.driver.shoot(QStringLiteral("quick-01-confirm"));
        return true;
    });
    driver.addStep(QStringLiteral("Tab reaches the run button and Return starts the run"), [&d] {
        QQuickItem *run = inDialog(d, QStringLiteral("qoptDialogRun"));
        if (d.driver.firstPoll()) {
            // Opened while the plan was still being worked out, the dialog focused Cancel.
            if (focused(d) == inDialog(d, QStringLiteral("qoptDialogCancel")))
                QTest::keyClick(d.driver.window(), Qt::Key_Tab);
            if (focused(d) != run)
                d.driver.fail(QStringLiteral("the keyboard did not reach the run button"));
            QTest::keyClick(d.driver.window(), Qt::Key_Return);
        }
        return !ProgramDriver::shown(dialog(d)) && d.driver.backend()->quickOptimizing();
    });
    driver.addStep(QStringLiteral("Ctrl+2: the card follows the run through its stages"), [&d] {
        if (d.driver.firstPoll())
            QTest::keyClick(d.driver.window(), Qt::Key_2, Qt::ControlModifier);
        Backend *backend = d.driver.backend();
        if (ProgramDriver::shown(inCard(d, QStringLiteral("qoptCardRunning")))) {
            d.runningSeen = true;
            if (ProgramDriver::textOf(inCard(d, QStringLiteral("qoptCardStage"))).startsWith(QLatin1String("Windows settings")))
                d.driver.shoot(QStringLiteral("quick-02-running"));
            if (ProgramDriver::shown(inCard(d, QStringLiteral("qoptCardRun"))) || ProgramDriver::shown(inCard(d, QStringLiteral("qoptChips"))))
                d.driver.fail(QStringLiteral("the card offers a new run while one is running"));
        }
        return !backend->quickOptimizing() && d.runningSeen && cardReady(d);
    }, 60000);
    driver.addStep(QStringLiteral("the card shows the result with its undo"), [&d] {
        const QVariantMap result = d.driver.backend()->quickOptimization().value(QStringLiteral("result")).toMap();
        if (!ProgramDriver::shown(inCard(d, QStringLiteral("qoptCardResult"))) || result.isEmpty())
            return false;
        const QString headline = ProgramDriver::textOf(inCard(d, QStringLiteral("qoptCardResultHeadline")));
        if (result.value(QStringLiteral("reason")).toString() != QLatin1String("done")
            || headline != QStringLiteral("Done: %1 applied.").arg(d.runIds.size()))
            d.driver.fail(QStringLiteral("the run ended as %1: %2").arg(result.value(QStringLiteral("reason")).toString(), headline));
        // The restore point first, then the Windows settings, then the advanced steps, each
        // stage counting its changes.
        const qsizetype steps = std::count_if(d.runIds.cbegin(), d.runIds.cend(),
                                              [](const QString &id) { return id.startsWith(QLatin1String("advanced.")); });
        const qsizetype settings = d.runIds.size() - steps;
        const auto counted = [](const char *stage, qsizetype done, qsizetype total) {
            return QStringLiteral("%1: %2 of %3").arg(QLatin1String(stage)).arg(done).arg(total);
        };
        const QStringList stages = stagesSeen(d);
        const qsizetype preflight = stages.indexOf(QStringLiteral("Creating a restore point… (usually 20–60 s)"));
        const qsizetype catalogue = stages.indexOf(counted("Windows settings", 0, settings));
        const qsizetype advanced = stages.indexOf(counted("Advanced steps", 0, steps));
        if (settings == 0 || steps == 0 || preflight < 0 || catalogue <= preflight || advanced <= catalogue
            || !stages.contains(counted("Windows settings", settings - 1, settings))
            || !stages.contains(counted("Advanced steps", steps - 1, steps)))
            d.driver.fail(QStringLiteral("the card showed the stages %1").arg(stages.join(QStringLiteral(" | "))));
        if (!ProgramDriver::shown(inCard(d, QStringLiteral("qoptCardUndoPaths"))))
            d.driver.fail(QStringLiteral("the result does not say where else the changes can be undone"));
        if (d.before.differencesTo(MachineState::read(ProgramDriver::machine().root())).isEmpty())
            d.driver.fail(QStringLiteral("the machine has none of the run's changes"));
        d.driver.shoot(QStringLiteral("quick-03-result"));
        return true;
    });
    driver.addStep(QStringLiteral("Details lists every change of the run as applied, Escape closes"), [&d] {
        QQuickItem *details = inCard(d, QStringLiteral("qoptCardDetails"));
        if (d.driver.firstPoll())
            d.driver.click(details);
        if (!ProgramDriver::shown(dialog(d)) || dialog(d)->property("mode").toString() != QLatin1String("details"))
            return false;
        for (const QString &id : std::as_const(d.runIds)) {
            if (ProgramDriver::textOf(inDialog(d, QStringLiteral("qoptStateBadge_") + id)) != QLatin1String("applied"))
                d.driver.fail(QStringLiteral("the details do not show %1 as applied").arg(id));
        }
        if (focused(d) != inDialog(d, QStringLiteral("qoptDialogClose")))
            d.driver.fail(QStringLiteral("the details did not focus Close"));
        d.driver.shoot(QStringLiteral("quick-04-details"));
        QTest::keyClick(d.driver.window(), Qt::Key_Escape);
        return true;
    });
    driver.addStep(QStringLiteral("the card's undo opens the dialog in undo mode"), [&d] {
        QQuickItem *undo = inCard(d, QStringLiteral("qoptCardUndo"));
        if (ProgramDriver::shown(dialog(d)) && dialog(d)->property("mode").toString() == QLatin1String("details"))
            return false;
        if (!undo || !undo->isEnabled() || !d.driver.backend()->canUndoQuick())
            return false;
        if (d.driver.firstPoll())
            d.driver.click(undo);
        QQuickItem *run = inDialog(d, QStringLiteral("qoptDialogRun"));
        if (!ProgramDriver::shown(dialog(d)) || dialog(d)->property("mode").toString() != QLatin1String("undo"))
            return false;
        if (ProgramDriver::textOf(run) != QStringLiteral("Undo (%1)").arg(d.runIds.size()) || focused(d) != run)
            d.driver.fail(QStringLiteral("the undo button reads %1%2")
                              .arg(ProgramDriver::textOf(run), focused(d) == run ? "" : " without the focus"));
        for (const QString &id : std::as_const(d.runIds)) {
            if (ProgramDriver::textOf(inDialog(d, QStringLiteral("qoptStateBadge_") + id)) != QLatin1String("will be undone"))
                d.driver.fail(QStringLiteral("the undo does not list %1").arg(id));
        }
        d.driver.shoot(QStringLiteral("quick-05-undo"));
        return true;
    });
    driver.addStep(QStringLiteral("the undo takes every change back"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            d.driver.click(inDialog(d, QStringLiteral("qoptDialogRun")));
        if (ProgramDriver::shown(dialog(d)) || backend->undoWorking() || backend->changeTaskRunning())
            return false;
        const QString headline = ProgramDriver::textOf(inCard(d, QStringLiteral("qoptCardResultHeadline")));
        if (headline != QLatin1String("The changes of this optimization were undone."))
            return false;
        QQuickItem *undo = inCard(d, QStringLiteral("qoptCardUndo"));
        if (undo->isEnabled() || undo->isVisible())
            d.driver.fail(QStringLiteral("the card still offers the undo"));
        if (!ProgramDriver::shown(inCard(d, QStringLiteral("qoptCardRun"))))
            d.driver.fail(QStringLiteral("the card does not offer a new run after the undo"));
        const QStringList differences = d.before.differencesTo(MachineState::read(ProgramDriver::machine().root()));
        if (!differences.isEmpty())
            d.driver.fail(QStringLiteral("the undo left the machine changed: %1").arg(differences.join(QStringLiteral("; "))));
        d.driver.shoot(QStringLiteral("quick-06-undone"));
        return true;
    });
    driver.addStep(QStringLiteral("once the statuses are probed again, the card offers every change of the run"), [&d] {
        QQuickItem *cta = inCard(d, QStringLiteral("qoptCardRun"));
        return ProgramDriver::textOf(inCard(d, QStringLiteral("qoptChipToRun"))) == QStringLiteral("%1 changes").arg(d.runIds.size())
            && ProgramDriver::shown(inCard(d, QStringLiteral("qoptChipToRun"))) && cta && cta->isEnabled()
            && !ProgramDriver::shown(inCard(d, QStringLiteral("qoptChipActive")));
    });
    driver.addStep(QStringLiteral("the dashboard offers the same run again"), [&d] {
        if (d.driver.firstPoll())
            QTest::keyClick(d.driver.window(), Qt::Key_1, Qt::ControlModifier);
        QQuickItem *button = d.driver.item(QStringLiteral("qoptDashRun"));
        if (!button || button->property("mode").toString() != QLatin1String("ready")
            || ProgramDriver::textOf(d.driver.item(QStringLiteral("qoptDashLabel"))) != QLatin1String("ONE CLICK")
            || !d.driver.steady(button))
            return false;
        d.driver.click(button);
        return true;
    });
    driver.addStep(QStringLiteral("its dialog lists every change of the first run again, Escape closes"), [&d] {
        QQuickItem *run = inDialog(d, QStringLiteral("qoptDialogRun"));
        if (!ProgramDriver::shown(dialog(d)) || !run || !dialog(d)->property("canRun").toBool())
            return false;
        if (planRunIds(d.driver.backend()->quickOptimizationPlan()) != d.runIds)
            d.driver.fail(QStringLiteral("the plan after the undo runs %1").arg(planRunIds(d.driver.backend()->quickOptimizationPlan()).join(QLatin1Char(','))));
        if (ProgramDriver::textOf(run) != QStringLiteral("Optimize (%1)").arg(d.runIds.size()))
            d.driver.fail(QStringLiteral("the run button reads %1 after the undo").arg(ProgramDriver::textOf(run)));
        QTest::keyClick(d.driver.window(), Qt::Key_Escape);
        return true;
    });
    driver.addStep(QStringLiteral("the dialog is closed and nothing started"), [&d] {
        if (ProgramDriver::shown(dialog(d)))
            return false;
        if (d.driver.backend()->quickOptimizing())
            d.driver.fail(QStringLiteral("Escape started a run"));
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive(argv[0], addSteps,
                                "PASS: one-click optimization confirmed from the dashboard, followed and reported on the "
                                "card, detailed and undone from its dialog; no unexplained QML warning");
}
