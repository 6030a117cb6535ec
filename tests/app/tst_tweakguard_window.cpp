// The tweak guard's card from the user's side, across five starts on one simulated machine. The
// first start makes the usual one-click changes, which the guard then watches, and a Windows
// update puts three of their values back. The second start (in English) and the fourth (in
// Polish) find the reverts as they start: the dashboard's card shows them with its action row
// arranged (restore, dismiss, and the list's toggle at the row's end, none over another) and the
// layout inspector judges it as it appears, in both languages and themes; then they are restored
// from the card. The third start (in Polish) and the fifth (in English) find the changes holding;
// while another page shows, a further revert is found and the window is made narrower, and back
// on the dashboard the card shows it arranged: its content arrived while it was hidden, and its
// width when it was shown.

#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimWindowsUpdate.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/QuickTestSupport.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

using platform::RegHive;
using platform::sim::WindowsDefault;

const QString kProfile = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile");
const QString kAudio = QStringLiteral("Software\\Microsoft\\Multimedia\\Audio");
const QString kMouse = QStringLiteral("Control Panel\\Mouse");
constexpr int kDashboard = 0;
constexpr int kOptimization = 1;

struct Drive
{
    ProgramDriver driver;
    QList<WindowsDefault> defaults;
    bool asked = false;
};

WindowsDefault currentValue(RegHive hive, const QString &key, const QString &name)
{
    platform::RegValue value;
    const bool present = platform::registry().queryValue(hive, key, name, &value) == 0;
    return {hive, key, name, present ? std::optional<platform::RegValue>(value) : std::nullopt};
}

QString guardState(Drive &d)
{
    return d.driver.backend()->tweakGuard().value(QStringLiteral("state")).toString();
}

QQuickItem *inCard(Drive &d, const QString &name)
{
    QQuickItem *card = ProgramDriver::findItem(d.driver.item(QStringLiteral("dashRoot")), QStringLiteral("tweakGuardCard"));
    return name.isEmpty() ? card : ProgramDriver::findItem(card, name);
}

// The card shows the reverts, its action row arranged and steady.
bool rowArranged(Drive &d)
{
    QQuickItem *toggle = inCard(d, QStringLiteral("tweakGuardToggleList"));
    if (guardState(d) != QLatin1String("drift") || !ProgramDriver::shown(inCard(d, QString())) || !toggle)
        return d.driver.waitingFor(QStringLiteral("the card showing the reverts (state %1)").arg(guardState(d)));
    if (!d.driver.steady(toggle))
        return d.driver.waitingFor(QStringLiteral("the card steady"));
    const QString fault = ProgramDriver::rowFault(
        inCard(d, QString()), {QStringLiteral("tweakGuardRestore"), QStringLiteral("tweakGuardDismiss"), QStringLiteral("tweakGuardToggleList")});
    if (!fault.isEmpty()) {
        d.driver.fail(QStringLiteral("the card's action row is not arranged: %1").arg(fault));
        return true;
    }
    return true;
}

void firstStart(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the usual changes are made and guarded"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded() || !backend->quickOptimizationPlan().value(QStringLiteral("ready")).toBool())
            return d.driver.waitingFor(QStringLiteral("the one-click plan"));
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            d.defaults = {currentValue(RegHive::LocalMachine, kProfile, QStringLiteral("NetworkThrottlingIndex")),
                          currentValue(RegHive::CurrentUser, kAudio, QStringLiteral("UserDuckingPreference")),
                          currentValue(RegHive::CurrentUser, kMouse, QStringLiteral("MouseSpeed"))};
            ProgramDriver::machine().simSystem().setElevationOverride(1);
            OptimizationTestSupport::allowRestorePoints(ProgramDriver::machine());
            backend->startQuickOptimization(QuickTestSupport::kRunIds);
        }
        if (backend->quickOptimizing() || guardState(d) != QLatin1String("ok"))
            return d.driver.waitingFor(QStringLiteral("the run and the guard (state %1)").arg(guardState(d)));
        // As a Windows update does while the program is closed.
        if (!platform::sim::installWindowsUpdate(ProgramDriver::machine(), 22631, 4317, d.defaults))
            d.driver.fail(QStringLiteral("the update could not be installed"));
        return true;
    });
}

