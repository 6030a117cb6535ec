#include "features/nettools/LatencyStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

LatencyStats computeLatencyStats(const SampleSeries &series)
{
    LatencyStats stats;
    stats.sent = int(series.size());
    QList<qint32> received;
    received.reserve(series.size());
    for (const qint32 sample : series) {
        if (sample >= 0)
            received.append(sample);
    }
    stats.received = int(received.size());
    if (stats.sent >= 1)
        stats.lossPercent = (stats.sent - stats.received) * 100.0 / stats.sent;
    if (stats.received < 1)
        return stats;

    double sum = 0;
    for (const qint32 sample : received)
        sum += sample;
    stats.avgMs = sum / stats.received;
    QList<qint32> sorted = received;
    std::sort(sorted.begin(), sorted.end());
    const int n = stats.received;
    stats.medianMs = n % 2 == 1 ? sorted.at(n / 2) : (double(sorted.at(n / 2 - 1)) + sorted.at(n / 2)) / 2.0;
    const int p95Index = std::max(0, std::min(int(std::ceil(n * 0.95)), n) - 1);
    stats.p95Ms = sorted.at(p95Index);
    for (const qint32 sample : received) {
        if (sample > stats.medianMs + 50 && sample > 2 * stats.medianMs)
            ++stats.spikes;
    }
    if (n >= 2) {
        double total = 0;
        for (int i = 1; i < n; ++i)
            total += std::abs(double(received.at(i)) - received.at(i - 1));
        stats.jitterMs = total / (n - 1);
    }
    return stats;
}

QVariantMap latencyStatsToMap(const LatencyStats &stats)
{
    return {
        {QStringLiteral("sent"), stats.sent},
        {QStringLiteral("received"), stats.received},
        {QStringLiteral("spikes"), stats.spikes},
        {QStringLiteral("avgMs"), stats.avgMs},
        {QStringLiteral("medianMs"), stats.medianMs},
        {QStringLiteral("p95Ms"), stats.p95Ms},
        {QStringLiteral("jitterMs"), stats.jitterMs},
        {QStringLiteral("lossPercent"), stats.lossPercent},
    };
}

QList<int> downsampleSeries(const SampleSeries &series, int bucket)
{
    bucket = std::max(bucket, 1);
    QList<int> points;
    points.reserve((series.size() + bucket - 1) / bucket);
    for (qsizetype start = 0; start < series.size(); start += bucket) {
        int point = 0;
        for (qsizetype i = start; i < std::min(series.size(), start + bucket); ++i) {
            if (series.at(i) < 0) {
                point = -1;
                break;
            }
            point = std::max(point, int(series.at(i)));
        }
        points.append(point);
    }
    return points;
}

QVariantList seriesToVariantList(const QList<int> &points)
{
    QVariantList list;
    list.reserve(points.size());
    for (const int point : points)
        list.append(point);
    return list;
}
