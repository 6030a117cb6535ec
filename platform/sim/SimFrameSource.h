#pragma once

#include "platform/FrameSource.h"
#include "platform/sim/SimStateFile.h"

#include <QList>

#include <memory>
#include <mutex>
#include <optional>

namespace platform::sim {

class SimClock;
class SimDesktop;
class SimFaults;
class SimGraphics;

// The composed frames of the simulated machine, played from a script kept in "frames.json" of its
// folder. Each capture run (which begins by asking the counter frequency) plays the script from
// its start on the machine clock's performance counter: a run never gets ahead of that clock, so
// a test that holds the clock lets frames arrive exactly as far as it advances it, and with the
// real clock they arrive in real time. Frames composed while no duplication is open are missed,
// as on Windows.
//
// The foreground window's monitor comes from the desktop (its monitors in order, the primary
// one when no window is in front); the outputs are the attached displays of the graphics
// adapters, in the same order as the desktop's monitors, and a duplication reports its display's
// current refresh rate unless the script names another. Faults, facility "frames": op
// "duplicateOutput" makes opening a duplication fail with the fault's error.
class SimFrameSource final : public FrameSource
{
public:
    SimFrameSource(const QString &path, SimClock &clock, SimDesktop &desktop, SimGraphics &graphics, SimFaults &faults);
    ~SimFrameSource() override;

    qint64 counterFrequency() override;
    qint64 counter() override;
    quintptr foregroundMonitor() override;
    long duplicateOutput(quintptr monitor, std::unique_ptr<DesktopDuplication> *duplication) override;
    void sleep(int ms) override;

    // One stretch of the script.
    struct Segment
    {
        enum class Kind {
            Frames, // presents at a rate, with jitter and stutters
            Intervals, // presents at the gaps listed, once
            Pointer, // only the mouse pointer moves (frames without a present time)
            Idle, // nothing changes on the desktop
            Lost, // the duplication is lost (a mode change, the secure desktop) and cannot reopen
        };
        Kind kind = Kind::Frames;
        double ms = 1000; // its length; an Intervals stretch lasts as long as its gaps
        double hz = 0; // Frames and Pointer: presents per second; 0: the display's refresh rate
        // Frames: odd intervals this much longer, even ones this much shorter.
        double jitterMs = 0;
        // Frames: every stutterEvery-th interval lasts stutterMs instead (0: none).
        int stutterEvery = 0;
        double stutterMs = 0;
        quint32 accumulated = 1; // Frames and Intervals: the frames each present gathers
        QList<double> intervalsMs; // Intervals
    };
    struct Script
    {
        QList<Segment> segments;
        bool loop = false; // start again after the last stretch; otherwise the desktop stays idle
        bool unsupported = false; // DuplicateOutput answers DXGI_ERROR_UNSUPPORTED
        int failedOpens = 0; // the first opens of each run fail (DXGI_ERROR_NOT_CURRENTLY_AVAILABLE)
        // The refresh rate a duplication reports; 0/0: the display's current mode.
        quint32 refreshNumerator = 0;
        quint32 refreshDenominator = 0;
    };
    void setScript(const Script &script);
    Script script();
    // How many capture runs have begun (a test waits for its run before it moves the clock).
    quint64 runs();

    // A new machine: no script, so presents follow the foreground display's refresh rate.
    static constexpr qint64 kFrequency = 10'000'000;

private:
    class Duplication;
    struct Run;

    std::optional<double> displayRefreshHz(quintptr monitor);
    // Waits (without the lock) until the machine clock shows the run's time target, at most about
    // as much real time: the run's time reached, the target or less when a held clock stopped
    // short of it.
    double waitUntil(double targetMs);
    long acquire(quint64 runId, int timeoutMs, ComposedFrame *frame);

    SimStateFile m_file;
    SimClock &m_clock;
    SimDesktop &m_desktop;
    SimGraphics &m_graphics;
    SimFaults &m_faults;
    std::mutex m_mutex;
    std::unique_ptr<Run> m_run;
    quint64 m_runCount = 0;
};

} // namespace platform::sim
