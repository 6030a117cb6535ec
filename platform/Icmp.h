#pragma once

#include <QByteArray>
#include <QList>

namespace platform {

struct EchoRequest
{
    quint32 ipv4 = 0; // host byte order
    QByteArray payload;
    quint32 timeoutMs = 0;
    quint32 replyBufferSize = 0;
};

// One ICMP_ECHO_REPLY.
struct EchoReply
{
    quint32 status = 0; // IP_STATUS; 0 is IP_SUCCESS
    quint32 roundTripMs = 0;
};

// ICMP echo through IP Helper.
class Icmp
{
public:
    virtual ~Icmp() = default;

    // IcmpCreateFile, IcmpSendEcho and IcmpCloseHandle: 0 once the handle was opened, with the
    // replies (none when nothing answered within the time-out); the failure's code when no handle
    // could be opened.
    virtual long echo(const EchoRequest &request, QList<EchoReply> *replies) = 0;
};

} // namespace platform
