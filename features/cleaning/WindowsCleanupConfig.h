#pragma once

#include <chrono>
#include <functional>

// The time limits of the Disk Cleanup runs and the way their threads start. The defaults are the
// service's own; tests scale the limits down and may refuse to start threads.
struct WindowsCleanupConfig
{
    using Ms = std::chrono::milliseconds;

    Ms waitSlice{200}; // each wait for a handler's result
    Ms pollInterval{500}; // at least this long between two reads of a handler's progress
    Ms scanTimeout{180000}; // a scanning handler is given up after this long
    Ms cancelGrace{3000}; // a scanning handler still running this long after a cancel is given up
    Ms purgeTimeout{2700000}; // a purging handler is given up after this long
    Ms shutdownWait{60000}; // the longest the service's destruction waits for its threads

    // Starts a detached thread running the function; false when none could be started.
    std::function<bool(std::function<void()>)> startThread = startDetachedThread;

    // Every limit multiplied by factor, at least 1 ms.
    WindowsCleanupConfig scaled(double factor) const;

    static bool startDetachedThread(std::function<void()> body);
};
