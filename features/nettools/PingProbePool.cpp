#include "features/nettools/PingProbePool.h"

#include "platform/Win32Error.h"
#include "features/nettools/Ipv4Address.h"
#include "features/nettools/LatencyStats.h"

#include <algorithm>
#include <thread>

namespace {

constexpr quint32 ReplyBufferBytes = 144;
constexpr quint32 LongestRoundTripMs = 60000;

} // namespace

PingProbePool::PingProbePool(std::unique_ptr<platform::IcmpHandle> handle, int count)
    : m_handle(std::move(handle))
    , m_probes(size_t(count))
{
    m_request.payload = QByteArray("Pacefire stability probe") + QByteArray(8, '\0');
    m_request.replyBufferSize = ReplyBufferBytes;
    for (PingProbe &probe : m_probes)
        probe.completion.replies.reserve(1);
}

PingProbePool::~PingProbePool()
{
    m_handle.reset();
}

int PingProbePool::freeProbe() const
{
    const auto free = std::find_if(m_probes.cbegin(), m_probes.cend(), [](const PingProbe &p) { return !p.busy; });
    return free == m_probes.cend() ? -1 : int(free - m_probes.cbegin());
}

bool PingProbePool::anyBusy() const
{
    return std::any_of(m_probes.cbegin(), m_probes.cend(), [](const PingProbe &p) { return p.busy; });
}

qint32 PingProbePool::send(int index, int target, int slot, quint32 address, int timeoutMs, qint64 deadline)
{
    PingProbe &probe = m_probes[size_t(index)];
    probe.target = target;
    probe.slot = slot;
    probe.completion.event.reset();
    probe.completion.replies.clear();
    m_request.ipv4 = ipv4HostOrder(address);
    m_request.timeoutMs = quint32(timeoutMs);
    const long result = m_handle->sendEcho(m_request, probe.completion);
    if (result == platform::win32::Success)
        return sampleOf(probe.completion.replies);
    if (result != platform::win32::IoPending)
        return SampleLost;
    probe.busy = true;
    probe.expired = false;
    probe.deadline = deadline;
    return SamplePending;
}

qint32 PingProbePool::sampleOf(const QList<platform::EchoReply> &replies)
{
    if (replies.isEmpty() || replies.first().status != 0)
        return SampleLost;
    return qint32(std::min(replies.first().roundTripMs, LongestRoundTripMs));
}

void PingProbePool::releaseDetached(std::unique_ptr<PingProbePool> pool)
{
    std::thread([pool = std::move(pool)]() mutable { pool.reset(); }).detach();
}
