// Latency statistics, chart thinning, IPv4 text and the stability test's verdicts, on exact
// series.
#include "features/nettools/Ipv4Address.h"
#include "features/nettools/LatencyStats.h"
#include "features/nettools/StabilityJudgement.h"

#include <QTest>

namespace {

SampleSeries repeated(qint32 value, int count)
{
    return SampleSeries(count, value);
}

// count samples of value, with the given indexes replaced.
SampleSeries withAt(SampleSeries series, const QList<int> &indexes, qint32 value)
{
    for (const int i : indexes)
        series[i] = value;
    return series;
}

StabilityContext contextOf(const SampleSeries &router, const SampleSeries &primary, const SampleSeries &secondary, bool hasRouter = true)
{
    StabilityContext c;
    c.addresses = {hasRouter ? parseIPv4(QStringLiteral("192.168.1.1")) : 0u, parseIPv4(QStringLiteral("1.1.1.1")),
                   parseIPv4(QStringLiteral("8.8.8.8"))};
    c.series = {router, primary, secondary};
    c.seconds = 30;
    c.clockMs = 30'400;
    c.gatewayText = formatIPv4(c.addresses[0]);
    c.primaryText = QStringLiteral("1.1.1.1");
    c.secondaryText = QStringLiteral("8.8.8.8");
    c.route.connection = QStringLiteral("ethernet");
    c.bucket = 1;
    c.plannedSamples = 120;
    return c;
}

} // namespace

class TestStabilityJudgement : public QObject
{
    Q_OBJECT

private slots:
    void ipv4Text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("address");
        QTest::newRow("first octet lowest") << "192.168.1.20" << quint32(0x1401a8c0);
        QTest::newRow("edges") << "0.0.0.255" << quint32(0xff000000);
        QTest::newRow("three parts") << "1.2.3" << 0u;
        QTest::newRow("five parts") << "1.2.3.4.5" << 0u;
        QTest::newRow("empty part") << "1..3.4" << 0u;
        QTest::newRow("above 255") << "1.2.3.256" << 0u;
        QTest::newRow("not a number") << "1.2.x.4" << 0u;
        QTest::newRow("negative") << "1.2.-3.4" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    void ipv4Text()
    {
        QFETCH(QString, text);
        QFETCH(quint32, address);
        QCOMPARE(parseIPv4(text), address);
        if (address != 0)
            QCOMPARE(formatIPv4(address), text);
        QCOMPARE(formatIPv4(0), QString());
        QCOMPARE(ipv4FromHostOrder(ipv4HostOrder(0x04030201)), 0x04030201u);
        QCOMPARE(ipv4HostOrder(parseIPv4(QStringLiteral("1.2.3.4"))), 0x01020304u);
    }

