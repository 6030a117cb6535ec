#include "platform/sim/SimNetworkConfiguration.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <thread>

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
        {QStringLiteral("hosts"), QJsonObject{{QStringLiteral("login.live.com"), QJsonArray{QStringLiteral("20.190.160.20"),
                                                                                          QStringLiteral("2603:1026:3000::14")}}}},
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
    if (!m_file.readable())
        return win32::FileCorrupt;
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
    if (!m_file.readable())
        return win32::FileCorrupt;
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
    if (!m_file.readable())
        return win32::FileCorrupt;
    const QJsonValue stored = member(QStringLiteral("connectionCost"));
    if (!stored.isDouble())
        return win32::NotSupported;
    *cost = quint32(stored.toInteger());
    return win32::Success;
}

long SimNetworkConfiguration::resolveHostName(const QString &name, int timeoutMs, const std::atomic<bool> *cancel,
                                              QList<QHostAddress> *addresses)
{
    addresses->clear();
    {
        QMutexLocker lock(&m_lookupsMutex);
        ++m_lookups[name.toLower()];
    }
    if (const auto f = m_faults.take(QStringLiteral("network"), QStringLiteral("resolve"), name); f && f->error != 0)
        return f->error;
    if (!m_file.readable())
        return win32::FileCorrupt;
    const QJsonObject hosts = member(QStringLiteral("hosts")).toObject();
    QJsonValue entry;
    for (auto it = hosts.begin(); it != hosts.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            entry = it.value();
    }
    // The resolver's answer takes its time; the caller's time-out and cancel flag cut it short.
    const int delayMs = entry.isObject() ? entry.toObject().value(QStringLiteral("delayMs")).toInt() : 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited >= delayMs)
            break;
        if (cancel && cancel->load())
            return win32::WsaCancelled;
        if (waited >= timeoutMs)
            return win32::WsaTimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(20, delayMs - waited)));
    }
    if (entry.isUndefined() || entry.isNull())
        return win32::HostNotFound;
    const QJsonArray list = entry.isObject() ? entry.toObject().value(QStringLiteral("addresses")).toArray() : entry.toArray();
    for (const QJsonValue &address : list)
        addresses->append(QHostAddress(address.toString()));
    return win32::Success;
}

int SimNetworkConfiguration::lookupCount(const QString &name)
{
    QMutexLocker lock(&m_lookupsMutex);
    return m_lookups.value(name.toLower());
}

void SimNetworkConfiguration::setHost(const QString &name, const QStringList &list, int delayMs)
{
    QJsonObject hosts = member(QStringLiteral("hosts")).toObject();
    hosts.insert(name, QJsonObject{{QStringLiteral("addresses"), QJsonArray::fromStringList(list)}, {QStringLiteral("delayMs"), delayMs}});
    setMember(QStringLiteral("hosts"), hosts);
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
