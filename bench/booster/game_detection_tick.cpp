// The game booster's detection tick, every 3 s while it is on, as its controller runs it: one
// process snapshot and the detection of the game among 400 simulated processes on the tuner's
// thread, then on the GUI thread the session's start or tick and the start of its insight probe,
// and the policy pass (the requests, the tuner's release and claim pass, what is in effect) on the
// tuner's thread again, whose status the GUI thread takes. The time the tick holds the GUI thread
// and its time from the request to the status are printed against the floor of one bare process
// snapshot of the same machine in the same run; the first tick, which claims the processes and
// writes the journal, is printed apart.
//
//   bench_game_detection_tick [ticks]

#include "bench/booster/GameBoostBenchLoad.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Median and worst of runs of work, in milliseconds; settle runs untimed after each run.
std::pair<double, double> timed(int runs, const std::function<void()> &work, const std::function<void()> &settle = {})
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1e6);
        if (settle)
            settle();
    }
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.last()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(3, atoi(argv[1])) : 50;
    QTemporaryDir root;
    QString error;
    auto machine = platform::sim::SimMachine::open(root.path(), QCoreApplication::applicationDirPath() + QStringLiteral("/pacefire-winstub"),
                                                   {}, &error);
    if (!machine) {
        std::fprintf(stderr, "bench_game_detection_tick: %s\n", qPrintable(error));
        return 1;
    }
    platform::useMachine(machine);

    benchboost::startBusyDesktop(*machine);
    benchboost::BoostTicker booster;
    // The insight probe runs on the thread pool: its result is folded in between the ticks.
    const auto settle = [&] { booster.probes().waitForIdle(); };

    QList<platform::ProcessSnapshotEntry> entries;
    const auto [bareMedian, bareWorst] = timed(ticks, [&] { platform::processes().snapshot(&entries); });
    const benchboost::BoostTicker::TickCost first = booster.tick();
    settle();
    QList<double> gui;
    QList<double> wall;
    for (int i = 0; i < ticks; ++i) {
        const benchboost::BoostTicker::TickCost cost = booster.tick();
        gui.append(cost.guiMs);
        wall.append(cost.wallMs);
        settle();
    }
    std::sort(gui.begin(), gui.end());
    std::sort(wall.begin(), wall.end());
    const TunerStatus status = booster.tunerStatus();

    const double floor = std::max(bareMedian, 1e-6);
    std::printf("processes: %lld (limited %d, eco %d, memory %d, game raised %d)\n", qint64(entries.size()),
                status.limitedBackgroundProcesses, status.ecoBackgroundProcesses, status.memoryShieldProcesses,
                int(status.gamePriorityApplied));
    std::printf("bare snapshot (floor)             median %7.3f ms  worst %7.3f ms\n", bareMedian, bareWorst);
    std::printf("first tick (claims), GUI thread          %7.3f ms  (%.1f x the floor)\n", first.guiMs, first.guiMs / floor);
    std::printf("first tick, request to status            %7.3f ms  (on the tuner's thread)\n", first.wallMs);
    std::printf("tick, GUI thread                  median %7.3f ms  worst %7.3f ms  (%.1f x the floor)\n", gui.at(gui.size() / 2),
                gui.last(), gui.at(gui.size() / 2) / floor);
    std::printf("tick, request to status           median %7.3f ms  worst %7.3f ms  (%.1f x the floor)\n", wall.at(wall.size() / 2),
                wall.last(), wall.at(wall.size() / 2) / floor);
    return 0;
}
