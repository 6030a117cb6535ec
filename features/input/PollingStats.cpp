#include "features/input/PollingStats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kRunGapMs = 50;
constexpr double kPeakWindowMs = 500;
constexpr qsizetype kTimestampLimit = 160000;
constexpr qsizetype kTimestampsKept = 80000;

// Population standard deviation of the values (or of those not above the limit).
double spread(const std::vector<double> &values, double limit)
{
    double sum = 0;
    double squares = 0;
    qsizetype count = 0;
    for (double v : values) {
        if (v > limit)
            continue;
        sum += v;
        squares += v * v;
        ++count;
    }
    if (count == 0)
        return 0;
    const double mean = sum / count;
    const double variance = squares / count - mean * mean;
    return variance > 0 ? std::sqrt(variance) : 0;
}

} // namespace

PollingStats computePollingStats(const QList<double> &timestamps)
{
    PollingStats stats;
    const double *t = timestamps.constData();
    const qsizetype n = timestamps.size();
    if (n < 1)
        return stats;
    std::vector<double> gaps;
    gaps.reserve(std::size_t(n));
    for (qsizetype a = 0; a < n;) {
        qsizetype b = a;
        while (b + 1 < n) {
            const double gap = t[b + 1] - t[b];
            if (gap < 0 || gap > kRunGapMs)
                break;
            ++b;
        }
        if (b > a) {
            stats.samples += quint32(b - a + 1);
            stats.intervals += qint32(b - a);
            stats.totalMs += t[b] - t[a];
            for (qsizetype i = a; i < b; ++i)
                gaps.push_back(t[i + 1] - t[i]);
            // The best rate over any 500 ms of the run: the window's end only moves forward.
            qsizetype e = a;
            for (qsizetype l = a; l < b && t[b] - t[l] >= kPeakWindowMs; ++l) {
                while (e < b && t[e + 1] - t[l] <= kPeakWindowMs)
                    ++e;
                if (e > l && t[e] > t[l])
                    stats.peakHz = std::max(stats.peakHz, (e - l) * 1000.0 / (t[e] - t[l]));
            }
        }
        a = b + 1;
    }
    if (stats.intervals < 1)
        return stats;
    if (stats.totalMs > 0) {
        stats.averageHz = stats.intervals * 1000.0 / stats.totalMs;
        // The order of the intervals does not matter past this point: select in place.
        const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
        std::nth_element(gaps.begin(), middle, gaps.end());
        const double limit = 3 * *middle;
        const auto inliers = std::count_if(gaps.cbegin(), gaps.cend(), [&](double g) { return g <= limit; });
        stats.jitterMs = 4 * inliers > 3 * qsizetype(gaps.size()) ? spread(gaps, limit)
                                                                   : spread(gaps, std::numeric_limits<double>::infinity());
    }
    stats.ready = stats.intervals >= 100 && stats.totalMs >= 1000;
    return stats;
}

int snapPollingRate(double rate)
{
    if (!(rate > 0))
        return 0;
    const double k = std::round(std::log2(rate / 125.0));
    return k >= 0 && k <= 6 ? 125 << int(k) : 0;
}

void appendPollingTimestamp(QList<double> &timestamps, double timestampMs)
{
    timestamps.append(timestampMs);
    if (timestamps.size() >= kTimestampLimit)
        timestamps.remove(0, timestamps.size() - kTimestampsKept);
}
