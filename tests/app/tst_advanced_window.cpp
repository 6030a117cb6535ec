// The advanced optimization from the user's side: runs the program's own start-up in this process
// on a fresh simulated machine, elevated, and drives the real window. The advanced page shows
// every step, the ones that do not apply marked so, with the safe and risky counts. Start opens
// the confirmation, which lists the applicable steps; confirmed, the Windows restore point comes
// first, then every applicable step runs, its card going from pending through in progress to
// finished, and the hero counts them. The undo action's confirmation puts the previous values
// back. A second run stopped during its restore point runs no step and says so. Any QML warning
// fails the test. With PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each state there.

#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <memory>

namespace {

// The hardware GPU scheduling step (index 3) writes this value; its write is slowed so that the
// card can be seen at work.
const QString kGraphicsKey = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers");
const QString kHwSchMode = QStringLiteral("HwSchMode");
const int kHagsStep = 3;

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("advRoot"), QStringLiteral("advScroll")};
    QList<int> applicable;
    int safe = 0;
    int risky = 0;
    int doneBefore = 0;
    QString hagsBefore;
    QMap<int, QStringList> seen; // each applicable card's statuses in the order they showed
    std::unique_ptr<QSignalSpy> notifications;
    std::unique_ptr<QSignalSpy> stepSignals;
    bool preflightSeen = false;
};

QQuickItem *stepCard(Drive &d, int index)
{
    return ProgramDriver::findItem(d.page.root(), QStringLiteral("advTask%1").arg(index));
}

QString hags()
{
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegHive::LocalMachine, kGraphicsKey, kHwSchMode, &value) != 0)
        return QStringLiteral("(none)");
    return QString::number(value.toDword());
}

QString doneText(Drive &d)
{
    return ProgramDriver::textOf(d.driver.part(QStringLiteral("advDoneCount")));
}

QStringList messages(Drive &d)
{
    QStringList list;
    for (const QVariantList &args : std::as_const(*d.notifications))
        list << args.value(0).toString();
    return list;
}

// Clicks a control once it stands still.
bool clickWhenSteady(Drive &d, const QString &name)
{
    return d.driver.clickWhenSteady(d.driver.item(name));
}

