// The cleaning page in the real window with its 53 item cards: the time from choosing the page to
// the first frame that shows it built, with its cards, when the shell has not built it yet (the
// first round and the best of several), the longest the GUI thread could not draw while the first
// opening builds the page and runs its size scan and its Disk Cleanup scan, the time of a switch
// back to the page once built, the longest frame while select-all ticks and clears every row,
// and the longest the GUI thread could not draw while the Disk Cleanup card scans again and while
// a clean run of every item runs, against the time from choosing the dashboard to its first frame
// in the same run (the floor: a page switch that rebuilds nothing). Select-all, the scan and the
// clean run each come after a pause as a user's, in which the window collects the script heap
// (the rounds of building the page before them leave it full, and a collection that falls inside
// an action costs that action tens of milliseconds). Any QML warning the run logs fails it
// (ProgramDriver's verdict).
//
//   bench_cleaning_page [rounds]

#include "bench/AtRest.h"
#include "bench/LongestBlock.h"
#include "bench/NextFrame.h"
#include "bench/PageSlot.h"
#include "features/core/Backend.h"
#include "tests/support/ProgramDriver.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kCleaningPage = 3;
// The shell builds its pages ahead after start-up, in order, up to the repair page.
constexpr int kLastWarmedPage = 8;
using benchpage::kLoaderReady;
using benchpage::waitUntil;

int rounds = 7;

struct Drive
{
    ProgramDriver driver;
};

QObject *slot(Drive &d)
{
    return benchpage::slot(d.driver, kCleaningPage);
}

QQuickItem *page(Drive &d)
{
    return benchpage::page(d.driver, kCleaningPage);
}

// The page is built and shown with a card for every catalogue row.
bool cardsShown(Drive &d)
{
    QQuickItem *root = page(d);
    QQuickItem *cards = root ? ProgramDriver::findItem(root, QStringLiteral("cleanCards")) : nullptr;
    QObject *model = d.driver.window()->property("cleanModel").value<QObject *>();
    const int count = model ? model->property("count").toInt() : 0;
    return cards && ProgramDriver::built(cards) && root->isVisible() && count > 0
        && cards->property("count").toInt() == count;
}

// From choosing the page to the first frame drawn once it is built with its cards, the shell not
// having built it yet.
double builtOnChoice(Drive &d)
{
    // The size scan that an earlier build started is left to end first, so that no round is
    // timed against a scan in the background.
    waitUntil([&d] { return !d.driver.backend()->cleaningScanning(); });
    return benchpage::builtOnChoice(d.driver, kCleaningPage, [&d] { return cardsShown(d); });
}

bool diskCleanupIdle(Drive &d)
{
    QObject *handlers = d.driver.contextObject("windowsCleanup");
    return handlers && handlers->property("scanned").toBool() && !handlers->property("busy").toBool();
}

// The first opening of the page as a user makes it: from the choice (the page built on it) until
// its size scan and its Disk Cleanup scan have ended, the longest the GUI thread could not draw.
void firstOpening(Drive &d, LongestBlock &block)
{
    block.start();
    builtOnChoice(d);
    waitUntil([&d] { return diskCleanupIdle(d) && !d.driver.backend()->cleaningScanning(); });
    block.stop();
}

