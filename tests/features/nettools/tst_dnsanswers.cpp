// The DNS test's messages: the query it sends, the check of what comes back, and the ranking and
// advice over the resolvers' figures.
#include "tests/features/nettools/DnsPeers.h"
#include "features/nettools/DnsMessage.h"
#include "features/nettools/DnsRanking.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

const QByteArray Query = buildDnsQuery(QStringLiteral("www.test.lan"), 0x1234);

QByteArray patched(QByteArray bytes, int at, const QByteArray &with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

DnsResolverResult result(const char *id, const char *address, double median, double first, double later, int failures, int queries)
{
    DnsResolverResult r;
    r.id = QLatin1String(id);
    r.address = QLatin1String(address);
    r.medianMs = median;
    r.firstMs = first;
    r.laterMs = later;
    r.failures = failures;
    r.queries = queries;
    return r;
}

QList<DnsResolverResult> ranked(QList<DnsResolverResult> results)
{
    std::stable_sort(results.begin(), results.end(), ranksBefore);
    return results;
}

} // namespace

Q_DECLARE_METATYPE(DnsAnswerCheck)
Q_DECLARE_METATYPE(DnsResolverResult)

class TestDnsAnswers : public QObject
{
    Q_OBJECT

private slots:
    void query()
    {
        const QByteArray expected = QByteArray("\xab\xcd\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12)
            + QByteArray("\x03www\x06google\x03" "com\x00", 16) + QByteArray("\x00\x01\x00\x01", 4);
        const QByteArray query = buildDnsQuery(QStringLiteral("www.google.com"), 0xabcd);
        QCOMPARE(query, expected);
        QCOMPARE(query.size(), 18 + QStringLiteral("www.google.com").size());
        QCOMPARE(buildDnsQuery(QStringLiteral("www..com"), 1), QByteArray());
        QCOMPARE(buildDnsQuery(QString(64, QLatin1Char('a')) + QStringLiteral(".com"), 1), QByteArray());
        QCOMPARE(buildDnsQuery(QStringLiteral("wwż.test.lan"), 1), QByteArray());
        QCOMPARE(buildDnsQuery(QStringLiteral("w w.test.lan"), 1), QByteArray());
    }

    // Query ids come from the global random generator: the C library's sequence, predictable
    // after a restart, stays untouched.
    void queryIds()
    {
        std::srand(7);
        const int expected = std::rand();
        std::srand(7);
        QSet<quint16> ids;
        for (int i = 0; i < 64; ++i)
            ids.insert(newDnsQueryId());
        QCOMPARE(std::rand(), expected);
        QVERIFY2(ids.size() >= 60, qPrintable(QString::number(ids.size())));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<DnsAnswerCheck>("check");
        const QByteArray good = properDnsAnswer(Query);
        const int end = int(Query.size());
        QTest::newRow("proper answer") << good << DnsAnswerCheck::Answered;
        QTest::newRow("foreign id") << patched(good, 1, "\x35") << DnsAnswerCheck::Foreign;
        QTest::newRow("not a response") << patched(good, 2, "\x01") << DnsAnswerCheck::Foreign;
        QTest::newRow("two questions") << patched(good, 5, "\x02") << DnsAnswerCheck::Foreign;
        QTest::newRow("another question") << patched(good, 13, "x") << DnsAnswerCheck::Foreign;
        QTest::newRow("another type") << patched(good, end - 3, "\x1c") << DnsAnswerCheck::Foreign;
        QTest::newRow("shorter than the query") << good.left(end - 1) << DnsAnswerCheck::Foreign;
        QTest::newRow("header only") << good.left(12) << DnsAnswerCheck::Foreign;
        QTest::newRow("empty") << QByteArray() << DnsAnswerCheck::Foreign;
        QTest::newRow("question in upper case") << patched(good, 13, "WWW") << DnsAnswerCheck::Answered;
        QTest::newRow("name error (RCODE 3)") << patched(good, 3, "\x83") << DnsAnswerCheck::Failed;
        QTest::newRow("server failure (RCODE 2)") << patched(good, 3, "\x82") << DnsAnswerCheck::Failed;
        QTest::newRow("no answer") << patched(good.left(end), 7, QByteArray(1, '\0')) << DnsAnswerCheck::Failed;
        QTest::newRow("no answer, truncated") << patched(patched(good.left(end), 7, QByteArray(1, '\0')), 2, "\x83") << DnsAnswerCheck::Answered;
        QTest::newRow("announced record missing") << good.left(end) << DnsAnswerCheck::Failed;
        QTest::newRow("record cut short") << good.left(good.size() - 1) << DnsAnswerCheck::Failed;
        QTest::newRow("truncated flag excuses a cut record") << patched(good.left(good.size() - 1), 2, "\x83") << DnsAnswerCheck::Answered;
        QTest::newRow("record data past the end") << patched(good, end + 11, "\x05") << DnsAnswerCheck::Failed;
        QTest::newRow("two records announced, one sent") << patched(good, 7, "\x02") << DnsAnswerCheck::Failed;
        const QByteArray self = QByteArray(1, char(0xc0)) + char(end);
        QTest::newRow("name pointing at itself") << patched(good, end, self) << DnsAnswerCheck::Failed;
        QTest::newRow("name pointing forwards") << patched(good, end, QByteArray(1, char(0xc0)) + char(end + 4)) << DnsAnswerCheck::Failed;
        QByteArray loop = good;
        loop.append(QByteArray("\x00\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x02", 11) + QByteArray(1, char(0xc0)) + char(end));
        loop = patched(loop, 7, "\x02");
        // The second record's data is a pointer to the first record's name, which points at it:
        // legal pointers only ever go back, so this chain is refused.
        loop = patched(loop, end, QByteArray(1, char(0xc0)) + char(loop.size() - 2));
        QTest::newRow("two names pointing at each other") << loop << DnsAnswerCheck::Failed;
        QTest::newRow("reserved label type") << patched(good, end, "\x40") << DnsAnswerCheck::Failed;
        QByteArray chain = good;
        chain.append(QByteArray("\x03" "abc\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\x0a\x01\x02\x04", 20));
        chain = patched(chain, 7, "\x02");
        QTest::newRow("label then pointer back") << chain << DnsAnswerCheck::Answered;
        QTest::newRow("longer than needed") << good + QByteArray(100, 'x') << DnsAnswerCheck::Answered;
    }
    void answers()
    {
        QFETCH(QByteArray, datagram);
        QTEST(checkDnsAnswer(Query, datagram), "check");
    }

    // Any bytes at all: a result, never a read outside them (the address sanitizer build
    // watches the reads).
    void arbitraryBytes()
    {
        QRandomGenerator random(20240611);
        const QByteArray good = properDnsAnswer(Query);
        for (int i = 0; i < 20000; ++i) {
            QByteArray bytes = good;
            const int changes = 1 + int(random.bounded(6));
            for (int c = 0; c < changes; ++c)
                bytes[int(random.bounded(int(bytes.size())))] = char(random.bounded(256));
            if (random.bounded(4) == 0)
                bytes.truncate(int(random.bounded(int(bytes.size()) + 1)));
            const DnsAnswerCheck check = checkDnsAnswer(Query, bytes);
            QVERIFY(check == DnsAnswerCheck::Foreign || check == DnsAnswerCheck::Failed || check == DnsAnswerCheck::Answered);
        }
        QCOMPARE(checkDnsAnswer(QByteArray(5, 'q'), good), DnsAnswerCheck::Foreign);
    }

    void medians()
    {
        QCOMPARE(medianOf({30.0, 10.0}), 20.0);
        QCOMPARE(medianOf({30.0, 10.0, 12.0}), 12.0);
        DnsResolver resolver;
        resolver.firstTimes = {30.0};
        resolver.laterTimes = {10.0, 12.0, 14.0};
        const DnsResolverResult r = dnsResolverResult(resolver);
        QCOMPARE(r.firstMs, 30.0);
        QCOMPARE(r.laterMs, 12.0);
        QCOMPARE(r.medianMs, 13.0);
        QCOMPARE(dnsResolverResult(DnsResolver{}).medianMs, -1.0);
    }

    void ranking_data()
    {
        QTest::addColumn<DnsResolverResult>("a");
        QTest::addColumn<DnsResolverResult>("b");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<bool>("bFirst");
        QTest::newRow("reliable 40 ms before unreliable 20 ms") << result("a", "", 40, 40, 40, 1, 15) << result("b", "", 20, 20, 20, 2, 15)
                                                                 << true << false;
        QTest::newRow("answers before none") << result("a", "", 500, 500, 500, 15, 15) << result("b", "", -1, -1, -1, 0, 0) << true << false;
        QTest::newRow("faster median") << result("a", "", 10, 10, 10, 0, 15) << result("b", "", 11, 11, 11, 0, 15) << true << false;
        QTest::newRow("equal medians, fewer failures") << result("a", "", 10, 10, 10, 1, 15) << result("b", "", 10, 10, 10, 0, 15) << false
                                                       << true;
        QTest::newRow("all equal") << result("a", "", 10, 10, 10, 0, 15) << result("b", "", 10, 10, 10, 0, 15) << false << false;
        QTest::newRow("both without answers") << result("a", "", -1, -1, -1, 0, 0) << result("b", "", -1, -1, -1, 15, 15) << false << false;
    }
    void ranking()
    {
        QFETCH(DnsResolverResult, a);
        QFETCH(DnsResolverResult, b);
        QTEST(ranksBefore(a, b), "aFirst");
        QTEST(ranksBefore(b, a), "bFirst");
    }

    void localAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        for (const char *local : {"10.1.2.3", "127.0.0.2", "172.16.0.1", "172.31.255.254", "192.168.1.1", "169.254.3.4", "::1", "fe80::1%12",
                                  "fd00::53"})
            QTest::newRow(local) << QString::fromLatin1(local) << true;
        for (const char *remote : {"172.32.0.1", "1.1.1.1", "2001:db8::1", "", "router.lan"})
            QTest::newRow(remote) << QString::fromLatin1(remote) << false;
    }
    void localAddresses()
    {
        QFETCH(QString, address);
        QTEST(isPrivateOrLocalAddress(address), "local");
    }

