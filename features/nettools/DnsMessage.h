#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A standard DNS query (RFC 1035) for the A record of name, recursion desired, without EDNS;
// empty when name is not a plain ASCII name of labels of 1 to 63 bytes.
QByteArray buildDnsQuery(const QString &name, quint16 id);
// A fresh query id from the process's global random generator, so that ids cannot be predicted
// by whoever would forge an answer.
quint16 newDnsQueryId();

// What a datagram that arrived on a query's socket is to that query.
enum class DnsAnswerCheck {
    Foreign, // not the answer to this query (wrong id, not a response, another question…): dropped
    Failed,  // the resolver's answer, but an error (a return code, no answer, a malformed record)
    Answered,
};
// Checks datagram against the query it should answer. Safe on any bytes: it reads only within
// both and follows compressed names only backwards.
DnsAnswerCheck checkDnsAnswer(QByteArrayView query, QByteArrayView datagram);
