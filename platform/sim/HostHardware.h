#pragma once

#include <QByteArray>
#include <QString>

namespace platform::sim {

// What the computer the simulated machine runs on has: its memory and its processor. A new
// machine takes them, so that what the host's counters measure (memory in use, the processor's
// load) belongs to the hardware the machine reports. Each figure is 0, and the name empty, when
// the host does not say.
struct HostHardware
{
    quint64 memoryBytes = 0; // "MemTotal" of /proc/meminfo
    QString processorName; // "model name" of the first processor
    int cores = 0; // physical cores: distinct core ids per package, else "cpu cores" per package
    int logicalProcessors = 0; // "processor" entries
    int maxClockMhz = 0; // the largest "cpu MHz", rounded
};

// The figures from the texts of /proc/meminfo and /proc/cpuinfo.
HostHardware parseHostHardware(const QByteArray &meminfo, const QByteArray &cpuinfo);
// The figures of this computer, read from its /proc.
HostHardware readHostHardware();

} // namespace platform::sim
