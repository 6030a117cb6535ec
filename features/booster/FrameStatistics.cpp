#include "features/booster/FrameStatistics.h"

#include <algorithm>
#include <cmath>

FrameStatistics computeFrameStatistics(const std::vector<double> &intervalsMs)
{
    thread_local std::vector<double> usable;
    usable.clear();
    usable.reserve(intervalsMs.size());
    double sum = 0;
    for (double ms : intervalsMs) {
        if (std::isfinite(ms) && ms > 0) {
            usable.push_back(ms);
            sum += ms;
        }
    }
    FrameStatistics stats;
    const std::size_t n = usable.size();
    if (n == 0 || !(sum > 0))
        return stats;

    const auto position = [n](double share) { return std::min(std::size_t(std::floor(share * double(n) + 1e-9)), n - 1); };
    // Each selection leaves everything before its position no larger and everything after no
    // smaller, so the next, higher position is looked for only in the rest.
    const std::size_t middle = n / 2;
    std::nth_element(usable.begin(), usable.begin() + std::ptrdiff_t(middle), usable.end());
    const double upperMiddle = usable[middle];
    double median = upperMiddle;
    if (n % 2 == 0)
        median = (*std::max_element(usable.begin(), usable.begin() + std::ptrdiff_t(middle)) + upperMiddle) / 2;

    const std::size_t p99 = position(0.99);
    if (p99 > middle)
        std::nth_element(usable.begin() + std::ptrdiff_t(middle) + 1, usable.begin() + std::ptrdiff_t(p99), usable.end());
    stats.low1 = 1000.0 / usable[p99];
    if (n >= 1000) {
        const std::size_t p999 = position(0.999);
        if (p999 > p99)
            std::nth_element(usable.begin() + std::ptrdiff_t(p99) + 1, usable.begin() + std::ptrdiff_t(p999), usable.end());
        stats.low01 = 1000.0 / usable[p999];
        stats.low01Available = true;
    }

    const double limit = 2.5 * median;
    stats.stutters = int(std::count_if(usable.begin() + std::ptrdiff_t(middle), usable.end(), [limit](double ms) { return ms > limit; }));
    stats.timedFrames = int(n);
    stats.avgFps = double(n) * 1000.0 / sum;
    stats.medianFrameMs = median;
    return stats;
}
