#include "features/booster/ProcessList.h"

#include "platform/Machine.h"
#include "platform/Processes.h"

QList<ProcessEntry> listProcesses()
{
    QList<platform::ProcessSnapshotEntry> snapshot;
    if (platform::processes().snapshot(&snapshot) != 0)
        return {};
    QList<ProcessEntry> processes;
    processes.reserve(snapshot.size());
    for (const platform::ProcessSnapshotEntry &entry : std::as_const(snapshot)) {
        QString name = entry.exeFile.toLower();
        if (name.endsWith(QLatin1String(".exe")))
            name.chop(4);
        processes.append({entry.processId, name, entry.parentProcessId});
    }
    return processes;
}
