// A stand-in for the NVIDIA management library, built by the tests and placed on the simulated
// machine under the library's Windows name. Its devices and answers are set through
// fakeNvmlConfigure by a test that loads the same file; its calls are counted. Built once whole
// and once without nvmlDeviceGetTemperature (FAKE_NVML_WITHOUT_TEMPERATURE).

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#define FAKE_NVML_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kMaxDevices = 32;

struct Config
{
    int initResult = 0;
    int countResult = 0;
    int deviceCount = 0;
    std::array<unsigned int, kMaxDevices> temperatures {};
};

Config g_config;
std::atomic<int> g_initCalls{0};
std::atomic<int> g_shutdownCalls{0};
std::atomic<int> g_handleCalls{0};
std::atomic<int> g_temperatureCalls{0};
std::array<int, kMaxDevices> g_devices {};

} // namespace

// Sets the answers: the result of the initialisation and of the device count, and one
// temperature per device (at most 32).
FAKE_NVML_EXPORT void fakeNvmlConfigure(int initResult, int countResult, const unsigned int *temperatures, int deviceCount)
{
    g_config = Config{};
    g_config.initResult = initResult;
    g_config.countResult = countResult;
    g_config.deviceCount = std::clamp(deviceCount, 0, kMaxDevices);
    for (int i = 0; i < g_config.deviceCount; ++i)
        g_config.temperatures[i] = temperatures[i];
    g_initCalls = 0;
    g_shutdownCalls = 0;
    g_handleCalls = 0;
    g_temperatureCalls = 0;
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
        return 2; // invalid argument
    g_devices[index] = int(index);
    *device = &g_devices[index];
    return 0;
}

#ifndef FAKE_NVML_WITHOUT_TEMPERATURE
FAKE_NVML_EXPORT int nvmlDeviceGetTemperature(void *device, int sensor, unsigned int *celsius)
{
    ++g_temperatureCalls;
    if (sensor != 0 || !device)
        return 2;
    *celsius = g_config.temperatures[*static_cast<int *>(device)];
    return 0;
}
#endif
