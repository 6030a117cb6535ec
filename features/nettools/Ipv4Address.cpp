#include "features/nettools/Ipv4Address.h"

#include <QStringList>

quint32 parseIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return 0;
    quint32 address = 0;
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        const uint octet = parts.at(k).toUInt(&ok, 10);
        if (!ok || octet > 255)
            return 0;
        address |= quint32(octet) << (8 * k);
    }
    return address;
}

QString formatIPv4(quint32 address)
{
    if (address == 0)
        return {};
    return QStringLiteral("%1.%2.%3.%4").arg(address & 0xff).arg((address >> 8) & 0xff).arg((address >> 16) & 0xff).arg(address >> 24);
}

quint32 ipv4HostOrder(quint32 address)
{
    return (address & 0xff) << 24 | ((address >> 8) & 0xff) << 16 | ((address >> 16) & 0xff) << 8 | (address >> 24);
}

quint32 ipv4FromHostOrder(quint32 hostOrder)
{
    // Swapping the bytes is its own inverse.
    return ipv4HostOrder(hostOrder);
}
