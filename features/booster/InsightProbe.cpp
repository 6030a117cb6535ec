#include "features/booster/InsightProbe.h"

#include "features/booster/ProcessQueries.h"
#include "features/core/NvmlSessions.h"
#include "features/core/WindowProbes.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/SystemCounters.h"
#include "platform/SystemInfo.h"

namespace {

// Graphics makers whose GPU may render the game instead of the NVIDIA one: Intel, AMD (two ids)
// and Qualcomm.
bool otherMakersGpuPresent()
{
    static const QList<quint32> vendors = {0x8086, 0x1002, 0x1022, 0x5143};
    QList<platform::GpuAdapterDesc> adapters;
    if (!platform::graphics().enumerateAdapters(&adapters))
        return false;
    for (const platform::GpuAdapterDesc &adapter : std::as_const(adapters)) {
        if (!adapter.software && (adapter.dedicatedVideoMemory != 0 || adapter.sharedSystemMemory != 0)
            && vendors.contains(adapter.vendorId))
            return true;
    }
    return false;
}

QList<ProcessCpuSample> processCpuSnapshot()
{
    const std::optional<quint32> ownSession = processSessionId(ownProcessId());
    if (!ownSession)
        return {};
    platform::Processes &processes = platform::processes();
    QList<platform::ProcessSnapshotEntry> snapshot;
    if (processes.snapshot(&snapshot) != 0)
        return {};
    QList<ProcessCpuSample> samples;
    samples.reserve(snapshot.size());
    for (const platform::ProcessSnapshotEntry &entry : std::as_const(snapshot)) {
        if (entry.processId == 0 || processSessionId(entry.processId) != ownSession)
            continue;
        platform::ProcessHandle handle = 0;
        if (processes.openProcess(entry.processId, platform::ProcessAccess::QueryLimitedInformation, &handle) != 0)
            continue;
        const platform::ProcessHandleGuard guard(processes, handle);
        platform::ProcessTimes times;
        if (processes.processTimes(handle, &times) != 0)
            continue;
        QString name = entry.exeFile.toLower();
        if (name.endsWith(QLatin1String(".exe")))
            name.chop(4);
        samples.append({entry.processId, entry.parentProcessId, name, times.creation, times.kernel + times.user});
    }
    return samples;
}

} // namespace

InsightProbeResult runInsightProbe(NvmlSessions &state, bool takeSnapshot, bool firstProbe, int sessionId, quint32 gamePid)
{
    InsightProbeResult result;
    result.sessionId = sessionId;
    state.insight.applyResetRequest();
    if (firstProbe)
        state.otherGpuPresent = otherMakersGpuPresent();
    result.gameOnScreen = gamePid != 0 && processWindowInUse(gamePid);

    platform::SystemCounters &counters = platform::counters();
    platform::SystemTimes times;
    if (counters.systemTimes(&times)) {
        // The kernel time includes the idle time.
        const quint64 busy = times.kernel + times.user;
        if (!firstProbe && busy > state.insightBusyTime && times.idle >= state.insightIdleTime) {
            const quint64 busyDelta = busy - state.insightBusyTime;
            const quint64 idleDelta = std::min(times.idle - state.insightIdleTime, busyDelta);
            result.cpuPercent = int(double(busyDelta - idleDelta) * 100.0 / double(busyDelta) + 0.5);
        }
        state.insightIdleTime = times.idle;
        state.insightBusyTime = busy;
    }
    platform::MemoryStatus memory;
    if (counters.memoryStatus(&memory))
        result.memoryLoadPercent = int(memory.memoryLoad);

    if (result.gameOnScreen) {
        const NvmlGpuReading gpu = state.insight.readGpu(gamePid, state.otherGpuPresent, platform::clock().tickCount());
        result.gpuPercent = gpu.gpuPercent;
        result.gpuTemperature = gpu.gpuTemperature;
        result.clockReasonsValid = gpu.clockReasonsValid;
        result.clockReasons = gpu.clockReasons;
    }
    if (takeSnapshot) {
        result.processes = processCpuSnapshot();
        result.processesSampled = true;
    }
    return result;
}

InsightProbeResult releaseInsightProbe(NvmlSessions &state)
{
    state.insight.unload();
    return {};
}
