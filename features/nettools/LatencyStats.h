#pragma once

#include <QList>
#include <QVariantList>
#include <QVariantMap>

// One echo request's sample: the round trip in ms (0 or more), or one of these.
constexpr qint32 SampleLost = -1;
constexpr qint32 SamplePending = -2;

// Samples in the order their requests were sent.
using SampleSeries = QList<qint32>;

// What a series says of the latency; every negative sample counts as a request without answer.
struct LatencyStats
{
    int sent = 0;
    int received = 0;
    int spikes = 0;
    double avgMs = -1.0;
    double medianMs = -1.0;
    double p95Ms = -1.0;
    double jitterMs = -1.0;
    double lossPercent = -1.0;
};

LatencyStats computeLatencyStats(const SampleSeries &series);
QVariantMap latencyStatsToMap(const LatencyStats &stats);
// Chart points of a series, bucket samples per point: -1 for a bucket with a negative sample,
// else its largest sample.
QList<int> downsampleSeries(const SampleSeries &series, int bucket);
QVariantList seriesToVariantList(const QList<int> &points);
