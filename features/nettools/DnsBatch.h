#pragma once

#include "features/nettools/DnsRanking.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <vector>

class QEventLoop;
class QUdpSocket;

namespace platform {
class Event;
}

// One batch of the DNS test: one name sent to every resolver back to back, each query over a UDP
// socket of its own, then the answers awaited together on this thread's event loop. Answer times
// run on the clock the caller gives and go to the resolvers' first or later times.
class DnsBatch : public QObject
{
    Q_OBJECT

public:
    DnsBatch(QList<DnsResolver> &resolvers, quint16 port, platform::Event &cancel, const QElapsedTimer &runClock);
    ~DnsBatch() override;

    // Runs batch number `batch` (1 for the first; the resolver asked first moves on by one each
    // batch) for name. False when cancel was set while answers were awaited: the queries still
    // open are then closed without being counted.
    bool run(int batch, const QString &name, bool firstCycle);

    static constexpr qint64 TimeoutMs = 1500;
    static constexpr qint64 ReceiveBufferBytes = 1500;
    static constexpr int WaitStepMs = 20;

private:
    struct Pending
    {
        std::unique_ptr<QUdpSocket> socket;
        int resolver = 0;
        qint64 startNs = 0;
        QByteArray query;
        bool open = true;
    };

    void send(int resolverIndex, const QString &name);
    void waitStep();
    void readAnswer(Pending &query);
    void fail(Pending &query);
    void succeed(Pending &query, qint64 answerNs);
    void close(Pending &query);

    QList<DnsResolver> &m_resolvers;
    const quint16 m_port;
    platform::Event &m_cancel;
    const QElapsedTimer &m_clock;
    std::vector<std::unique_ptr<Pending>> m_queries;
    QEventLoop *m_loop = nullptr;
    int m_open = 0;
    qint64 m_sentMs = 0;
    bool m_firstCycle = true;
    bool m_cancelled = false;
    QByteArray m_buffer;
};