// A start that finds the reverts: the card shows them arranged, judged as it appears; then they
// are restored from it, and the next start speaks `next`.
void revertsAtStart(Drive &d, const QString &lang, const QString &next)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the card shows the reverts found at start, its rows arranged"), [&d, lang] {
        if (d.driver.backend()->appLanguage() != lang)
            d.driver.fail(QStringLiteral("the start speaks %1").arg(d.driver.backend()->appLanguage()));
        if (!rowArranged(d))
            return false;
        d.driver.shoot(QStringLiteral("tweakguard-01-start-%1").arg(lang));
        return true;
    });
    d.driver.addStep(QStringLiteral("Tab alone reaches the card's buttons, in their order"), [&d] {
        return d.driver.tabbedThrough(inCard(d, QString()), {QStringLiteral("tweakGuardRestore"), QStringLiteral("tweakGuardDismiss"),
                                                              QStringLiteral("tweakGuardToggleList")});
    });
    d.driver.addStep(QStringLiteral("the reverts are restored from the card"), [&d, next] {
        if (!d.asked) {
            ProgramDriver::elevateSession();
            d.asked = d.driver.clickWhenSteady(inCard(d, QStringLiteral("tweakGuardRestore")), QStringLiteral("dashScroll"));
            return false;
        }
        if (guardState(d) != QLatin1String("ok"))
            return d.driver.waitingFor(QStringLiteral("the changes restored (state %1)").arg(guardState(d)));
        d.driver.backend()->setAppLanguage(next);
        return true;
    });
}

// A start that finds the changes holding; later, while another page shows, a revert is found and
// the window is made narrower (as the check starts and again once it has found the revert), and
// back on the dashboard the card shows it arranged. The revert stays for the next start, which
// speaks `next`.
void revertWhileHidden(Drive &d, const QString &lang, const QString &next, quint32 ubr)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the card says the changes hold"), [&d] {
        return (guardState(d) == QLatin1String("ok") && ProgramDriver::shown(inCard(d, QStringLiteral("tweakGuardCheck"))))
            || d.driver.waitingFor(QStringLiteral("the calm card (state %1)").arg(guardState(d)));
    });
    d.driver.addStep(QStringLiteral("a revert is found while another page shows"), [&d, ubr] {
        if (d.driver.firstPoll()) {
            QQuickWindow *window = d.driver.window();
            window->setProperty("selectedPage", kOptimization);
            // Narrower, as a user makes it: never below the width the window allows.
            d.driver.widthTaken(window->minimumWidth() + 60);
            const WindowsDefault mouse{RegHive::CurrentUser, kMouse, QStringLiteral("MouseSpeed"), platform::RegValue::fromString(QStringLiteral("1"))};
            if (!platform::sim::installWindowsUpdate(ProgramDriver::machine(), 22631, ubr, {mouse}))
                d.driver.fail(QStringLiteral("the update could not be installed"));
            d.driver.backend()->checkTweakGuardNow();
        }
        if (!d.driver.widthTaken(d.driver.window()->minimumWidth() + 60))
            return false;
        return guardState(d) == QLatin1String("drift") || d.driver.waitingFor(QStringLiteral("the revert found (state %1)").arg(guardState(d)));
    });
    d.driver.addStep(QStringLiteral("the window is made narrower again, and the dashboard chosen"), [&d] {
        QQuickWindow *window = d.driver.window();
        if (!d.driver.widthTaken(window->minimumWidth()))
            return false;
        window->setProperty("selectedPage", kDashboard);
        return true;
    });
    d.driver.addStep(QStringLiteral("back on the dashboard, the card's rows are arranged"), [&d, lang, next] {
        if (!rowArranged(d))
            return false;
        d.driver.shoot(QStringLiteral("tweakguard-02-found-later-%1").arg(lang));
        d.driver.backend()->setAppLanguage(next);
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    const QString start = ProgramDriver::argumentValue(argc, argv, "--start=");
    const QString machine = ProgramDriver::argumentValue(argc, argv, "--machine=");
    static void (*const starts[])(Drive &) = {
        firstStart,
        [](Drive &d) { revertsAtStart(d, QStringLiteral("en"), QStringLiteral("pl")); },
        [](Drive &d) { revertWhileHidden(d, QStringLiteral("pl"), QStringLiteral("pl"), 4391); },
        [](Drive &d) { revertsAtStart(d, QStringLiteral("pl"), QStringLiteral("en")); },
        [](Drive &d) { revertWhileHidden(d, QStringLiteral("en"), QStringLiteral("en"), 4460); },
    };
    bool numbered = false;
    const int index = start.toInt(&numbered);
    if (numbered && index >= 1 && index <= int(std::size(starts)))
        return ProgramDriver::drive<Drive>(argv[0], starts[index - 1], "PASS: this start went as it should", machine);
    return ProgramDriver::runStarts(argc, argv, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
                                    3 * kPatienceMs,
                                    "PASS: the tweak guard's card shows the reverts it finds arranged, at start and when they arrive while it is hidden, in English and Polish");
}
