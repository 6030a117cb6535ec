// The bufferbloat card's chart in the real window while a test publishes a new map every 250 ms:
// the longest frame of a 480-point chart being repainted point by point, against an idle frame of
// the same page in the same run (the floor: a frame that repaints nothing). The maps come from a
// stand-in for the network tools service put in the window's context, so the chart holds twice
// the points a real test publishes.
//
//   bench_bufferbloat_chart [frames]

#include "bench/NextFrame.h"
#include "tests/qml/FakeNetTools.h"
#include "tests/support/ProgramDriver.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPoints = 480;

int frames = 120;

struct Drive
{
    ProgramDriver driver;
    FakeNetTools *feed = nullptr;
};

// A test's map with `count` of its 480 points measured: rest, download and upload in their bands,
// a lost ping now and then.
QVariantMap bloatMap(int count)
{
    QVariantList latency;
    QVariantList phases;
    for (int i = 0; i < count; ++i) {
        const int phase = i < 100 ? 0 : i < 120 ? 1 : i < 300 ? 2 : i < 320 ? 3 : i < 460 ? 4 : 0;
        latency.append(i % 37 == 0 ? -1 : 20 + (phase == 2 ? 60 : phase == 4 ? 30 : 0) + (i * 7) % 13);
        phases.append(phase);
    }
    return {{QStringLiteral("state"), QStringLiteral("running")},
            {QStringLiteral("phase"), QStringLiteral("download")},
            {QStringLiteral("phaseElapsedSec"), count / 10.0},
            {QStringLiteral("phaseSeconds"), 10},
            {QStringLiteral("chartCapacity"), kPoints},
            {QStringLiteral("chartSecondsPerPoint"), 0.1},
            {QStringLiteral("chartLatency"), latency},
            {QStringLiteral("chartPhases"), phases},
            {QStringLiteral("idleStats"), QVariantMap{{QStringLiteral("medianMs"), 21.0}}},
            {QStringLiteral("download"), QVariantMap{{QStringLiteral("bytes"), count * 100000}}},
            {QStringLiteral("capDownloadBytes"), 250000000},
            {QStringLiteral("capUploadBytes"), 80000000},
            {QStringLiteral("plannedSec"), 23}};
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the player tools page on the stand-in service"), [&d] {
        QQuickWindow *window = d.driver.window();
        if (d.driver.firstPoll()) {
            d.feed = new FakeNetTools(window);
            qmlEngine(window)->rootContext()->setContextProperty(QStringLiteral("netTools"), d.feed);
            window->setProperty("selectedPage", 10);
        }
        return ProgramDriver::shown(d.driver.item(QStringLiteral("networkToolsRoot")));
    });
    d.driver.addStep(QStringLiteral("the chart in view"), [&d] {
        QObject *scroll = d.driver.part(QStringLiteral("networkScroll"));
        QQuickItem *chart = ProgramDriver::findItem(d.driver.window()->contentItem(), QStringLiteral("bloatChart"));
        d.feed->setProperty("bufferbloat", bloatMap(1));
        if (!scroll || !chart || !chart->isVisible())
            return false;
        auto *flickable = scroll->property("contentItem").value<QQuickItem *>();
        auto *content = flickable->property("contentItem").value<QQuickItem *>();
        flickable->setProperty("contentY", chart->mapToItem(content, QPointF(0, 0)).y() - 80);
        return d.driver.steady(chart);
    });
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        double idle = 1e300;
        double idleCpu = 1e300;
        for (int i = 0; i < frames / 4; ++i) {
            const FrameCost cost = toNextFrameCost(window, [] {});
            idle = std::min(idle, cost.wallMs);
            idleCpu = std::min(idleCpu, cost.cpuMs);
        }
        double longest = 0;
        double total = 0;
        double longestCpu = 0;
        double totalCpu = 0;
        for (int i = 0; i < frames; ++i) {
            const int count = std::max(2, kPoints * (i + 1) / frames);
            const FrameCost cost = toNextFrameCost(window, [&d, count] { d.feed->setProperty("bufferbloat", bloatMap(count)); });
            longest = std::max(longest, cost.wallMs);
            total += cost.wallMs;
            longestCpu = std::max(longestCpu, cost.cpuMs);
            totalCpu += cost.cpuMs;
        }
        std::printf("idle frame of the page (floor):               %8.2f ms\n", idle);
        std::printf("frames with a new map, %d of them, mean:     %8.2f ms  (%.2fx the floor)\n", frames, total / frames,
                    total / frames / idle);
        std::printf("longest frame while the %d-point chart grows: %8.2f ms  (%.2fx the floor)\n", kPoints, longest, longest / idle);
        std::printf("in CPU time: idle %.2f ms, new map mean %.2f ms, longest %.2f ms\n", idleCpu, totalCpu / frames, longestCpu);
        std::fflush(stdout);
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        frames = std::max(4, QByteArray(argv[1]).toInt());
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "benchmark done");
}
