#pragma once

#include <vector>

// Statistics over the recent frame intervals of a frame-rate measurement.
struct FrameStatistics
{
    int timedFrames = 0; // the usable intervals they come from
    double avgFps = 0; // timedFrames × 1000 / their sum in milliseconds
    double low1 = 0; // 1 % low: 1000 / the interval at the 99th percentile
    double low01 = 0; // 0.1 % low: 1000 / the interval at the 99.9th percentile; 0 below 1000 intervals
    bool low01Available = false;
    double medianFrameMs = 0;
    int stutters = 0; // intervals longer than 2.5 × the median

    bool operator==(const FrameStatistics &) const = default;
};

// The statistics of the intervals (milliseconds, oldest first). Only finite intervals above 0
// count; without one every figure is 0. The percentile of p among n intervals is the sorted
// interval at floor(p × n + 1e-9), at most the last. Selection finds the few sorted positions
// needed without sorting the whole history.
FrameStatistics computeFrameStatistics(const std::vector<double> &intervalsMs);
