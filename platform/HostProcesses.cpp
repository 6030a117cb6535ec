#include "platform/HostProcesses.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <unistd.h>

namespace platform::HostProcesses {

QString imagePath(quint32 pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A replaced executable still names the file the process runs.
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

bool isRunning(quint32 pid)
{
    if (pid == 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return !(close > 0 && close + 2 < line.size() && line[close + 2] == 'Z');
}

bool waitForExit(quint32 pid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (isRunning(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

quint32 currentProcessId()
{
    return quint32(::getpid());
}

} // namespace platform::HostProcesses
