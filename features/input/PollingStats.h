#pragma once

#include <QList>

// The statistics of one mouse's report timestamps (milliseconds, in the order they were recorded).
// Movement is split into runs of reports at most 50 ms apart; only runs count.
struct PollingStats
{
    quint32 samples = 0; // timestamps that belong to runs
    qint32 intervals = 0; // intervals inside runs
    double totalMs = 0; // the runs' summed duration
    double averageHz = 0;
    double peakHz = 0; // the best rate over 500 ms of a run
    double jitterMs = 0; // spread of the intervals, outliers left out
    bool ready = false; // 100 intervals and a second of movement
};

PollingStats computePollingStats(const QList<double> &timestamps);

// A rate snapped to the polling rate it stands for: 125, 250, 500, 1000, 2000, 4000 or 8000 Hz,
// or 0 when it is none of them.
int snapPollingRate(double reportsPerSecond);

// Appends a timestamp to a device's list, which keeps its newest 80,000 once it reaches 160,000.
void appendPollingTimestamp(QList<double> &timestamps, double timestampMs);
