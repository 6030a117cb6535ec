#include "features/nettools/DnsRanking.h"

#include <algorithm>

namespace {

bool hasData(const DnsResolverResult &r)
{
    return r.medianMs >= 0;
}

bool isReliable(const DnsResolverResult &r)
{
    return qint64(r.failures) * 10 <= r.queries;
}

QVariantMap resultToMap(const DnsResolverResult &r)
{
    return {
        {QStringLiteral("id"), r.id},
        {QStringLiteral("address"), r.address},
        {QStringLiteral("medianMs"), r.medianMs},
        {QStringLiteral("firstMs"), r.firstMs},
        {QStringLiteral("failures"), r.failures},
        {QStringLiteral("queries"), r.queries},
        {QStringLiteral("current"), r.current},
    };
}

bool inSubnet(const QHostAddress &address, const char *subnet)
{
    return address.isInSubnet(QHostAddress::parseSubnet(QLatin1String(subnet)));
}

} // namespace

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 == 1 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

DnsResolverResult dnsResolverResult(const DnsResolver &resolver)
{
    DnsResolverResult r;
    r.id = resolver.id;
    r.address = resolver.address;
    r.failures = resolver.failures;
    r.queries = resolver.queries;
    r.current = resolver.current;
    if (!resolver.firstTimes.isEmpty())
        r.firstMs = medianOf(resolver.firstTimes);
    if (!resolver.laterTimes.isEmpty())
        r.laterMs = medianOf(resolver.laterTimes);
    if (!resolver.firstTimes.isEmpty() || !resolver.laterTimes.isEmpty())
        r.medianMs = medianOf(resolver.firstTimes + resolver.laterTimes);
    return r;
}

bool ranksBefore(const DnsResolverResult &a, const DnsResolverResult &b)
{
    if (hasData(a) != hasData(b))
        return hasData(a);
    if (!hasData(a))
        return false;
    if (isReliable(a) != isReliable(b))
        return isReliable(a);
    return a.medianMs < b.medianMs || (a.medianMs == b.medianMs && a.failures < b.failures);
}

bool isPrivateOrLocalAddress(const QString &text)
{
    const QString bare = text.section(QLatin1Char('%'), 0, 0);
    QHostAddress address;
    if (bare.isEmpty() || !address.setAddress(bare))
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        for (const char *subnet : {"10.0.0.0/8", "127.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16"}) {
            if (inSubnet(address, subnet))
                return true;
        }
        return false;
    }
    return address == QHostAddress(QHostAddress::LocalHostIPv6) || inSubnet(address, "fe80::/10") || inSubnet(address, "fc00::/7");
}

DnsAdvice computeDnsAdvice(const QList<DnsResolverResult> &ranked)
{
    DnsAdvice advice;
    if (ranked.isEmpty() || !hasData(ranked.first())) {
        advice.advice = QStringLiteral("noData");
        return advice;
    }
    const DnsResolverResult &best = ranked.first();
    advice.bestId = best.id;
    const auto system = std::find_if(ranked.cbegin(), ranked.cend(), [](const DnsResolverResult &r) { return r.id == QLatin1String("system"); });
    if (system == ranked.cend() || !hasData(*system)) {
        advice.advice = QStringLiteral("systemUnknown");
        return advice;
    }
    advice.systemFirstMs = system->firstMs;
    advice.systemLaterMs = system->laterMs;
    const bool localCache = isPrivateOrLocalAddress(system->address) && system->firstMs >= 0 && system->laterMs >= 0
        && system->firstMs - system->laterMs >= 10.0;
    if (best.id == system->id || best.address == system->address) {
        advice.advice = localCache ? QStringLiteral("systemCached") : QStringLiteral("systemBest");
        return advice;
    }
    advice.gainMs = system->medianMs - best.medianMs;
    if (isReliable(best) && !isReliable(*system))
        advice.advice = QStringLiteral("moreReliable");
    else if (localCache)
        advice.advice = QStringLiteral("systemCached");
    else
        advice.advice = advice.gainMs >= 10.0 ? QStringLiteral("fasterAvailable") : QStringLiteral("similar");
    return advice;
}

QVariantMap buildDnsMap(const QList<DnsResolver> &resolvers, const QString &state, double progress, bool final)
{
    QList<DnsResolverResult> results;
    results.reserve(resolvers.size());
    for (const DnsResolver &resolver : resolvers)
        results.append(dnsResolverResult(resolver));
    std::stable_sort(results.begin(), results.end(), ranksBefore);
    QVariantList list;
    for (const DnsResolverResult &r : results)
        list.append(resultToMap(r));
    QVariantMap map{
        {QStringLiteral("state"), state},
        {QStringLiteral("progress"), progress},
        {QStringLiteral("results"), list},
    };
    if (final) {
        const DnsAdvice advice = computeDnsAdvice(results);
        map.insert(QStringLiteral("bestId"), advice.bestId);
        map.insert(QStringLiteral("advice"), advice.advice);
        map.insert(QStringLiteral("gainMs"), advice.gainMs);
        map.insert(QStringLiteral("systemFirstMs"), advice.systemFirstMs);
        map.insert(QStringLiteral("systemLaterMs"), advice.systemLaterMs);
    }
    return map;
}
