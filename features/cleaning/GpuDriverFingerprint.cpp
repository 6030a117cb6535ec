#include "features/cleaning/GpuDriverFingerprint.h"

#include "platform/Graphics.h"
#include "platform/Machine.h"

#include <QStringList>

QString gpuDriverFingerprint()
{
    QStringList entries;
    QList<platform::GpuAdapterDesc> adapters;
    platform::graphics().enumerateAdapters(&adapters);
    for (const platform::GpuAdapterDesc &adapter : adapters) {
        // A version of 0: the driver did not answer the interface query.
        if (adapter.software || adapter.driverVersion == 0)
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
