#pragma once

#include "platform/Icmp.h"
#include "platform/sim/SimStateFile.h"

#include <QMutex>

#include <optional>

namespace platform::sim {

class SimFaults;

// ICMP echo on the simulated machine, as "network.json" of its folder says under "echo":
// "reply" (false: nothing answers, at once rather than after the time-out), "status" and
// "roundTripMs" of the reply. Faults: facility "icmp", op "open" makes opening the handle fail;
// op "echo" with the address as target ("1.1.1.1") gets no reply, after its hangMs.
class SimIcmp final : public Icmp
{
public:
    SimIcmp(const QString &path, SimFaults &faults);

    long echo(const EchoRequest &request, QList<EchoReply> *replies) override;

    // The reply every echo gets; empty: no reply.
    void setReply(std::optional<EchoReply> reply);
    // The last request sent from this process.
    std::optional<EchoRequest> lastRequest();

    static QJsonObject defaultContent();

private:
    SimStateFile m_file;
    SimFaults &m_faults;
    QMutex m_mutex;
    std::optional<EchoRequest> m_lastRequest;
};

} // namespace platform::sim
