#include "bench/responsiveness/StallTracer.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kMaxFrames = 48;
constexpr int kMaxSamples = 16;
constexpr int kSampleEveryMs = 4;
// The handler's own frame and the signal trampoline come before the interrupted code.
constexpr int kHandlerFrames = 2;

struct Sample
{
    int count = 0;
    void *frames[kMaxFrames];
};

// Written by the signal handler on the GUI thread, read by the watchdog once the handler has
// counted the sample in.
struct SampleSlot
{
    std::atomic<int> taken {0};
    Sample samples[kMaxSamples];
};

struct SchedStat
{
    qint64 onCpuNs = 0;
    qint64 waitingNs = 0;
};

qint64 clockNs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Never destroyed: the watchdog thread outlives main().
struct State
{
    int thresholdMs = 0;
    int beatIntervalMs = 0;
    pthread_t gui {};
    // Odd while a phase runs; each beginning and end counts it up. The watchdog says which one it
    // has taken in, so that a phase's stalls are complete when it ends.
    std::atomic<quint64> phase {0};
    std::atomic<quint64> phaseSeen {0};
    int schedStatFd = -1;
    clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID;
    std::atomic<qint64> lastBeatNs {0};
    std::atomic<qint64> startNs {0};
    SampleSlot slot;
    std::mutex mutex;
    QList<StallTracer::Stall> stalls;
};

State *s_state = nullptr;

qint64 clockNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

// The kernel's account of the GUI thread: nanoseconds on a CPU (its CPU clock, exact) and
// runnable but waiting for one (its scheduler statistics, brought up to date each time it runs).
SchedStat readSchedStat(const State &state)
{
    SchedStat stat;
    stat.onCpuNs = clockNs(state.cpuClock);
    char text[128];
    const ssize_t got = pread(state.schedStatFd, text, sizeof text - 1, 0);
    if (got <= 0)
        return stat;
    text[got] = '\0';
    char *end = nullptr;
    std::strtoll(text, &end, 10);
    stat.waitingNs = std::strtoll(end, nullptr, 10);
    return stat;
}

void sampleStack(int)
{
    if (!s_state)
        return;
    SampleSlot &slot = s_state->slot;
    const int index = slot.taken.load(std::memory_order_relaxed);
    if (index >= kMaxSamples)
        return;
    Sample &sample = slot.samples[index];
    sample.count = backtrace(sample.frames, kMaxFrames);
    slot.taken.store(index + 1, std::memory_order_release);
}

// The function's name without its parameter list; the module and offset when it has no
// exported name.
QString frameName(void *address, bool *own)
{
    Dl_info info {};
    *own = false;
    if (!dladdr(address, &info))
        return QStringLiteral("?");
    const QByteArray module = info.dli_fname ? QByteArray(info.dli_fname) : QByteArray();
    *own = module.contains("pacefire") || module.contains("bench_");
    if (!info.dli_sname) {
        const qsizetype slash = module.lastIndexOf('/');
        return QStringLiteral("%1+0x%2")
            .arg(QString::fromLocal8Bit(module.mid(slash + 1)))
            .arg(quintptr(address) - quintptr(info.dli_fbase), 0, 16);
    }
    int status = 0;
    char *demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
    int depth = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (c == u'(' && depth == 0 && !QStringView(name).mid(i).startsWith(u"(anonymous namespace)")) {
            name.truncate(i);
            break;
        }
    }
    return name;
}

// The frames of one sample worth reading: the innermost few, then only the program's own,
// up to the event loop that dispatched the stalled work.
QStringList describe(const QList<void *> &sample)
{
    QStringList frames;
    bool skipped = false;
    for (qsizetype i = kHandlerFrames; i < sample.size(); ++i) {
        bool own = false;
        const QString name = frameName(sample[i], &own);
        if (name.startsWith(u"QCoreApplication::processEvents") || name.startsWith(u"QEventLoop::exec") || name == u"main")
            break;
        if (i - kHandlerFrames < 4 || own) {
            if (skipped)
                frames.append(QStringLiteral("…"));
            frames.append(own ? name : name + QStringLiteral(" [Qt/system]"));
            skipped = false;
        } else {
            skipped = true;
        }
    }
    return frames;
}