    void statistics_data()
    {
        QTest::addColumn<SampleSeries>("series");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("spikes");
        QTest::addColumn<double>("avg");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("p95");
        QTest::addColumn<double>("jitter");
        QTest::addColumn<double>("loss");
        QTest::newRow("empty") << SampleSeries{} << 0 << 0 << 0 << -1.0 << -1.0 << -1.0 << -1.0 << -1.0;
        QTest::newRow("loss between answers") << SampleSeries{10, -1, 30} << 3 << 2 << 0 << 20.0 << 20.0 << 30.0 << 20.0 << 100.0 / 3;
        QTest::newRow("one answer") << SampleSeries{-1, 15, -1, -1} << 4 << 1 << 0 << 15.0 << 15.0 << 15.0 << -1.0 << 75.0;
        QTest::newRow("nothing answered") << SampleSeries{-1, -1} << 2 << 0 << 0 << -1.0 << -1.0 << -1.0 << -1.0 << 100.0;
        QTest::newRow("pending counts as unanswered") << SampleSeries{10, -2} << 2 << 1 << 0 << 10.0 << 10.0 << 10.0 << -1.0 << 50.0;
        SampleSeries spike = repeated(10, 20);
        spike.append(70);
        QTest::newRow("spike above median + 50 and twice it") << spike << 21 << 21 << 1 << 270.0 / 21 << 10.0 << 10.0 << 60.0 / 20 << 0.0;
        SampleSeries noSpike = repeated(10, 20);
        noSpike.append(55);
        QTest::newRow("55 is no spike") << noSpike << 21 << 21 << 0 << 255.0 / 21 << 10.0 << 10.0 << 45.0 / 20 << 0.0;
        QTest::newRow("median 0: above 50 spikes") << SampleSeries{0, 0, 0, 51, 50} << 5 << 5 << 1 << 101.0 / 5 << 0.0 << 51.0 << 52.0 / 4
                                                   << 0.0;
        SampleSeries ordered;
        for (int i = 1; i <= 20; ++i)
            ordered.append(i);
        QTest::newRow("p95 of twenty") << ordered << 20 << 20 << 0 << 10.5 << 10.5 << 19.0 << 1.0 << 0.0;
    }
    void statistics()
    {
        QFETCH(SampleSeries, series);
        const LatencyStats s = computeLatencyStats(series);
        QTEST(s.sent, "sent");
        QTEST(s.received, "received");
        QTEST(s.spikes, "spikes");
        QFETCH(double, avg);
        QFETCH(double, median);
        QFETCH(double, p95);
        QFETCH(double, jitter);
        QFETCH(double, loss);
        QVERIFY(qFuzzyCompare(s.avgMs + 2, avg + 2));
        QVERIFY(qFuzzyCompare(s.medianMs + 2, median + 2));
        QVERIFY(qFuzzyCompare(s.p95Ms + 2, p95 + 2));
        QVERIFY(qFuzzyCompare(s.jitterMs + 2, jitter + 2));
        QVERIFY(qFuzzyCompare(s.lossPercent + 2, loss + 2));
        const QVariantMap map = latencyStatsToMap(s);
        QCOMPARE(map.keys(), QStringList({"avgMs", "jitterMs", "lossPercent", "medianMs", "p95Ms", "received", "sent", "spikes"}));
        QCOMPARE(map.value("sent").typeId(), QMetaType::Int);
        QCOMPARE(map.value("lossPercent").typeId(), QMetaType::Double);
    }

    void downsample_data()
    {
        QTest::addColumn<SampleSeries>("series");
        QTest::addColumn<int>("bucket");
        QTest::addColumn<QList<int>>("points");
        QTest::newRow("bucket 2, loss wins its group") << SampleSeries{5, 9, 7, -1, 3} << 2 << QList<int>{9, -1, 3};
        QTest::newRow("bucket 0 counts as 1") << SampleSeries{5, 9, 7, -1, 3} << 0 << QList<int>{5, 9, 7, -1, 3};
        QTest::newRow("pending is negative") << SampleSeries{4, -2, 6} << 3 << QList<int>{-1};
        QTest::newRow("empty") << SampleSeries{} << 3 << QList<int>{};
    }
    void downsample()
    {
        QFETCH(SampleSeries, series);
        QFETCH(int, bucket);
        QFETCH(QList<int>, points);
        QCOMPARE(downsampleSeries(series, bucket), points);
        QVariantList expected;
        for (const int p : points)
            expected.append(p);
        QCOMPARE(seriesToVariantList(points), expected);
    }

