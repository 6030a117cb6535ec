#pragma once

// What this process's pooled threads (Qt's thread pools, the raster engine's among them) have
// done so far: their CPU time and how often they were woken, read from /proc. Qt's raster engine
// shares a large translucent fill out to its own pool, and waking that pool for each fill costs
// more than the fill: a frame of the software scene graph that does so shows here.

#include <QDir>
#include <QFile>
#include <QList>

#include <unistd.h>

struct PooledThreads
{
    double cpuMs = 0;
    qint64 wakeUps = 0;

    static PooledThreads now()
    {
        PooledThreads sum;
        const QString tasks = QStringLiteral("/proc/self/task");
        const double msPerTick = 1000.0 / double(sysconf(_SC_CLK_TCK));
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks + u'/' + task + QStringLiteral("/comm"));
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "Thread (pooled)")
                continue;
            QFile stat(tasks + u'/' + task + QStringLiteral("/stat"));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray line = stat.readAll();
                // utime and stime: the 12th and 13th fields after the command name and state.
                const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
                sum.cpuMs += (fields.value(11).toDouble() + fields.value(12).toDouble()) * msPerTick;
            }
            QFile status(tasks + u'/' + task + QStringLiteral("/status"));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n')) {
                    if (line.startsWith("voluntary_ctxt_switches:"))
                        sum.wakeUps += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                }
            }
        }
        return sum;
    }
};
