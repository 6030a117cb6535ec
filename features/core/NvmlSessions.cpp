#include "features/core/NvmlSessions.h"

#include "platform/Machine.h"
#include "platform/NativeLibraries.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <cstring>

namespace {

constexpr quint64 kRetryDelayMs = 300000;
constexpr unsigned int kMaxDevices = 16;
constexpr int kFailedReadsBeforeUnload = 3;
// Graphics processes asked of one device; a device with more is taken not to run the game.
constexpr unsigned int kMaxGraphicsProcesses = 256;
constexpr unsigned int kLargestProcessRecord = 24;

template<typename Fn>
Fn entryPoint(QLibrary &library, const char *name)
{
    return reinterpret_cast<Fn>(library.resolve(name));
}

} // namespace

void NvmlSession::unload()
{
    if (initialised && shutdown)
        shutdown();
    initialised = false;
    if (module) {
        module->unload();
        module.reset();
    }
}

void NvmlSession::applyResetRequest()
{
    if (!resetRequested.exchange(false))
        return;
    unload();
    unavailable = false;
    retryAfter = 0;
    failures = 0;
}

void NvmlSession::backOff(quint64 nowTick)
{
    retryAfter = nowTick + kRetryDelayMs;
    failures = 0;
}

bool NvmlSession::ensureLoaded(quint64 nowTick)
{
    if (initialised)
        return true;
    if (unavailable || nowTick < retryAfter)
        return false;

    platform::NativeLibraries &libraries = platform::libraries();
    module = libraries.load(QStringLiteral("nvml.dll"), false, nullptr);
    if (!module) {
        const QString programFiles = platform::WinPath::toWindows(platform::systemInfo().knownFolder(platform::KnownFolder::ProgramFiles));
        module = libraries.load(platform::WinPath::join(programFiles, QStringLiteral("NVIDIA Corporation\\NVSMI\\nvml.dll")), true, nullptr);
    }
    if (!module) {
        // Not installed: looked for again only after a reset.
        unavailable = true;
        backOff(nowTick);
        return false;
    }

    const auto init = entryPoint<nvml::InitFn>(*module, "nvmlInit_v2");
    shutdown = entryPoint<nvml::ShutdownFn>(*module, "nvmlShutdown");
    deviceCount = entryPoint<nvml::DeviceCountFn>(*module, "nvmlDeviceGetCount_v2");
    deviceHandle = entryPoint<nvml::DeviceHandleFn>(*module, "nvmlDeviceGetHandleByIndex_v2");
    temperature = entryPoint<nvml::TemperatureFn>(*module, "nvmlDeviceGetTemperature");
    utilization = entryPoint<nvml::UtilizationFn>(*module, "nvmlDeviceGetUtilizationRates");
    clockReasons = entryPoint<nvml::ClockReasonsFn>(*module, "nvmlDeviceGetCurrentClocksEventReasons");
    if (!clockReasons)
        clockReasons = entryPoint<nvml::ClockReasonsFn>(*module, "nvmlDeviceGetCurrentClocksThrottleReasons");
    processRecordSize = 24;
    runningProcesses = entryPoint<nvml::RunningProcessesFn>(*module, "nvmlDeviceGetGraphicsRunningProcesses_v3");
    if (!runningProcesses)
        runningProcesses = entryPoint<nvml::RunningProcessesFn>(*module, "nvmlDeviceGetGraphicsRunningProcesses_v2");
    if (!runningProcesses) {
        // Only the oldest form exists: its records lack the two instance ids.
        runningProcesses = entryPoint<nvml::RunningProcessesFn>(*module, "nvmlDeviceGetGraphicsRunningProcesses");
        if (runningProcesses)
            processRecordSize = 16;
    }

    if (!init || !shutdown || !deviceCount || !deviceHandle || !temperature) {
        module->unload();
        module.reset();
        unavailable = true;
        backOff(nowTick);
        return false;
    }
    if (init() != 0) {
        // Present but not working (a driver being updated, say): tried again after the delay.
        module->unload();
        module.reset();
        backOff(nowTick);
        return false;
    }
    initialised = true;
    unavailable = false;
    retryAfter = 0;
    failures = 0;
    return true;
}