// Ticks every row in view, or clears them, as the select-all button does without its warning.
void toggleAll(QQuickItem *root)
{
    const int checked = root->property("_checkedCount").toInt();
    QObject *model = root->window()->property("cleanModel").value<QObject *>();
    const int count = model->property("count").toInt();
    for (int i = 0; i < count; ++i)
        QMetaObject::invokeMethod(model, "setProperty", Q_ARG(int, i), Q_ARG(QString, QStringLiteral("checked")),
                                  Q_ARG(QVariant, checked < count));
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the shell has built its pages ahead"), [&d] {
        QObject *last = d.driver.part(QStringLiteral("pageSlot%1").arg(kLastWarmedPage));
        return last && last->property("status").toInt() == kLoaderReady && slot(d)
            && slot(d)->property("status").toInt() == kLoaderReady;
    });
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        LongestBlock opening;
        firstOpening(d, opening);
        if (!cardsShown(d) || !diskCleanupIdle(d))
            return d.driver.waitingFor(QStringLiteral("the page built on the choice shows its 53 cards and its scans end"));
        const double first = builtOnChoice(d);
        double built = first;
        for (int r = 1; r < rounds; ++r)
            built = std::min(built, builtOnChoice(d));
        double dashboard = 1e300;
        double cleaning = 1e300;
        for (int r = 0; r < rounds; ++r) {
            dashboard = std::min(dashboard, toNextFrame(window, [window] { window->setProperty("selectedPage", 0); }));
            cleaning = std::min(cleaning, toNextFrame(window, [window] { window->setProperty("selectedPage", kCleaningPage); }));
        }
        IdleGarbageCollector *collector = benchrest::collector(window);
        if (!collector)
            d.driver.fail(QStringLiteral("the window makes no collection at rest"));
        // The bench's own actions are no input: each tells the window, as a click would.
        const auto pause = [window, collector] {
            collector->noteActivity();
            benchrest::waitForRest(window);
        };
        // Select-all over every row: the action's frame and the recount's frame after it.
        double longest = 0;
        double longestCpu = 0;
        double dashboardCpu = 1e300;
        QQuickItem *root = page(d);
        for (int r = 0; r < 2 * rounds; ++r) {
            pause();
            for (const FrameCost cost : {toNextFrameCost(window, [root] { toggleAll(root); }), toNextFrameCost(window, [] {})}) {
                longest = std::max(longest, cost.wallMs);
                longestCpu = std::max(longestCpu, cost.cpuMs);
            }
        }
        for (int r = 0; r < rounds; ++r) {
            dashboardCpu = std::min(dashboardCpu, toNextFrameCost(window, [window] { window->setProperty("selectedPage", 0); }).cpuMs);
            toNextFrame(window, [window] { window->setProperty("selectedPage", kCleaningPage); });
        }
        // The Disk Cleanup card's "Scan again", then a clean run of every item but the Downloads
        // folder, which asks first.
        QObject *handlers = d.driver.contextObject("windowsCleanup");
        LongestBlock scanAgain;
        pause();
        scanAgain.start();
        QMetaObject::invokeMethod(handlers, "scan");
        waitUntil([&d] { return diskCleanupIdle(d); });
        scanAgain.stop();
        Backend *backend = d.driver.backend();
        QObject *model = window->property("cleanModel").value<QObject *>();
        QVariantList names;
        QVariantList checks;
        for (int i = 0; i < model->property("count").toInt(); ++i) {
            QJSValue row;
            QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, row), Q_ARG(int, i));
            const QString name = row.property(QStringLiteral("name")).toString();
            names.append(name);
            checks.append(name != QLatin1String("Folder Pobrane"));
        }
        bool ran = false;
        const auto running = QObject::connect(backend, &Backend::cleanWorkingChanged, [&ran, backend] { ran = ran || backend->cleanWorking(); });
        LongestBlock cleanRun;
        pause();
        cleanRun.start();
        backend->cleanSystemChecked(names, checks);
        const bool cleaned = waitUntil([&ran, backend] { return ran && !backend->cleanWorking(); });
        cleanRun.stop();
        QObject::disconnect(running);
        if (!cleaned)
            d.driver.fail(QStringLiteral("the clean run did not end"));
        std::printf("page switch to the dashboard (floor):        %8.2f ms\n", dashboard);
        std::printf("cleaning page built on the choice, first:    %8.2f ms  (%.2fx the floor)\n", first, first / dashboard);
        std::printf("cleaning page built on the choice, best:     %8.2f ms  (%.2fx the floor)\n", built, built / dashboard);
        std::printf("first opening, longest the GUI thread held:  %8.2f ms  (%.2fx the floor; CPU %.2f ms)\n", opening.wallMs(),
                    opening.wallMs() / dashboard, opening.cpuMs());
        std::printf("cleaning page already built, best switch:    %8.2f ms  (%.2fx the floor)\n", cleaning, cleaning / dashboard);
        std::printf("longest frame while select-all toggles 53:   %8.2f ms  (%.2fx the floor)\n", longest, longest / dashboard);
        std::printf("the same in CPU time:                        %8.2f ms  (%.2fx the floor's, %.2f ms)\n", longestCpu,
                    longestCpu / dashboardCpu, dashboardCpu);
        std::printf("Disk Cleanup scan again, longest held:       %8.2f ms  (%.2fx the floor; CPU %.2f ms)\n", scanAgain.wallMs(),
                    scanAgain.wallMs() / dashboard, scanAgain.cpuMs());
        std::printf("clean run of 52 items, longest held:         %8.2f ms  (%.2fx the floor; CPU %.2f ms)\n", cleanRun.wallMs(),
                    cleanRun.wallMs() / dashboard, cleanRun.cpuMs());
        std::fflush(stdout);
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        rounds = std::max(1, QByteArray(argv[1]).toInt());
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "benchmark done");
}
