#include "platform/HostProcesses.h"

#include "platform/Clock.h"
#include "platform/ProcFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <unistd.h>

namespace platform::HostProcesses {

namespace {

// The system's boot time in seconds since 1970 ("btime" of /proc/stat); 0 when unknown.
quint64 bootTimeSeconds()
{
    for (const QByteArray &line : readProcFile(QStringLiteral("/proc/stat")).split('\n')) {
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toULongLong();
    }
    return 0;
}

} // namespace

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

bool usage(quint32 pid, Usage *usage)
{
    // "pid (name) state ppid …": the name may hold blanks and parentheses, so the fields are
    // counted after its last ')'. utime and stime are fields 14 and 15, starttime field 22.
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const quint64 boot = bootTimeSeconds();
    if (fields.size() < 20 || ticksPerSecond <= 0 || boot == 0)
        return false;
    const quint64 unit = 10000000 / quint64(ticksPerSecond); // 100-ns units per tick
    usage->userTime = fields.at(11).toULongLong() * unit;
    usage->kernelTime = fields.at(12).toULongLong() * unit;
    usage->creationFileTime = boot * 10000000 + fields.at(19).toULongLong() * unit + quint64(kFileTimeUnixEpoch);
    const QList<QByteArray> statm = readProcFile(QStringLiteral("/proc/%1/statm").arg(pid)).split(' ');
    usage->workingSetBytes = statm.size() > 1 ? statm.at(1).toULongLong() * quint64(sysconf(_SC_PAGESIZE)) : 0;
    return true;
}

} // namespace platform::HostProcesses
