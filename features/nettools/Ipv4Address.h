#pragma once

#include <QString>

// IPv4 addresses as the network tests hold them: 32 bits in network byte order, the first octet
// of the dotted text in the lowest byte, as Windows' ICMP and socket interfaces take them; 0 is
// no address.

// Dotted text to an address; 0 for anything but four decimal numbers of 0 to 255.
quint32 parseIPv4(const QString &text);
// An address to dotted text; empty for 0.
QString formatIPv4(quint32 address);
// The same address with the first octet in the highest byte, as QHostAddress and the platform
// layer count.
quint32 ipv4HostOrder(quint32 address);
quint32 ipv4FromHostOrder(quint32 hostOrder);