void watch(State *state)
{
    // The watchdog looks every millisecond; on a busy machine it would otherwise wait its turn
    // like everything else and miss the stalls it is there to sample.
    setpriority(PRIO_PROCESS, gettid(), -10);
    const qint64 thresholdNs = qint64(state->thresholdMs) * 1000000;
    // Samples start at half the threshold, so that a stall just over it still shows its work.
    const qint64 firstSampleNs = thresholdNs / 2;
    qint64 seenBeat = state->lastBeatNs.load();
    quint64 seenPhase = state->phase.load();
    SchedStat atBeat = readSchedStat(*state);
    int requested = 0;
    qint64 lastRequestNs = 0;
    // A sample asked for is in before the samples are read or begun afresh: its signal is handled
    // as soon as the GUI thread runs, and it runs again once it has beaten.
    const auto settleSamples = [&] {
        const qint64 waitUntil = clockNs() + 200000000;
        while (state->slot.taken.load(std::memory_order_acquire) < requested && clockNs() < waitUntil)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    const auto startAfresh = [&](qint64 beat, const SchedStat &stat) {
        settleSamples();
        state->slot.taken.store(0, std::memory_order_release);
        requested = 0;
        seenBeat = beat;
        atBeat = stat;
    };
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The phase first: a beat stored before a phase began is then seen with it.
        const quint64 phase = state->phase.load();
        const qint64 beat = state->lastBeatNs.load();
        const qint64 now = clockNs();
        const SchedStat stat = readSchedStat(*state);
        // A beat of the phase being watched ends the stretch before it (the last one is the
        // phase's end); a stretch long enough is a stall.
        if ((seenPhase & 1) && beat != seenBeat) {
            const double lengthMs = (beat - seenBeat) / 1e6 - state->beatIntervalMs;
            if (lengthMs >= state->thresholdMs) {
                settleSamples();
                StallTracer::Stall stall;
                stall.atMs = (seenBeat - state->startNs.load()) / 1e6;
                stall.lengthMs = lengthMs;
                stall.onCpuMs = (stat.onCpuNs - atBeat.onCpuNs) / 1e6;
                stall.waitingMs = (stat.waitingNs - atBeat.waitingNs) / 1e6;
                stall.asleepMs = std::max(0.0, lengthMs - stall.onCpuMs - stall.waitingMs);
                const int taken = std::min(state->slot.taken.load(std::memory_order_acquire), kMaxSamples);
                for (int i = 0; i < taken; ++i) {
                    const Sample &sample = state->slot.samples[i];
                    stall.addresses.append(QList<void *>(sample.frames, sample.frames + sample.count));
                }
                const std::lock_guard lock(state->mutex);
                state->stalls.append(stall);
            }
            startAfresh(beat, stat);
        }
        if (phase != seenPhase) {
            startAfresh(beat, stat);
            seenPhase = phase;
            state->phaseSeen.store(phase);
            continue;
        }
        if ((phase & 1) == 0)
            continue;
        const qint64 silentNs = now - beat;
        if (silentNs >= firstSampleNs && requested < kMaxSamples && state->slot.taken.load(std::memory_order_acquire) == requested
            && (requested == 0 || now - lastRequestNs >= qint64(kSampleEveryMs) * 1000000)) {
            ++requested;
            lastRequestNs = now;
            pthread_kill(state->gui, SIGUSR2);
        }
    }
}

} // namespace

void StallTracer::start(int thresholdMs, int beatIntervalMs)
{
    if (thresholdMs <= 0 || s_state)
        return;
    auto *state = new State;
    state->thresholdMs = thresholdMs;
    state->beatIntervalMs = beatIntervalMs;
    state->gui = pthread_self();
    const QByteArray path = "/proc/self/task/" + QByteArray::number(qint64(gettid())) + "/schedstat";
    state->schedStatFd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    pthread_getcpuclockid(state->gui, &state->cpuClock);
    state->startNs = clockNs();
    state->lastBeatNs = clockNs();
    // The first backtrace loads the unwinder, which allocates: never inside the handler.
    void *warmUp[4];
    backtrace(warmUp, 4);
    s_state = state;
    struct sigaction action {};
    action.sa_handler = sampleStack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    std::thread(watch, state).detach();
}

bool StallTracer::running()
{
    return s_state != nullptr;
}