    void advice_data()
    {
        QTest::addColumn<QList<DnsResolverResult>>("results");
        QTest::addColumn<QString>("bestId");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("systemFirst");

        const auto cloudflare = [](double median, int failures = 0) { return result("cloudflare", "1.1.1.1", median, median, median, failures, 15); };
        QTest::newRow("nothing at all") << QList<DnsResolverResult>{} << "" << "noData" << -1.0 << -1.0;
        QTest::newRow("nobody answered") << QList{result("system", "192.168.1.1", -1, -1, -1, 15, 15), result("cloudflare", "1.1.1.1", -1, -1, -1, 15, 15)}
                                         << "" << "noData" << -1.0 << -1.0;
        QTest::newRow("system unknown") << QList{result("system", "", -1, -1, -1, 0, 0), cloudflare(20)} << "cloudflare" << "systemUnknown"
                                        << -1.0 << -1.0;
        QTest::newRow("system first") << QList{result("system", "192.168.1.1", 10, 12, 10, 0, 15), cloudflare(20)} << "system" << "systemBest"
                                       << -1.0 << 12.0;
        QTest::newRow("system first, a cache by 10 ms") << QList{result("system", "192.168.1.1", 8, 30, 5, 0, 15), cloudflare(20)} << "system"
                                                        << "systemCached" << -1.0 << 30.0;
        QTest::newRow("system first, 9.9 ms apart") << QList{result("system", "192.168.1.1", 8, 17.9, 8, 0, 15), cloudflare(20)} << "system"
                                                    << "systemBest" << -1.0 << 17.9;
        QTest::newRow("public cache is no local cache") << QList{result("system", "8.8.4.4", 8, 30, 5, 0, 15), cloudflare(20)} << "system"
                                                        << "systemBest" << -1.0 << 30.0;
        QTest::newRow("system uses the best") << QList{result("system", "1.1.1.1", 21, 21, 21, 0, 15), cloudflare(20)} << "cloudflare"
                                              << "systemBest" << -1.0 << 21.0;
        QTest::newRow("9.9 ms slower") << QList{result("system", "192.168.1.1", 29.9, 29.9, 29.9, 0, 15), cloudflare(20)} << "cloudflare"
                                       << "similar" << 9.9 << 29.9;
        QTest::newRow("10 ms slower") << QList{result("system", "192.168.1.1", 30, 30, 30, 0, 15), cloudflare(20)} << "cloudflare"
                                      << "fasterAvailable" << 10.0 << 30.0;
        QTest::newRow("system unreliable") << QList{result("system", "192.168.1.1", 5, 5, 5, 2, 15), cloudflare(40)} << "cloudflare"
                                           << "moreReliable" << -35.0 << 5.0;
        QTest::newRow("slower system is a cache") << QList{result("system", "192.168.1.1", 30, 45, 25, 0, 15), cloudflare(20)} << "cloudflare"
                                                  << "systemCached" << 10.0 << 45.0;
    }
    void advice()
    {
        QFETCH(QList<DnsResolverResult>, results);
        const DnsAdvice advice = computeDnsAdvice(ranked(results));
        QTEST(advice.bestId, "bestId");
        QTEST(advice.advice, "advice");
        QFETCH(double, gain);
        QFETCH(double, systemFirst);
        QVERIFY2(qFuzzyCompare(advice.gainMs + 100, gain + 100), qPrintable(QString::number(advice.gainMs)));
        QVERIFY(qFuzzyCompare(advice.systemFirstMs + 100, systemFirst + 100));
    }

