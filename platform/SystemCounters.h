#pragma once

#include <QtGlobal>

namespace platform {

// GetSystemTimes: times of all processors together, 100 ns units. The kernel time includes the
// idle time.
struct SystemTimes
{
    quint64 idle = 0;
    quint64 kernel = 0;
    quint64 user = 0;
};

// GlobalMemoryStatusEx.
struct MemoryStatus
{
    quint32 memoryLoad = 0; // percent of physical memory in use
    quint64 totalPhys = 0; // bytes
    quint64 availPhys = 0; // bytes
};

// The load figures of the machine and of this process.
class SystemCounters
{
public:
    virtual ~SystemCounters() = default;

    // False when the call fails; the output is then left as it was.
    virtual bool systemTimes(SystemTimes *times) = 0;
    virtual bool memoryStatus(MemoryStatus *status) = 0;
    // GetProcessTimes of this process: kernel plus user time, 100 ns units.
    virtual bool processTimes(quint64 *kernelPlusUser) = 0;
    // GetProcessMemoryInfo with PROCESS_MEMORY_COUNTERS_EX: this process's private bytes.
    virtual bool processPrivateBytes(quint64 *bytes) = 0;
    // GetActiveProcessorCount(ALL_PROCESSOR_GROUPS); 0 when unknown.
    virtual quint32 activeProcessorCount() = 0;
};

} // namespace platform
