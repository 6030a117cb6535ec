// The optimization page with the whole tweak catalogue in the real window: the time from choosing
// it, built ahead by the shell, to its first frame (the first choice after start-up, and the best
// of several first showings of the page built ahead again), the time of a switch back to it, the
// time from choosing it to the first frame that shows it built with a card for
// every tweak when the shell has not built it (the first round and the best), and the longest the
// GUI thread could not draw while the page builds its rows again from the catalogue (what a
// catalogue of another size does, as the one the start-up loads after the page is built), and the
// longest frame while select-all ticks and clears every card (each after a pause as a user's),
// against the time from choosing the dashboard to its first frame in the same run (the floor: a
// page switch that rebuilds nothing).
//
//   bench_optimization_page [rounds] [rested]
//
// With "rested" the first choice waits for the window's pause after start-up, as a user who looks
// at the window before choosing: the window has then made its collection at rest.

#include "bench/LongestBlock.h"
#include "bench/AtRest.h"
#include "bench/NextFrame.h"
#include "bench/PageSlot.h"
#include "features/core/Backend.h"
#include "tests/support/ProgramDriver.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kOptimizationPage = 1;
using benchpage::kLoaderReady;
using benchpage::waitUntil;

int rounds = 7;
// With "rested", the first choice comes as a user's after a pause once the window is up (the
// window's collection at rest made), rather than the moment start-up allows.
bool rested = false;

struct Drive
{
    ProgramDriver driver;
    double firstChoice = 0;
    bool preloaded = false;
};

QObject *slot(Drive &d)
{
    return benchpage::slot(d.driver, kOptimizationPage);
}

QQuickItem *page(Drive &d)
{
    return benchpage::page(d.driver, kOptimizationPage);
}

// The page is built with a card for every tweak of the catalogue (the cards follow the rows of
// its task model, which holds them all once no row is still to be added).
bool cardsBuilt(Drive &d)
{
    QQuickItem *root = page(d);
    const int tweaks = d.driver.backend() ? d.driver.backend()->playbookCount() : 0;
    return root && ProgramDriver::built(root) && tweaks > 0 && root->property("tweakCount").toInt() == tweaks
        && !root->property("rowsPending").toBool();
}

// From choosing the page, which the shell has not built yet, to the first frame once it is built
// with its cards.
double builtOnChoice(Drive &d)
{
    return benchpage::builtOnChoice(d.driver, kOptimizationPage, [&d] { return cardsBuilt(d) && page(d)->isVisible(); });
}

