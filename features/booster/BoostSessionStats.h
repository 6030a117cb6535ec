#pragma once

#include "features/booster/InsightProbe.h"

#include <QHash>
#include <QList>
#include <QString>

// What the insight probes measured during one boost session. A sample is a measurement probe's
// result while the game was on screen; -1 peaks mean nothing was measured.
struct BoostSessionStats
{
    int samples = 0;
    qint64 cpuSum = 0;
    int cpuCount = 0;
    int cpuPeak = -1;
    qint64 ramSum = 0;
    int ramCount = 0;
    int ramPeak = -1;
    qint64 gpuSum = 0;
    int gpuCount = 0;
    int gpuPeak = -1;
    qint64 tempSum = 0;
    int tempCount = 0;
    int tempPeak = -1;
    int gpuHighSamples = 0; // GPU at 90 % or more
    int pairedSamples = 0; // both a CPU and a GPU reading
    int cpuBoundSamples = 0; // paired, GPU below 80 % while the CPU is at 70 % or more
    int reasonSamples = 0; // clock-event reasons read
    int thermalSamples = 0; // of those, a thermal slowdown
    int powerSamples = 0; // of those, a power cap or power brake
    int ramHighSamples = 0; // memory load at 90 % or more
    // CPU time (100-ns units) each background program used in the counted snapshot intervals.
    QHash<QString, qint64> backgroundCpu;
    // Length of the counted snapshot intervals.
    qint64 backgroundWallMs = 0;
    // The last snapshot, the baseline of the next.
    QList<ProcessCpuSample> previousProcesses;
    // Tick count (ms) when the last snapshot arrived; -1 before the first.
    qint64 snapshotTick = -1;
    // Tells this session's probe results from those of an earlier one.
    int id = 0;
    // The next measurement probe is the session's first.
    bool firstProbe = true;
};

// Clock-event reason bits: software and hardware thermal slowdown; software power cap and
// hardware power brake.
inline constexpr quint64 kThermalReasons = 0x60;
inline constexpr quint64 kPowerReasons = 0x84;
// A new process snapshot is due this long after the last one.
inline constexpr qint64 kSnapshotIntervalMs = 15000;

// Whether the next probe should take a process snapshot.
bool snapshotDue(const BoostSessionStats &stats, qint64 nowTick);
// Folds a measurement probe's result of this session in. The game (boostedPid), its direct
// children, processes named like the game (sessionExe) and a few Windows processes never count
// as background programs; a snapshot taken while the game was off screen only moves the
// baseline.
void mergeInsightResult(BoostSessionStats &stats, const InsightProbeResult &result, quint32 boostedPid, const QString &sessionExe,
                        qint64 nowTick);
