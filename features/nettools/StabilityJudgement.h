#pragma once

#include "features/nettools/DefaultRoute.h"
#include "features/nettools/LatencyStats.h"

#include <QString>
#include <QVariantMap>

#include <array>

// How the stability test's chart is laid out for a duration: one sample per 250 ms, thinned to
// at most 240 points.
struct StabilityChartPlan
{
    int plannedSamples = 0;
    int bucket = 1;
    int capacity = 0;
    double secondsPerPoint = 0.25;
};
StabilityChartPlan stabilityChartPlan(int seconds);

// What a stability map is built from. Targets: 0 the router, 1 the primary and 2 the secondary
// internet target; a target with address 0 is never pinged.
struct StabilityContext
{
    std::array<quint32, 3> addresses{};
    std::array<SampleSeries, 3> series;
    int seconds = 0;
    qint64 clockMs = 0;
    QString gatewayText;
    RouteInfo route;
    QString primaryText;
    QString secondaryText;
    int bucket = 1;
    int plannedSamples = 0;
};

// The samples before the first one still pending.
SampleSeries settledPrefix(const SampleSeries &series);
// Per sample: lost, or a spike against the statistics' median.
QList<bool> badSampleFlags(const SampleSeries &series, const LatencyStats &stats);
// Loss, spikes or jitter enough to call a target's connection bad.
bool isLatencyBad(const LatencyStats &stats);
// The stability map of the given state ("running", "done", "cancelled"); statistics and verdict
// are computed anew from the settled samples.
QVariantMap buildStabilityMap(const StabilityContext &context, const QString &state);
