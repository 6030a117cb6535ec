// A selective optimization from the user's side: runs the program's own start-up in this process
// on a fresh simulated machine, elevated, and drives the real window. On the optimization page it
// clears the selection with the select-all button, checks three tweaks on their cards and starts
// them; each card goes from pending through in progress to finished while start and cancel are
// never usable together, and the machine has the changes. The dashboard then shows the changes
// applied, the tasks done, the optimized state and the log, and exports the before/after report
// to the desktop. A second run of two tweaks is cancelled while its first change is in flight:
// the other is skipped and stays unchanged, the log shows the cancellation with its own icon.
// Last, the undo control asks the shell to confirm; the undo then takes every change back: the
// machine, the cards, the log and the dashboard's figures are as before the first run. The
// longest undo messages the catalogue's titles make fit the toast in both languages. Any QML
// warning fails the test, except those that a member the services do not offer yet explains.
// With PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each state there.

#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"
#include "playbook/PlaybookEngine.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace {

// A catalogue tweak that changes one value of the current user, and where.
struct Tweak
{
    QString id;
    QString subKey;
    QString valueName;

    QString faultTarget() const { return QStringLiteral("HKCU\\") + subKey + QLatin1Char('\\') + valueName; }
};

const QString kAdvanced = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced");
const QList<Tweak> kFirstRun{
    {QStringLiteral("qol.best-wallpaper-quality"), QStringLiteral("Control Panel\\Desktop"), QStringLiteral("JPEGImportQuality")},
    {QStringLiteral("qol.explorer.use-compact-mode"), kAdvanced, QStringLiteral("UseCompactMode")},
    {QStringLiteral("qol.disable-resume"), QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\CrossDeviceResume\\Configuration"),
     QStringLiteral("IsResumeAllowed")},
};
const QList<Tweak> kCancelledRun{
    {QStringLiteral("qol.explorer.open-to-this-pc"), kAdvanced, QStringLiteral("LaunchTo")},
    {QStringLiteral("qol.explorer.minimize-mouse-hover-time"), QStringLiteral("Control Panel\\Mouse"), QStringLiteral("MouseHoverTime")},
};

// The value as it stands, or an empty value when it does not exist.
platform::RegValue valueOf(const Tweak &tweak)
{
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegHive::CurrentUser, tweak.subKey, tweak.valueName, &value) != 0)
        return {};
    return value;
}

// Each change of a run waits this long at its registry write, so every state can be seen.
void slowDown(const QList<Tweak> &tweaks, int ms)
{
    for (const Tweak &tweak : tweaks)
        ProgramDriver::machine().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"), tweak.faultTarget(), 0, ms, 0, {}, {}, 1});
}

// The undo messages with the most to say, naming the catalogue's longest titles: four changes
// the restore point alone can take back, or four failures, or four whose task is gone, each
// beside four more whose service or task is gone.
QList<Backend::UndoOutcome> longUndoOutcomes(const PlaybookEngine &engine)
{
    QList<PlaybookTweak> tweaks = engine.tweaks();
    std::stable_sort(tweaks.begin(), tweaks.end(), [](const PlaybookTweak &a, const PlaybookTweak &b) { return a.title.size() > b.title.size(); });
    QStringList longest;
    QStringList next;
    for (qsizetype i = 0; i < 8 && i < tweaks.size(); ++i)
        (i < 4 ? longest : next).append(tweaks.at(i).id);
    Backend::UndoOutcome pointOnly;
    pointOnly.reverted = {next.value(0)};
    pointOnly.restorePointOnly = longest;
    pointOnly.targetsGone = next;
    Backend::UndoOutcome failed;
    failed.reverted = next;
    failed.failed = longest;
    failed.restorePointOnly = {next.value(0)};
    failed.targetsGone = next;
    Backend::UndoOutcome reverted;
    reverted.reverted = next;
    reverted.unchanged = {next.value(0), next.value(1)};
    reverted.targetsGone = longest;
    Backend::UndoOutcome gone;
    gone.gone = longest;
    gone.targetsGone = longest;
    return {pointOnly, failed, reverted, gone};
}

// What the drive remembers between its steps.
struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("optRoot"), QStringLiteral("optScroll"), 180};
    QMap<QString, platform::RegValue> before;
    QMap<QString, QStringList> seen; // each card's statuses in the order they showed
    int tweakCount = 0;
    bool runSeen = false;
};

QQuickItem *card(Drive &d, const QString &id)
{
    return ProgramDriver::findItem(d.page.root(), QStringLiteral("taskCard_") + id);
}

