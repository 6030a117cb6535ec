#pragma once

#include "features/nettools/DefaultRoute.h"
#include "features/nettools/LatencyStats.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>

// One echo request of the bufferbloat test: when it was sent on the test's clock, and its sample.
struct TimedSample
{
    qint64 timeMs = 0;
    qint32 rttMs = SamplePending;
};
using TimedSeries = QList<TimedSample>;

// One phase that moves or measures: 0 idle, 1 download, 2 upload.
struct PhaseRecord
{
    qint64 startMs = -1; // -1: never began
    qint64 endMs = -1;
    qint64 bytes = 0;
    qint64 bytesCounted = 0; // after the phase's first second
    QString error;
    int httpStatus = 0;
    bool capReached = false;
};

// The judgement of one load direction.
struct DirectionResult
{
    QString status;
    QString grade;
    LatencyStats stats;
    double increaseMs = -1.0;
    double mbps = -1.0;
    double seconds = -1.0;
    qint64 bytes = 0;
    QString error;
    int httpStatus = 0;
    bool capReached = false;
    bool lossy = false;
};

// What the worker's maps are built from. Targets: 0 the primary, 1 the secondary resolver.
struct BufferbloatContext
{
    std::array<TimedSeries, 2> series;
    std::array<PhaseRecord, 3> phases;
    int phase = 0; // 0 idle, 1 download, 2 upload, 3 finishing
    int reference = -1;
    qint64 bytesAtFirstSecond = -1;
    bool noReplies = false;
    QString server;
    std::array<qint64, 3> phaseLengthsMs{};
    RouteInfo route;
    std::array<QString, 2> targetTexts;
    int bucket = 1;
};

// The grade of an increase of the median latency under load; the position of a grade in
// "A+" … "F" (-1 for any other text).
QString gradeForIncrease(double increaseMs);
int gradeIndex(const QString &grade);
// Judges one direction from the reference target's settled samples against the latency at rest.
DirectionResult judgeDirection(const TimedSeries &series, const PhaseRecord &phase, const LatencyStats &reference);
QVariantMap directionResultToMap(const DirectionResult &result, bool complete);
// A worker map: "running" for progress, "done" or "cancelled" for the last.
QVariantMap buildBufferbloatMap(const BufferbloatContext &context, const QString &state, qint64 nowMs);
