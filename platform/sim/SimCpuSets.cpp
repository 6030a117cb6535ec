#include "platform/sim/SimCpuSets.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform::sim {

namespace {

const QString kFunction = QStringLiteral("cpuSetFunction");
const QString kSets = QStringLiteral("cpuSets");

QJsonObject toJson(const CpuSet &set)
{
    return {{QStringLiteral("id"), qint64(set.id)},
            {QStringLiteral("group"), set.group},
            {QStringLiteral("logicalProcessorIndex"), set.logicalProcessorIndex},
            {QStringLiteral("coreIndex"), set.coreIndex},
            {QStringLiteral("efficiencyClass"), set.efficiencyClass}};
}

CpuSet fromJson(const QJsonObject &o)
{
    CpuSet set;
    set.id = quint32(o.value(QStringLiteral("id")).toInteger());
    set.group = quint16(o.value(QStringLiteral("group")).toInt());
    set.logicalProcessorIndex = quint8(o.value(QStringLiteral("logicalProcessorIndex")).toInt());
    set.coreIndex = quint8(o.value(QStringLiteral("coreIndex")).toInt());
    set.efficiencyClass = quint8(o.value(QStringLiteral("efficiencyClass")).toInt());
    return set;
}

} // namespace

SimCpuSets::SimCpuSets(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

bool SimCpuSets::hasSystemCpuSetInformation()
{
    return m_file.read().value(kFunction).toBool(true);
}

quint32 SimCpuSets::systemCpuSetInformation(QList<CpuSet> *sets)
{
    sets->clear();
    if (const auto fault = m_faults.take(QStringLiteral("cpusets"), QStringLiteral("getSystemCpuSetInformation"), QString()))
        return quint32(fault->error);
    const QJsonObject content = m_file.read();
    if (!content.contains(kSets)) {
        *sets = uniformSets(8);
        return win32::Success;
    }
    for (const QJsonValue &set : content.value(kSets).toArray())
        sets->append(fromJson(set.toObject()));
    return win32::Success;
}

void SimCpuSets::setFunctionPresent(bool present)
{
    m_file.update([&](QJsonObject &c) {
        c.insert(kFunction, present);
        return true;
    });
}

void SimCpuSets::setCpuSets(const QList<CpuSet> &sets)
{
    QJsonArray array;
    for (const CpuSet &set : sets)
        array.append(toJson(set));
    m_file.update([&](QJsonObject &c) {
        c.insert(kSets, array);
        return true;
    });
}

QList<CpuSet> SimCpuSets::uniformSets(int count)
{
    QList<CpuSet> sets;
    for (int i = 0; i < count; ++i)
        sets.append({quint32(256 + i), 0, quint8(i), quint8(i / 2), 0});
    return sets;
}

QList<CpuSet> SimCpuSets::hybridSets(int performanceCount, int efficientCount)
{
    QList<CpuSet> sets;
    for (int i = 0; i < performanceCount; ++i)
        sets.append({quint32(256 + i), 0, quint8(i), quint8(i / 2), 1});
    const int firstEfficientCore = (performanceCount + 1) / 2;
    for (int i = 0; i < efficientCount; ++i) {
        const int index = performanceCount + i;
        sets.append({quint32(256 + index), 0, quint8(index), quint8(firstEfficientCore + i), 0});
    }
    return sets;
}

} // namespace platform::sim