QString badgeText(QQuickItem *taskCard)
{
    QObject *text = ProgramDriver::findItem(taskCard, QStringLiteral("taskBadgeText"));
    return text ? text->property("text").toString() : QString();
}

void clickCheckBox(Drive &d, const QString &id)
{
    QQuickItem *taskCard = card(d, id);
    if (!taskCard) {
        d.driver.fail(QStringLiteral("the page shows no card of %1").arg(id));
        return;
    }
    d.page.scrollTo(taskCard);
    d.driver.click(ProgramDriver::findItem(taskCard, QStringLiteral("taskCheck")));
}

int checkedTotal(Drive &d)
{
    return d.page.root()->property("checkedTotal").toInt();
}

// Start and cancel must never be usable together; true while a run or its preflight shows.
bool runControlsHold(Drive &d)
{
    const bool startUsable = d.driver.part(QStringLiteral("optStartMa"))->property("enabled").toBool();
    const bool cancelUsable = ProgramDriver::shown(d.driver.part(QStringLiteral("optCancelButton")));
    if (startUsable && cancelUsable)
        d.driver.fail(QStringLiteral("start and cancel were usable at the same time"));
    return cancelUsable;
}

void noteStatuses(Drive &d, const QList<Tweak> &tweaks)
{
    for (const Tweak &tweak : tweaks) {
        const QString status = card(d, tweak.id)->property("status").toString();
        QStringList &list = d.seen[tweak.id];
        if (list.isEmpty() || list.last() != status)
            list << status;
    }
}

// The page is loaded, shows the whole catalogue, and its controls stand where they will stay.
bool optimizationPageReady(Drive &d)
{
    QQuickItem *root = d.page.root();
    QObject *slot = d.driver.part(QStringLiteral("pageSlot1"));
    if (!root || !slot || slot->property("status").toInt() != 1 /* Loader.Ready */ || !root->isVisible()
        || root->width() <= 0 || root->property("tweakCount").toInt() != d.tweakCount || d.tweakCount == 0)
        return false;
    const bool selectAllSteady = d.driver.steady(d.driver.item(QStringLiteral("selectAllButton")));
    return d.driver.steady(d.driver.item(QStringLiteral("optStartButton"))) && selectAllSteady;
}

