#include "platform/sim/HostHardware.h"

#include "platform/ProcFile.h"

#include <QList>
#include <QSet>

#include <cmath>

namespace platform::sim {

namespace {

// "label : value" of a /proc text line; false for a line of another shape.
bool splitField(const QByteArray &line, QByteArray *label, QByteArray *value)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    *label = line.left(colon).trimmed();
    *value = line.mid(colon + 1).trimmed();
    return true;
}

} // namespace

HostHardware parseHostHardware(const QByteArray &meminfo, const QByteArray &cpuinfo)
{
    HostHardware host;
    for (const QByteArray &line : meminfo.split('\n')) {
        QByteArray label;
        QByteArray value;
        if (!splitField(line, &label, &value) || label != "MemTotal")
            continue;
        const QList<QByteArray> parts = value.simplified().split(' ');
        bool ok = false;
        const quint64 kib = parts.value(0).toULongLong(&ok);
        // The kernel writes kB and means KiB.
        if (ok && parts.value(1) == "kB" && kib <= quint64(1) << 50)
            host.memoryBytes = kib * 1024;
        break;
    }

    // One block per logical processor, separated by blank lines.
    QSet<QByteArray> coreIds; // "package:core"
    QSet<QByteArray> packages;
    int coresPerPackage = 0;
    double fastestMhz = 0;
    QByteArray package;
    QByteArray core;
    const auto endBlock = [&] {
        if (!core.isEmpty())
            coreIds.insert(package + ':' + core);
        if (!package.isEmpty())
            packages.insert(package);
        package.clear();
        core.clear();
    };
    for (const QByteArray &line : cpuinfo.split('\n')) {
        QByteArray label;
        QByteArray value;
        if (!splitField(line, &label, &value)) {
            if (line.trimmed().isEmpty())
                endBlock();
            continue;
        }
        if (label == "processor") {
            endBlock();
            ++host.logicalProcessors;
        } else if (label == "model name" && host.processorName.isEmpty()) {
            host.processorName = QString::fromUtf8(value.simplified());
        } else if (label == "physical id") {
            package = value;
        } else if (label == "core id") {
            core = value;
        } else if (label == "cpu cores") {
            coresPerPackage = qMax(coresPerPackage, value.toInt());
        } else if (label == "cpu MHz") {
            bool ok = false;
            const double mhz = value.toDouble(&ok);
            if (ok && std::isfinite(mhz) && mhz > fastestMhz && mhz < 1e6)
                fastestMhz = mhz;
        }
    }
    endBlock();
    if (!coreIds.isEmpty())
        host.cores = int(coreIds.size());
    else if (coresPerPackage > 0)
        host.cores = coresPerPackage * int(qMax<qsizetype>(1, packages.size()));
    host.maxClockMhz = int(std::lround(fastestMhz));
    return host;
}

HostHardware readHostHardware()
{
    return parseHostHardware(readProcFile(QStringLiteral("/proc/meminfo")), readProcFile(QStringLiteral("/proc/cpuinfo")));
}

} // namespace platform::sim
