// The recovery page with 200 restore points (20 Windows points and 180 settings snapshots) in the
// real window: the time from choosing the page to its first frame, and the longest frame when a
// filter chip rebuilds the cards, each against the time from choosing the dashboard to its first
// frame in the same run (the floor: a page switch that rebuilds nothing). Best of several rounds,
// each after a pause as a user's; and what the collection the window makes in such a pause costs.
//
//   bench_restore_list [rounds]

#include "bench/AtRest.h"
#include "bench/NextFrame.h"
#include "features/core/Backend.h"
#include "platform/sim/SimMachine.h"
#include "playbook/SoftRestore.h"
#include "tests/support/PooledThreads.h"
#include "tests/support/ProgramDriver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWindowsPoints = 20;
constexpr int kSnapshots = 180;

int rounds = 7;

struct Drive
{
    ProgramDriver driver;
};

// The points the chip leaves, whether or not they lie near enough to the view to have a card.
int shownCards(Drive &d)
{
    int count = 0;
    for (QQuickItem *place : ProgramDriver::findItems(d.driver.item(QStringLiteral("recRoot")), QStringLiteral("pointSlot")))
        count += place->property("shownIndex").toInt() >= 0 ? 1 : 0;
    return count;
}

// Handles events until the page has come in: the window's fade from the last page and the
// page's own entry are done (at most 5 s).
void settle(Drive &d, QObject *page)
{
    QObject *stack = d.driver.part(QStringLiteral("mainStack"));
    const auto comingIn = [stack, page] {
        return (stack && stack->property("opacity").toDouble() < 1) || page->property("pageEntryProgress").toDouble() < 1;
    };
    QElapsedTimer waited;
    waited.start();
    while (comingIn() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (comingIn())
        d.driver.fail(QStringLiteral("the recovery page did not come in"));
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("200 restore points on the machine"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        // Windows lists its points to an elevated session only.
        ProgramDriver::machine().updateMachineFile([](QJsonObject &m) {
            QJsonObject session = m.value(QStringLiteral("session")).toObject();
            session.insert(QStringLiteral("elevated"), true);
            m.insert(QStringLiteral("session"), session);
            return true;
        });
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < kWindowsPoints; ++i)
            ProgramDriver::machine().restorePoints().addPoint(QStringLiteral("Windows point %1").arg(i), now.addSecs(-3600 * (i + 1)));
        const QDir dir(softRestoreDir());
        QDir().mkpath(dir.path());
        for (int i = 0; i < kSnapshots; ++i) {
            QFile file(dir.filePath(QStringLiteral("bench-%1.json").arg(i, 3, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly))
                d.driver.fail(QStringLiteral("cannot write %1").arg(file.fileName()));
            file.write(QStringLiteral(R"({"name":"Snapshot %1","notes":"Playbook settings snapshot","savedAtUtc":"%2","tweaks":[]})")
                           .arg(i)
                           .arg(now.addSecs(-60 * (i + 1)).toString(Qt::ISODate))
                           .toUtf8());
        }
        d.driver.window()->setProperty("selectedPage", 5);
        return true;
    });
    d.driver.addStep(QStringLiteral("the page lists them"), [&d] { return shownCards(d) == kWindowsPoints + kSnapshots; });
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        QObject *page = d.driver.part(QStringLiteral("recRoot"));
        double dashboard = 1e300;
        double recovery = 1e300;
        double chip = 0;
        double chipBest = 1e300;
        double chipCpu = 0;
        double dashboardCpu = 1e300;
        qint64 chipWakeUps = 0;
        // The rounds come as a user's do: each after a pause in which the window had no input, so
        // that the collection the window makes in such a pause comes between them.
        IdleGarbageCollector *collector = benchrest::collector(window);
        if (!collector)
            d.driver.fail(QStringLiteral("the window makes no collection at rest"));
        const auto pause = [window] { benchrest::waitForRest(window); };
        for (int r = 0; r < rounds; ++r) {
            pause();
            const FrameCost toDashboard = toNextFrameCost(window, [window] { window->setProperty("selectedPage", 0); });
            dashboard = std::min(dashboard, toDashboard.wallMs);
            dashboardCpu = std::min(dashboardCpu, toDashboard.cpuMs);
            recovery = std::min(recovery, toNextFrame(window, [window] { window->setProperty("selectedPage", 5); }));
            // The chips are chosen on the page as the user sees it, once it has come in: a chip
            // chosen while the page still fades in shares its frames with the fade.
            settle(d, page);
            // The longest of the rebuilds in this round: to the snapshots, to the Windows points and
            // back to every point.
            double longest = 0;
            for (const char *category : {"soft", "hard", "all"}) {
                const PooledThreads before = PooledThreads::now();
                const FrameCost cost = toNextFrameCost(window, [page, category] { page->setProperty("activeCategory", QString::fromLatin1(category)); });
                chipWakeUps += PooledThreads::now().wakeUps - before.wakeUps;
                longest = std::max(longest, cost.wallMs);
                chipCpu = std::max(chipCpu, cost.cpuMs);
            }
            chipBest = std::min(chipBest, longest);
            chip = std::max(chip, longest);
            // The round's choices, as the clicks that make them would.
            collector->noteActivity();
        }
        pause();
        // The pause the collection at rest keeps out of the user's actions.
        QElapsedTimer collection;
        collection.start();
        qmlEngine(page)->collectGarbage();
        const double collectionMs = collection.nsecsElapsed() / 1e6;
        if (shownCards(d) != kWindowsPoints + kSnapshots)
            d.driver.fail(QStringLiteral("the cards did not come back"));
        std::printf("page switch to the dashboard (floor):    %8.2f ms\n", dashboard);
        std::printf("recovery page with 200 points, 1st frame: %8.2f ms  (%.2fx the floor)\n", recovery, recovery / dashboard);
        std::printf("longest frame of a chip's rebuild, best:  %8.2f ms  (%.2fx the floor)\n", chipBest, chipBest / dashboard);
        std::printf("longest frame of a chip's rebuild, worst: %8.2f ms  (%.2fx the floor)\n", chip, chip / dashboard);
        std::printf("a chip's longest frame in CPU time:       %8.2f ms  (%.2fx the floor's, %.2f ms)\n", chipCpu,
                    chipCpu / dashboardCpu, dashboardCpu);
        // Qt's raster engine hands a large drawing through a clip of several rectangles to a thread
        // pool of its own; how often it was woken shows how much of a chip's frame went that way.
        std::printf("pooled threads woken per chip frame:      %8.1f\n", chipWakeUps / (3.0 * rounds));
        std::printf("a full collection of the QML heap:         %8.2f ms  (%.2fx the floor)\n", collectionMs,
                    collectionMs / dashboard);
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