QString figure(Drive &d, const char *name)
{
    QObject *f = d.driver.part(QString::fromLatin1(name));
    return f ? f->property("value").toString() : QString();
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the catalogue is loaded"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        if (d.driver.firstPoll()) {
            ProgramDriver::machine().simSystem().setElevationOverride(1);
            backend->setAppLanguage(QStringLiteral("en"));
        }
        d.tweakCount = backend->playbookCount();
        for (const QList<Tweak> &run : {kFirstRun, kCancelledRun}) {
            for (const Tweak &tweak : run) {
                if (!backend->engine().findTweak(tweak.id))
                    d.driver.fail(QStringLiteral("the catalogue has no %1").arg(tweak.id));
                d.before.insert(tweak.id, valueOf(tweak));
            }
        }
        return true;
    });
    driver.addStep(QStringLiteral("the dashboard shows a machine nothing was done to"), [&d] {
        if (figure(d, "dashAppliedFigure") != QLatin1String("0") || figure(d, "dashTasksFigure") != QStringLiteral("0/%1").arg(d.tweakCount))
            return false;
        if (d.driver.part(QStringLiteral("dashStatusText"))->property("text").toString() != QLatin1String("Needs attention"))
            d.driver.fail(QStringLiteral("the dashboard does not ask for attention before any run"));
        if (ProgramDriver::shown(d.driver.part(QStringLiteral("reportExport"))))
            d.driver.fail(QStringLiteral("the report can be exported before any run"));
        d.driver.shoot(QStringLiteral("e2e-01-dashboard-before"));
        return true;
    });
    driver.addStep(QStringLiteral("Ctrl+2 opens the optimization page with the whole catalogue"), [&d] {
        if (d.driver.firstPoll())
            QTest::keyClick(d.driver.window(), Qt::Key_2, Qt::ControlModifier);
        return optimizationPageReady(d);
    });
    driver.addStep(QStringLiteral("select-all, confirmed, checks every task"), [&d] {
        QQuickItem *dialog = d.driver.item(QStringLiteral("selectAllWarnDialog"));
        if (d.driver.firstPoll()) {
            d.page.scrollTo(d.driver.item(QStringLiteral("taskListHeader")));
            d.driver.click(d.driver.item(QStringLiteral("selectAllButton")));
        }
        if (!ProgramDriver::shown(dialog))
            return false;
        d.driver.shoot(QStringLiteral("e2e-02-select-all-warning"));
        d.driver.click(d.driver.item(QStringLiteral("selectAllWarnConfirm")));
        return true;
    });
    driver.addStep(QStringLiteral("a second click on select-all clears every task"), [&d] {
        if (checkedTotal(d) != d.tweakCount)
            return false;
        d.driver.click(d.driver.item(QStringLiteral("selectAllButton")));
        return true;
    });
    driver.addStep(QStringLiteral("nothing is checked any more"), [&d] {
        return checkedTotal(d) == 0;
    });
    driver.addStep(QStringLiteral("three tasks checked on their cards, the selection stored"), [&d] {
        if (d.driver.firstPoll()) {
            for (const Tweak &tweak : kFirstRun)
                clickCheckBox(d, tweak.id);
        }
        const QStringList stored = d.driver.backend()->settingsMap().value(QStringLiteral("optimizationSelections")).toStringList();
        QStringList wanted{QStringLiteral("__initialized__")};
        for (const Tweak &tweak : kFirstRun)
            wanted << tweak.id;
        std::sort(wanted.begin(), wanted.end());
        QStringList sorted = stored;
        std::sort(sorted.begin(), sorted.end());
        return checkedTotal(d) == 3 && sorted == wanted;
    });
    driver.addStep(QStringLiteral("start runs the three tasks, each card in progress and then finished"), [&d] {
        if (d.driver.firstPoll()) {
            slowDown(kFirstRun, 500);
            d.page.scrollTo(nullptr);
            d.driver.click(d.driver.item(QStringLiteral("optStartButton")));
        }
        Backend *backend = d.driver.backend();
        noteStatuses(d, kFirstRun);
        if (runControlsHold(d)) {
            d.runSeen = true;
            if (d.seen.value(kFirstRun.at(1).id).constLast() == QLatin1String("working"))
                d.driver.shoot(QStringLiteral("e2e-03-run-in-progress"));
        }
        if (!d.runSeen || backend->isOptimizing() || backend->optimizationPreflight() || !backend->optimizationDone())
            return false;
        for (const Tweak &tweak : kFirstRun) {
            const QStringList expected{QStringLiteral("pending"), QStringLiteral("working"), QStringLiteral("done")};
            if (d.seen.value(tweak.id) != expected)
                d.driver.fail(QStringLiteral("%1 showed %2").arg(tweak.id, d.seen.value(tweak.id).join(QLatin1Char(','))));
            if (badgeText(card(d, tweak.id)) != QLatin1String("FINISHED"))
                d.driver.fail(QStringLiteral("%1 does not read finished").arg(tweak.id));
            if (valueOf(tweak) == d.before.value(tweak.id))
                d.driver.fail(QStringLiteral("the machine does not have the change of %1").arg(tweak.id));
        }
        return true;
    });
    driver.addStep(QStringLiteral("the page offers a new run and the undo"), [&d] {
        const QString label = d.driver.part(QStringLiteral("optStartLabel"))->property("text").toString();
        if (label != QLatin1String("Restart") || !ProgramDriver::shown(d.driver.part(QStringLiteral("optUndoAction"))))
            return false;
        if (d.driver.part(QStringLiteral("optCompletedFigure"))->property("value").toString() != QStringLiteral("3/%1").arg(d.tweakCount))
            d.driver.fail(QStringLiteral("the completed figure does not count the run"));
        d.driver.shoot(QStringLiteral("e2e-04-run-finished"));
        return true;
    });
    driver.addStep(QStringLiteral("the dashboard shows the run: figures, state, log and report"), [&d] {
        if (d.driver.firstPoll())
            QTest::keyClick(d.driver.window(), Qt::Key_1, Qt::ControlModifier);
        QObject *done = d.driver.part(QStringLiteral("logDoneCounter"));
        if (figure(d, "dashAppliedFigure") != QLatin1String("3") || !done
            || done->property("text").toString() != QLatin1String("Completed: 3")
            || !ProgramDriver::shown(d.driver.part(QStringLiteral("reportExport"))))
            return false;
        if (figure(d, "dashTasksFigure") != QStringLiteral("3/%1").arg(d.tweakCount))
            d.driver.fail(QStringLiteral("the tasks figure reads %1").arg(figure(d, "dashTasksFigure")));
        if (d.driver.part(QStringLiteral("dashStatusText"))->property("text").toString() != QLatin1String("Optimized"))
            d.driver.fail(QStringLiteral("the dashboard does not read optimized"));
        d.driver.shoot(QStringLiteral("e2e-05-dashboard-after"));
        return true;
    });
    driver.addStep(QStringLiteral("the before/after report is exported to the desktop"), [&d] {
        const QDir desktop(platform::systemInfo().knownFolder(platform::KnownFolder::Desktop));
        const QStringList pattern{QStringLiteral("Pacefire_Performance_*.json")};
        if (d.driver.firstPoll()) {
            if (!desktop.entryList(pattern, QDir::Files).isEmpty())
                d.driver.fail(QStringLiteral("a report is on the desktop before the export"));
            QQuickItem *button = d.driver.item(QStringLiteral("reportExport"));
            d.driver.scrollIntoView(QStringLiteral("dashScroll"), button, 180);
            d.driver.click(button);
        }
        return !desktop.entryList(pattern, QDir::Files).isEmpty();
    });
    driver.addStep(QStringLiteral("Ctrl+2 brings the optimization page back"), [&d] {
        if (d.driver.firstPoll())
            QTest::keyClick(d.driver.window(), Qt::Key_2, Qt::ControlModifier);
        return optimizationPageReady(d);
    });
    driver.addStep(QStringLiteral("two other tasks checked for a second run"), [&d] {
        if (d.driver.firstPoll()) {
            for (const Tweak &tweak : kFirstRun)
                clickCheckBox(d, tweak.id);
            for (const Tweak &tweak : kCancelledRun)
                clickCheckBox(d, tweak.id);
        }
        return checkedTotal(d) == 2;
    });
    driver.addStep(QStringLiteral("cancel while the first change is in flight skips the other"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            slowDown(kCancelledRun, 1500);
            d.page.scrollTo(nullptr);
            d.driver.click(d.driver.item(QStringLiteral("optStartButton")));
        }
        runControlsHold(d);
        int working = -1;
        for (int i = 0; i < kCancelledRun.size(); ++i) {
            if (card(d, kCancelledRun.at(i).id)->property("status").toString() == QLatin1String("working"))
                working = i;
        }
        if (working < 0 || !backend->isOptimizing())
            return false;
        d.driver.click(d.driver.item(QStringLiteral("optCancelButton")));
        const Tweak &other = kCancelledRun.at(1 - working);
        if (badgeText(card(d, other.id)) != QLatin1String("SKIPPED"))
            d.driver.fail(QStringLiteral("%1 was not skipped").arg(other.id));
        if (!backend->lastNotification().startsWith(QLatin1String("Cancelled")))
            d.driver.fail(QStringLiteral("the cancel was told as: %1").arg(backend->lastNotification()));
        d.driver.shoot(QStringLiteral("e2e-06-cancelled"));
        d.seen.clear();
        d.seen.insert(other.id, {});
        return true;
    });
    driver.addStep(QStringLiteral("the change in flight finishes, the skipped one never happens"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->changeTaskRunning() || !d.driver.part(QStringLiteral("optStartMa"))->property("enabled").toBool())
            return false;
        for (const Tweak &tweak : kCancelledRun) {
            const bool skipped = d.seen.contains(tweak.id);
            if (skipped != (valueOf(tweak) == d.before.value(tweak.id)))
                d.driver.fail(QStringLiteral("%1 is %2 on the machine").arg(tweak.id, skipped ? "changed" : "unchanged"));
            if (badgeText(card(d, tweak.id)) != QLatin1String(skipped ? "SKIPPED" : "FINISHED"))
                d.driver.fail(QStringLiteral("%1 reads %2").arg(tweak.id, badgeText(card(d, tweak.id))));
        }
        return true;
    });
    driver.addStep(QStringLiteral("the log shows the cancellation with its own icon beside the finished change"), [&d] {
        if (d.driver.firstPoll())
            d.page.scrollTo(d.driver.item(QStringLiteral("optLogPanel")));
        QStringList icons;
        for (QQuickItem *icon : ProgramDriver::findItems(d.driver.item(QStringLiteral("optLogList")), QStringLiteral("logStatusIcon")))
            icons << icon->property("kind").toString();
        icons.sort();
        if (icons != QStringList{QStringLiteral("check"), QStringLiteral("warning")})
            return false;
        d.driver.shoot(QStringLiteral("e2e-07-log-after-cancel"));
        return true;
    });
    driver.addStep(QStringLiteral("the undo control asks the shell, which confirms"), [&d] {
        Backend *backend = d.driver.backend();
        QObject *dialog = d.driver.part(QStringLiteral("confirmUndoDialog"));
        if (d.driver.firstPoll()) {
            d.page.scrollTo(nullptr);
            if (!backend->canUndo())
                d.driver.fail(QStringLiteral("no undo is offered after the runs"));
            d.driver.click(d.driver.item(QStringLiteral("optUndoAction")));
        }
        if (!dialog || !dialog->property("opened").toBool())
            return false;
        d.driver.shoot(QStringLiteral("e2e-08-undo-confirmation"));
        auto *confirm = dialog->findChild<QQuickItem *>(QStringLiteral("confirmButton"));
        if (!confirm)
            confirm = d.driver.item(QStringLiteral("confirmButton"));
        d.driver.click(confirm);
        return true;
    });
    driver.addStep(QStringLiteral("the undo takes every change back"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->undoWorking() || backend->changeTaskRunning() || backend->appliedChangesCount() != 0
            || ProgramDriver::shown(d.driver.part(QStringLiteral("confirmUndoDialog"))))
            return false;
        for (const QList<Tweak> &run : {kFirstRun, kCancelledRun}) {
            for (const Tweak &tweak : run) {
                if (!(valueOf(tweak) == d.before.value(tweak.id)))
                    d.driver.fail(QStringLiteral("the machine keeps the change of %1").arg(tweak.id));
                const QString expected = d.seen.contains(tweak.id) ? QStringLiteral("SKIPPED") : QStringLiteral("PENDING");
                if (badgeText(card(d, tweak.id)) != expected)
                    d.driver.fail(QStringLiteral("%1 reads %2 after the undo").arg(tweak.id, badgeText(card(d, tweak.id))));
            }
        }
        if (ProgramDriver::shown(d.driver.part(QStringLiteral("optUndoAction"))) || ProgramDriver::shown(d.driver.part(QStringLiteral("optLogPanel"))))
            d.driver.fail(QStringLiteral("the page still offers the undo or shows the log of what was taken back"));
        if (backend->lastNotification() != QLatin1String("Pacefire changes reverted (4)."))
            d.driver.fail(QStringLiteral("the undo was told as: %1").arg(backend->lastNotification()));
        d.driver.shoot(QStringLiteral("e2e-09-undone"));
        return true;
    });
    driver.addStep(QStringLiteral("the dashboard shows the machine as it was"), [&d] {
        if (d.driver.firstPoll())
            QTest::keyClick(d.driver.window(), Qt::Key_1, Qt::ControlModifier);
        if (figure(d, "dashAppliedFigure") != QLatin1String("0") || figure(d, "dashTasksFigure") != QStringLiteral("0/%1").arg(d.tweakCount)
            || !ProgramDriver::shown(d.driver.part(QStringLiteral("dashLogEmpty"))))
            return false;
        if (d.driver.part(QStringLiteral("dashStatusText"))->property("text").toString() != QLatin1String("Needs attention"))
            d.driver.fail(QStringLiteral("the dashboard still reads optimized after the undo"));
        d.driver.shoot(QStringLiteral("e2e-10-dashboard-undone"));
        return true;
    });
    // Every undo message shows whole in the toast, the advice at its end included.
    for (const char *language : {"en", "pl"}) {
        for (int n = 0; n < 4; ++n) {
            driver.addStep(QStringLiteral("a long undo message fits the toast (%1, %2)").arg(QLatin1String(language)).arg(n + 1),
                           [&d, language, n] {
                Backend *backend = d.driver.backend();
                if (d.driver.firstPoll()) {
                    backend->setAppLanguage(QLatin1String(language));
                    QMetaObject::invokeMethod(d.driver.window(), "_closeToast");
                    BackendTestAccess::notifyUndoOutcome(*backend, longUndoOutcomes(backend->engine()).at(n), false);
                }
                QQuickItem *text = d.driver.item(QStringLiteral("toastText"));
                if (!d.driver.window()->property("toastVisible").toBool() || !text
                    || d.driver.window()->property("toastMessage").toString() != backend->lastNotification() || !d.driver.steady(text))
                    return false;
                if (text->property("truncated").toBool())
                    d.driver.fail(QStringLiteral("the toast cuts the undo message short: %1").arg(backend->lastNotification()));
                d.driver.shoot(QStringLiteral("e2e-11-undo-toast-%1-%2").arg(QLatin1String(language)).arg(n + 1));
                return true;
            });
        }
    }
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive(argv[0], addSteps,
                                "PASS: tweaks selected, run with live statuses, dashboard updated, report exported, second run "
                                "cancelled, everything undone; no unexplained QML warning");
}
