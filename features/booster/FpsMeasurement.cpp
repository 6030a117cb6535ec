#include "features/booster/FpsMeasurement.h"

#include <algorithm>
#include <limits>

bool FpsMeasurement::start(double nowMs)
{
    if (m_readings.measuring)
        return false;
    m_readings = Readings();
    m_readings.measuring = true;
    m_liveSamples = 0;
    m_startedMs = nowMs;
    ++m_generation;
    return true;
}

bool FpsMeasurement::stop()
{
    ++m_generation;
    if (!m_readings.measuring)
        return false;
    m_readings.measuring = false;
    m_readings.paused = false;
    return true;
}

FpsMeasurement::Applied FpsMeasurement::apply(int generation, const FrameCapture::Sample &sample, double nowMs)
{
    Applied applied;
    if (generation != m_generation || !m_readings.measuring)
        return applied;
    if (sample.state == 2) {
        m_readings.unsupported = true;
        applied.unsupportedChanged = true;
        applied.ended = stop();
        return applied;
    }
    m_readings.paused = sample.state == 1;
    m_readings.displayRefreshHz = sample.refreshHz;
    if (sample.state == 0) {
        m_readings.realFps = sample.fps;
        if (m_liveSamples == 0) {
            m_readings.sampleMin = sample.fps;
            m_readings.sampleMax = sample.fps;
        } else {
            m_readings.sampleMin = std::min(m_readings.sampleMin, sample.fps);
            m_readings.sampleMax = std::max(m_readings.sampleMax, sample.fps);
        }
        ++m_liveSamples;
    }
    m_readings.sampleAvg = sample.avgFps;
    m_readings.low01Available = sample.low01Available;
    m_readings.low1 = sample.low1;
    m_readings.low01 = sample.low01;
    m_readings.stutters = sample.stutters;
    m_readings.sampleFrames = int(std::min<quint64>(sample.frames, quint64(std::numeric_limits<int>::max())));
    applied.sampleChanged = true;
    if (nowMs - m_startedMs > kLimitMs)
        applied.ended = stop();
    return applied;
}
