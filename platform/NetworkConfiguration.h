#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <atomic>

namespace platform {

// The answer of GetBestRoute (MIB_IPFORWARDROW): the interface the route leaves by, its next
// hop and its type (3 direct, 4 indirect).
struct IpRoute
{
    quint32 interfaceIndex = 0;
    QHostAddress nextHop;
    int forwardType = 0;
};

// A SOCKET_ADDRESS of an adapter: the address and the length Windows gives its socket address.
struct AdapterSocketAddress
{
    QHostAddress address;
    int length = 0;
};

// What GetAdaptersAddresses tells of one adapter.
struct NetworkAdapter
{
    quint32 interfaceIndex = 0;
    quint32 interfaceType = 0; // IF_TYPE_*: 6 Ethernet, 71 IEEE 802.11, 131 tunnel, 23 PPP…
    QString description;
    QList<QHostAddress> gateways;
    QList<AdapterSocketAddress> dnsServers;
};

// The machine's network set-up, as IP Helper and the Network List Manager report it.
class NetworkConfiguration
{
public:
    virtual ~NetworkConfiguration() = default;

    // GetBestRoute towards an IPv4 destination, without a source address: 0 with the route, or
    // the failure's code.
    virtual long bestRoute(const QHostAddress &destination, IpRoute *route) = 0;
    // GetAdaptersAddresses (any family, with gateways, without multicast and anycast addresses):
    // 0 with the adapters, or the failure's code.
    virtual long adapters(QList<NetworkAdapter> *adapters) = 0;
    // INetworkCostManager::GetCost for the machine: 0 with the NLM_CONNECTION_COST flags, or the
    // failure's code (the manager could not be created or did not answer).
    virtual long connectionCost(quint32 *cost) = 0;
    // GetAddrInfoExW for a host name (any family), given up after timeoutMs, or as soon as
    // *cancel (may be null) is set, through GetAddrInfoExCancel: 0 with the addresses in the
    // resolver's order; win32::HostNotFound for a name that does not exist, win32::WsaTimedOut
    // after the time-out, win32::WsaCancelled once cancelled, another Winsock code otherwise.
    virtual long resolveHostName(const QString &name, int timeoutMs, const std::atomic<bool> *cancel,
                                 QList<QHostAddress> *addresses) = 0;
};

} // namespace platform
