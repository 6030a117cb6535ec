#include "features/cleaning/GpuDriverFingerprint.h"

#include "platform/Machine.h"
#include "platform/SystemInfo.h"

#include <QStringList>

QString gpuDriverFingerprint()
{
    QStringList entries;
    for (const platform::DisplayAdapter &adapter : platform::systemInfo().displayAdapters()) {
        if (adapter.software || !adapter.hasDriverVersion)
            continue;
        const quint64 v = adapter.driverVersion;
        const QString entry = QStringLiteral("%1:%2.%3.%4.%5")
                                  .arg(adapter.vendorId, 4, 16, QLatin1Char('0'))
                                  .arg((v >> 48) & 0xffff)
                                  .arg((v >> 32) & 0xffff)
                                  .arg((v >> 16) & 0xffff)
                                  .arg(v & 0xffff);
        if (!entries.contains(entry))
            entries.append(entry);
    }
    entries.sort(Qt::CaseSensitive);
    return entries.join(QLatin1Char(';'));
}