int NvmlSession::readHighestTemperature(quint64 nowTick)
{
    int highest = -1;
    unsigned int count = 0;
    if (deviceCount(&count) == 0) {
        for (unsigned int i = 0; i < std::min(count, kMaxDevices); ++i) {
            nvml::Device device = nullptr;
            unsigned int celsius = 0;
            if (deviceHandle(i, &device) != 0 || !device || temperature(device, nvml::TemperatureGpu, &celsius) != 0)
                continue;
            if (celsius >= 1 && celsius <= 129)
                highest = std::max(highest, int(celsius));
        }
    }
    if (highest > 0) {
        failures = 0;
        return highest;
    }
    if (++failures >= kFailedReadsBeforeUnload) {
        // Unloaded for five minutes; not given up, since a driver update can cause this.
        backOff(nowTick);
        unload();
    }
    return -1;
}

bool NvmlSession::isGraphicsProcess(nvml::Device device, quint32 pid) const
{
    if (!runningProcesses)
        return false;
    alignas(8) unsigned char records[kMaxGraphicsProcesses * kLargestProcessRecord];
    unsigned int count = kMaxGraphicsProcesses;
    if (runningProcesses(device, &count, records) != 0 || count == 0 || count > kMaxGraphicsProcesses)
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        quint32 recordPid = 0;
        std::memcpy(&recordPid, records + qsizetype(i) * processRecordSize, sizeof recordPid);
        if (recordPid == pid)
            return true;
    }
    return false;
}

NvmlGpuReading NvmlSession::readGpu(quint32 gamePid, bool gameGpuOnly, quint64 nowTick)
{
    NvmlGpuReading reading;
    if (!initialised && !ensureLoaded(nowTick))
        return reading;

    const quint32 pid = gameGpuOnly ? gamePid : 0;
    int maxUtil = -1;
    int gameUtil = -1;
    const auto takeReasons = [&](nvml::Device device) {
        unsigned long long reasons = 0;
        reading.clockReasonsValid = clockReasons && clockReasons(device, &reasons) == 0;
        reading.clockReasons = reading.clockReasonsValid ? reasons : 0;
    };
    unsigned int count = 0;
    if (deviceCount(&count) == 0) {
        for (unsigned int i = 0; i < std::min(count, kMaxDevices); ++i) {
            nvml::Device device = nullptr;
            if (deviceHandle(i, &device) != 0 || !device)
                continue;
            unsigned int celsius = 0;
            if (temperature(device, nvml::TemperatureGpu, &celsius) == 0 && celsius >= 1 && celsius <= 129)
                reading.gpuTemperature = std::max(reading.gpuTemperature, int(celsius));
            nvml::Utilization rates{};
            if (utilization && utilization(device, &rates) == 0 && rates.gpu <= 100) {
                const int used = int(rates.gpu);
                if (pid != 0 && isGraphicsProcess(device, pid))
                    gameUtil = std::max(gameUtil, used);
                // The busiest device's reasons tell why the game was held back.
                if (used >= maxUtil) {
                    maxUtil = used;
                    takeReasons(device);
                }
            } else if (maxUtil == -1 && !reading.clockReasonsValid) {
                takeReasons(device);
            }
        }
    }

    if (reading.gpuTemperature == -1 && maxUtil == -1 && !reading.clockReasonsValid) {
        if (++failures >= kFailedReadsBeforeUnload) {
            backOff(nowTick);
            unload();
        }
    } else {
        failures = 0;
    }
    reading.gpuPercent = gameGpuOnly ? gameUtil : maxUtil;
    return reading;
}

NvmlSessions::~NvmlSessions()
{
    insight.unload();
    statistics.unload();
}
