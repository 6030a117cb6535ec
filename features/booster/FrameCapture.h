#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>

// The frame-capture thread of a frame-rate measurement: it counts the frames Windows composes on
// the monitor of the foreground window through a desktop duplication, reading only each frame's
// present time and never the image, and reports once a second.
class FrameCapture
{
public:
    // One report of the capture thread.
    struct Sample
    {
        // 0 measuring (a duplication was open when the second closed), 1 paused (none was open:
        // being made, lost or waiting for a retry), 2 unsupported (the capture gave up; every other
        // field is 0).
        int state = 0;
        double fps = 0; // frames of the last second per second of its true length
        quint64 frames = 0; // frames since the thread started
        double refreshHz = 0; // of the duplicated output, from the latest duplication opened
        int timedFrames = 0;
        double avgFps = 0;
        double low1 = 0;
        double low01 = 0;
        bool low01Available = false;
        double medianFrameMs = 0;
        int stutters = 0;
    };
    using Callback = std::function<void(const Sample &)>;

    // The statistics look at the newest intervals only.
    static constexpr std::size_t kHistory = 36000;

    FrameCapture() = default;
    ~FrameCapture() { stop(); }
    FrameCapture(const FrameCapture &) = delete;
    FrameCapture &operator=(const FrameCapture &) = delete;

    // Stops a run that may still exist, then starts the capture thread. The callback runs on that
    // thread about once a second and must return quickly without touching GUI objects.
    void start(Callback callback);
    // Sets the stop flag and joins the thread, which ends at the top of its next pass (a frame
    // wait of at most 100 ms or a pause of 50 ms, and one statistics pass).
    void stop();

private:
    void run(const Callback &callback);

    std::atomic<bool> m_stopRequested{false};
    std::thread m_worker;
};
