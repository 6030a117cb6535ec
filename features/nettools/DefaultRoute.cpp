#include "features/nettools/DefaultRoute.h"

#include "platform/Machine.h"
#include "platform/NetworkConfiguration.h"
#include "features/nettools/Ipv4Address.h"

namespace {

constexpr int ForwardTypeIndirect = 4;
constexpr quint32 IfTypeEthernet = 6;
constexpr quint32 IfTypePpp = 23;
constexpr quint32 IfTypePropVirtual = 53;
constexpr quint32 IfTypeIeee80211 = 71;
constexpr quint32 IfTypeTunnel = 131;

bool isVpn(const platform::NetworkAdapter &adapter)
{
    if (adapter.interfaceType == IfTypeTunnel || adapter.interfaceType == IfTypePpp || adapter.interfaceType == IfTypePropVirtual)
        return true;
    for (const char *mark : {"TAP-", "VPN", "WireGuard", "Wintun"}) {
        if (adapter.description.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool usableLength(const platform::AdapterSocketAddress &server)
{
    return server.length >= 1 && server.length <= 128;
}

// fec0::/10, the deprecated site-local servers Windows lists as placeholders.
bool isSiteLocal(const QHostAddress &address)
{
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    return bytes[0] == 0xfe && bytes[1] >= 0xc0;
}

} // namespace

RouteInfo findDefaultRoute(quint32 destination)
{
    RouteInfo info;
    platform::NetworkConfiguration &network = platform::network();
    platform::IpRoute route;
    if (network.bestRoute(QHostAddress(ipv4HostOrder(destination)), &route) != 0)
        return info;
    if (route.forwardType == ForwardTypeIndirect && route.nextHop.protocol() == QAbstractSocket::IPv4Protocol)
        info.gateway = ipv4FromHostOrder(route.nextHop.toIPv4Address());

    QList<platform::NetworkAdapter> adapters;
    if (network.adapters(&adapters) != 0)
        return info;
    const auto adapter = std::find_if(adapters.cbegin(), adapters.cend(),
                                      [&](const platform::NetworkAdapter &a) { return a.interfaceIndex == route.interfaceIndex; });
    if (adapter == adapters.cend())
        return info;

    info.connection = adapter->interfaceType == IfTypeIeee80211 ? QStringLiteral("wifi")
        : adapter->interfaceType == IfTypeEthernet              ? QStringLiteral("ethernet")
                                                                : QStringLiteral("other");
    if (info.gateway == 0) {
        for (const QHostAddress &gateway : adapter->gateways) {
            if (gateway.protocol() == QAbstractSocket::IPv4Protocol) {
                info.gateway = ipv4FromHostOrder(gateway.toIPv4Address());
                break;
            }
        }
    }
    if (isVpn(*adapter)) {
        info.gateway = 0;
        info.connection = QStringLiteral("other");
    }

    const auto take = [&](const platform::AdapterSocketAddress &server) {
        info.dnsServer = server.address;
        info.dnsServerLength = server.length;
    };
    for (const platform::AdapterSocketAddress &server : adapter->dnsServers) {
        if (usableLength(server) && server.address.protocol() == QAbstractSocket::IPv4Protocol) {
            take(server);
            return info;
        }
    }
    for (const platform::AdapterSocketAddress &server : adapter->dnsServers) {
        if (usableLength(server) && server.address.protocol() == QAbstractSocket::IPv6Protocol && !isSiteLocal(server.address)) {
            take(server);
            return info;
        }
    }
    return info;
}
