#pragma once

#include "platform/Icmp.h"
#include "platform/sim/SimStateFile.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>

#include <optional>

namespace platform::sim {

class SimFaults;

// ICMP echo on the simulated machine, as "network.json" of its folder says under "echo":
// "reply" (false: nothing answers), "status" and "roundTripMs" of the reply every address gets,
// and under "addresses" what one address ("192.168.1.1") answers instead, request by request:
// "roundTripMs" a series (-1: no reply), "delayMs" a series of how long each answer takes to
// arrive (by default its round trip; a lost request's time-out), "status" of its replies. A
// series starts again from its first value when it runs out, and from the start whenever it is
// changed. An asynchronous request whose answer takes 0 ms is answered at once.
// Faults: facility "icmp", op "open" makes opening the handle fail; op "send" with the address
// as target ("1.1.1.1") makes sending fail with its error; op "echo" with the address gets no
// reply, after its hangMs.
class SimIcmp final : public Icmp
{
public:
    SimIcmp(const QString &path, SimFaults &faults);

    long echo(const EchoRequest &request, QList<EchoReply> *replies) override;
    std::unique_ptr<IcmpHandle> open(long *error) override;

    // The reply every echo gets; empty: no reply.
    void setReply(std::optional<EchoReply> reply);
    // What one address answers, request by request.
    struct AddressEcho
    {
        QList<int> roundTripMs;
        QList<int> delayMs;
        quint32 status = 0;
    };
    void setAddressEcho(const QString &address, const AddressEcho &echo);
    // The last request sent from this process.
    std::optional<EchoRequest> lastRequest();
    // How many requests this process sent to an address.
    int requestCount(const QString &address);

    static QJsonObject defaultContent();

    // The answer to the next request to an address.
    struct Answer
    {
        bool replied = false;
        EchoReply reply;
        int delayMs = -1; // -1: the round trip, or the request's time-out when nothing answers
    };
    Answer nextAnswer(const EchoRequest &request);

private:

    SimStateFile m_file;
    SimFaults &m_faults;
    QMutex m_mutex;
    std::optional<EchoRequest> m_lastRequest;
    struct Cursor
    {
        QJsonObject seen;
        int next = 0;
        int sent = 0;
    };
    QHash<QString, Cursor> m_cursors;
};

} // namespace platform::sim
