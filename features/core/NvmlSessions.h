#pragma once

#include <QLibrary>

#include <atomic>
#include <memory>

// The calls of the NVIDIA management library the program makes, with the library's own types.
namespace nvml {
using Return = int; // 0 is success
using Device = struct DeviceRecord *;
constexpr int TemperatureGpu = 0; // the GPU core sensor
struct Utilization
{
    unsigned int gpu;
    unsigned int memory;
};
using InitFn = Return (*)();
using ShutdownFn = Return (*)();
using DeviceCountFn = Return (*)(unsigned int *count);
using DeviceHandleFn = Return (*)(unsigned int index, Device *device);
using TemperatureFn = Return (*)(Device device, int sensor, unsigned int *celsius);
using UtilizationFn = Return (*)(Device device, Utilization *rates);
using ClockReasonsFn = Return (*)(Device device, unsigned long long *reasons);
// The process records are processRecordSize bytes each.
using RunningProcessesFn = Return (*)(Device device, unsigned int *count, void *records);
} // namespace nvml

// What one insight reading of the NVIDIA devices gives; -1 where nothing was measured.
struct NvmlGpuReading
{
    // Utilisation of the busiest device, or of the busiest one that renders the game.
    int gpuPercent = -1;
    // The hottest device.
    int gpuTemperature = -1;
    // The clock-event reasons of the device whose utilisation counted.
    bool clockReasonsValid = false;
    quint64 clockReasons = 0;
};

// One run-time loaded session of the NVIDIA management library. A session is used by one
// worker at a time; the library stays loaded between uses. Only the reset request crosses
// threads: the GUI thread sets it after the machine slept, the next worker consumes it.
struct NvmlSession
{
    std::unique_ptr<QLibrary> module;
    bool initialised = false;
    // Loading gave up (no library, or an entry point missing); no new load until a reset.
    bool unavailable = false;
    // Tick count (ms) before which no load is tried.
    quint64 retryAfter = 0;
    // Reads in a row that gave no valid temperature.
    int failures = 0;
    nvml::ShutdownFn shutdown = nullptr;
    nvml::DeviceCountFn deviceCount = nullptr;
    nvml::DeviceHandleFn deviceHandle = nullptr;
    nvml::TemperatureFn temperature = nullptr;
    nvml::UtilizationFn utilization = nullptr;
    nvml::ClockReasonsFn clockReasons = nullptr;
    nvml::RunningProcessesFn runningProcesses = nullptr;
    qint64 processRecordSize = 24;
    std::atomic<bool> resetRequested{false};

    // Unloads the library and forgets the back-off when a reset was requested.
    void applyResetRequest();
    // Loads and initialises the library unless it is ready, given up on or backing off; true
    // when it is ready. nowTick is the machine's tick count.
    bool ensureLoaded(quint64 nowTick);
    // The highest GPU core temperature of the first 16 devices, -1 when none could be read.
    // Three such reads in a row unload the library for five minutes.
    int readHighestTemperature(quint64 nowTick);
    // Shuts the library down when it was initialised and frees it.
    void unload();
    // Utilisation, temperature and clock-event reasons of the first 16 devices, for the session
    // insights. With gameGpuOnly the utilisation counts only of devices that list gamePid among
    // their graphics processes (a machine whose game may run on another maker's GPU). Three
    // readings in a row without any value unload the library for five minutes.
    NvmlGpuReading readGpu(quint32 gamePid, bool gameGpuOnly, quint64 nowTick);
    // Whether the device lists the process among its graphics processes; false when the call is
    // missing or fails, or the device reports more than 256 of them.
    bool isGraphicsProcess(nvml::Device device, quint32 pid) const;

private:
    void backOff(quint64 nowTick);
};

// The two sessions Backend owns: the first for the statistics probe, the second for the game
// booster's insight probe, with what that probe keeps from one run to the next (used only by the
// one insight probe in flight).
struct NvmlSessions
{
    NvmlSession statistics;
    NvmlSession insight;
    // System idle and busy (kernel plus user) time at the last insight probe, 100-ns units.
    quint64 insightIdleTime = 0;
    quint64 insightBusyTime = 0;
    // A hardware GPU of another maker is present, so the game may not run on the NVIDIA one;
    // decided at the first probe of each session.
    bool otherGpuPresent = false;

    ~NvmlSessions();
};
