#include "features/nettools/DnsTest.h"

#include "features/nettools/DefaultRoute.h"
#include "features/nettools/DnsBatch.h"
#include "features/nettools/Ipv4Address.h"

#include <QElapsedTimer>

namespace {

constexpr int Cycles = 3;
constexpr qint64 ProgressIntervalMs = 249;

} // namespace

void addPublicResolver(QList<DnsResolver> &resolvers, const QString &id, const QString &address)
{
    DnsResolver resolver;
    resolver.id = id;
    resolver.address = address;
    resolver.socketAddress = QHostAddress(ipv4HostOrder(parseIPv4(address)));
    resolvers.append(resolver);
}

QList<DnsResolver> dnsTestResolvers(const NetToolsConfig &config)
{
    QList<DnsResolver> resolvers;
    DnsResolver system;
    system.id = QStringLiteral("system");
    const RouteInfo route = findDefaultRoute(parseIPv4(config.primaryResolver));
    if (route.dnsServerLength > 0) {
        system.socketAddress = route.dnsServer;
        // Without port, an IPv6 address with its zone.
        system.address = route.dnsServer.toString();
    }
    resolvers.append(system);
    for (const PublicResolver &resolver : config.publicResolvers)
        addPublicResolver(resolvers, resolver.id, resolver.address);
    for (DnsResolver &resolver : resolvers) {
        if (resolver.id != QLatin1String("system"))
            resolver.current = !system.address.isEmpty() && resolver.address == system.address;
    }
    return resolvers;
}

void runDnsTest(const NetToolsConfig &config, platform::Event &cancel, const std::function<void(const QVariantMap &)> &publish)
{
    QList<DnsResolver> resolvers = dnsTestResolvers(config);
    QElapsedTimer runClock;
    runClock.start();
    QElapsedTimer progressClock;
    progressClock.start();
    DnsBatch batch(resolvers, config.dnsPort, cancel, runClock);
    const int names = int(config.dnsHostNames.size());
    const int batches = Cycles * names;
    for (int q = 1; q <= batches; ++q) {
        const bool firstCycle = (q - 1) / names == 0;
        if (!batch.run(q, config.dnsHostNames.at((q - 1) % names), firstCycle)) {
            publish(buildDnsMap(resolvers, QStringLiteral("cancelled"), (q - 1) / double(batches), false));
            return;
        }
        if (progressClock.elapsed() > ProgressIntervalMs) {
            publish(buildDnsMap(resolvers, QStringLiteral("running"), q / double(batches), false));
            progressClock.restart();
        }
    }
    publish(buildDnsMap(resolvers, QStringLiteral("done"), 1.0, true));
}
