#include "platform/sim/SimSystemCounters.h"

#include "platform/ProcFile.h"
#include "platform/sim/SimFaults.h"

#include <QFile>
#include <QMutexLocker>

#include <sys/resource.h>
#include <unistd.h>

namespace platform::sim {

namespace {

// The numbers after the label of the first line of a /proc file that starts with it.
QList<quint64> procNumbers(const char *file, const QByteArray &label)
{
    const QByteArray text = readProcFile(QString::fromLatin1(file));
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(label))
            continue;
        QList<quint64> numbers;
        for (const QByteArray &field : line.mid(label.size()).simplified().split(' ')) {
            bool ok = false;
            const quint64 n = field.toULongLong(&ok);
            if (ok)
                numbers.append(n);
        }
        return numbers;
    }
    return {};
}

bool hostSystemTimes(SystemTimes *times)
{
    // user nice system idle iowait irq softirq steal, in clock ticks
    const QList<quint64> t = procNumbers("/proc/stat", "cpu ");
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (t.size() < 8 || ticksPerSecond <= 0)
        return false;
    const quint64 unit = 10000000 / quint64(ticksPerSecond); // 100 ns units per tick
    const quint64 idle = t[3] + t[4];
    times->idle = idle * unit;
    times->user = (t[0] + t[1]) * unit;
    times->kernel = (t[2] + t[5] + t[6] + t[7] + idle) * unit;
    return true;
}

bool hostMemoryStatus(MemoryStatus *status)
{
    const QList<quint64> total = procNumbers("/proc/meminfo", "MemTotal:");
    const QList<quint64> available = procNumbers("/proc/meminfo", "MemAvailable:");
    if (total.isEmpty() || available.isEmpty() || total[0] == 0)
        return false;
    status->totalPhys = total[0] * 1024;
    status->availPhys = std::min(available[0], total[0]) * 1024;
    status->memoryLoad = quint32((total[0] - std::min(available[0], total[0])) * 100 / total[0]);
    return true;
}

bool hostProcessTimes(quint64 *kernelPlusUser)
{
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    const auto micros = [](const timeval &t) { return quint64(t.tv_sec) * 1000000 + quint64(t.tv_usec); };
    *kernelPlusUser = (micros(usage.ru_utime) + micros(usage.ru_stime)) * 10;
    return true;
}

bool hostPrivateBytes(quint64 *bytes)
{
    // The anonymous memory the process holds is what Windows counts as its private bytes.
    QList<quint64> kb = procNumbers("/proc/self/status", "RssAnon:");
    if (kb.isEmpty())
        kb = procNumbers("/proc/self/status", "VmRSS:");
    if (kb.isEmpty())
        return false;
    *bytes = kb[0] * 1024;
    return true;
}

} // namespace

SimSystemCounters::SimSystemCounters(SimFaults &faults)
    : m_faults(faults)
{
}

bool SimSystemCounters::failing(const char *op)
{
    const auto fault = m_faults.take(QStringLiteral("counters"), QString::fromLatin1(op), QString());
    return fault && fault->error != 0;
}

template<typename T, typename HostFigure>
bool SimSystemCounters::figure(const char *op, const std::optional<T> &fake, T *out, HostFigure host)
{
    if (failing(op))
        return false;
    QMutexLocker lock(&m_mutex);
    if (fake) {
        *out = *fake;
        return true;
    }
    return host(out);
}

template<typename T>
void SimSystemCounters::setFake(std::optional<T> &fake, std::optional<T> value)
{
    QMutexLocker lock(&m_mutex);
    fake = value;
}

bool SimSystemCounters::systemTimes(SystemTimes *times)
{
    return figure("systemTimes", m_systemTimes, times, hostSystemTimes);
}

bool SimSystemCounters::memoryStatus(MemoryStatus *status)
{
    return figure("memoryStatus", m_memoryStatus, status, hostMemoryStatus);
}

bool SimSystemCounters::processTimes(quint64 *kernelPlusUser)
{
    return figure("processTimes", m_processTimes, kernelPlusUser, hostProcessTimes);
}

bool SimSystemCounters::processPrivateBytes(quint64 *bytes)
{
    return figure("processPrivateBytes", m_privateBytes, bytes, hostPrivateBytes);
}

quint32 SimSystemCounters::activeProcessorCount()
{
    QMutexLocker lock(&m_mutex);
    if (m_processorCount)
        return *m_processorCount;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? quint32(online) : 0;
}

void SimSystemCounters::fakeSystemTimes(std::optional<SystemTimes> times)
{
    setFake(m_systemTimes, times);
}

void SimSystemCounters::fakeMemoryStatus(std::optional<MemoryStatus> status)
{
    setFake(m_memoryStatus, status);
}

void SimSystemCounters::fakeProcessTimes(std::optional<quint64> kernelPlusUser)
{
    setFake(m_processTimes, kernelPlusUser);
}

void SimSystemCounters::fakeProcessPrivateBytes(std::optional<quint64> bytes)
{
    setFake(m_privateBytes, bytes);
}

void SimSystemCounters::fakeActiveProcessorCount(std::optional<quint32> count)
{
    setFake(m_processorCount, count);
}

} // namespace platform::sim
