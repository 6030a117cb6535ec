// libFuzzer target: DNS replies to the network tools' query. The input is checked as a datagram as
// it came, then with the query's id written over its own, then as the flags and answer count of a
// reply that repeats the query's question, followed by its answer records: so that the reader gets
// past each of its checks in turn.

#include "features/nettools/DnsMessage.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray query = buildDnsQuery(QStringLiteral("pacefire.example.com"), 0x5A17);
    fuzz::require(!query.isEmpty());
    QByteArray datagram = fuzz::bytes(data, size);
    checkDnsAnswer(query, datagram);
    if (datagram.size() >= 2) {
        datagram[0] = query[0];
        datagram[1] = query[1];
        checkDnsAnswer(query, datagram);
    }
    if (size >= 4) {
        QByteArray reply = query;
        reply[2] = char(data[0]);
        reply[3] = char(data[1]);
        reply[6] = char(data[2]);
        reply[7] = char(data[3]);
        reply += fuzz::bytes(data + 4, size - 4);
        checkDnsAnswer(query, reply);
    }
    return 0;
}
