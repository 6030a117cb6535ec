#include "features/core/SlowProbe.h"

#include "features/core/NvmlSessions.h"
#include "platform/Clock.h"
#include "platform/Icmp.h"
#include "platform/Machine.h"

namespace {

// 1.1.1.1, a public resolver that answers echo requests.
constexpr quint32 kResolverAddress = 0x01010101;

} // namespace

int measureLatency()
{
    platform::EchoRequest request;
    request.ipv4 = kResolverAddress;
    request.payload = QByteArray("Pacefire latency probe") + QByteArray(10, '\0');
    request.timeoutMs = 1000;
    request.replyBufferSize = 144;
    QList<platform::EchoReply> replies;
    if (platform::icmp().echo(request, &replies) != 0 || replies.isEmpty() || replies.first().status != 0)
        return -1;
    return int(std::min<quint32>(replies.first().roundTripMs, 60000));
}

SlowProbeResult runSlowProbe(NvmlSession &session)
{
    SlowProbeResult result;
    session.applyResetRequest();
    const quint64 now = platform::clock().tickCount();
    if (session.ensureLoaded(now))
        result.gpuTemperature = session.readHighestTemperature(now);
    result.latencyMs = measureLatency();
    return result;
}
