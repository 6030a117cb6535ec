#pragma once

#include <atomic>
#include <thread>

// The frame-capture thread of a frame-rate measurement.
// Placeholder until the game booster lands: it is never started.
class FrameCapture
{
public:
    ~FrameCapture() { stop(); }

    void stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