    void map()
    {
        QList<DnsResolver> resolvers(5);
        const char *ids[] = {"system", "cloudflare", "google", "quad9", "opendns"};
        for (int i = 0; i < 5; ++i)
            resolvers[i].id = QLatin1String(ids[i]);
        resolvers[0].failures = 2;
        resolvers[0].queries = 2;
        resolvers[2].firstTimes = {30};
        resolvers[2].laterTimes = {10, 12};
        resolvers[2].queries = 3;
        resolvers[4].firstTimes = {5};
        resolvers[4].queries = 1;
        QVariantMap map = buildDnsMap(resolvers, QStringLiteral("running"), 0.4, false);
        QCOMPARE(map.keys(), QStringList({"progress", "results", "state"}));
        QCOMPARE(map.value("progress").toDouble(), 0.4);
        QStringList order;
        for (const QVariant &entry : map.value("results").toList())
            order.append(entry.toMap().value("id").toString());
        QCOMPARE(order, QStringList({"opendns", "google", "system", "cloudflare", "quad9"}));
        const QVariantMap google = map.value("results").toList().at(1).toMap();
        QCOMPARE(google.keys(), QStringList({"address", "current", "failures", "firstMs", "id", "medianMs", "queries"}));
        QCOMPARE(google.value("medianMs").toDouble(), 12.0);
        QCOMPARE(google.value("firstMs").toDouble(), 30.0);
        QCOMPARE(google.value("queries").typeId(), QMetaType::Int);

        map = buildDnsMap(resolvers, QStringLiteral("done"), 1.0, true);
        QCOMPARE(map.value("bestId").toString(), QStringLiteral("opendns"));
        QCOMPARE(map.value("advice").toString(), QStringLiteral("systemUnknown"));
        QCOMPARE(map.value("gainMs").toDouble(), -1.0);
        QCOMPARE(map.value("systemFirstMs").toDouble(), -1.0);
        QCOMPARE(map.value("systemLaterMs").toDouble(), -1.0);
    }
};

QTEST_GUILESS_MAIN(TestDnsAnswers)
#include "tst_dnsanswers.moc"
