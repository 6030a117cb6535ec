#pragma once

#include "platform/NetworkConfiguration.h"
#include "platform/sim/SimStateFile.h"

#include <QHash>
#include <QMutex>

namespace platform::sim {

class SimFaults;

// The simulated machine's network, from "network.json" of its folder (shared with the echo
// answers): "route" (interfaceIndex, nextHop, forwardType; null: no route), "adapters" (each
// with interfaceIndex, interfaceType, description, gateways and dnsServers, a server as its
// address text or as {address, length}), "connectionCost" (the NLM_CONNECTION_COST flags; null:
// the cost cannot be read). A member the file lacks has its value of a new machine: one wired
// adapter behind a home router that is also its DNS server, on an unmetered connection.
// Name lookups answer from "hosts": per host name (letter case ignored) its addresses, as a list
// of address texts or as {"addresses": […], "delayMs": n} for a resolver that takes n ms; a name
// not listed does not exist. The host's own resolver is never asked.
// Faults: facility "network", op "bestRoute", "adapters" or "connectionCost" fails that call; op
// "resolve" with the host name as target fails its lookup with the fault's error.
class SimNetworkConfiguration final : public NetworkConfiguration
{
public:
    SimNetworkConfiguration(const QString &path, SimFaults &faults);

    long bestRoute(const QHostAddress &destination, IpRoute *route) override;
    long adapters(QList<NetworkAdapter> *adapters) override;
    long connectionCost(quint32 *cost) override;
    long resolveHostName(const QString &name, int timeoutMs, const std::atomic<bool> *cancel,
                         QList<QHostAddress> *addresses) override;

    // Replaces one member of the file ("route", "adapters", "connectionCost").
    void setMember(const QString &member, const QJsonValue &value);
    // What a lookup of the host name answers, after delayMs.
    void setHost(const QString &name, const QStringList &addresses, int delayMs = 0);
    // Points the DNS server of every adapter at one address.
    void setDnsServer(const QString &address);
    // How many lookups of the host name (letter case ignored) this process has begun.
    int lookupCount(const QString &name);

    static QJsonObject defaultContent();

private:
    QJsonValue member(const QString &name);

    SimStateFile m_file;
    SimFaults &m_faults;
    QMutex m_lookupsMutex;
    QHash<QString, int> m_lookups;
};

} // namespace platform::sim
