#include "platform/sim/SimNetworkConfiguration.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace platform::sim {

namespace {

std::optional<long> fault(SimFaults &faults, const QString &op)
{
    if (const auto f = faults.take(QStringLiteral("network"), op, QString()); f && f->error != 0)
        return f->error;
    return std::nullopt;
}

} // namespace

SimNetworkConfiguration::SimNetworkConfiguration(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

QJsonObject SimNetworkConfiguration::defaultContent()
{
    return {
        {QStringLiteral("route"), QJsonObject{{QStringLiteral("interfaceIndex"), 7},
                                              {QStringLiteral("nextHop"), QStringLiteral("192.168.1.1")},
                                              {QStringLiteral("forwardType"), 4}}},
        {QStringLiteral("adapters"), QJsonArray{QJsonObject{
                                         {QStringLiteral("interfaceIndex"), 7},
                                         {QStringLiteral("interfaceType"), 6},
                                         {QStringLiteral("description"), QStringLiteral("Realtek PCIe GbE Family Controller")},
                                         {QStringLiteral("gateways"), QJsonArray{QStringLiteral("192.168.1.1")}},
                                         {QStringLiteral("dnsServers"), QJsonArray{QStringLiteral("192.168.1.1")}},
                                     }}},
        {QStringLiteral("connectionCost"), 1},
    };
}

QJsonValue SimNetworkConfiguration::member(const QString &name)
{
    const QJsonObject stored = m_file.read();
    return stored.contains(name) ? stored.value(name) : defaultContent().value(name);
}

long SimNetworkConfiguration::bestRoute(const QHostAddress &, IpRoute *route)
{
    *route = {};
    if (const auto error = fault(m_faults, QStringLiteral("bestRoute")))
        return *error;
    const QJsonObject stored = member(QStringLiteral("route")).toObject();
    if (stored.isEmpty())
        return win32::NetworkUnreachable;
    route->interfaceIndex = quint32(stored.value(QStringLiteral("interfaceIndex")).toInteger());
    route->nextHop = QHostAddress(stored.value(QStringLiteral("nextHop")).toString());
    route->forwardType = stored.value(QStringLiteral("forwardType")).toInt();
    return win32::Success;
}

long SimNetworkConfiguration::adapters(QList<NetworkAdapter> *adapters)
{
    adapters->clear();
    if (const auto error = fault(m_faults, QStringLiteral("adapters")))
        return *error;
    for (const QJsonValue &value : member(QStringLiteral("adapters")).toArray()) {
        const QJsonObject stored = value.toObject();
        NetworkAdapter adapter;
        adapter.interfaceIndex = quint32(stored.value(QStringLiteral("interfaceIndex")).toInteger());
        adapter.interfaceType = quint32(stored.value(QStringLiteral("interfaceType")).toInteger());
        adapter.description = stored.value(QStringLiteral("description")).toString();
        for (const QJsonValue &gateway : stored.value(QStringLiteral("gateways")).toArray())
            adapter.gateways.append(QHostAddress(gateway.toString()));
        for (const QJsonValue &server : stored.value(QStringLiteral("dnsServers")).toArray()) {
            AdapterSocketAddress entry;
            if (server.isObject()) {
                entry.address = QHostAddress(server.toObject().value(QStringLiteral("address")).toString());
                entry.length = server.toObject().value(QStringLiteral("length")).toInt();
            } else {
                entry.address = QHostAddress(server.toString());
                // sizeof(SOCKADDR_IN) and sizeof(SOCKADDR_IN6).
                entry.length = entry.address.protocol() == QAbstractSocket::IPv6Protocol ? 28 : 16;
            }
            adapter.dnsServers.append(entry);
        }
        adapters->append(adapter);
    }
    return win32::Success;
}

long SimNetworkConfiguration::connectionCost(quint32 *cost)
{
    *cost = 0;
    if (const auto error = fault(m_faults, QStringLiteral("connectionCost")))
        return *error;
    const QJsonValue stored = member(QStringLiteral("connectionCost"));
    if (!stored.isDouble())
        return win32::NotSupported;
    *cost = quint32(stored.toInteger());
    return win32::Success;
}

void SimNetworkConfiguration::setMember(const QString &name, const QJsonValue &value)
{
    m_file.update([&](QJsonObject &c) {
        c.insert(name, value);
        return true;
    });
}

void SimNetworkConfiguration::setDnsServer(const QString &address)
{
    QJsonArray adapters = member(QStringLiteral("adapters")).toArray();
    for (qsizetype i = 0; i < adapters.size(); ++i) {
        QJsonObject adapter = adapters.at(i).toObject();
        adapter.insert(QStringLiteral("dnsServers"), QJsonArray{address});
        adapters.replace(i, adapter);
    }
    setMember(QStringLiteral("adapters"), adapters);
}

} // namespace platform::sim
