#include "features/booster/FrameCapture.h"

#include "features/booster/FrameStatistics.h"
#include "platform/FrameSource.h"
#include "platform/Machine.h"

#include <algorithm>
#include <memory>
#include <vector>

void FrameCapture::start(Callback callback)
{
    stop();
    m_stopRequested.store(false);
    m_worker = std::thread([this, callback = std::move(callback)] { run(callback); });
}

void FrameCapture::stop()
{
    m_stopRequested.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void FrameCapture::run(const Callback &callback)
{
    platform::FrameSource &source = platform::frameSource();
    const qint64 frequency = source.counterFrequency();
    if (frequency <= 0)
        return;
    qint64 windowStart = source.counter();
    quint64 windowFrames = 0;
    quint64 totalFrames = 0;
    qint64 lastPresent = 0;
    qint64 nextAttempt = 0;
    int failures = 0;
    bool openedOnce = false;
    quintptr monitor = 0;
    double refreshHz = 0;
    std::vector<double> history;
    std::unique_ptr<platform::DesktopDuplication> duplication;

    while (!m_stopRequested.load()) {
        if (!duplication) {
            const qint64 now = source.counter();
            if (now >= nextAttempt) {
                monitor = source.foregroundMonitor();
                const long result = source.duplicateOutput(monitor, &duplication);
                if (result == 0 && duplication) {
                    failures = 0;
                    openedOnce = true;
                    const quint32 denominator = duplication->refreshDenominator();
                    refreshHz = denominator == 0 ? 0 : double(duplication->refreshNumerator()) / double(denominator);
                } else {
                    duplication.reset();
                    ++failures;
                    if (openedOnce) {
                        nextAttempt = now + qint64(std::min(failures, 5)) * frequency / 2;
                        lastPresent = 0;
                    } else if (result == platform::DxgiStatus::Unsupported || failures > 4) {
                        callback(Sample{2});
                        return;
                    } else {
                        nextAttempt = now + qint64(failures) * frequency / 2;
                        lastPresent = 0;
                    }
                }
            }
            if (!duplication)
                source.sleep(50);
        }

        if (duplication) {
            platform::ComposedFrame frame;
            const long result = duplication->acquireNextFrame(100, &frame);
            if (result == 0) {
                if (frame.lastPresentTime != 0) {
                    const quint32 n = frame.accumulatedFrames == 0 ? 1 : frame.accumulatedFrames;
                    if (lastPresent != 0 && lastPresent < frame.lastPresentTime) {
                        const double gapMs = double(frame.lastPresentTime - lastPresent) * 1000.0 / double(frequency);
                        if (gapMs < 1000.0)
                            history.insert(history.end(), n, gapMs / double(n));
                    }
                    windowFrames += n;
                    lastPresent = frame.lastPresentTime;
                }
            } else if (result != platform::DxgiStatus::WaitTimeout) {
                // Lost access (a mode change, the secure desktop, a lock): reopen soon.
                duplication.reset();
                nextAttempt = source.counter() + frequency / 4;
                lastPresent = 0;
            }
        }

        const qint64 now = source.counter();
        if (now - windowStart < frequency)
            continue;
        if (history.size() > kHistory)
            history.erase(history.begin(), history.end() - std::ptrdiff_t(kHistory));
        totalFrames += windowFrames;
        const FrameStatistics stats = computeFrameStatistics(history);
        Sample sample;
        sample.state = duplication ? 0 : 1;
        sample.fps = double(windowFrames) * double(frequency) / double(now - windowStart);
        sample.frames = totalFrames;
        sample.refreshHz = refreshHz;
        sample.timedFrames = stats.timedFrames;
        sample.avgFps = stats.avgFps;
        sample.low1 = stats.low1;
        sample.low01 = stats.low01;
        sample.low01Available = stats.low01Available;
        sample.medianFrameMs = stats.medianFrameMs;
        sample.stutters = stats.stutters;
        callback(sample);
        if (duplication && source.foregroundMonitor() != monitor) {
            // The game moved to another monitor: duplicate that one on the next pass.
            duplication.reset();
            lastPresent = 0;
            nextAttempt = 0;
        }
        windowFrames = 0;
        windowStart = now;
    }
}
