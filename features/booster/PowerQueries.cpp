#include "features/booster/PowerQueries.h"

#include "playbook/PowerSettings.h"
#include "platform/CpuSets.h"
#include "platform/Machine.h"

#include <algorithm>

bool readAcPowerValue(const QByteArray &subgroup, const QByteArray &setting)
{
    const PowerApi api = loadPowerApi();
    QUuid scheme;
    if (!api.readAcValueIndex || !activePowerPlanGuid(&scheme))
        return false;
    quint32 value = 0;
    return api.readAcValueIndex(scheme, QUuid::fromString(QLatin1String(subgroup)), QUuid::fromString(QLatin1String(setting)), &value)
        == 0;
}

bool queryCpuEfficiencyClasses()
{
    platform::CpuSets &cpuSets = platform::cpuSets();
    if (!cpuSets.hasSystemCpuSetInformation())
        return false;
    QList<platform::CpuSet> sets;
    if (cpuSets.systemCpuSetInformation(&sets) != 0)
        return false;
    return std::any_of(sets.cbegin(), sets.cend(), [](const platform::CpuSet &set) { return set.efficiencyClass > 0; });
}

bool cpuHasEfficiencyClasses()
{
    static const bool hybrid = queryCpuEfficiencyClasses();
    return hybrid;
}
