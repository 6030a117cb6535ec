#include "features/core/ProcessProbes.h"

#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Processes.h"

bool anyProcessRunning(const QStringList &names)
{
    QList<platform::ProcessSnapshotEntry> processes;
    if (platform::processes().snapshot(&processes) != 0)
        return true;
    for (const platform::ProcessSnapshotEntry &process : std::as_const(processes)) {
        if (names.contains(process.exeFile, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString processFileName(quint32 processId)
{
    QString path;
    if (platform::processes().imageName(processId, &path) != 0)
        return {};
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1).toLower();
}

QString ownExeName()
{
    static const QString name = processFileName(platform::HostProcesses::currentProcessId());
    return name;
}
