// The game booster's tick on the GUI thread, every 3 s while it is on: one process snapshot, the
// detection of the game among 400 simulated processes, and the boost session's policy tick (the
// requests, the tuner's release and claim pass, what is in effect) with the start of its
// insight probe. Its time is printed against
// the floor of one bare process snapshot of the same machine in the same run; the first tick,
// which claims the processes and writes the journal, is printed apart.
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
    const auto tick = [&] { booster.tick(); };
    // The insight probe runs on the thread pool: its result is folded in between the ticks.
    const auto settle = [&] { booster.probes().waitForIdle(); };

    QList<platform::ProcessSnapshotEntry> entries;
    const auto [bareMedian, bareWorst] = timed(ticks, [&] { platform::processes().snapshot(&entries); });
    const double firstTick = timed(1, tick, settle).first;
    const auto [tickMedian, tickWorst] = timed(ticks, tick, settle);
    const TunerStatus status = booster.session().tunerStatus();

    std::printf("processes: %lld, tuned: %lld (limited %d, eco %d, memory %d, game raised %d)\n", qint64(entries.size()),
                qint64(booster.tuner().table().size()), status.limitedBackgroundProcesses, status.ecoBackgroundProcesses,
                status.memoryShieldProcesses, int(status.gamePriorityApplied));
    std::printf("bare snapshot        median %7.3f ms  worst %7.3f ms\n", bareMedian, bareWorst);
    std::printf("first tick (claims)         %7.3f ms\n", firstTick);
    std::printf("tick                 median %7.3f ms  worst %7.3f ms  (%.1f x the bare snapshot)\n", tickMedian, tickWorst,
                tickMedian / std::max(bareMedian, 1e-6));
    return 0;
}