void noteStatuses(Drive &d)
{
    for (int index : std::as_const(d.applicable)) {
        QQuickItem *card = stepCard(d, index);
        const QString status = card ? card->property("status").toString() : QString();
        QStringList &list = d.seen[index];
        if (list.isEmpty() || list.last() != status)
            list << status;
    }
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("elevated, with a restore point that takes its time"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        ProgramDriver::machine().simSystem().setElevationOverride(1);
        backend->setAppLanguage(QStringLiteral("en"));
        OptimizationTestSupport::allowRestorePoints(ProgramDriver::machine(), 1500);
        const QVariantList steps = backend->advancedSteps();
        for (int i = 0; i < steps.size(); ++i) {
            const QVariantMap step = steps.at(i).toMap();
            if (step.value(QStringLiteral("applicable")).toBool()) {
                d.applicable << i;
                ++(step.value(QStringLiteral("risk")).toString() == QLatin1String("low") ? d.safe : d.risky);
            }
        }
        if (steps.size() != 11 || !d.applicable.contains(kHagsStep))
            d.driver.fail(QStringLiteral("the service offers %1 advanced steps").arg(steps.size()));
        d.hagsBefore = hags();
        d.notifications = std::make_unique<QSignalSpy>(backend, &Backend::notificationReady);
        d.stepSignals = std::make_unique<QSignalSpy>(backend, &Backend::advancedOptStep);
        return true;
    });
    driver.addStep(QStringLiteral("the page shows every step with its applicability and the counts"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 4);
        QQuickItem *root = d.page.root();
        if (!root || !root->isVisible())
            return false;
        // The page may still be coming together: every card must be there.
        for (int i = 0; i < 11; ++i) {
            if (!stepCard(d, i))
                return false;
        }
        for (int i = 0; i < 11; ++i) {
            const bool applies = d.applicable.contains(i);
            if ((stepCard(d, i)->property("status").toString() == QLatin1String("na")) == applies)
                d.driver.fail(QStringLiteral("step %1 is shown as %2").arg(i).arg(stepCard(d, i)->property("status").toString()));
        }
        if (ProgramDriver::textOf(d.driver.part(QStringLiteral("advSafeCount"))) != QString::number(d.safe)
            || ProgramDriver::textOf(d.driver.part(QStringLiteral("advRiskyCount"))) != QString::number(d.risky))
            d.driver.fail(QStringLiteral("the counts read %1 safe, %2 risky")
                              .arg(ProgramDriver::textOf(d.driver.part(QStringLiteral("advSafeCount"))),
                                   ProgramDriver::textOf(d.driver.part(QStringLiteral("advRiskyCount")))));
        d.doneBefore = d.driver.window()->property("advancedDoneCount").toInt();
        if (doneText(d) != QStringLiteral("%1/%2").arg(d.doneBefore).arg(d.applicable.size()))
            d.driver.fail(QStringLiteral("the completed count reads %1").arg(doneText(d)));
        d.driver.shoot(QStringLiteral("advanced-01-page"));
        return true;
    });
    driver.addStep(QStringLiteral("start opens the confirmation with the applicable steps"), [&d] {
        if (d.driver.firstPoll())
            d.page.scrollTo(nullptr);
        if (!ProgramDriver::shown(d.driver.part(QStringLiteral("advConfirm")))) {
            clickWhenSteady(d, QStringLiteral("startBtnMa"));
            return false;
        }
        if (d.driver.part(QStringLiteral("advConfirm"))->property("mode").toString() != QLatin1String("apply"))
            d.driver.fail(QStringLiteral("start opened the confirmation in another mode"));
        if (d.driver.backend()->advancedPreflight() || d.driver.backend()->advancedOptimizing())
            d.driver.fail(QStringLiteral("the run started before it was confirmed"));
        d.driver.shoot(QStringLiteral("advanced-02-confirmation"));
        return true;
    });
    driver.addStep(QStringLiteral("confirmed: the restore point first, the stop button meanwhile"), [&d] {
        if (d.driver.firstPoll()) {
            ProgramDriver::machine().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"),
                                                   QStringLiteral("HKLM\\") + kGraphicsKey + QLatin1Char('\\') + kHwSchMode, 0, 1200, 0, {}, {}, 1});
            d.driver.click(d.driver.item(QStringLiteral("advConfirmOk")));
        }
        if (!d.driver.backend()->advancedPreflight())
            return false;
        if (ProgramDriver::textOf(d.driver.part(QStringLiteral("advStartLabel"))) != QStringLiteral("RESTORE POINT…")
            || !ProgramDriver::shown(d.driver.part(QStringLiteral("advStopButton")))
            || d.driver.part(QStringLiteral("startBtnMa"))->property("enabled").toBool())
            return false;
        d.driver.shoot(QStringLiteral("advanced-03-preflight"));
        return true;
    });
    driver.addStep(QStringLiteral("every applicable step runs, each card in progress and then finished"), [&d] {
        noteStatuses(d);
        Backend *backend = d.driver.backend();
        if (stepCard(d, kHagsStep)->property("status").toString() == QLatin1String("working"))
            d.driver.shoot(QStringLiteral("advanced-04-running"));
        if (backend->advancedPreflight() || backend->advancedOptimizing() || d.stepSignals->isEmpty())
            return false;
        if (!d.seen.value(kHagsStep).contains(QStringLiteral("working")))
            d.driver.fail(QStringLiteral("the slowed step never showed in progress: %1").arg(d.seen.value(kHagsStep).join(QLatin1Char(','))));
        QMap<int, QStringList> signalled;
        for (const QVariantList &args : std::as_const(*d.stepSignals))
            signalled[args.value(0).toInt()] << args.value(1).toString();
        for (int index : std::as_const(d.applicable)) {
            if (signalled.value(index) != QStringList({QStringLiteral("working"), QStringLiteral("done")}))
                d.driver.fail(QStringLiteral("step %1 went %2").arg(index).arg(signalled.value(index).join(QLatin1Char(','))));
            if (stepCard(d, index)->property("status").toString() != QLatin1String("done"))
                d.driver.fail(QStringLiteral("step %1's card reads %2").arg(index).arg(stepCard(d, index)->property("status").toString()));
        }
        if (hags() != QLatin1String("2"))
            d.driver.fail(QStringLiteral("hardware GPU scheduling is %1 after the run").arg(hags()));
        return true;
    });
    driver.addStep(QStringLiteral("the hero counts every step done and offers the undo"), [&d] {
        const QString all = QStringLiteral("%1/%1").arg(d.applicable.size());
        if (doneText(d) != all || ProgramDriver::textOf(d.driver.part(QStringLiteral("advStartLabel"))) != QLatin1String("Restart")
            || !ProgramDriver::shown(d.driver.part(QStringLiteral("advUndoAction"))))
            return false;
        if (ProgramDriver::shown(d.driver.part(QStringLiteral("advStopButton"))))
            d.driver.fail(QStringLiteral("the stop button stays after the run"));
        d.driver.shoot(QStringLiteral("advanced-05-done"));
        return true;
    });
    driver.addStep(QStringLiteral("the undo action asks first"), [&d] {
        if (!ProgramDriver::shown(d.driver.part(QStringLiteral("advConfirm")))) {
            clickWhenSteady(d, QStringLiteral("advUndoMa"));
            return false;
        }
        if (d.driver.part(QStringLiteral("advConfirm"))->property("mode").toString() != QLatin1String("undo"))
            d.driver.fail(QStringLiteral("the undo action opened the confirmation in another mode"));
        d.driver.shoot(QStringLiteral("advanced-06-undo-confirmation"));
        d.driver.click(d.driver.item(QStringLiteral("advConfirmOk")));
        return true;
    });
    driver.addStep(QStringLiteral("the undo puts the previous values back"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->undoWorking() || backend->canUndoAdvanced() || hags() != d.hagsBefore)
            return false;
        return doneText(d) == QStringLiteral("%1/%2").arg(d.doneBefore).arg(d.applicable.size());
    });
    driver.addStep(QStringLiteral("a second run, confirmed"), [&d] {
        if (ProgramDriver::shown(d.driver.part(QStringLiteral("advConfirm")))) {
            d.stepSignals->clear();
            d.notifications->clear();
            d.driver.click(d.driver.item(QStringLiteral("advConfirmOk")));
            return true;
        }
        clickWhenSteady(d, QStringLiteral("startBtnMa"));
        return false;
    });
    driver.addStep(QStringLiteral("stopped during its restore point, it runs no step and says so"), [&d] {
        Backend *backend = d.driver.backend();
        if (!d.preflightSeen) {
            if (!backend->advancedPreflight())
                return false;
            d.preflightSeen = true;
            d.driver.click(d.driver.item(QStringLiteral("advStopMa")));
            return false;
        }
        if (backend->advancedPreflight() || backend->advancedOptimizing())
            return false;
        if (!messages(d).contains(QStringLiteral("Cancelled. The steps will not run after the restore point is made.")))
            d.driver.fail(QStringLiteral("no warning that the steps will not run: %1").arg(messages(d).join(QStringLiteral(" | "))));
        if (!d.stepSignals->isEmpty())
            d.driver.fail(QStringLiteral("a step ran after the stop"));
        if (hags() != d.hagsBefore)
            d.driver.fail(QStringLiteral("hardware GPU scheduling changed after the stop"));
        if (ProgramDriver::shown(d.driver.part(QStringLiteral("advStopButton"))))
            return false;
        d.driver.shoot(QStringLiteral("advanced-07-stopped"));
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], addSteps,
                                       "PASS: advanced steps shown with applicability and counts, run after the confirmation "
                                       "and the restore point, undone, and stopped during the restore point; no unexplained QML "
                                       "warning");
}
