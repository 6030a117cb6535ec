#include "features/booster/BoostSessionStats.h"

#include <QSet>

namespace {

// Windows processes that draw and guard the desktop: busy along with any game.
const QSet<QString> &insightExcludedProcesses()
{
    static const QSet<QString> names = {QStringLiteral("dwm"), QStringLiteral("csrss"), QStringLiteral("winlogon"),
                                        QStringLiteral("fontdrvhost")};
    return names;
}

void addReading(int value, qint64 &sum, int &count, int &peak)
{
    if (value < 0)
        return;
    sum += value;
    ++count;
    peak = std::max(peak, value);
}

void countBackground(BoostSessionStats &stats, const QList<ProcessCpuSample> &processes, quint32 boostedPid, const QString &sessionExe)
{
    QHash<quint32, const ProcessCpuSample *> previous;
    for (const ProcessCpuSample &sample : std::as_const(stats.previousProcesses))
        previous.insert(sample.pid, &sample);
    for (const ProcessCpuSample &p : processes) {
        if (p.pid == boostedPid || p.parentPid == boostedPid || p.name.isEmpty() || p.name == sessionExe
            || insightExcludedProcesses().contains(p.name))
            continue;
        const ProcessCpuSample *q = previous.value(p.pid);
        // An id given to a new process since the last snapshot says nothing of this interval.
        if (!q || q->creationTime != p.creationTime || p.cpuTime < q->cpuTime)
            continue;
        stats.backgroundCpu[p.name] += qint64(p.cpuTime - q->cpuTime);
    }
}

} // namespace

bool snapshotDue(const BoostSessionStats &stats, qint64 nowTick)
{
    return stats.snapshotTick < 0 || nowTick - stats.snapshotTick >= kSnapshotIntervalMs;
}

void mergeInsightResult(BoostSessionStats &stats, const InsightProbeResult &result, quint32 boostedPid, const QString &sessionExe,
                        qint64 nowTick)
{
    if (result.gameOnScreen) {
        const int c = result.cpuPercent;
        const int m = result.memoryLoadPercent;
        const int g = result.gpuPercent;
        ++stats.samples;
        addReading(c, stats.cpuSum, stats.cpuCount, stats.cpuPeak);
        addReading(m, stats.ramSum, stats.ramCount, stats.ramPeak);
        addReading(g, stats.gpuSum, stats.gpuCount, stats.gpuPeak);
        addReading(result.gpuTemperature, stats.tempSum, stats.tempCount, stats.tempPeak);
        if (g >= 90) {
            ++stats.gpuHighSamples;
            if (c >= 0)
                ++stats.pairedSamples;
        } else if (g >= 0 && c >= 0) {
            ++stats.pairedSamples;
            if (g < 80 && c >= 70)
                ++stats.cpuBoundSamples;
        }
        if (result.clockReasonsValid) {
            ++stats.reasonSamples;
            if (result.clockReasons & kThermalReasons)
                ++stats.thermalSamples;
            if (result.clockReasons & kPowerReasons)
                ++stats.powerSamples;
        }
        if (m >= 90)
            ++stats.ramHighSamples;
    }
    if (result.processesSampled) {
        if (stats.snapshotTick >= 0 && result.gameOnScreen) {
            countBackground(stats, result.processes, boostedPid, sessionExe);
            stats.backgroundWallMs += nowTick - stats.snapshotTick;
        }
        stats.previousProcesses = result.processes;
        stats.snapshotTick = nowTick;
    }
}
