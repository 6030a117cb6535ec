#include "features/nettools/DnsMessage.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace {

constexpr qsizetype HeaderSize = 12;

quint16 read16(QByteArrayView bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
}

// The offset just past the name that starts at `at`, or -1 when it runs out of the message,
// holds a reserved label type, or points forwards (a pointer that does not go strictly back can
// loop).
qsizetype skipName(QByteArrayView message, qsizetype at)
{
    qsizetype end = -1;
    qsizetype position = at;
    qsizetype lowestStart = at;
    for (;;) {
        if (position >= message.size())
            return -1;
        const quint8 length = quint8(message[position]);
        if (length == 0)
            return end >= 0 ? end : position + 1;
        if ((length & 0xc0) == 0xc0) {
            if (position + 1 >= message.size())
                return -1;
            const qsizetype target = qsizetype(length & 0x3f) << 8 | quint8(message[position + 1]);
            if (end < 0)
                end = position + 2;
            if (target >= lowestStart)
                return -1;
            lowestStart = target;
            position = target;
            continue;
        }
        if ((length & 0xc0) != 0)
            return -1;
        position += 1 + length;
    }
}

// Whether the answer section's records announced by ANCOUNT are all whole within the message.
bool answerRecordsWhole(QByteArrayView message, qsizetype questionEnd)
{
    qsizetype at = questionEnd;
    const int count = read16(message, 6);
    for (int i = 0; i < count; ++i) {
        at = skipName(message, at);
        // TYPE, CLASS, TTL and RDLENGTH.
        if (at < 0 || at + 10 > message.size())
            return false;
        const qsizetype dataLength = read16(message, at + 8);
        at += 10 + dataLength;
        if (at > message.size())
            return false;
    }
    return true;
}

bool sameIgnoringAsciiCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

QByteArray buildDnsQuery(const QString &name, quint16 id)
{
    QByteArray query;
    query.reserve(HeaderSize + name.size() + 6);
    query.append(char(id >> 8)).append(char(id & 0xff));
    query.append("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
    for (const QString &label : name.split(QLatin1Char('.'))) {
        const QByteArray bytes = label.toLatin1();
        if (bytes.isEmpty() || bytes.size() > 63
            || std::any_of(label.cbegin(), label.cend(), [](QChar c) { return c.unicode() < 0x21 || c.unicode() > 0x7e; }))
            return {};
        query.append(char(bytes.size())).append(bytes);
    }
    query.append('\0');
    query.append("\x00\x01\x00\x01", 4);
    return query;
}

quint16 newDnsQueryId()
{
    return quint16(QRandomGenerator::global()->generate() & 0xffff);
}

DnsAnswerCheck checkDnsAnswer(QByteArrayView query, QByteArrayView datagram)
{
    if (query.size() <= HeaderSize || datagram.size() < query.size())
        return DnsAnswerCheck::Foreign;
    if (datagram[0] != query[0] || datagram[1] != query[1])
        return DnsAnswerCheck::Foreign;
    const quint8 flags = quint8(datagram[2]);
    if ((flags & 0x80) == 0 || datagram[4] != 0 || datagram[5] != 1)
        return DnsAnswerCheck::Foreign;
    if (!sameIgnoringAsciiCase(datagram.sliced(HeaderSize, query.size() - HeaderSize), query.sliced(HeaderSize)))
        return DnsAnswerCheck::Foreign;

    if ((quint8(datagram[3]) & 0x0f) != 0)
        return DnsAnswerCheck::Failed;
    const bool truncated = (flags & 0x02) != 0;
    const bool noAnswer = datagram[6] == 0 && datagram[7] == 0;
    if (noAnswer && !truncated)
        return DnsAnswerCheck::Failed;
    // A truncated answer is cut short on purpose; any other must hold the records it announces.
    if (!truncated && !answerRecordsWhole(datagram, query.size()))
        return DnsAnswerCheck::Failed;
    return DnsAnswerCheck::Answered;
}
