// A stand-in for the NVIDIA management library, built by the tests and placed on the simulated
// machine under the library's Windows name. Its devices and answers are set through
// fakeNvmlConfigure and fakeNvmlConfigureDevice by a test that loads the same file; its calls
// are counted. Built in variants: whole (the current entry points: clock-event reasons and the
// _v3 graphics-process list of 24-byte records), without nvmlDeviceGetTemperature
// (FAKE_NVML_WITHOUT_TEMPERATURE), and as an older driver has it (FAKE_NVML_LEGACY: only
// nvmlDeviceGetCurrentClocksThrottleReasons and the unversioned graphics-process list of 16-byte
// records).

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#define FAKE_NVML_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kMaxDevices = 32;
constexpr int kMaxProcesses = 512;
constexpr int kSuccess = 0;
constexpr int kInvalidArgument = 2;
constexpr int kNotSupported = 3;
constexpr int kInsufficientSize = 7;

struct Device
{
    unsigned int temperature = 0;
    // Below 0: the call fails.
    int utilization = -1;
    long long clockReasons = -1;
    int processCount = 0;
    std::array<unsigned int, kMaxProcesses> processes {};
};

struct Config
{
    int initResult = 0;
    int countResult = 0;
    int deviceCount = 0;
    std::array<Device, kMaxDevices> devices {};
};

Config g_config;
std::atomic<int> g_initCalls{0};
std::atomic<int> g_shutdownCalls{0};
std::atomic<int> g_handleCalls{0};
std::atomic<int> g_temperatureCalls{0};
std::array<int, kMaxDevices> g_handles {};

const Device *deviceOf(void *handle)
{
    if (!handle)
        return nullptr;
    const int index = *static_cast<int *>(handle);
    return index >= 0 && index < g_config.deviceCount ? &g_config.devices[index] : nullptr;
}

#ifdef FAKE_NVML_LEGACY
using ProcessRecord = struct
{
    unsigned int pid;
    unsigned long long usedGpuMemory;
};
#else
using ProcessRecord = struct
{
    unsigned int pid;
    unsigned long long usedGpuMemory;
    unsigned int gpuInstanceId;
    unsigned int computeInstanceId;
};
#endif

int graphicsProcesses(void *handle, unsigned int *count, ProcessRecord *records)
{
    const Device *device = deviceOf(handle);
    if (!device || !count)
        return kInvalidArgument;
    if (unsigned(device->processCount) > *count) {
        *count = unsigned(device->processCount);
        return kInsufficientSize;
    }
    *count = unsigned(device->processCount);
    for (int i = 0; i < device->processCount; ++i) {
        records[i] = ProcessRecord{};
        records[i].pid = device->processes[i];
    }
    return kSuccess;
}

int clockReasonsOf(void *handle, unsigned long long *reasons)
{
    const Device *device = deviceOf(handle);
    if (!device || device->clockReasons < 0)
        return kNotSupported;
    *reasons = static_cast<unsigned long long>(device->clockReasons);
    return kSuccess;
}

} // namespace

// Sets the answers: the result of the initialisation and of the device count, and one
// temperature per device (at most 32); the devices' utilisation and clock reasons fail.
FAKE_NVML_EXPORT void fakeNvmlConfigure(int initResult, int countResult, const unsigned int *temperatures, int deviceCount)
{
    g_config = Config{};
    g_config.initResult = initResult;
    g_config.countResult = countResult;
    g_config.deviceCount = std::clamp(deviceCount, 0, kMaxDevices);
    for (int i = 0; i < g_config.deviceCount; ++i)
        g_config.devices[i].temperature = temperatures[i];
    g_initCalls = 0;
    g_shutdownCalls = 0;
    g_handleCalls = 0;
    g_temperatureCalls = 0;
}

// Sets the further answers of one configured device: its utilisation and clock-event reasons
// (below 0: the call fails) and the graphics processes it lists (up to 512; without pids, ids
// 1, 2, 3…).
FAKE_NVML_EXPORT void fakeNvmlConfigureDevice(int index, int utilization, long long clockReasons, const unsigned int *pids,
                                              int processCount)
{
    if (index < 0 || index >= g_config.deviceCount)
        return;
    Device &device = g_config.devices[index];
    device.utilization = utilization;
    device.clockReasons = clockReasons;
    device.processCount = std::clamp(processCount, 0, kMaxProcesses);
    for (int i = 0; i < device.processCount; ++i)
        device.processes[i] = pids ? pids[i] : unsigned(i + 1);
}

// How often a call was made since the last configuration: "init", "shutdown", "handle" or
// "temperature".
FAKE_NVML_EXPORT int fakeNvmlCalls(const char *name)
{
    if (std::strcmp(name, "init") == 0)
        return g_initCalls;
    if (std::strcmp(name, "shutdown") == 0)
        return g_shutdownCalls;
    if (std::strcmp(name, "handle") == 0)
        return g_handleCalls;
    if (std::strcmp(name, "temperature") == 0)
        return g_temperatureCalls;
    return -1;
}

FAKE_NVML_EXPORT int nvmlInit_v2()
{
    ++g_initCalls;
    return g_config.initResult;
}

FAKE_NVML_EXPORT int nvmlShutdown()
{
    ++g_shutdownCalls;
    return 0;
}

FAKE_NVML_EXPORT int nvmlDeviceGetCount_v2(unsigned int *count)
{
    if (g_config.countResult != 0)
        return g_config.countResult;
    *count = unsigned(g_config.deviceCount);
    return 0;
}

FAKE_NVML_EXPORT int nvmlDeviceGetHandleByIndex_v2(unsigned int index, void **device)
{
    ++g_handleCalls;
    if (index >= unsigned(g_config.deviceCount))
        return kInvalidArgument;
    g_handles[index] = int(index);
    *device = &g_handles[index];
    return 0;
}

#ifndef FAKE_NVML_WITHOUT_TEMPERATURE
FAKE_NVML_EXPORT int nvmlDeviceGetTemperature(void *device, int sensor, unsigned int *celsius)
{
    ++g_temperatureCalls;
    const Device *d = deviceOf(device);
    if (sensor != 0 || !d)
        return kInvalidArgument;
    *celsius = d->temperature;
    return 0;
}
#endif

FAKE_NVML_EXPORT int nvmlDeviceGetUtilizationRates(void *device, unsigned int *rates)
{
    const Device *d = deviceOf(device);
    if (!d || d->utilization < 0)
        return kNotSupported;
    rates[0] = unsigned(d->utilization);
    rates[1] = 0;
    return 0;
}

#ifdef FAKE_NVML_LEGACY
FAKE_NVML_EXPORT int nvmlDeviceGetCurrentClocksThrottleReasons(void *device, unsigned long long *reasons)
{
    return clockReasonsOf(device, reasons);
}

FAKE_NVML_EXPORT int nvmlDeviceGetGraphicsRunningProcesses(void *device, unsigned int *count, void *records)
{
    return graphicsProcesses(device, count, static_cast<ProcessRecord *>(records));
}
#else
FAKE_NVML_EXPORT int nvmlDeviceGetCurrentClocksEventReasons(void *device, unsigned long long *reasons)
{
    return clockReasonsOf(device, reasons);
}

FAKE_NVML_EXPORT int nvmlDeviceGetGraphicsRunningProcesses_v3(void *device, unsigned int *count, void *records)
{
    return graphicsProcesses(device, count, static_cast<ProcessRecord *>(records));
}
#endif