void StallTracer::beat()
{
    if (s_state)
        s_state->lastBeatNs.store(clockNs(), std::memory_order_relaxed);
}

void StallTracer::beginPhase()
{
    if (!s_state)
        return;
    beat();
    s_state->phase.fetch_add(1);
}

QList<StallTracer::Stall> StallTracer::endPhase()
{
    if (!s_state)
        return {};
    // The phase's last stretch ends here: the watchdog, which looks every millisecond, keeps it
    // before the watch stops.
    beat();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const quint64 ended = s_state->phase.fetch_add(1) + 1;
    while (s_state->phaseSeen.load() != ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QList<Stall> stalls;
    {
        const std::lock_guard lock(s_state->mutex);
        stalls = std::exchange(s_state->stalls, {});
    }
    for (Stall &stall : stalls) {
        for (const QList<void *> &sample : std::as_const(stall.addresses))
            stall.samples.append(describe(sample));
    }
    return stalls;
}

void StallTracer::print(std::FILE *out, const Stall &stall)
{
    std::fprintf(out, "  stall %.1f ms at %.0f ms: on a CPU %.1f ms, waiting for a CPU %.1f ms, asleep %.1f ms; %lld samples\n",
                 stall.lengthMs, stall.atMs, stall.onCpuMs, stall.waitingMs, stall.asleepMs, qint64(stall.samples.size()));
    // The same stack sampled several times is printed once, the most sampled first.
    QList<QPair<QStringList, int>> stacks;
    for (const QStringList &sample : stall.samples) {
        auto it = std::find_if(stacks.begin(), stacks.end(), [&](const auto &entry) { return entry.first == sample; });
        if (it == stacks.end())
            stacks.append({sample, 1});
        else
            ++it->second;
    }
    std::stable_sort(stacks.begin(), stacks.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &[frames, count] : std::as_const(stacks)) {
        std::fprintf(out, "    %d of %lld samples:\n", count, qint64(stall.samples.size()));
        for (const QString &frame : frames)
            std::fprintf(out, "      %s\n", qPrintable(frame));
    }
}

void StallTracer::printDigest(std::FILE *out, const QList<Stall> &stalls)
{
    const QString system = QStringLiteral(" [Qt/system]");
    QHash<QString, QPair<int, double>> places;
    int unsampled = 0;
    double unsampledMs = 0;
    for (const Stall &stall : stalls) {
        const double ownMs = std::max(0.0, stall.lengthMs - stall.waitingMs);
        if (stall.samples.isEmpty()) {
            ++unsampled;
            unsampledMs += ownMs;
            continue;
        }
        for (const QStringList &sample : stall.samples) {
            QStringList own;
            for (const QString &frame : sample) {
                if (!frame.endsWith(system) && frame != QStringLiteral("…"))
                    own.append(frame);
            }
            // Without a frame of the program's the innermost frames say what Qt was doing (a
            // settings sync, the event loop waiting for its turn on a CPU).
            QString place;
            if (own.isEmpty())
                place = QString(sample.value(0)).remove(system) + QStringLiteral(" (in Qt or the system only)");
            else
                place = own.size() == 1 ? own.first() : own.first() + QStringLiteral(" ← ") + own.last();
            auto &entry = places[place];
            ++entry.first;
            entry.second += ownMs / double(stall.samples.size());
        }
    }
    QList<QPair<QString, QPair<int, double>>> sorted;
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        sorted.append({it.key(), it.value()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second.second > b.second.second; });
    std::fprintf(out, "  where the samples found the GUI thread (share of the stalls less their wait for a CPU):\n");
    // The places that held it for a millisecond or more; the rest in one line.
    int smallPlaces = 0;
    double smallMs = 0;
    for (const auto &[place, entry] : std::as_const(sorted)) {
        if (entry.second < 1.0) {
            ++smallPlaces;
            smallMs += entry.second;
            continue;
        }
        std::fprintf(out, "    %7.1f ms  %3d samples  %s\n", entry.second, entry.first, qPrintable(place));
    }
    if (smallPlaces > 0)
        std::fprintf(out, "    %7.1f ms  in %d other places, each under 1 ms\n", smallMs, smallPlaces);
    if (unsampled > 0)
        std::fprintf(out, "    %7.1f ms  %3d stalls without a sample\n", unsampledMs, unsampled);
}
