#include "features/systools/NetworkDiagnostics.h"
#include "platform/sim/SimFaults.h"
#include "tests/support/TestMachine.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

using platform::sim::SimIcmp;

// The network diagnostic: the figures of one target from its samples, and the whole run against
// the simulated network, its echo answers and its resolver.
class TestNetDiag : public QObject
{
    Q_OBJECT

private slots:
    void entryFigures_data();
    void entryFigures();
    void runsAgainstTheNetwork();
    void unreachableTargetGetsFourRequests();
    void unresolvedAndSlowLookups();
    void stopFlagEndsTheRun();
};

namespace {

QString figures(const QVariantMap &e)
{
    return QStringLiteral("resolved=%1 sent=%2 received=%3 loss=%4 ping=%5 min=%6 max=%7 jitter=%8")
        .arg(e.value(QStringLiteral("resolved")).toBool() ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(e.value(QStringLiteral("sent")).toInt())
        .arg(e.value(QStringLiteral("received")).toInt())
        .arg(e.value(QStringLiteral("loss")).toDouble())
        .arg(e.value(QStringLiteral("ping")).toDouble())
        .arg(e.value(QStringLiteral("min")).toDouble())
        .arg(e.value(QStringLiteral("max")).toDouble())
        .arg(e.value(QStringLiteral("jitter")).toDouble());
}

} // namespace

void TestNetDiag::entryFigures_data()
{
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<QList<double>>("samples");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not resolved") << false << QList<double>() << "resolved=false sent=0 received=0 loss=100 ping=-1 min=0 max=0 jitter=0";
    QTest::newRow("four failures") << true << QList<double>{-1, -1, -1, -1} << "resolved=true sent=4 received=0 loss=100 ping=-1 min=0 max=0 jitter=0";
    QTest::newRow("10, 11, 12 among failures") << true << QList<double>{-1, 10, -1, 11, 12, -1}
                                               << "resolved=true sent=6 received=3 loss=50 ping=11 min=10 max=12 jitter=1";
    QTest::newRow("10 and 13") << true << QList<double>{10, 13} << "resolved=true sent=2 received=2 loss=0 ping=11.5 min=10 max=13 jitter=3";
    QTest::newRow("one reply") << true << QList<double>{-1, 17} << "resolved=true sent=2 received=1 loss=50 ping=17 min=17 max=17 jitter=0";
    QTest::newRow("7 of 10") << true << QList<double>{5, 5, 5, 5, 5, 5, 5, -1, -1, -1} << "resolved=true sent=10 received=7 loss=30 ping=5 min=5 max=5 jitter=0";
    QTest::newRow("rounding halves away from zero") << true << QList<double>{1.25, 1.3} << "resolved=true sent=2 received=2 loss=0 ping=1.3 min=1.3 max=1.3 jitter=0.1";
    QTest::newRow("a third lost") << true << QList<double>{1, 1, -1} << "resolved=true sent=3 received=2 loss=33.3 ping=1 min=1 max=1 jitter=0";
}

void TestNetDiag::entryFigures()
{
    QFETCH(bool, resolved);
    QFETCH(QList<double>, samples);
    QFETCH(QString, expected);
    const QVariantMap entry = netDiagEntry({QStringLiteral("Test"), QStringLiteral("h")}, resolved, samples);
    QCOMPARE(figures(entry), expected);
    QCOMPARE(entry.size(), 10);
}

void TestNetDiag::runsAgainstTheNetwork()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    SimIcmp &icmp = machine.sim().simIcmp();
    icmp.setAddressEcho(QStringLiteral("8.8.8.8"), {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}, 0});
    icmp.setAddressEcho(QStringLiteral("1.1.1.1"), {{-1, 20, -1, -1, -1, -1, -1, -1, -1, 70000}, {}, 0});
    icmp.setAddressEcho(QStringLiteral("20.190.160.20"), {{30}, {}, 0});
    const QVariantList entries = runNetworkDiagnosticsJob(std::make_shared<std::atomic<bool>>(false));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].toMap().value(QStringLiteral("server")).toString(), QStringLiteral("Google DNS"));
    QCOMPARE(figures(entries[0].toMap()), QStringLiteral("resolved=true sent=10 received=10 loss=0 ping=14.5 min=10 max=19 jitter=1"));
    // One early reply keeps all ten requests going; a round trip past a minute counts as one.
    QCOMPARE(figures(entries[1].toMap()), QStringLiteral("resolved=true sent=10 received=2 loss=80 ping=30010 min=20 max=60000 jitter=59980"));
    QCOMPARE(entries[2].toMap().value(QStringLiteral("host")).toString(), QStringLiteral("login.live.com"));
    QCOMPARE(figures(entries[2].toMap()), QStringLiteral("resolved=true sent=10 received=10 loss=0 ping=30 min=30 max=30 jitter=0"));
    const auto request = icmp.lastRequest();
    QVERIFY(request.has_value());
    QCOMPARE(request->payload, QByteArray("Pacefire latency probe") + QByteArray(10, '\0'));
    QCOMPARE(request->timeoutMs, 1000u);
    QCOMPARE(request->replyBufferSize, 144u);
}

