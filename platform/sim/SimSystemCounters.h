#pragma once

#include "platform/SystemCounters.h"

#include <QMutex>

#include <optional>

namespace platform::sim {

class SimFaults;

// The load figures of the simulated machine: the host's real ones (from /proc and the process's
// own resource usage), unless a test fixes them in this process for a deterministic run. A fault
// of facility "counters" and op "systemTimes", "memoryStatus", "processTimes" or
// "processPrivateBytes" makes that call fail.
class SimSystemCounters final : public SystemCounters
{
public:
    explicit SimSystemCounters(SimFaults &faults);

    bool systemTimes(SystemTimes *times) override;
    bool memoryStatus(MemoryStatus *status) override;
    bool processTimes(quint64 *kernelPlusUser) override;
    bool processPrivateBytes(quint64 *bytes) override;
    quint32 activeProcessorCount() override;

    // Fixed figures; an empty one gives the host's real figure again.
    void fakeSystemTimes(std::optional<SystemTimes> times);
    void fakeMemoryStatus(std::optional<MemoryStatus> status);
    void fakeProcessTimes(std::optional<quint64> kernelPlusUser);
    void fakeProcessPrivateBytes(std::optional<quint64> bytes);
    void fakeActiveProcessorCount(std::optional<quint32> count);

private:
    bool failing(const char *op);
    // The fixed figure when there is one, else the host's; false when a fault says so.
    template<typename T, typename HostFigure>
    bool figure(const char *op, const std::optional<T> &fake, T *out, HostFigure host);
    template<typename T>
    void setFake(std::optional<T> &fake, std::optional<T> value);

    SimFaults &m_faults;
    QMutex m_mutex;
    std::optional<SystemTimes> m_systemTimes;
    std::optional<MemoryStatus> m_memoryStatus;
    std::optional<quint64> m_processTimes;
    std::optional<quint64> m_privateBytes;
    std::optional<quint32> m_processorCount;
};

} // namespace platform::sim
