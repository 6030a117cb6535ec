#include "features/nettools/DnsBatch.h"

#include "platform/Event.h"
#include "features/nettools/DnsMessage.h"

#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>

DnsBatch::DnsBatch(QList<DnsResolver> &resolvers, quint16 port, platform::Event &cancel, const QElapsedTimer &runClock)
    : m_resolvers(resolvers)
    , m_port(port)
    , m_cancel(cancel)
    , m_clock(runClock)
    , m_buffer(int(ReceiveBufferBytes), '\0')
{
}

DnsBatch::~DnsBatch() = default;

bool DnsBatch::run(int batch, const QString &name, bool firstCycle)
{
    m_queries.clear();
    m_open = 0;
    m_firstCycle = firstCycle;
    m_cancelled = false;
    const int count = int(m_resolvers.size());
    for (int j = 0; j < count; ++j) {
        const int index = (batch - 1 + j) % count;
        if (!m_resolvers.at(index).socketAddress.isNull())
            send(index, name);
    }
    m_sentMs = m_clock.elapsed();
    if (m_open == 0)
        return true;

    QEventLoop loop;
    m_loop = &loop;
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    connect(&step, &QTimer::timeout, this, &DnsBatch::waitStep);
    step.start(WaitStepMs);
    waitStep();
    if (m_open > 0 && !m_cancelled)
        loop.exec();
    m_loop = nullptr;
    m_queries.clear();
    return !m_cancelled;
}

void DnsBatch::send(int resolverIndex, const QString &name)
{
    auto query = std::make_unique<Pending>();
    query->resolver = resolverIndex;
    query->query = buildDnsQuery(name, newDnsQueryId());
    query->socket = std::make_unique<QUdpSocket>();
    query->startNs = m_clock.nsecsElapsed();
    Pending &pending = *query;
    m_queries.push_back(std::move(query));
    ++m_open;
    QUdpSocket &socket = *pending.socket;
    // A connected socket takes datagrams from the resolver's address only.
    socket.connectToHost(m_resolvers.at(resolverIndex).socketAddress, m_port);
    if (pending.query.isEmpty() || socket.state() != QAbstractSocket::ConnectedState
        || socket.write(pending.query) != pending.query.size()) {
        fail(pending);
        return;
    }
    connect(&socket, &QUdpSocket::readyRead, this, [this, &pending] { readAnswer(pending); });
    // Such as the resolver's port being closed (ICMP port unreachable).
    connect(&socket, &QUdpSocket::errorOccurred, this, [this, &pending] {
        if (pending.open)
            fail(pending);
    });
}

void DnsBatch::waitStep()
{
    if (m_open == 0)
        return;
    if (m_cancel.isSet()) {
        for (const auto &query : m_queries) {
            if (query->open)
                close(*query);
        }
        m_cancelled = true;
        m_loop->quit();
        return;
    }
    if (m_clock.elapsed() - m_sentMs >= TimeoutMs) {
        for (const auto &query : m_queries) {
            if (query->open)
                fail(*query);
        }
    }
}

void DnsBatch::readAnswer(Pending &query)
{
    const qint64 answerNs = m_clock.nsecsElapsed();
    while (query.open && query.socket->hasPendingDatagrams()) {
        // Larger than the receive buffer: Winsock reports WSAEMSGSIZE and the query fails.
        if (query.socket->pendingDatagramSize() > ReceiveBufferBytes) {
            fail(query);
            return;
        }
        const qint64 length = query.socket->readDatagram(m_buffer.data(), ReceiveBufferBytes);
        if (length < 0) {
            fail(query);
            return;
        }
        switch (checkDnsAnswer(query.query, QByteArrayView(m_buffer.constData(), length))) {
        case DnsAnswerCheck::Foreign:
            break;
        case DnsAnswerCheck::Failed:
            fail(query);
            return;
        case DnsAnswerCheck::Answered:
            succeed(query, answerNs);
            return;
        }
    }
}

void DnsBatch::fail(Pending &query)
{
    DnsResolver &resolver = m_resolvers[query.resolver];
    ++resolver.failures;
    ++resolver.queries;
    close(query);
}

void DnsBatch::succeed(Pending &query, qint64 answerNs)
{
    DnsResolver &resolver = m_resolvers[query.resolver];
    (m_firstCycle ? resolver.firstTimes : resolver.laterTimes).append(double(answerNs - query.startNs) / 1'000'000.0);
    ++resolver.queries;
    close(query);
}

void DnsBatch::close(Pending &query)
{
    query.open = false;
    // Closed at once, so a late datagram for it is never read; the object goes with the batch.
    query.socket->disconnect(this);
    query.socket->abort();
    if (--m_open == 0 && m_loop)
        m_loop->quit();
}
