// The frame-rate statistics over a 20-minute capture at 360 Hz (432,000 frame times), against one
// sort of the same array: the statistics find their few sorted positions by selection, so they
// should cost less than a sort. Both run on fresh copies of the same intervals, in the same run.

#include "bench/BestOf.h"
#include "features/booster/FrameStatistics.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

int main()
{
    constexpr std::size_t kFrames = 20 * 60 * 360;
    // Frame times around 2.78 ms with some jitter and an occasional stutter, in the order a capture
    // records them.
    std::mt19937 random(360);
    std::normal_distribution<double> jitter(1000.0 / 360, 0.15);
    std::vector<double> intervals(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
        intervals[i] = i % 500 == 499 ? 20.0 : std::max(0.5, jitter(random));

    FrameStatistics stats;
    const double statistics = bestOf(15, [&] { stats = computeFrameStatistics(intervals); });
    std::vector<double> copy;
    const double sort = bestOf(15, [&] {
        copy = intervals;
        std::sort(copy.begin(), copy.end());
    });

    std::printf("frame statistics over %zu frame times (20 minutes at 360 Hz)\n", kFrames);
    std::printf("  statistics: %8.2f ms  (avg %.1f fps, 1%% low %.1f, 0.1%% low %.1f, %d stutters)\n", statistics, stats.avgFps,
                stats.low1, stats.low01, stats.stutters);
    std::printf("  one sort:   %8.2f ms  (copy and std::sort of the same array)\n", sort);
    std::printf("  ratio:      %8.2f  (goal: at most 1.0)\n", statistics / sort);
    return 0;
}