// From choosing the page, built ahead again while another page is shown (as the shell's warm-up
// builds it), to its first frame: its first showing.
double firstShowing(Drive &d)
{
    QQuickWindow *window = d.driver.window();
    QObject *loader = slot(d);
    toNextFrame(window, [window] { window->setProperty("selectedPage", 0); });
    loader->setProperty("active", false);
    toNextFrame(window, [] {});
    loader->setProperty("active", true);
    waitUntil([&d] { return cardsBuilt(d); });
    // A frame or two of the dashboard, as the warm-up leaves the built page before it is chosen.
    toNextFrame(window, [] {});
    toNextFrame(window, [] {});
    return toNextFrame(window, [window] { window->setProperty("selectedPage", kOptimizationPage); });
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the shell has built the page ahead with the catalogue"), [&d] {
        QObject *loader = slot(d);
        return loader && loader->property("status").toInt() == kLoaderReady && cardsBuilt(d);
    });
    d.driver.addStep(QStringLiteral("the page chosen the first time"), [&d] {
        QQuickWindow *window = d.driver.window();
        d.preloaded = page(d) != nullptr;
        if (rested && !benchrest::waitForRest(window))
            d.driver.fail(QStringLiteral("the window did not come to rest"));
        d.firstChoice = toNextFrame(window, [window] { window->setProperty("selectedPage", kOptimizationPage); });
        return true;
    });
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        double dashboard = 1e300;
        double shown = 1e300;
        for (int r = 0; r < rounds; ++r) {
            dashboard = std::min(dashboard, toNextFrame(window, [window] { window->setProperty("selectedPage", 0); }));
            shown = std::min(shown, toNextFrame(window, [window] { window->setProperty("selectedPage", kOptimizationPage); }));
        }
        double showing = 1e300;
        for (int r = 0; r < rounds; ++r)
            showing = std::min(showing, firstShowing(d));
        const double first = builtOnChoice(d);
        double built = first;
        for (int r = 1; r < rounds; ++r)
            built = std::min(built, builtOnChoice(d));
        if (!cardsBuilt(d))
            return d.driver.waitingFor(QStringLiteral("the page built on the choice shows a card for every tweak"));
        // The rows built again from the catalogue, the page in view.
        LongestBlock rebuild;
        rebuild.start();
        QMetaObject::invokeMethod(page(d), "rebuildFromPlaybook");
        const bool rebuilt = waitUntil([&d] { return cardsBuilt(d); });
        rebuild.stop();
        if (!rebuilt)
            d.driver.fail(QStringLiteral("the rows were not built again"));
        // Select-all over every card, after a pause as a user's: the action's frame and the
        // recount's frame after it, the page in view.
        toNextFrame(window, [window] { window->setProperty("selectedPage", kOptimizationPage); });
        QObject *model = page(d)->property("taskModel").value<QObject *>();
        const int rows = model ? model->property("count").toInt() : 0;
        if (rows == 0)
            d.driver.fail(QStringLiteral("the page holds no task rows"));
        IdleGarbageCollector *collector = benchrest::collector(window);
        if (!collector)
            d.driver.fail(QStringLiteral("the window makes no collection at rest"));
        double selectAll = 0;
        double selectAllCpu = 0;
        for (int r = 0; r < 2 * rounds && collector; ++r) {
            // The bench's own actions are no input: each tells the window, as a click would.
            collector->noteActivity();
            benchrest::waitForRest(window);
            const bool value = r % 2 == 0;
            const auto toggle = [model, rows, value] {
                for (int i = 0; i < rows; ++i)
                    QMetaObject::invokeMethod(model, "setProperty", Q_ARG(int, i), Q_ARG(QString, QStringLiteral("checked")),
                                              Q_ARG(QVariant, value));
            };
            for (const FrameCost cost : {toNextFrameCost(window, toggle), toNextFrameCost(window, [] {})}) {
                selectAll = std::max(selectAll, cost.wallMs);
                selectAllCpu = std::max(selectAllCpu, cost.cpuMs);
            }
        }
        const int tweaks = d.driver.backend()->playbookCount();
        std::printf("page switch to the dashboard (floor):             %8.2f ms\n", dashboard);
        std::printf("optimization page, first choice after start-up:   %8.2f ms  (%.2fx the floor; %s, %s)\n", d.firstChoice,
                    d.firstChoice / dashboard, d.preloaded ? "built ahead by the shell" : "built on the choice",
                    rested ? "after the window's pause" : "at once");
        std::printf("first showing of the page built ahead, best:      %8.2f ms  (%.2fx the floor)\n", showing, showing / dashboard);
        std::printf("optimization page built ahead, best switch:       %8.2f ms  (%.2fx the floor)\n", shown, shown / dashboard);
        std::printf("page built on the choice with %3d cards, first:   %8.2f ms  (%.2fx the floor)\n", tweaks, first, first / dashboard);
        std::printf("page built on the choice, best:                   %8.2f ms  (%.2fx the floor)\n", built, built / dashboard);
        std::printf("rows built again, longest the GUI thread held:    %8.2f ms  (%.2fx the floor; CPU %.2f ms)\n", rebuild.wallMs(),
                    rebuild.wallMs() / dashboard, rebuild.cpuMs());
        std::printf("longest frame while select-all toggles %3d:      %8.2f ms  (%.2fx the floor; CPU %.2f ms)\n", rows, selectAll,
                    selectAll / dashboard, selectAllCpu);
        std::fflush(stdout);
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        rounds = std::max(1, QByteArray(argv[1]).toInt());
    rested = argc > 2 && QByteArray(argv[2]) == "rested";
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "benchmark done");
}
