#pragma once

#include "platform/CpuSets.h"
#include "platform/sim/SimStateFile.h"

namespace platform::sim {

class SimFaults;

// The CPU sets of the simulated machine, kept in "processor.json" of its folder: whether kernel32
// exports the query ("cpuSetFunction", true when absent) and the sets ("cpuSets", an array of
// {id, group, logicalProcessorIndex, coreIndex, efficiencyClass}). A machine without the file has
// eight logical processors of one kind. Faults: facility "cpusets", op
// "getSystemCpuSetInformation" makes the query fail with the fault's error.
class SimCpuSets final : public CpuSets
{
public:
    SimCpuSets(const QString &path, SimFaults &faults);

    bool hasSystemCpuSetInformation() override;
    quint32 systemCpuSetInformation(QList<CpuSet> *sets) override;

    // Set-up of the machine and tests.
    void setFunctionPresent(bool present);
    void setCpuSets(const QList<CpuSet> &sets);
    // count logical processors, two per core, all of efficiency class 0.
    static QList<CpuSet> uniformSets(int count);
    // A hybrid processor: performanceCount logical processors, two per core, of class 1, then
    // efficientCount single-threaded cores of class 0.
    static QList<CpuSet> hybridSets(int performanceCount, int efficientCount);

private:
    SimStateFile m_file;
    SimFaults &m_faults;
};

} // namespace platform::sim