void TestNetDiag::unreachableTargetGetsFourRequests()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.sim().simIcmp().setReply(std::nullopt);
    const QVariantList entries = runNetworkDiagnosticsJob(std::make_shared<std::atomic<bool>>(false));
    QCOMPARE(entries.size(), 3);
    for (const QVariant &e : entries)
        QCOMPARE(figures(e.toMap()), QStringLiteral("resolved=true sent=4 received=0 loss=100 ping=-1 min=0 max=0 jitter=0"));
    QCOMPARE(machine.sim().simIcmp().requestCount(QStringLiteral("8.8.8.8")), 4);
}

void TestNetDiag::unresolvedAndSlowLookups()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    // A name the resolver does not know, then one whose answer comes after the lookup's time-out:
    // both unresolved, the other targets measured; the slow lookup costs no more than its bound.
    machine.sim().simNetwork().setMember(QStringLiteral("hosts"), QJsonObject());
    QVariantList entries = runNetworkDiagnosticsJob(std::make_shared<std::atomic<bool>>(false));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(figures(entries[2].toMap()), QStringLiteral("resolved=false sent=0 received=0 loss=100 ping=-1 min=0 max=0 jitter=0"));
    QCOMPARE(entries[0].toMap().value(QStringLiteral("received")).toInt(), 10);

    machine.sim().simNetwork().setHost(QStringLiteral("login.live.com"), {QStringLiteral("20.190.160.20")}, 600000);
    QElapsedTimer clock;
    clock.start();
    entries = runNetworkDiagnosticsJob(std::make_shared<std::atomic<bool>>(false));
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(entries[2].toMap().value(QStringLiteral("resolved")).toBool(), false);

    // Only an IPv6 answer: not resolved either.
    machine.sim().simNetwork().setHost(QStringLiteral("login.live.com"), {QStringLiteral("2603:1026:3000::14")});
    entries = runNetworkDiagnosticsJob(std::make_shared<std::atomic<bool>>(false));
    QCOMPARE(entries[2].toMap().value(QStringLiteral("resolved")).toBool(), false);
}

void TestNetDiag::stopFlagEndsTheRun()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    // A lookup that would take ten minutes ends as soon as the program quits.
    machine.sim().simNetwork().setHost(QStringLiteral("login.live.com"), {QStringLiteral("20.190.160.20")}, 600000);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QVariantList entries;
    std::thread job([&] { entries = runNetworkDiagnosticsJob(stop); });
    // Stopped once that lookup is under way: the last echo of the target before it is not yet
    // the lookup's start.
    QTRY_VERIFY_WITH_TIMEOUT(machine.sim().simNetwork().lookupCount(QStringLiteral("login.live.com")) == 1, 60000);
    QCOMPARE(machine.sim().simIcmp().requestCount(QStringLiteral("1.1.1.1")), 10);
    QElapsedTimer clock;
    clock.start();
    stop->store(true);
    job.join();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(entries.size(), 3);
    QVERIFY(!entries[2].toMap().value(QStringLiteral("resolved")).toBool());

    // Set before the run: nothing is measured.
    QCOMPARE(runNetworkDiagnosticsJob(stop).size(), 0);
}

QTEST_GUILESS_MAIN(TestNetDiag)
#include "tst_netdiag.moc"
