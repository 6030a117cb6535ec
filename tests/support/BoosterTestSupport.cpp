#include "tests/support/BoosterTestSupport.h"

#include "features/core/AppPaths.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace BoosterTestSupport {

QString journalPath(TestMachine &)
{
    return QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json"));
}

QJsonArray journal(TestMachine &machine)
{
    QFile file(journalPath(machine));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray{QStringLiteral("missing")};
    return QJsonDocument::fromJson(file.readAll()).array();
}

bool journalExists(TestMachine &machine)
{
    return QFile::exists(journalPath(machine));
}

ProcessTuningRequest background(quint32 pid, bool eco, quint32 parentPid)
{
    return {pid, platform::PriorityClass::BelowNormal, eco ? 2 : 0, eco, parentPid};
}

ProcessTuningRequest game(quint32 pid, bool raisePriority)
{
    return {pid, raisePriority ? platform::PriorityClass::AboveNormal : 0, 1, false, 0};
}

platform::sim::SimProcessFacts facts(TestMachine &machine, quint32 pid)
{
    return machine.sim().simProcesses().process(pid).value_or(platform::sim::SimProcessFacts{});
}

quint32 startWith(TestMachine &machine, const QString &image, quint32 priorityClass, quint32 throttleControl, quint32 memoryPriority,
                  quint32 parentPid)
{
    auto &processes = machine.sim().simProcesses();
    const quint32 pid = processes.startProcess(image, parentPid);
    processes.updateProcess(pid, [&](platform::sim::SimProcessFacts &p) {
        p.priorityClass = priorityClass;
        p.throttleControl = throttleControl;
        p.memoryPriority = memoryPriority;
    });
    return pid;
}

} // namespace BoosterTestSupport
