// The network tools service: starting, refusing, cancelling and destroying tests, the hand-over
// of maps, the metered-connection question, and a whole stability test on the simulated network.
#include "features/core/Backend.h"
#include "tests/qml/FakeInStep.h"
#include "tests/qml/FakeNetTools.h"
#include "tests/support/TestMachine.h"
#include "tests/features/nettools/NetTestFaults.h"
#include "tests/features/nettools/SteppedStabilityClock.h"
#include "features/nettools/NetTools.h"
#include "features/nettools/StabilityTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

namespace {


constexpr int Generous = 60000;

// The order in which the service's signals arrived, with the map each change signal brought.
struct SignalLog
{
    explicit SignalLog(NetTools &tools)
    {
        QObject::connect(&tools, &NetTools::busyChanged, &context, [this, &tools] { names.append(tools.busy() ? "busy" : "idle"); });
        QObject::connect(&tools, &NetTools::stabilityChanged, &context, [this, &tools] {
            names.append("stability:" + tools.stability().value("state").toString());
            stabilityMaps.append(tools.stability());
        });
        QObject::connect(&tools, &NetTools::dnsChanged, &context, [this, &tools] { names.append("dns:" + tools.dns().value("state").toString()); });
        QObject::connect(&tools, &NetTools::bufferbloatChanged, &context,
                         [this, &tools] { names.append("bufferbloat:" + tools.bufferbloat().value("state").toString()); });
        QObject::connect(&tools, &NetTools::usageEvent, &context,
                         [this](const QString &name, const QString &item) { names.append("usage:" + name + "/" + item); });
    }
    QObject context;
    QStringList names;
    QList<QVariantMap> stabilityMaps;
};

// A config whose DNS test asks nothing that answers, quickly.
NetToolsConfig quietConfig()
{
    NetToolsConfig config;
    config.publicResolvers.clear();
    config.dnsHostNames = {QStringLiteral("one.test.lan")};
    config.dnsPort = 9;
    config.speedTestHost = QStringLiteral("127.0.0.1");
    config.speedTestPort = 9;
    return config;
}

QList<int> filled(int count, int value)
{
    return QList<int>(count, value);
}

} // namespace

