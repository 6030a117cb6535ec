#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// The shortest of several timed runs of work, in milliseconds: the run least disturbed by the
// rest of the machine.
inline double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}
