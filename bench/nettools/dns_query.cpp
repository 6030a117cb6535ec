// The time the DNS test measures for one query, against the same query timed by a bare UDP
// client in the same run, both asking dnsmasq on the loopback interface. The goal: the test's own
// overhead stays under 1 ms at the median.
#include "platform/Event.h"
#include "tests/features/nettools/DnsPeers.h"
#include "features/nettools/DnsBatch.h"
#include "features/nettools/DnsMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>

namespace {

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size()))));
}

// Socket, connect, send, wait, receive: what the test's time covers, without its event loop.
double bareQuery(const QHostAddress &address, quint16 port, const QString &name, const QElapsedTimer &clock)
{
    const QByteArray query = buildDnsQuery(name, newDnsQueryId());
    const qint64 start = clock.nsecsElapsed();
    QUdpSocket socket;
    socket.connectToHost(address, port);
    socket.write(query);
    QByteArray answer(1500, '\0');
    while (socket.waitForReadyRead(1500)) {
        const qint64 length = socket.readDatagram(answer.data(), answer.size());
        if (length >= 2 && answer.at(0) == query.at(0) && answer.at(1) == query.at(1))
            return double(clock.nsecsElapsed() - start) / 1e6;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(50, QByteArray(argv[1]).toInt()) : 1000;
    const QHostAddress address(QStringLiteral("127.0.0.2"));
    const quint16 port = freeUdpPort({address});
    Dnsmasq dnsmasq;
    QString error;
    if (port == 0 || !dnsmasq.start(address, port, &error)) {
        std::fprintf(stderr, "bench_dns_query: %s\n", qPrintable(error.isEmpty() ? QStringLiteral("no free UDP port") : error));
        return 1;
    }

    QList<DnsResolver> resolvers(1);
    resolvers[0].id = QStringLiteral("system");
    resolvers[0].socketAddress = address;
    platform::Event cancel;
    QElapsedTimer clock;
    clock.start();
    DnsBatch batch(resolvers, port, cancel, clock);
    const QString name = QStringLiteral("bench.test.lan");
    QList<double> bare;
    const int warmUp = 20;
    // Interleaved, so that both see the same machine.
    for (int i = 0; i < warmUp + rounds; ++i) {
        batch.run(1, name, true);
        const double time = bareQuery(address, port, name, clock);
        if (i >= warmUp && time >= 0)
            bare.append(time);
    }
    const QList<double> measured = resolvers[0].firstTimes.mid(warmUp);
    if (measured.size() < rounds / 2 || bare.size() < rounds / 2 || resolvers[0].failures > 0) {
        std::fprintf(stderr, "bench_dns_query: too many queries failed (%d)\n", resolvers[0].failures);
        return 1;
    }
    const double ours = percentile(measured, 0.5);
    const double floor = percentile(bare, 0.5);
    std::printf("DNS query against dnsmasq on loopback, %lld rounds\n", qlonglong(measured.size()));
    std::printf("  DNS test's measured time: median %.3f ms, p90 %.3f ms\n", ours, percentile(measured, 0.9));
    std::printf("  bare UDP client:          median %.3f ms, p90 %.3f ms\n", floor, percentile(bare, 0.9));
    std::printf("  overhead at the median:   %.3f ms (ratio %.2f); goal: under 1 ms: %s\n", ours - floor, ours / floor,
                ours - floor < 1.0 ? "yes" : "NO");
    // Measured: a goal missed on a loaded machine is a figure to read, not a failure of the run.
    return 0;
}
