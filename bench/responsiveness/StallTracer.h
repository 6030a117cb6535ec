#pragma once

#include <QList>
#include <QString>

#include <cstdio>

// A watchdog over the GUI thread's event loop: when the loop has not beaten for the threshold,
// it samples the GUI thread's stack (a signal, every few milliseconds while the stall lasts) and,
// once the loop beats again, keeps the stall with what the kernel says the thread did meanwhile:
// time on a CPU, time runnable but waiting for one (the machine's load, not the program) and time
// asleep (a blocking call). The samples are named only after the stall, outside the signal.
class StallTracer
{
public:
    struct Stall
    {
        double atMs = 0; // since start()
        double lengthMs = 0;
        double onCpuMs = 0;
        double waitingMs = 0; // runnable, waiting for a CPU
        double asleepMs = 0;
        // Innermost frame first, names demangled; one list per sample.
        QList<QStringList> samples;
        // The samples' return addresses, named only once the phase has ended: the watchdog keeps
        // watching meanwhile.
        QList<QList<void *>> addresses;
    };

    // thresholdMs <= 0 leaves the tracer off; beatIntervalMs is the probe's, taken off each gap
    // between beats as the probe does. Call on the GUI thread, once.
    static void start(int thresholdMs, int beatIntervalMs);
    static bool running();
    // The event loop ran: called by the latency probe's ticks.
    static void beat();
    // Stalls are watched for between the two: outside a phase the loop is not probed.
    static void beginPhase();
    // The stalls of the phase, in order.
    static QList<Stall> endPhase();
    // One stall as lines: the kernel's account, then each distinct stack with its sample count.
    static void print(std::FILE *out, const Stall &stall);
    // Where the samples of the stalls found the GUI thread, by the program's innermost and
    // outermost function in the stack, each with its share of the stalls' time less their wait
    // for a CPU; the largest first.
    static void printDigest(std::FILE *out, const QList<Stall> &stalls);
};
