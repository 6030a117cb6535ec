// The DNS resolver test over real UDP on the loopback interface: dnsmasq as the system's resolver,
// scripted resolvers for the replies a real one never gives.
#include "DnsPeers.h"
#include "tests/support/TestMachine.h"
#include "features/nettools/NetTools.h"

#include <QJsonArray>
#include <QTest>

namespace {

constexpr int Generous = 60000;

const QHostAddress System(QStringLiteral("127.0.0.2"));

QHostAddress loopback(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

QVariantMap resultOf(const QVariantMap &dns, const QString &id)
{
    for (const QVariant &entry : dns.value("results").toList()) {
        if (entry.toMap().value("id").toString() == id)
            return entry.toMap();
    }
    return {};
}

bool inRankingOrder(const QVariantMap &dns)
{
    const QVariantList results = dns.value("results").toList();
    const auto reliable = [](const QVariantMap &r) { return r.value("failures").toInt() * 10 <= r.value("queries").toInt(); };
    for (qsizetype i = 1; i < results.size(); ++i) {
        const QVariantMap a = results.at(i - 1).toMap();
        const QVariantMap b = results.at(i).toMap();
        const double ma = a.value("medianMs").toDouble();
        const double mb = b.value("medianMs").toDouble();
        if (ma < 0 && mb >= 0)
            return false;
        if (ma >= 0 && mb >= 0 && reliable(a) == reliable(b) && ma > mb)
            return false;
        if (ma >= 0 && mb >= 0 && !reliable(a) && reliable(b))
            return false;
    }
    return true;
}

} // namespace

class TestDnsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_machine = std::make_unique<TestMachine>();
        QVERIFY(m_machine->isValid());
        m_port = freeUdpPort({loopback(2), loopback(3), loopback(4), loopback(5), loopback(6), loopback(7)});
        QVERIFY(m_port != 0);
        QString error;
        m_dnsmasq = std::make_unique<Dnsmasq>();
        QVERIFY2(m_dnsmasq->start(System, m_port, &error), qPrintable(error));
        // The simulated Windows uses the test's resolver.
        m_machine->sim().simNetwork().setDnsServer(System.toString());
    }
    void cleanup()
    {
        m_scripted.clear();
        m_dnsmasq.reset();
        m_machine.reset();
    }

    // Every resolver answers: fifteen queries each, ranked, and the public resolver at the
    // system's address marked as the one in use.
    void answeringResolvers()
    {
        listen(3, ScriptedResolver::Mode::Correct);
        listen(4, ScriptedResolver::Mode::ForeignFirst);
        listen(5, ScriptedResolver::Mode::CaseFlipped);
        NetToolsConfig config = configWith({{"cloudflare", "127.0.0.2"}, {"google", "127.0.0.3"}, {"quad9", "127.0.0.4"}, {"opendns", "127.0.0.5"}});
        config.dnsHostNames = {"search.test.lan", "video.test.lan", "os.test.lan", "store.test.lan", "wiki.test.lan"};
        NetTools tools(config);
        QList<QVariantMap> maps;
        connect(&tools, &NetTools::dnsChanged, this, [&] { maps.append(tools.dns()); });
        QVERIFY(tools.startDnsTest());
        QCOMPARE(tools.dns(), QVariantMap({{"state", "running"}, {"progress", 0.0}}));
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        const QVariantMap done = tools.dns();
        QCOMPARE(done.value("state").toString(), QStringLiteral("done"));
        QCOMPARE(done.value("progress").toDouble(), 1.0);
        QCOMPARE(done.value("results").toList().size(), 5);
        for (const char *id : {"system", "cloudflare", "google", "quad9", "opendns"}) {
            const QVariantMap r = resultOf(done, QLatin1String(id));
            QCOMPARE(r.value("queries").toInt(), 15);
            QCOMPARE(r.value("failures").toInt(), 0);
            QVERIFY2(r.value("medianMs").toDouble() > 0 && r.value("firstMs").toDouble() > 0, id);
            QCOMPARE(r.value("current").toBool(), QByteArray(id) == "cloudflare");
        }
        QCOMPARE(resultOf(done, "system").value("address").toString(), QStringLiteral("127.0.0.2"));
        QCOMPARE(resultOf(done, "quad9").value("address").toString(), QStringLiteral("127.0.0.4"));
        QVERIFY(!done.value("bestId").toString().isEmpty());
        QVERIFY(!done.value("advice").toString().isEmpty());
        QVERIFY(done.value("systemFirstMs").toDouble() > 0);
        QVERIFY(done.value("systemLaterMs").toDouble() > 0);
        for (const QVariantMap &map : maps)
            QVERIFY(inRankingOrder(map));
        QCOMPARE(maps.last(), done);
    }

    // Replies that are no answer to the query are dropped, failing answers fail at once; either
    // way each query counts as that resolver's failure within its time-out.
    void oddReplies_data()
    {
        QTest::addColumn<QList<ScriptedResolver::Mode>>("modes");
        QTest::addColumn<QList<int>>("failures");
        using Mode = ScriptedResolver::Mode;
        QTest::newRow("wrong id, cut short, name error, silence")
            << QList{Mode::WrongId, Mode::Truncated, Mode::Refused, Mode::Silent} << QList{3, 3, 3, 3};
        QTest::newRow("late, truncation flag, compression loop, oversized")
            << QList{Mode::Late, Mode::TruncatedFlag, Mode::CompressionLoop, Mode::Oversized} << QList{3, 0, 3, 3};
    }
    void oddReplies()
    {
        QFETCH(QList<ScriptedResolver::Mode>, modes);
        QFETCH(QList<int>, failures);
        for (int i = 0; i < modes.size(); ++i)
            listen(3 + i, modes.at(i));
        NetTools tools(configWith({{"cloudflare", "127.0.0.3"}, {"google", "127.0.0.4"}, {"quad9", "127.0.0.5"}, {"opendns", "127.0.0.6"}}));
        QVERIFY(tools.startDnsTest());
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        const QVariantMap done = tools.dns();
        QCOMPARE(done.value("state").toString(), QStringLiteral("done"));
        const char *ids[] = {"cloudflare", "google", "quad9", "opendns"};
        for (int i = 0; i < 4; ++i) {
            const QVariantMap r = resultOf(done, QLatin1String(ids[i]));
            QCOMPARE(r.value("queries").toInt(), 3);
            QVERIFY2(r.value("failures").toInt() == failures.at(i), ids[i]);
            QCOMPARE(r.value("medianMs").toDouble() >= 0, failures.at(i) == 0);
        }
        QCOMPARE(resultOf(done, "system").value("failures").toInt(), 0);
        if (!failures.contains(0))
            QCOMPARE(done.value("bestId").toString(), QStringLiteral("system"));
    }

    // A resolver whose port is closed, and a system without a DNS server.
    void unreachableResolvers()
    {
        m_machine->sim().simNetwork().setMember(QStringLiteral("adapters"), QJsonArray{});
        NetTools tools(configWith({{"cloudflare", "127.0.0.2"}, {"google", "127.0.0.7"}, {"quad9", "127.0.0.2"}, {"opendns", "127.0.0.2"}}));
        QVERIFY(tools.startDnsTest());
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        const QVariantMap done = tools.dns();
        const QVariantMap system = resultOf(done, "system");
        QCOMPARE(system.value("address").toString(), QString());
        QCOMPARE(system.value("queries").toInt(), 0);
        QCOMPARE(system.value("medianMs").toDouble(), -1.0);
        QCOMPARE(resultOf(done, "google").value("failures").toInt(), 3);
        QCOMPARE(resultOf(done, "cloudflare").value("current").toBool(), false);
        QCOMPARE(done.value("advice").toString(), QStringLiteral("systemUnknown"));
        // Without answers, last, in list order.
        const QVariantList results = done.value("results").toList();
        QCOMPARE(results.at(3).toMap().value("id").toString(), QStringLiteral("system"));
        QCOMPARE(results.at(4).toMap().value("id").toString(), QStringLiteral("google"));
    }

    // Cancelled in batch 7 of 15: the counts so far, no advice.
    void cancelledMidway()
    {
        ScriptedResolver *scripted = listen(3, ScriptedResolver::Mode::Correct);
        scripted->setSilentFor(QStringLiteral("video.test.lan"));
        NetToolsConfig config = configWith({{"cloudflare", "127.0.0.3"}, {"google", "127.0.0.3"}, {"quad9", "127.0.0.3"}, {"opendns", "127.0.0.3"}});
        config.publicResolvers = {{"cloudflare", "127.0.0.3"}};
        config.dnsHostNames = {"search.test.lan", "video.test.lan", "os.test.lan", "store.test.lan", "wiki.test.lan"};
        NetTools tools(config);
        int videoQueries = 0;
        connect(scripted, &ScriptedResolver::queried, this, [&](const QString &name) {
            if (name == QLatin1String("video.test.lan") && ++videoQueries == 2)
                tools.cancel();
        });
        QVERIFY(tools.startDnsTest());
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), Generous);
        const QVariantMap cancelled = tools.dns();
        QCOMPARE(cancelled.value("state").toString(), QStringLiteral("cancelled"));
        QCOMPARE(cancelled.value("progress").toDouble(), 0.4);
        for (const char *key : {"bestId", "advice", "gainMs", "systemFirstMs", "systemLaterMs"})
            QVERIFY2(!cancelled.contains(QLatin1String(key)), key);
        const QVariantMap cloudflare = resultOf(cancelled, "cloudflare");
        QCOMPARE(cloudflare.value("queries").toInt(), 6);
        QCOMPARE(cloudflare.value("failures").toInt(), 1);
        QVERIFY(resultOf(cancelled, "system").value("queries").toInt() >= 6);
    }

private:
    NetToolsConfig configWith(const QList<QPair<const char *, const char *>> &resolvers)
    {
        NetToolsConfig config;
        config.publicResolvers.clear();
        for (const auto &[id, address] : resolvers)
            config.publicResolvers.append({QLatin1String(id), QLatin1String(address)});
        config.dnsPort = m_port;
        config.dnsHostNames = {QStringLiteral("only.test.lan")};
        return config;
    }

    ScriptedResolver *listen(int last, ScriptedResolver::Mode mode)
    {
        auto resolver = std::make_shared<ScriptedResolver>(mode);
        QString error;
        if (!resolver->listen(loopback(last), m_port, &error))
            qFatal("%s", qPrintable(error));
        m_scripted.append(resolver);
        return resolver.get();
    }

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<Dnsmasq> m_dnsmasq;
    QList<std::shared_ptr<ScriptedResolver>> m_scripted;
    quint16 m_port = 0;
};

QTEST_MAIN(TestDnsTest)
#include "tst_dnstest.moc"
