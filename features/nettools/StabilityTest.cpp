#include "features/nettools/StabilityTest.h"

#include "platform/Event.h"
#include "platform/Machine.h"
#include "features/nettools/Ipv4Address.h"
#include "features/nettools/PingProbePool.h"
#include "features/nettools/StabilityClock.h"
#include "features/nettools/StabilityJudgement.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int ProbeCount = 36;
constexpr qint64 CycleMs = 250;
constexpr int EchoTimeoutMs = 1000;
constexpr qint64 DeadlineMs = 1300;
constexpr qint64 ProgressMs = 250;

class WallStabilityClock final : public StabilityClock
{
public:
    void start() override { m_timer.start(); }
    qint64 elapsed() override { return m_timer.elapsed(); }
    int waitAny(std::span<platform::Event *const> events, qint64 untilMs) override
    {
        return platform::Event::waitAny(events, int(std::max<qint64>(0, untilMs - m_timer.elapsed())));
    }

private:
    QElapsedTimer m_timer;
};

} // namespace

void runStabilityTest(int seconds, const NetToolsConfig &config, platform::Event &cancel,
                      const std::function<void(const QVariantMap &)> &publish)
{
    StabilityContext context;
    context.seconds = seconds;
    context.route = findDefaultRoute(parseIPv4(config.primaryResolver));
    context.addresses = {context.route.gateway, parseIPv4(config.primaryResolver), parseIPv4(config.secondaryResolver)};
    context.gatewayText = formatIPv4(context.addresses[0]);
    context.primaryText = formatIPv4(context.addresses[1]);
    context.secondaryText = formatIPv4(context.addresses[2]);
    const StabilityChartPlan plan = stabilityChartPlan(seconds);
    context.bucket = plan.bucket;
    context.plannedSamples = plan.plannedSamples;
    for (SampleSeries &series : context.series)
        series.reserve(4 * seconds + 8);

    long error = 0;
    std::unique_ptr<platform::IcmpHandle> handle = platform::icmp().open(&error);
    if (!handle) {
        publish({{QStringLiteral("state"), QStringLiteral("failed")}, {QStringLiteral("seconds"), seconds}});
        return;
    }
    auto pool = std::make_unique<PingProbePool>(std::move(handle), ProbeCount);
    std::vector<platform::Event *> waitList;
    std::vector<int> waitProbes;
    waitList.reserve(ProbeCount + 1);
    waitProbes.reserve(ProbeCount);

    WallStabilityClock wallClock;
    StabilityClock &clock = config.stabilityClock ? *config.stabilityClock : wallClock;
    clock.start();
    const qint64 endTime = qint64(seconds) * 1000;
    qint64 nextSend = 0;
    qint64 nextProgress = ProgressMs;
    bool cancelled = false;
    for (;;) {
        const qint64 now = clock.elapsed();
        if (now < endTime && now >= nextSend) {
            for (int target = 0; target < 3; ++target) {
                if (context.addresses[target] == 0)
                    continue;
                const int index = pool->freeProbe();
                if (index < 0)
                    continue;
                SampleSeries &series = context.series[target];
                const qint32 sample = pool->send(index, target, int(series.size()), context.addresses[target], EchoTimeoutMs,
                                                 clock.elapsed() + DeadlineMs);
                series.append(sample);
            }
            nextSend += CycleMs;
            // Cycles missed by a late wake-up are skipped, not sent in a burst.
            if (nextSend < now)
                nextSend = now + CycleMs;
        }

        waitList.assign(1, &cancel);
        waitProbes.clear();
        qint64 wakeUp = std::min(now + 250, nextProgress);
        int pending = 0;
        for (int i = 0; i < pool->size(); ++i) {
            PingProbe &probe = pool->probe(i);
            if (!probe.busy)
                continue;
            if (!probe.expired && now >= probe.deadline) {
                context.series[probe.target][probe.slot] = SampleLost;
                probe.expired = true;
            } else if (!probe.expired) {
                ++pending;
                wakeUp = std::min(wakeUp, probe.deadline);
            }
            // Expired requests are still in flight: their slots free up when they end.
            waitList.push_back(&probe.completion.event);
            waitProbes.push_back(i);
        }
        if (pending == 0 && now >= endTime)
            break;
        if (now >= nextProgress) {
            context.clockMs = now;
            publish(buildStabilityMap(context, QStringLiteral("running")));
            nextProgress = now + ProgressMs;
            wakeUp = std::min(wakeUp, nextProgress);
        }
        if (now < endTime)
            wakeUp = std::min({wakeUp, nextSend, endTime});

        const int signalled = clock.waitAny(waitList, wakeUp);
        if (signalled == 0) {
            cancelled = true;
            break;
        }
        if (signalled > 0) {
            PingProbe &probe = pool->probe(waitProbes[size_t(signalled - 1)]);
            if (!probe.expired)
                context.series[probe.target][probe.slot] = PingProbePool::sampleOf(probe.completion.replies);
            probe.busy = false;
        }
    }

    context.clockMs = clock.elapsed();
    publish(buildStabilityMap(context, cancelled ? QStringLiteral("cancelled") : QStringLiteral("done")));
    if (cancelled)
        PingProbePool::releaseDetached(std::move(pool));
}
