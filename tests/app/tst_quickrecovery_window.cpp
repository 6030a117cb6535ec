// A one-click run cut short, from the user's side, once in English and once in Polish, each on a
// simulated machine of its own. The first start runs the recommended set and is killed once the
// run has changed something, as a forced exit or a power cut does. The next start settles what it
// left: a toast tells the run did not finish and where its changes are undone, and the
// optimization page's card, built while the dashboard showed and filled by the settling after it
// was made, shows the interrupted run with its action row arranged (undo, details and hide, none
// over another), judged by the layout inspector as it appears and again once the window is made
// as narrow as it allows.

#include "features/core/Backend.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimSystemInfo.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/QuickTestSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kOptimization = 1;

QString s_language;

struct Drive
{
    ProgramDriver driver;
};

QQuickItem *inCard(Drive &d, const QString &name)
{
    QQuickItem *card = ProgramDriver::findItem(d.driver.item(QStringLiteral("optRoot")), QStringLiteral("qoptCard"));
    return name.isEmpty() ? card : ProgramDriver::findItem(card, name);
}

// The card shows the interrupted run, its action row arranged and steady.
bool resultArranged(Drive &d)
{
    static const QHash<QString, QString> headline{{QStringLiteral("en"), QStringLiteral("Not finished because Pacefire was closed.")},
                                                  {QStringLiteral("pl"), QStringLiteral("Nie dokończono, bo Pacefire został zamknięty.")}};
    QQuickItem *text = inCard(d, QStringLiteral("qoptCardResultHeadline"));
    QQuickItem *dismiss = inCard(d, QStringLiteral("qoptCardDismiss"));
    if (!ProgramDriver::shown(inCard(d, QStringLiteral("qoptCardResult"))) || !text || !dismiss)
        return d.driver.waitingFor(QStringLiteral("the card showing the run's result"));
    if (!ProgramDriver::textOf(text).startsWith(headline.value(s_language)))
        return d.driver.waitingFor(QStringLiteral("the interrupted run's headline (it reads %1)").arg(ProgramDriver::textOf(text)));
    if (!d.driver.steady(dismiss) || !d.driver.steady(text))
        return d.driver.waitingFor(QStringLiteral("the card steady"));
    const QString fault = ProgramDriver::rowFault(inCard(d, QStringLiteral("qoptCardResult")),
                                                  {QStringLiteral("qoptCardUndo"), QStringLiteral("qoptCardDetails"), QStringLiteral("qoptCardDismiss")});
    if (!fault.isEmpty())
        d.driver.fail(QStringLiteral("the result's action row is not arranged: %1").arg(fault));
    return true;
}

void killedStart(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the recommended set runs and is cut short once it has changed something"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded() || !backend->quickOptimizationPlan().value(QStringLiteral("ready")).toBool())
            return d.driver.waitingFor(QStringLiteral("the one-click plan"));
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(s_language);
            ProgramDriver::machine().simSystem().setElevationOverride(1);
            OptimizationTestSupport::allowRestorePoints(ProgramDriver::machine());
            // Killed as soon as the record on disk says the run has applied a change.
            QuickTestAccess::setQuickStateSaved(*backend, [] {
                const QJsonObject stored = QuickTestSupport::storedQuickState();
                if (stored.value(QStringLiteral("state")).toString() == QLatin1String("running")
                    && !stored.value(QStringLiteral("applied")).toArray().isEmpty()) {
                    ::kill(::getpid(), SIGKILL);
                }
            });
            backend->startQuickOptimization(QuickTestSupport::kRunIds);
            return false;
        }
        if (!backend->quickOptimizing())
            d.driver.fail(QStringLiteral("the run ended before it applied a change"));
        return !backend->quickOptimizing();
    });
}

void recoveryStart(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("a toast tells the run did not finish"), [&d] {
        static const QHash<QString, QString> told{{QStringLiteral("en"), QStringLiteral("did not finish because Pacefire was closed")},
                                                  {QStringLiteral("pl"), QStringLiteral("nie dokończyła się, bo Pacefire został zamknięty")}};
        Backend *backend = d.driver.backend();
        if (backend->appLanguage() != s_language)
            d.driver.fail(QStringLiteral("the start speaks %1").arg(backend->appLanguage()));
        const QString message = d.driver.window()->property("toastMessage").toString();
        QQuickItem *box = d.driver.item(QStringLiteral("toastContainer"));
        if (!d.driver.window()->property("toastVisible").toBool() || !message.contains(told.value(s_language)) || !box || !d.driver.steady(box))
            return d.driver.waitingFor(QStringLiteral("the toast of the interrupted run (it says %1)").arg(message));
        if (!d.driver.toastShows(message))
            d.driver.fail(QStringLiteral("the toast cuts the notice short: %1").arg(message));
        d.driver.shoot(QStringLiteral("quickrecovery-01-toast-%1").arg(s_language));
        return true;
    });
    d.driver.addStep(QStringLiteral("the optimization page's card shows the interrupted run arranged"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", kOptimization);
        if (!resultArranged(d))
            return false;
        d.driver.shoot(QStringLiteral("quickrecovery-02-card-%1").arg(s_language));
        return true;
    });
    d.driver.addStep(QStringLiteral("Tab alone reaches the result's buttons, in their order"), [&d] {
        return d.driver.tabbedThrough(inCard(d, QStringLiteral("qoptCardResult")),
                                      {QStringLiteral("qoptCardUndo"), QStringLiteral("qoptCardDetails"), QStringLiteral("qoptCardDismiss")});
    });
    d.driver.addStep(QStringLiteral("made as narrow as the window allows, the card's row stays arranged"), [&d] {
        if (!d.driver.widthTaken(d.driver.window()->minimumWidth()))
            return false;
        if (!resultArranged(d))
            return false;
        d.driver.shoot(QStringLiteral("quickrecovery-03-narrow-%1").arg(s_language));
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    const QString start = ProgramDriver::argumentValue(argc, argv, "--start=");
    const QString machine = ProgramDriver::argumentValue(argc, argv, "--machine=");
    s_language = ProgramDriver::argumentValue(argc, argv, "--language=");
    if (start == QLatin1String("killed"))
        return ProgramDriver::drive<Drive>(argv[0], killedStart, "the start ended without being cut short", machine);
    if (start == QLatin1String("recovery"))
        return ProgramDriver::drive<Drive>(argv[0], recoveryStart, "PASS: the next start told the interrupted run arranged", machine);

    QCoreApplication app(argc, argv);
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("pl")}) {
        QTemporaryDir folder;
        const QString machineArg = QStringLiteral("--machine=") + folder.path();
        const QString languageArg = QStringLiteral("--language=") + language;
        if (!ProgramDriver::runAgain({QStringLiteral("--start=killed"), machineArg, languageArg}, 3 * kPatienceMs, QProcess::CrashExit)) {
            std::fprintf(stderr, "FAIL: the %s run was not cut short in the middle\n", qPrintable(language));
            return 1;
        }
        if (!ProgramDriver::runAgain({QStringLiteral("--start=recovery"), machineArg, languageArg}, 3 * kPatienceMs)) {
            std::fprintf(stderr, "FAIL: the %s start after the cut did not pass\n", qPrintable(language));
            return 1;
        }
    }
    std::printf("PASS: an interrupted one-click run is told at the next start, its card arranged, in English and Polish\n");
    return 0;
}
