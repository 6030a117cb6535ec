#pragma once

#include "platform/Event.h"

#include <QByteArray>
#include <QList>

#include <memory>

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

// Where an asynchronous echo request lands, as the reply buffer and the event handed to
// IcmpSendEcho2: the ICMP layer fills replies (IcmpParseReplies' view of the buffer; none when
// nothing answered within the time-out) and then sets event. Read replies only once event is set.
struct EchoCompletion
{
    Event event;
    QList<EchoReply> replies;
};

// An open ICMP handle (IcmpCreateFile). Destroying it is IcmpCloseHandle: it may wait for the
// requests still in flight, and once it has returned nothing writes into their completions.
class IcmpHandle
{
public:
    virtual ~IcmpHandle() = default;

    // IcmpSendEcho2 with an event: Success when the request was answered at once, its replies in
    // completion.replies and the event left alone; IoPending when the answer will come through
    // the completion; otherwise the failure's code. completion must stay valid until its event
    // is set or the handle is destroyed.
    virtual long sendEcho(const EchoRequest &request, EchoCompletion &completion) = 0;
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

    // IcmpCreateFile for asynchronous requests: the handle, or null with the failure's code.
    virtual std::unique_ptr<IcmpHandle> open(long *error) = 0;
};

} // namespace platform
