// The auto clicker's timing and the polling-rate statistics' cost.
//
// Click engine: the armed auto clicker clicks for a few seconds at 100 and at 1,000 clicks per
// second (single clicks without a press duration, so the rate alone sets the period) on a fresh
// simulated desktop; from the presses the desktop logged it prints the achieved rate against the
// configured one and the jitter of the intervals against the configured period (standard deviation
// and 99th percentile of |interval - period|). The floor is a bare loop on the same kind of timer
// and message-only window, armed drift-free at the same period: the best the timer allows here.
//
// Polling statistics: computePollingStats over 160,000 timestamps (a device's longest history),
// against one 16 ms frame; the floor is one pass that only sums the timestamps.
//
//   bench_click_engine [seconds per rate]

#include "platform/Machine.h"
#include "platform/sim/SimMachine.h"
#include "features/input/AutoClicker.h"
#include "features/input/PollingStats.h"
#include "platform/MachineSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

struct Timing
{
    double rate = 0; // achieved clicks per second
    double jitterMs = 0; // standard deviation of the intervals
    double p99Ms = 0; // 99th percentile of |interval - period|
    qsizetype clicks = 0;
};

Timing timingOf(const QList<double> &times, double periodMs)
{
    Timing t;
    t.clicks = times.size();
    if (times.size() < 3)
        return t;
    QList<double> intervals;
    QList<double> deviations;
    double sum = 0;
    double squares = 0;
    for (qsizetype i = 1; i < times.size(); ++i) {
        const double interval = times[i] - times[i - 1];
        intervals << interval;
        deviations << std::abs(interval - periodMs);
        sum += interval;
        squares += interval * interval;
    }
    const double mean = sum / intervals.size();
    t.jitterMs = std::sqrt(std::max(0.0, squares / intervals.size() - mean * mean));
    std::sort(deviations.begin(), deviations.end());
    t.p99Ms = deviations[std::min<qsizetype>(deviations.size() - 1, qsizetype(0.99 * deviations.size()))];
    t.rate = (times.size() - 1) * 1000.0 / (times.last() - times.first());
    return t;
}

void runEventLoopFor(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The armed auto clicker at the rate, started and stopped with its hotkey.
Timing engineAt(platform::sim::SimDesktop &desktop, double cps, int seconds)
{
    AutoClicker clicker;
    clicker.setOption(QStringLiteral("cps"), cps);
    clicker.setOption(QStringLiteral("pressMs"), 0);
    clicker.setArmed(true);
    desktop.clearSyntheticInput();
    desktop.pressKey(0x75, 0);
    desktop.releaseKey(0x75);
    runEventLoopFor(seconds * 1000);
    desktop.pressKey(0x75, 0);
    desktop.releaseKey(0x75);
    runEventLoopFor(100);
    clicker.setArmed(false);
    QList<double> presses;
    for (const auto &event : desktop.syntheticInput()) {
        if (event.flags & platform::MouseEventFlag::LeftDown)
            presses << event.timeMs;
    }
    // The first second settles the thread; the rest is the steady rate.
    const double from = presses.isEmpty() ? 0 : presses.first() + 1000;
    presses.erase(presses.begin(), std::find_if(presses.begin(), presses.end(), [&](double t) { return t >= from; }));
    return timingOf(presses, 1000.0 / cps);
}

// A bare loop on the desktop's timer: wake, note the time, arm for the next period.
Timing timerFloorAt(platform::Desktop &desktop, double cps, int seconds)
{
    QList<double> wakes;
    QThread *thread = QThread::create([&] {
        long error = 0;
        std::unique_ptr<platform::MessageWindow> window = desktop.createMessageWindow(QStringLiteral("BenchFloor"), &error);
        window->createTimer();
        platform::Clock &clock = platform::clock();
        const double period = 1000.0 / cps;
        const double start = clock.performanceCounterMs() + 1000; // the same settling second
        double due = clock.performanceCounterMs();
        while (clock.performanceCounterMs() < start + seconds * 1000.0 - 1000) {
            window->setTimer(due - clock.performanceCounterMs());
            window->wait(-1);
            const double now = clock.performanceCounterMs();
            if (now >= start)
                wakes << now;
            due += period;
            if (due < now - period)
                due = now;
        }
    });
    thread->start(QThread::HighPriority);
    thread->wait();
    delete thread;
    return timingOf(wakes, 1000.0 / cps);
}

struct Cost
{
    double medianMs = 0;
    double bestMs = 0;
};

Cost costOf(const std::function<void()> &work, int runs)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.first()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 4;
    QTemporaryDir root;
    QString error;
    auto machine = platform::sim::SimMachine::open(root.path(), QCoreApplication::applicationDirPath() + QStringLiteral("/pacefire-winstub"),
                                                   {}, &error);
    if (!machine) {
        std::fprintf(stderr, "cannot open the simulated machine: %s\n", qPrintable(error));
        return 1;
    }
    platform::useMachine(machine);
    platform::sim::SimDesktop &desktop = machine->simDesktop();

    std::printf("click engine on the simulated desktop, %d s per rate (the first second left out)\n", seconds);
    std::printf("%10s %10s %10s %8s %10s %12s | %10s %10s %10s\n", "configured", "achieved", "ratio", "clicks", "jitter ms",
                "p99 |dev| ms", "floor rate", "jitter ms", "p99 ms");
    for (const double cps : {100.0, 1000.0}) {
        const Timing engine = engineAt(desktop, cps, seconds);
        const Timing floor = timerFloorAt(desktop, cps, seconds);
        std::printf("%10.0f %10.1f %10.3f %8lld %10.3f %12.3f | %10.1f %10.3f %10.3f\n", cps, engine.rate, engine.rate / cps,
                    static_cast<long long>(engine.clicks), engine.jitterMs, engine.p99Ms, floor.rate, floor.jitterMs, floor.p99Ms);
    }

    QList<double> timestamps;
    timestamps.reserve(160000);
    double t = 0;
    for (int i = 0; i < 160000; ++i) {
        // A 1000 Hz mouse with scheduling noise and a pause every 20,000 reports.
        t += (i % 20000 == 0) ? 400.0 : 1.0 + ((i * 7919) % 101 - 50) / 1000.0;
        timestamps << t;
    }
    PollingStats stats;
    const Cost cost = costOf([&] { stats = computePollingStats(timestamps); }, 21);
    double total = 0;
    const Cost floor = costOf([&] {
        double sum = 0;
        for (double v : std::as_const(timestamps))
            sum += v;
        total += sum;
    }, 21);
    std::printf("\npolling statistics over %lld timestamps: median %.3f ms, best %.3f ms (%.1f %% of one 16 ms frame; "
                "goal: under one frame: %s); floor (one summing pass) median %.3f ms, ratio %.1f; average %.1f Hz, peak %.1f Hz, "
                "jitter %.3f ms%s\n",
                static_cast<long long>(timestamps.size()), cost.medianMs, cost.bestMs, cost.medianMs / 16.0 * 100,
                cost.medianMs < 16.0 ? "yes" : "NO", floor.medianMs, cost.medianMs / floor.medianMs, stats.averageHz, stats.peakHz,
                stats.jitterMs, total > 0 ? "" : " ");
    // Measured: a goal missed on a loaded machine is a figure to read, not a failure of the run.
    return 0;
}
