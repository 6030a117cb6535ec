#pragma once

#include <QList>
#include <QString>

struct NvmlSessions;

// The CPU time of one process at a snapshot of the insight probe.
struct ProcessCpuSample
{
    quint32 pid = 0;
    quint32 parentPid = 0;
    // Snapshot name: lower case, no ".exe".
    QString name;
    quint64 creationTime = 0; // FILETIME
    quint64 cpuTime = 0; // kernel plus user, 100-ns units

    bool operator==(const ProcessCpuSample &) const = default;
};

// What one insight probe measured; -1 where it measured nothing.
struct InsightProbeResult
{
    // The session the probe belongs to; 0 for the closing probe.
    int sessionId = 0;
    // The game's window was the visible foreground window, or one of its windows covered a
    // whole monitor.
    bool gameOnScreen = false;
    // Whole-machine CPU load since the previous probe.
    int cpuPercent = -1;
    int memoryLoadPercent = -1;
    int gpuPercent = -1;
    int gpuTemperature = -1;
    bool clockReasonsValid = false;
    quint64 clockReasons = 0;
    // The probe took a process snapshot (possibly empty).
    bool processesSampled = false;
    QList<ProcessCpuSample> processes;
};

// One measurement of the machine while the game runs, on a pool thread. The first probe of a
// session decides whether another maker's GPU is present and only sets the CPU baseline; the GPU
// is read only while the game is on screen; takeSnapshot adds the CPU times of every process of
// this program's Windows session. Uses only the insight session and baseline of state.
InsightProbeResult runInsightProbe(NvmlSessions &state, bool takeSnapshot, bool firstProbe, int sessionId, quint32 gamePid);
// The closing probe after a session: unloads the insight session's library (keeping its
// back-off) and returns an empty result.
InsightProbeResult releaseInsightProbe(NvmlSessions &state);
