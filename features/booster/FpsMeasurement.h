#pragma once

#include "features/booster/FrameCapture.h"

// What a frame-rate measurement shows, and how each sample of the capture changes it. It lives on
// the GUI thread; the capture's samples reach it as copies with the generation of the run that
// produced them, so that samples of a stopped run change nothing.
class FpsMeasurement
{
public:
    struct Readings
    {
        bool measuring = false;
        bool unsupported = false;
        bool paused = false;
        double realFps = 0;
        double sampleMin = 0;
        double sampleAvg = 0;
        double sampleMax = 0;
        int sampleFrames = 0;
        double low1 = 0;
        double low01 = 0;
        bool low01Available = false;
        int stutters = 0;
        double displayRefreshHz = 0;
    };

    // What one sample changed, for the signals in this order: fpsUnsupportedChanged;
    // realFpsChanged and fpsSampleChanged; then, when the measurement ended, the capture is to be
    // stopped and fpsMeasuringChanged and fpsSampleChanged follow.
    struct Applied
    {
        bool unsupportedChanged = false;
        bool sampleChanged = false;
        bool ended = false;
    };

    // A measurement ends after 20 minutes.
    static constexpr double kLimitMs = 1200000;

    // Starts a measurement at nowMs (a monotonic clock in milliseconds): every figure back to 0
    // and a new generation, which the capture's samples must carry. False, changing nothing, while
    // one runs.
    bool start(double nowMs);
    // Ends the measurement: a new generation, so that samples already queued are dropped. True
    // when one was running (it is then no longer measuring and not paused; the figures stay).
    bool stop();
    // Takes a sample of the run with that generation, received at nowMs.
    Applied apply(int generation, const FrameCapture::Sample &sample, double nowMs);

    int generation() const { return m_generation; }
    const Readings &readings() const { return m_readings; }

private:
    Readings m_readings;
    int m_generation = 0;
    int m_liveSamples = 0;
    double m_startedMs = 0;
};