    void chartPlan_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("bucket");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<double>("secondsPerPoint");
        QTest::newRow("30 s") << 30 << 1 << 120 << 0.25;
        QTest::newRow("60 s") << 60 << 1 << 240 << 0.25;
        QTest::newRow("180 s") << 180 << 3 << 240 << 0.75;
    }
    void chartPlan()
    {
        QFETCH(int, seconds);
        const StabilityChartPlan plan = stabilityChartPlan(seconds);
        QCOMPARE(plan.plannedSamples, 4 * seconds);
        QTEST(plan.bucket, "bucket");
        QTEST(plan.capacity, "capacity");
        QTEST(plan.secondsPerPoint, "secondsPerPoint");
    }

    void badLatency_data()
    {
        QTest::addColumn<SampleSeries>("series");
        QTest::addColumn<bool>("bad");
        QTest::newRow("clean") << repeated(12, 100) << false;
        QTest::newRow("one loss of 100") << withAt(repeated(12, 100), {5}, -1) << false;
        QTest::newRow("two losses of 100") << withAt(repeated(12, 100), {5, 50}, -1) << true;
        QTest::newRow("two losses of 300 (below 1 %)") << withAt(repeated(12, 300), {5, 50}, -1) << false;
        QTest::newRow("two spikes") << withAt(repeated(12, 100), {5, 50}, 200) << false;
        QTest::newRow("three spikes") << withAt(repeated(12, 100), {5, 50, 70}, 200) << true;
        QTest::newRow("five spikes of 500 answers (1 %)") << withAt(repeated(12, 500), {1, 2, 3, 4, 5}, 200) << true;
        QTest::newRow("four spikes of 500 answers") << withAt(repeated(12, 500), {1, 2, 3, 4}, 200) << false;
        QTest::newRow("jitter 20") << SampleSeries{10, 30, 10, 30} << true;
        QTest::newRow("jitter below 20") << SampleSeries{10, 29, 10, 29} << false;
    }
    void badLatency()
    {
        QFETCH(SampleSeries, series);
        QTEST(isLatencyBad(computeLatencyStats(series)), "bad");
    }

    void verdicts_data()
    {
        QTest::addColumn<SampleSeries>("router");
        QTest::addColumn<SampleSeries>("primary");
        QTest::addColumn<SampleSeries>("secondary");
        QTest::addColumn<bool>("hasRouter");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("gatewayJudged");
        QTest::addColumn<bool>("gatewayNoisy");
        QTest::addColumn<bool>("internetBad");
        QTest::addColumn<QString>("internetAddress");

        const SampleSeries clean = repeated(2, 100);
        const SampleSeries internet = repeated(20, 100);
        const SampleSeries silent = repeated(-1, 100);
        const SampleSeries lossy3 = withAt(internet, {10, 40, 70}, -1);
        QTest::newRow("all clean") << clean << internet << internet << true << "stable" << true << false << false << "1.1.1.1";
        QTest::newRow("no router") << SampleSeries{} << internet << internet << false << "noGateway" << false << false << false << "1.1.1.1";
        QTest::newRow("no router, nothing sent") << SampleSeries{} << SampleSeries{} << SampleSeries{} << false << "noData" << false << false
                                                 << false << "1.1.1.1";
        QTest::newRow("router silent, internet clean") << silent << internet << internet << true << "stable" << false << false << false
                                                       << "1.1.1.1";
        QTest::newRow("router silent, internet bad") << silent << lossy3 << lossy3 << true << "undetermined" << false << false << true
                                                     << "1.1.1.1";
        QTest::newRow("nothing answers") << silent << silent << silent << true << "noData" << false << false << true << "1.1.1.1";
        QTest::newRow("router noisy alone") << withAt(clean, {3, 30, 60, 90}, 120) << internet << internet << true << "stable" << true << true
                                            << false << "1.1.1.1";
        QTest::newRow("3 % loss past a clean router") << clean << lossy3 << lossy3 << true << "providerProblem" << true << false << true
                                                      << "1.1.1.1";
        QTest::newRow("internet silent past a clean router") << clean << silent << silent << true << "providerProblem" << true << false << true
                                                             << "1.1.1.1";
        QTest::newRow("secondary clean wins") << clean << lossy3 << internet << true << "stable" << true << false << false << "8.8.8.8";
        QTest::newRow("equal: fewer losses win") << clean << withAt(internet, {1, 2, 3, 4}, -1) << lossy3 << true << "providerProblem" << true
                                                 << false << true << "8.8.8.8";
        // Router losses in the same or a neighbouring cycle as the internet's.
        QTest::newRow("bad at the same moments") << withAt(clean, {10, 41, 69}, -1) << lossy3 << lossy3 << true << "localProblem" << true
                                                 << false << true << "1.1.1.1";
        // Router trouble at other moments, and less than half the internet's loss.
        QTest::newRow("bad at other moments") << withAt(clean, {20, 55, 85}, 150) << withAt(internet, {10, 40, 70, 90, 95, 99}, -1)
                                              << withAt(internet, {10, 40, 70, 90, 95, 99}, -1) << true << "undetermined" << true << false
                                              << true << "1.1.1.1";
        // Other moments, but the router loses as much as the internet does.
        QTest::newRow("router loss accounts for the internet's") << withAt(clean, {20, 55, 85}, -1) << lossy3 << lossy3 << true
                                                                 << "localProblem" << true << false << true << "1.1.1.1";
    }
    void verdicts()
    {
        QFETCH(SampleSeries, router);
        QFETCH(SampleSeries, primary);
        QFETCH(SampleSeries, secondary);
        QFETCH(bool, hasRouter);
        const QVariantMap map = buildStabilityMap(contextOf(router, primary, secondary, hasRouter), QStringLiteral("done"));
        QTEST(map.value("verdict").toString(), "verdict");
        QTEST(map.value("gatewayJudged").toBool(), "gatewayJudged");
        QTEST(map.value("gatewayNoisy").toBool(), "gatewayNoisy");
        QTEST(map.value("internetBad").toBool(), "internetBad");
        QTEST(map.value("internetAddress").toString(), "internetAddress");
        QCOMPARE(map.value("state").toString(), QStringLiteral("done"));
        QCOMPARE(map.value("elapsedSec").typeId(), QMetaType::Int);
        QCOMPARE(map.value("elapsedSec").toInt(), 30);
        QCOMPARE(map.value("gatewayAddress").toString(), hasRouter ? QStringLiteral("192.168.1.1") : QString());
        QCOMPARE(map.value("chartGateway").toList().size(), router.size());
    }

    void progressMaps()
    {
        // A request sent at 1000 ms is still in flight: it and everything after it wait.
        SampleSeries primary = repeated(20, 8);
        primary[4] = SamplePending;
        StabilityContext context = contextOf(repeated(2, 8), primary, repeated(30, 8));
        context.clockMs = 1999;
        QVariantMap map = buildStabilityMap(context, QStringLiteral("running"));
        for (const char *key : {"verdict", "gatewayJudged", "gatewayNoisy", "internetBad"})
            QVERIFY2(!map.contains(QLatin1String(key)), key);
        QCOMPARE(map.value("elapsedSec").toInt(), 1);
        QCOMPARE(map.value("internetStats").toMap().value("sent").toInt(), 4);
        QCOMPARE(map.value("chartInternet").toList().size(), 4);
        QCOMPARE(map.value("chartCapacity").toInt(), 120);
        QCOMPARE(map.value("chartSecondsPerPoint").toDouble(), 0.25);
        context.series[1][4] = 25;
        map = buildStabilityMap(context, QStringLiteral("running"));
        QCOMPARE(map.value("internetStats").toMap().value("sent").toInt(), 8);

        // Before the verdict the primary is shown once it answered, else the secondary.
        context = contextOf(repeated(2, 4), repeated(-1, 4), repeated(30, 4));
        QCOMPARE(buildStabilityMap(context, QStringLiteral("running")).value("internetAddress").toString(), QStringLiteral("8.8.8.8"));
        QCOMPARE(buildStabilityMap(context, QStringLiteral("cancelled")).value("internetAddress").toString(), QStringLiteral("8.8.8.8"));
        context.series[2] = repeated(-1, 4);
        QCOMPARE(buildStabilityMap(context, QStringLiteral("running")).value("internetAddress").toString(), QStringLiteral("1.1.1.1"));

        // elapsedSec never passes the planned duration while the last answers are awaited.
        context.clockMs = 31'200;
        QCOMPARE(buildStabilityMap(context, QStringLiteral("running")).value("elapsedSec").toInt(), 30);

        // 180 s: three samples per chart point.
        context = contextOf(repeated(2, 9), repeated(20, 9), repeated(20, 9));
        context.seconds = 180;
        context.bucket = 3;
        context.plannedSamples = 720;
        map = buildStabilityMap(context, QStringLiteral("running"));
        QCOMPARE(map.value("chartGateway").toList().size(), 3);
        QCOMPARE(map.value("chartCapacity").toInt(), 240);
        QCOMPARE(map.value("chartSecondsPerPoint").toDouble(), 0.75);
    }
};

QTEST_GUILESS_MAIN(TestStabilityJudgement)
#include "tst_stabilityjudgement.moc"
