#pragma once

#include <QList>
#include <QtGlobal>

namespace platform {

// One CPU set as GetSystemCpuSetInformation describes it (SYSTEM_CPU_SET_INFORMATION of the
// type CpuSetInformation): a logical processor the scheduler can place threads on.
struct CpuSet
{
    quint32 id = 0;
    quint16 group = 0;
    quint8 logicalProcessorIndex = 0;
    quint8 coreIndex = 0;
    // 0 for the most power-efficient cores; a higher class is a faster kind of core. Every set of
    // a processor with one kind of core reports 0.
    quint8 efficiencyClass = 0;
};

// The processor's CPU sets (kernel32's GetSystemCpuSetInformation, Windows 10 and later).
class CpuSets
{
public:
    virtual ~CpuSets() = default;

    // Whether kernel32.dll exports GetSystemCpuSetInformation (looked up at run time); a missing
    // function must not be called.
    virtual bool hasSystemCpuSetInformation() = 0;
    // The CPU sets of the whole system, every processor group. A Win32 error code; *sets is
    // emptied when the call fails.
    virtual quint32 systemCpuSetInformation(QList<CpuSet> *sets) = 0;
};

} // namespace platform