class TestNetTools : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_machine = std::make_unique<TestMachine>();
        QVERIFY(m_machine->isValid());
        // The DNS test asks a loopback port where nothing listens, never a real network.
        m_machine->sim().simNetwork().setDnsServer(QStringLiteral("127.0.0.1"));
    }
    void cleanup() { m_machine.reset(); }

    void initialMaps()
    {
        NetTools tools;
        QCOMPARE(tools.busy(), false);
        QCOMPARE(tools.stability(), QVariantMap({{"state", "idle"}}));
        QCOMPARE(tools.dns(), QVariantMap({{"state", "idle"}}));
        QCOMPARE(tools.bufferbloat().value("state").toString(), QStringLiteral("idle"));
        QCOMPARE(tools.bufferbloat().value("server").toString(), QStringLiteral("speed.cloudflare.com"));
        QCOMPARE(tools.bufferbloat().value("capDownloadBytes").toLongLong(), 250'000'000);
    }

    void refusedStarts()
    {
        NetTools tools(quietConfig());
        SignalLog log(tools);
        for (const int seconds : {45, 0, -30, 120, 29})
            QVERIFY(!tools.startStability(seconds));
        tools.cancel();
        QCOMPARE(log.names, QStringList());
        QCOMPARE(tools.stability(), QVariantMap({{"state", "idle"}}));

        QVERIFY(tools.startStability(30));
        const QVariantMap running = tools.stability();
        QCOMPARE(running, QVariantMap({{"state", "running"}, {"seconds", 30}, {"elapsedSec", 0}}));
        QCOMPARE(running.value("elapsedSec").typeId(), QMetaType::Int);
        QCOMPARE(log.names, QStringList({"busy", "stability:running"}));
        const QVariantMap dns = tools.dns();
        const QVariantMap bufferbloat = tools.bufferbloat();
        QVERIFY(!tools.startStability(60));
        QVERIFY(!tools.startDnsTest());
        QVERIFY(!tools.startBufferbloat(true));
        QVERIFY(!tools.startBufferbloat(false));
        QCOMPARE(tools.dns(), dns);
        QCOMPARE(tools.bufferbloat(), bufferbloat);
        tools.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
    }

    // The last map arrives before busy turns false; a cancelled map carries no verdict.
    void cancelledStability()
    {
        NetTools tools(quietConfig());
        SignalLog log(tools);
        QVERIFY(tools.startStability(60));
        QTRY_VERIFY_WITH_TIMEOUT(log.stabilityMaps.size() >= 3, Generous);
        tools.cancel();
        QVERIFY(tools.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        QCOMPARE(log.names.last(), QStringLiteral("idle"));
        QCOMPARE(log.names.at(log.names.size() - 2), QStringLiteral("stability:cancelled"));
        const QVariantMap last = tools.stability();
        QCOMPARE(last.value("state").toString(), QStringLiteral("cancelled"));
        QVERIFY(!last.contains("verdict"));
        QCOMPARE(last.value("gatewayAddress").toString(), QStringLiteral("192.168.1.1"));
        QCOMPARE(last.value("chartCapacity").toInt(), 240);
        // The 60 s test ended long before its time.
        QVERIFY(last.value("elapsedSec").toInt() < 30);
    }

    void icmpUnavailable()
    {
        m_machine->sim().faults().add(failing(QStringLiteral("icmp"), QStringLiteral("open"), 5));
        NetTools tools(quietConfig());
        SignalLog log(tools);
        QVERIFY(tools.startStability(180));
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        QCOMPARE(tools.stability(), QVariantMap({{"state", "failed"}, {"seconds", 180}}));
        QVERIFY(tools.startBufferbloat(true));
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        QVariantMap failed = tools.bufferbloat();
        QCOMPARE(failed.value("state").toString(), QStringLiteral("failed"));
        QVERIFY(!failed.contains("phase"));
        QCOMPARE(failed.size(), 6);
        QCOMPARE(log.names.mid(log.names.indexOf("bufferbloat:running")),
                 QStringList({"bufferbloat:running", "usage:bufferbloat_test_started/", "bufferbloat:failed", "idle"}));
    }

    void meteredConnection_data()
    {
        QTest::addColumn<QJsonValue>("cost");
        QTest::addColumn<bool>("costFails");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fixed") << QJsonValue(2) << false << "metered";
        QTest::newRow("roaming") << QJsonValue(0x40001) << false << "metered";
        QTest::newRow("unknown") << QJsonValue(0) << false << "unknown";
        QTest::newRow("not readable") << QJsonValue(QJsonValue::Null) << false << "unknown";
        QTest::newRow("manager failing") << QJsonValue(1) << true << "unknown";
    }
    void meteredConnection()
    {
        QFETCH(QJsonValue, cost);
        QFETCH(bool, costFails);
        m_machine->sim().simNetwork().setMember(QStringLiteral("connectionCost"), cost);
        if (costFails)
            m_machine->sim().faults().add(failing(QStringLiteral("network"), QStringLiteral("connectionCost"), 5));
        NetTools tools(quietConfig());
        SignalLog log(tools);
        QVERIFY(!tools.startBufferbloat(false));
        QCOMPARE(tools.busy(), false);
        QCOMPARE(tools.bufferbloat().value("state").toString(), QStringLiteral("meteredConfirm"));
        QTEST(tools.bufferbloat().value("meteredReason").toString(), "reason");
        QCOMPARE(tools.bufferbloat().value("capUploadBytes").toLongLong(), 80'000'000);
        tools.dismissBufferbloatConfirm();
        tools.dismissBufferbloatConfirm();
        QCOMPARE(log.names, QStringList({"bufferbloat:meteredConfirm", "bufferbloat:idle"}));
        QVERIFY(!tools.bufferbloat().contains("meteredReason"));

        // Cancel without a test, or another test's start, also drops the question.
        QVERIFY(!tools.startBufferbloat(false));
        tools.cancel();
        QCOMPARE(tools.bufferbloat().value("state").toString(), QStringLiteral("idle"));
        QVERIFY(!tools.startBufferbloat(false));
        log.names.clear();
        QVERIFY(tools.startStability(60));
        QCOMPARE(log.names, QStringList({"busy", "bufferbloat:idle", "stability:running"}));
        QCOMPARE(tools.stability(), QVariantMap({{"state", "running"}, {"seconds", 60}, {"elapsedSec", 0}}));
        tools.dismissBufferbloatConfirm();
        QCOMPARE(log.names.size(), 3);
        tools.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
    }

    // On an unmetered line, or when the user allowed it, the test starts and tells the analytics.
    void bufferbloatStart()
    {
        NetTools tools(quietConfig());
        SignalLog log(tools);
        QVERIFY(tools.startBufferbloat(false));
        QCOMPARE(log.names, QStringList({"busy", "bufferbloat:running", "usage:bufferbloat_test_started/"}));
        QVariantMap start = tools.bufferbloat();
        QCOMPARE(start.value("phase").toString(), QStringLiteral("idle"));
        QCOMPARE(start.value("elapsedSec").typeId(), QMetaType::Int);
        QCOMPARE(start.value("plannedSec").toDouble(), 23.0);
        tools.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        QCOMPARE(tools.bufferbloat().value("state").toString(), QStringLiteral("cancelled"));
        QVERIFY(!tools.bufferbloat().contains("verdict"));
        // Only the bufferbloat test reports its start.
        log.names.clear();
        QVERIFY(tools.startDnsTest());
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        QVERIFY(tools.startStability(30));
        tools.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        QCOMPARE(log.names.filter("usage:"), QStringList());
    }

    // Destroying the service ends its test and waits for it; nothing is reported afterwards.
    void destroyedDuringTests()
    {
        for (int kind = 0; kind < 3; ++kind) {
            auto tools = std::make_unique<NetTools>(quietConfig());
            int reported = 0;
            QObject watcher;
            for (auto signal : {&NetTools::busyChanged, &NetTools::stabilityChanged, &NetTools::dnsChanged, &NetTools::bufferbloatChanged})
                connect(tools.get(), signal, &watcher, [&] { ++reported; });
            QVERIFY(kind == 0 ? tools->startStability(180) : kind == 1 ? tools->startDnsTest() : tools->startBufferbloat(true));
            QTest::qWait(kind * 50);
            const int before = reported;
            tools.reset();
            QCoreApplication::processEvents();
            QCOMPARE(reported, before);
        }
    }

    // Starts and cancels back to back, at any moment, end every test with a last map and leave
    // the service idle.
    void startCancelLoop()
    {
        NetTools tools(quietConfig());
        for (int round = 0; round < 30; ++round) {
            const int kind = round % 3;
            QVERIFY2(kind == 0 ? tools.startStability(30) : kind == 1 ? tools.startDnsTest() : tools.startBufferbloat(true),
                     qPrintable(QString::number(round)));
            if (round % 2 == 1)
                QTest::qWait(round * 3);
            tools.cancel();
            QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
            const QString state = (kind == 0 ? tools.stability() : kind == 1 ? tools.dns() : tools.bufferbloat()).value("state").toString();
            QVERIFY2(state == QLatin1String("cancelled") || (kind == 1 && state == QLatin1String("done")), qPrintable(state));
        }
    }

    // The start reaches the usage analytics as the start-up wires it.
    void startReachesAnalytics()
    {
        Backend backend;
        NetTools tools(quietConfig());
        connect(&tools, &NetTools::usageEvent, &backend, &Backend::relayUsageEvent);
        QVERIFY(tools.startBufferbloat(true));
        tools.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        QStringList events;
        const QJsonArray queue = QJsonDocument::fromJson(backend.settings().value(QStringLiteral("analyticsQueue")).toByteArray()).array();
        for (const QJsonValue &event : queue)
            events.append(event.toObject().value(QStringLiteral("event")).toString());
        QVERIFY2(events.contains(QStringLiteral("bufferbloat_test_started")), qPrintable(events.join(QLatin1Char(' '))));
    }

    // The QML tests' stand-in offers every member of the service, with the same types.
    void fakeInStep() { verifyFakeInStep(NetTools::staticMetaObject, FakeNetTools::staticMetaObject); }

    // A whole 30 s test against the simulated network: exact series in, exact figures out. Its
    // wake-ups are never late, so a busy machine cannot make it skip a cycle.
    void wholeStabilityTest()
    {
        using AddressEcho = platform::sim::SimIcmp::AddressEcho;
        AddressEcho router{filled(120, 2), filled(120, -1), 0};
        // Its 51st answer arrives long after the deadline: lost, though the reply is a success.
        // Answers come on the real clock while the run's clock may lag it on a busy machine: the
        // margin keeps the answer late on both.
        router.delayMs[50] = 8000;
        AddressEcho internet{filled(120, 20), {}, 0};
        for (const int lost : {10, 40, 70})
            internet.roundTripMs[lost] = -1;
        m_machine->sim().simIcmp().setAddressEcho(QStringLiteral("192.168.1.1"), router);
        m_machine->sim().simIcmp().setAddressEcho(QStringLiteral("1.1.1.1"), internet);
        m_machine->sim().simIcmp().setAddressEcho(QStringLiteral("8.8.8.8"), internet);

        NetToolsConfig config = quietConfig();
        config.stabilityClock = std::make_shared<SteppedStabilityClock>();
        NetTools tools(config);
        SignalLog log(tools);
        QVERIFY(tools.startStability(30));
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), 90000);
        QCOMPARE(log.names.at(log.names.size() - 2), QStringLiteral("stability:done"));
        const QVariantMap done = tools.stability();
        QCOMPARE(done.value("verdict").toString(), QStringLiteral("providerProblem"));
        QCOMPARE(done.value("internetBad").toBool(), true);
        QCOMPARE(done.value("gatewayJudged").toBool(), true);
        QCOMPARE(done.value("gatewayNoisy").toBool(), false);
        QCOMPARE(done.value("elapsedSec").toInt(), 30);
        QCOMPARE(done.value("connection").toString(), QStringLiteral("ethernet"));
        QCOMPARE(done.value("internetAddress").toString(), QStringLiteral("1.1.1.1"));
        const QVariantMap gateway = done.value("gatewayStats").toMap();
        QCOMPARE(gateway.value("sent").toInt(), 120);
        QCOMPARE(gateway.value("received").toInt(), 119);
        QCOMPARE(gateway.value("medianMs").toDouble(), 2.0);
        QCOMPARE(gateway.value("jitterMs").toDouble(), 0.0);
        const QVariantMap internetStats = done.value("internetStats").toMap();
        QCOMPARE(internetStats.value("sent").toInt(), 120);
        QCOMPARE(internetStats.value("received").toInt(), 117);
        QCOMPARE(internetStats.value("lossPercent").toDouble(), 2.5);
        QCOMPARE(internetStats.value("p95Ms").toDouble(), 20.0);
        const QVariantList chartGateway = done.value("chartGateway").toList();
        QCOMPARE(chartGateway.size(), 120);
        QCOMPARE(chartGateway.at(50).toInt(), -1);
        QCOMPARE(chartGateway.at(51).toInt(), 2);
        QCOMPARE(done.value("chartInternet").toList().at(40).toInt(), -1);
        QCOMPARE(done.value("chartCapacity").toInt(), 120);
        QCOMPARE(m_machine->sim().simIcmp().requestCount(QStringLiteral("8.8.8.8")), 120);

        // Progress every 250 ms or so, in order, never with a verdict.
        const QList<QVariantMap> progress = log.stabilityMaps.mid(1, log.stabilityMaps.size() - 2);
        QVERIFY2(progress.size() >= 100 && progress.size() <= 126, qPrintable(QString::number(progress.size())));
        int elapsed = 0;
        for (const QVariantMap &map : progress) {
            QCOMPARE(map.value("state").toString(), QStringLiteral("running"));
            QVERIFY(!map.contains("verdict"));
            QVERIFY(map.value("elapsedSec").toInt() >= elapsed);
            elapsed = map.value("elapsedSec").toInt();
        }
    }

    // A wake-up 600 ms late skips the cycles it missed instead of sending them in a burst: ten
    // rounds in a 3 s test rather than twelve.
    void lateWakeUpSkipsCycles()
    {
        auto clock = std::make_shared<SteppedStabilityClock>();
        clock->lateWakeUp(1000, 600);
        NetToolsConfig config = quietConfig();
        config.stabilityClock = clock;
        platform::Event cancel;
        QVariantMap done;
        runStabilityTest(3, config, cancel, [&done](const QVariantMap &map) { done = map; });
        QCOMPARE(done.value("state").toString(), QStringLiteral("done"));
        QCOMPARE(done.value("gatewayStats").toMap().value("sent").toInt(), 10);
        QCOMPARE(m_machine->sim().simIcmp().requestCount(QStringLiteral("1.1.1.1")), 10);
        QCOMPARE(m_machine->sim().simIcmp().requestCount(QStringLiteral("8.8.8.8")), 10);
    }

private:
    std::unique_ptr<TestMachine> m_machine;
};

QTEST_MAIN(TestNetTools)
#include "tst_nettools.moc"
