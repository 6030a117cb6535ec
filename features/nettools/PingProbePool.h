#pragma once

#include "platform/Icmp.h"

#include <memory>
#include <vector>

// One reusable echo request slot.
struct PingProbe
{
    platform::EchoCompletion completion;
    bool busy = false;    // a request of this slot is in flight
    bool expired = false; // its deadline passed: its late answer is ignored
    int target = 0;
    int slot = 0; // the index of its sample in its target's series
    qint64 deadline = 0;
};

// The echo request slots of a test and the ICMP handle they are sent through, created before
// the first request so that sending allocates nothing.
class PingProbePool
{
public:
    PingProbePool(std::unique_ptr<platform::IcmpHandle> handle, int count);
    // Closes the handle first: Windows may write into a slot until then.
    ~PingProbePool();

    int size() const { return int(m_probes.size()); }
    PingProbe &probe(int index) { return m_probes[size_t(index)]; }
    // The first slot that is not busy, or -1.
    int freeProbe() const;
    bool anyBusy() const;

    // Sends an echo request to address (Ipv4Address.h) through a free slot for target's sample
    // slot. Returns the sample to append: the answer's round trip or SampleLost when the request
    // settled at once, SamplePending when it is in flight (the slot is then busy until deadline).
    qint32 send(int index, int target, int slot, quint32 address, int timeoutMs, qint64 deadline);
    // The sample a request's replies make: the round trip of a successful reply, at most 60 s.
    static qint32 sampleOf(const QList<platform::EchoReply> &replies);

    // Closes the handle and frees the slots on a thread of its own, so that the caller does not
    // wait for requests still in flight.
    static void releaseDetached(std::unique_ptr<PingProbePool> pool);

private:
    std::unique_ptr<platform::IcmpHandle> m_handle;
    std::vector<PingProbe> m_probes;
    platform::EchoRequest m_request;
};
