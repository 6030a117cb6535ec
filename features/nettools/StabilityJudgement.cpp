#include "features/nettools/StabilityJudgement.h"

#include <algorithm>
#include <cmath>

namespace {

struct Choice
{
    int target = 1;
    LatencyStats stats;
};

// The internet target the verdict judges: a clean one before a bad one, then the lower loss,
// then the fewer spikes, then the primary.
Choice chooseInternetTarget(const LatencyStats &primary, const LatencyStats &secondary)
{
    const auto bad = [](const LatencyStats &s) { return s.sent == 0 || isLatencyBad(s); };
    const auto lossRatio = [](const LatencyStats &s) { return s.sent == 0 ? 2.0 : double(s.sent - s.received) / s.sent; };
    const bool primaryBad = bad(primary);
    const bool secondaryBad = bad(secondary);
    bool secondaryWins = false;
    if (primaryBad != secondaryBad)
        secondaryWins = primaryBad;
    else if (lossRatio(primary) != lossRatio(secondary))
        secondaryWins = lossRatio(secondary) < lossRatio(primary);
    else
        secondaryWins = secondary.spikes < primary.spikes;
    return secondaryWins ? Choice{2, secondary} : Choice{1, primary};
}

QString correlatedVerdict(const SampleSeries &gatewaySeries, const LatencyStats &gateway, const SampleSeries &internetSeries,
                          const LatencyStats &internet)
{
    const QList<bool> gatewayFlags = badSampleFlags(gatewaySeries, gateway);
    const QList<bool> internetFlags = badSampleFlags(internetSeries, internet);
    int badMoments = 0;
    int matched = 0;
    const int gatewayCount = int(gatewayFlags.size());
    for (int i = 0; i < internetFlags.size(); ++i) {
        if (!internetFlags.at(i))
            continue;
        ++badMoments;
        for (int j = std::max(0, i - 1); j <= std::min(i + 1, gatewayCount - 1); ++j) {
            if (gatewayFlags.at(j)) {
                ++matched;
                break;
            }
        }
    }
    const bool local = badMoments >= 1
        && (2 * matched >= badMoments || (internet.lossPercent > 0 && 2 * gateway.lossPercent >= internet.lossPercent));
    return local ? QStringLiteral("localProblem") : QStringLiteral("undetermined");
}

} // namespace

StabilityChartPlan stabilityChartPlan(int seconds)
{
    StabilityChartPlan plan;
    plan.plannedSamples = 4 * seconds;
    plan.bucket = std::max(1, (plan.plannedSamples + 239) / 240);
    plan.capacity = (plan.plannedSamples + plan.bucket - 1) / plan.bucket;
    plan.secondsPerPoint = plan.bucket * 250 / 1000.0;
    return plan;
}

SampleSeries settledPrefix(const SampleSeries &series)
{
    const auto pending = std::find(series.cbegin(), series.cend(), SamplePending);
    return series.first(pending - series.cbegin());
}

QList<bool> badSampleFlags(const SampleSeries &series, const LatencyStats &stats)
{
    QList<bool> flags;
    flags.reserve(series.size());
    for (const qint32 sample : series)
        flags.append(sample < 0 || (sample > stats.medianMs + 50 && sample > 2 * stats.medianMs));
    return flags;
}

bool isLatencyBad(const LatencyStats &stats)
{
    return (stats.sent - stats.received >= 2 && stats.lossPercent >= 1.0)
        || stats.spikes >= std::max(3, int(std::ceil(stats.received * 0.01))) || stats.jitterMs >= 20.0;
}

QVariantMap buildStabilityMap(const StabilityContext &context, const QString &state)
{
    std::array<SampleSeries, 3> prefix;
    std::array<LatencyStats, 3> stats;
    for (int t = 0; t < 3; ++t) {
        prefix[t] = settledPrefix(context.series[t]);
        stats[t] = computeLatencyStats(prefix[t]);
    }
    const LatencyStats &gateway = stats[0];
    const Choice chosen = chooseInternetTarget(stats[1], stats[2]);
    const LatencyStats &internet = chosen.stats;
    const bool internetBad = internet.sent >= 1 && isLatencyBad(internet);
    const bool gatewayJudged = context.addresses[0] != 0 && gateway.received >= 1;
    bool gatewayNoisy = false;

    QString verdict;
    if (context.addresses[0] == 0) {
        verdict = internet.sent == 0 ? QStringLiteral("noData") : QStringLiteral("noGateway");
    } else if (gateway.received == 0) {
        verdict = internet.received == 0 ? QStringLiteral("noData") : internetBad ? QStringLiteral("undetermined") : QStringLiteral("stable");
    } else if (!isLatencyBad(gateway)) {
        verdict = internetBad ? QStringLiteral("providerProblem") : QStringLiteral("stable");
    } else if (!internetBad) {
        gatewayNoisy = true;
        verdict = QStringLiteral("stable");
    } else {
        verdict = correlatedVerdict(prefix[0], gateway, prefix[chosen.target], internet);
    }

    const bool done = state == QLatin1String("done");
    int shown = chosen.target;
    if (!done)
        shown = stats[1].received >= 1 ? 1 : stats[2].received >= 1 ? 2 : 1;

    QVariantMap map{
        {QStringLiteral("state"), state},
        {QStringLiteral("seconds"), context.seconds},
        {QStringLiteral("elapsedSec"), int(std::min<qint64>(context.clockMs / 1000, context.seconds))},
        {QStringLiteral("gatewayAddress"), context.gatewayText},
        {QStringLiteral("connection"), context.route.connection},
        {QStringLiteral("internetAddress"), shown == 1 ? context.primaryText : context.secondaryText},
        {QStringLiteral("gatewayStats"), latencyStatsToMap(gateway)},
        {QStringLiteral("internetStats"), latencyStatsToMap(stats[shown])},
        {QStringLiteral("chartGateway"), seriesToVariantList(downsampleSeries(prefix[0], context.bucket))},
        {QStringLiteral("chartInternet"), seriesToVariantList(downsampleSeries(prefix[shown], context.bucket))},
        {QStringLiteral("chartCapacity"), (context.plannedSamples + context.bucket - 1) / std::max(context.bucket, 1)},
        {QStringLiteral("chartSecondsPerPoint"), context.bucket * 250 / 1000.0},
    };
    if (done) {
        map.insert(QStringLiteral("verdict"), verdict);
        map.insert(QStringLiteral("gatewayJudged"), gatewayJudged);
        map.insert(QStringLiteral("gatewayNoisy"), gatewayNoisy);
        map.insert(QStringLiteral("internetBad"), internetBad);
    }
    return map;
}
