// The bufferbloat test's grades, direction judgements, verdicts and maps, on exact series.
#include "features/nettools/BufferbloatJudgement.h"
#include "features/nettools/BufferbloatPlan.h"

#include <QTest>

namespace {

// Samples every 100 ms from `from` (inclusive) to `to` (exclusive).
TimedSeries timed(qint64 from, qint64 to, qint32 rtt)
{
    TimedSeries series;
    for (qint64 t = from; t < to; t += 100)
        series.append({t, rtt});
    return series;
}

PhaseRecord phase(qint64 start, qint64 end, qint64 bytes, qint64 counted)
{
    PhaseRecord r;
    r.startMs = start;
    r.endMs = end;
    r.bytes = bytes;
    r.bytesCounted = counted;
    return r;
}

LatencyStats restingAt(qint32 rtt)
{
    return computeLatencyStats(SampleSeries(50, rtt));
}

// A finished run: 20 ms at rest, then the given increases under download and upload.
BufferbloatContext finishedRun(qint32 downloadIncrease, qint32 uploadIncrease)
{
    BufferbloatContext c;
    const TimedSeries series = timed(0, 5000, 20) + timed(5000, 15000, 20 + downloadIncrease) + timed(15000, 23000, 20 + uploadIncrease);
    c.series = {series, series};
    c.phases = {phase(0, 5000, 0, 0), phase(5000, 15000, 15'000'000, 12'500'000), phase(15000, 23000, 8'000'000, 7'000'000)};
    c.phase = 3;
    c.reference = 0;
    c.server = QStringLiteral("speed.example");
    c.phaseLengthsMs = bufferbloat::PhaseLengthMs;
    c.route.connection = QStringLiteral("wifi");
    c.targetTexts = {QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8")};
    c.bucket = 1;
    return c;
}

} // namespace

class TestBufferbloatJudgement : public QObject
{
    Q_OBJECT

private slots:
    void grades_data()
    {
        QTest::addColumn<double>("increase");
        QTest::addColumn<QString>("grade");
        QTest::newRow("0") << 0.0 << "A+";
        QTest::newRow("4.9") << 4.9 << "A+";
        QTest::newRow("5.0") << 5.0 << "A";
        QTest::newRow("29.9") << 29.9 << "A";
        QTest::newRow("30.0") << 30.0 << "B";
        QTest::newRow("60.0") << 60.0 << "C";
        QTest::newRow("199.9") << 199.9 << "C";
        QTest::newRow("200.0") << 200.0 << "D";
        QTest::newRow("399.9") << 399.9 << "D";
        QTest::newRow("400.0") << 400.0 << "F";
    }
    void grades()
    {
        QFETCH(double, increase);
        QTEST(gradeForIncrease(increase), "grade");
    }

    void gradeIndexes()
    {
        QCOMPARE(gradeIndex(QStringLiteral("A+")), 0);
        QCOMPARE(gradeIndex(QStringLiteral("F")), 5);
        QCOMPARE(gradeIndex(QString()), -1);
        QCOMPARE(gradeIndex(QStringLiteral("a+")), -1);
        QCOMPARE(gradeIndex(QStringLiteral("E")), -1);
    }

    void directions_data()
    {
        QTest::addColumn<TimedSeries>("series");
        QTest::addColumn<PhaseRecord>("record");
        QTest::addColumn<double>("referenceMedian");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("mbps");
        QTest::addColumn<double>("increase");
        QTest::addColumn<bool>("lossy");

        const TimedSeries loaded = timed(5000, 15000, 80);
        QTest::newRow("never began") << loaded << PhaseRecord{} << 20.0 << "notRun" << "" << -1.0 << -1.0 << -1.0 << false;
        QTest::newRow("10 s download") << loaded << phase(5000, 15000, 15'000'000, 12'500'000) << 20.0 << "judged" << "C" << 10.0
                                       << 12'500'000 * 8.0 / 9'000'000 << 60.0 << false;
        PhaseRecord capped = phase(5000, 6800, 3'000'000, 1'000'000);
        capped.capReached = true;
        QTest::newRow("cap used up after 1800 ms") << loaded << capped << 20.0 << "tooShort" << "" << 1.8 << 10.0 << 60.0 << false;
        QTest::newRow("ended after 1400 ms") << loaded << phase(5000, 6400, 3'000'000, 1'000'000) << 20.0 << "tooShort" << "" << 1.4 << -1.0
                                             << 60.0 << false;
        QTest::newRow("nothing moved") << loaded << phase(5000, 15000, 0, 0) << 20.0 << "loadFailed" << "" << 10.0 << -1.0 << 60.0 << false;
        QTest::newRow("too little after the warm-up") << loaded << phase(5000, 15000, 900'000, 262'143) << 20.0 << "loadTooSmall" << ""
                                                      << 10.0 << 262'143 * 8.0 / 9'000'000 << 60.0 << false;
        QTest::newRow("no reference") << loaded << phase(5000, 15000, 15'000'000, 12'500'000) << -1.0 << "noReference" << "" << 10.0
                                      << 12'500'000 * 8.0 / 9'000'000 << -1.0 << false;
        QTest::newRow("faster under load") << timed(5000, 15000, 15) << phase(5000, 15000, 15'000'000, 12'500'000) << 20.0 << "judged"
                                           << "A+" << 10.0 << 12'500'000 * 8.0 / 9'000'000 << 0.0 << false;

        // 80 samples in the measured window (6000 to 14000 ms).
        const PhaseRecord eightSeconds = phase(5000, 14000, 15'000'000, 12'500'000);
        TimedSeries oneLost = timed(6000, 14000, 80);
        oneLost[7].rttMs = SampleLost;
        TimedSeries twoLost = oneLost;
        twoLost[50].rttMs = SampleLost;
        QTest::newRow("1 of 80 lost") << oneLost << eightSeconds << 20.0 << "judged" << "C" << 9.0 << 12'500'000 * 8.0 / 8'000'000 << 60.0
                                      << false;
        QTest::newRow("2 of 80 lost") << twoLost << eightSeconds << 20.0 << "judged" << "C" << 9.0 << 12'500'000 * 8.0 / 8'000'000 << 60.0
                                      << true;
        TimedSeries twoOf120 = timed(6000, 18000, 80);
        twoOf120[3].rttMs = SampleLost;
        twoOf120[90].rttMs = SampleLost;
        QTest::newRow("2 of 120 lost") << twoOf120 << phase(5000, 18000, 15'000'000, 12'500'000) << 20.0 << "judged" << "C" << 13.0
                                       << 12'500'000 * 8.0 / 12'000'000 << 60.0 << false;

        // 60 samples in the measured window (6000 to 12000 ms).
        const PhaseRecord sixSeconds = phase(5000, 12000, 15'000'000, 12'500'000);
        TimedSeries halfLost = timed(6000, 12000, 80);
        for (int i = 0; i < 30; ++i)
            halfLost[2 * i].rttMs = SampleLost;
        TimedSeries moreThanHalf = halfLost;
        moreThanHalf[1].rttMs = SampleLost;
        QTest::newRow("30 of 60 lost") << halfLost << sixSeconds << 20.0 << "judged" << "C" << 7.0 << 12'500'000 * 8.0 / 6'000'000 << 60.0
                                       << true;
        QTest::newRow("31 of 60 lost") << moreThanHalf << sixSeconds << 20.0 << "lostUnderLoad" << "" << 7.0 << 12'500'000 * 8.0 / 6'000'000
                                       << 60.0 << true;
    }
    void directions()
    {
        QFETCH(TimedSeries, series);
        QFETCH(PhaseRecord, record);
        QFETCH(double, referenceMedian);
        const DirectionResult r = judgeDirection(series, record, referenceMedian < 0 ? LatencyStats{} : restingAt(qint32(referenceMedian)));
        QTEST(r.status, "status");
        QTEST(r.grade, "grade");
        QFETCH(double, seconds);
        QFETCH(double, mbps);
        QFETCH(double, increase);
        QVERIFY2(qFuzzyCompare(r.seconds + 2, seconds + 2), qPrintable(QString::number(r.seconds)));
        QVERIFY2(qFuzzyCompare(r.mbps + 2, mbps + 2), qPrintable(QString::number(r.mbps)));
        QVERIFY2(qFuzzyCompare(r.increaseMs + 2, increase + 2), qPrintable(QString::number(r.increaseMs)));
        QTEST(r.lossy, "lossy");
        QCOMPARE(r.bytes, record.bytes);
        QCOMPARE(r.capReached, record.capReached);
    }

    void verdicts_data()
    {
        QTest::addColumn<int>("downloadIncrease");
        QTest::addColumn<int>("uploadIncrease");
        QTest::addColumn<qint64>("uploadBytes");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("worst");
        QTest::newRow("both C, upload grows more") << 120 << 150 << qint64(8'000'000) << "judged" << "C" << "upload";
        QTest::newRow("both C, equal growth") << 120 << 120 << qint64(8'000'000) << "judged" << "C" << "download";
        QTest::newRow("download B, upload A") << 40 << 10 << qint64(8'000'000) << "judged" << "B" << "download";
        QTest::newRow("download A+, upload F") << 2 << 450 << qint64(8'000'000) << "judged" << "F" << "upload";
        QTest::newRow("upload failed") << 40 << 10 << qint64(0) << "partial" << "B" << "download";
    }
    void verdicts()
    {
        QFETCH(int, downloadIncrease);
        QFETCH(int, uploadIncrease);
        QFETCH(qint64, uploadBytes);
        BufferbloatContext context = finishedRun(downloadIncrease, uploadIncrease);
        context.phases[2].bytes = uploadBytes;
        const QVariantMap map = buildBufferbloatMap(context, QStringLiteral("done"), 23'050);
        QTEST(map.value("verdict").toString(), "verdict");
        QTEST(map.value("grade").toString(), "grade");
        QTEST(map.value("worstDirection").toString(), "worst");
        QCOMPARE(map.value("phase").toString(), QStringLiteral("finishing"));
        QCOMPARE(map.value("phaseSeconds").toDouble(), 0.0);
        QCOMPARE(map.value("phaseElapsedSec").toDouble(), 0.0);
        QCOMPARE(map.value("elapsedSec").toDouble(), 23.05);
        QCOMPARE(map.value("connection").toString(), QStringLiteral("wifi"));
        QCOMPARE(map.value("internetAddress").toString(), QStringLiteral("1.1.1.1"));
        QCOMPARE(map.value("idleStats").toMap().value("medianMs").toDouble(), 20.0);
        const QVariantMap download = map.value("download").toMap();
        QCOMPARE(download.value("status").toString(), QStringLiteral("judged"));
        QCOMPARE(download.value("bytes").toLongLong(), 15'000'000);
        QCOMPARE(download.value("seconds").toDouble(), 10.0);
        QVERIFY(qFuzzyCompare(download.value("mbps").toDouble(), 12'500'000 * 8.0 / 9'000'000));
        QCOMPARE(map.value("chartLatency").toList().size(), 230);
        QCOMPARE(map.value("chartCapacity").toInt(), 230);
        QCOMPARE(map.value("chartSecondsPerPoint").toDouble(), 0.1);
        for (const char *key : {"capDownloadBytes", "capUploadBytes", "plannedSec", "gradeLimitsMs", "server"})
            QVERIFY2(map.contains(QLatin1String(key)), key);
    }

    void chartPhases()
    {
        const QVariantList phases = buildBufferbloatMap(finishedRun(10, 10), QStringLiteral("done"), 23'050).value("chartPhases").toList();
        QCOMPARE(phases.size(), 230);
        const auto codeAt = [&](qint64 ms) { return phases.at(ms / 100).toInt(); };
        QCOMPARE(codeAt(4900), 0);
        QCOMPARE(codeAt(5000), 1);
        QCOMPARE(codeAt(5900), 1);
        QCOMPARE(codeAt(6000), 2);
        QCOMPARE(codeAt(14900), 2);
        QCOMPARE(codeAt(15000), 3);
        QCOMPARE(codeAt(16000), 4);
        QCOMPARE(codeAt(22900), 4);
    }

    void noRepliesAtRest_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("4 answers") << 4 << "noReplies";
        QTest::newRow("5 answers") << 5 << "notJudged";
    }
    void noRepliesAtRest()
    {
        QFETCH(int, answers);
        BufferbloatContext context = finishedRun(0, 0);
        TimedSeries rest = timed(0, 5000, SampleLost);
        for (int i = 0; i < answers; ++i)
            rest[10 * i].rttMs = 20;
        context.series = {rest, timed(0, 5000, SampleLost)};
        context.phases = {phase(0, 5000, 0, 0), PhaseRecord{}, PhaseRecord{}};
        context.noReplies = answers <= 4;
        const QVariantMap map = buildBufferbloatMap(context, QStringLiteral("done"), 5'010);
        QTEST(map.value("verdict").toString(), "verdict");
        QCOMPARE(map.value("grade").toString(), QString());
        QCOMPARE(map.value("worstDirection").toString(), QString());
        QCOMPARE(map.value("download").toMap().value("status").toString(), QStringLiteral("notRun"));
        QCOMPARE(map.value("upload").toMap().value("status").toString(), QStringLiteral("notRun"));
        QCOMPARE(map.value("idleStats").toMap().value("received").toInt(), answers);
    }

    void progressMaps()
    {
        BufferbloatContext context = finishedRun(0, 0);
        context.phase = 0;
        context.reference = -1;
        context.series = {timed(0, 2000, SampleLost), timed(0, 2000, 25)};
        context.phases = {phase(0, -1, 0, 0), PhaseRecord{}, PhaseRecord{}};
        // Target 0 has not answered but target 1 has: it is shown until the reference is chosen.
        QVariantMap map = buildBufferbloatMap(context, QStringLiteral("running"), 2'000);
        QCOMPARE(map.value("internetAddress").toString(), QStringLiteral("8.8.8.8"));
        QCOMPARE(map.value("idleStats").toMap().value("received").toInt(), 20);
        QCOMPARE(map.value("phase").toString(), QStringLiteral("idle"));
        QCOMPARE(map.value("phaseElapsedSec").toDouble(), 2.0);
        QCOMPARE(map.value("phaseSeconds").toDouble(), 5.0);
        // Samples so far plus the rest of the idle phase and both load phases, one point per 100 ms.
        QCOMPARE(map.value("chartCapacity").toInt(), 20 + (3000 + 18000) / 100);
        for (const char *direction : {"download", "upload"}) {
            const QVariantMap d = map.value(QLatin1String(direction)).toMap();
            QCOMPARE(d.value("status").toString(), QString());
            QCOMPARE(d.value("grade").toString(), QString());
        }
        for (const char *key : {"verdict", "grade", "worstDirection"})
            QVERIFY2(!map.contains(QLatin1String(key)), key);

        // A request still in flight holds back itself and every later sample.
        context.series[1][10].rttMs = SamplePending;
        map = buildBufferbloatMap(context, QStringLiteral("running"), 2'000);
        QCOMPARE(map.value("chartLatency").toList().size(), 10);
        QCOMPARE(map.value("idleStats").toMap().value("sent").toInt(), 10);

        // During the download its bytes after the first second are counted so far.
        context = finishedRun(50, 0);
        context.phase = 1;
        context.phases[1] = phase(5000, -1, 4'000'000, 0);
        context.phases[2] = PhaseRecord{};
        context.bytesAtFirstSecond = 1'000'000;
        context.series = {timed(0, 9000, 20), timed(0, 9000, 20)};
        map = buildBufferbloatMap(context, QStringLiteral("running"), 9'000);
        QCOMPARE(map.value("phase").toString(), QStringLiteral("download"));
        QCOMPARE(map.value("phaseElapsedSec").toDouble(), 4.0);
        QVERIFY(qFuzzyCompare(map.value("download").toMap().value("mbps").toDouble(), 3'000'000 * 8.0 / 3'000'000));
        QCOMPARE(map.value("chartCapacity").toInt(), 90 + (6000 + 8000) / 100);

        // Cancelled: figures without a judgement.
        map = buildBufferbloatMap(finishedRun(50, 50), QStringLiteral("cancelled"), 23'000);
        for (const char *key : {"verdict", "grade", "worstDirection"})
            QVERIFY2(!map.contains(QLatin1String(key)), key);
        QCOMPARE(map.value("download").toMap().value("status").toString(), QString());
        QCOMPARE(map.value("download").toMap().value("bytes").toLongLong(), 15'000'000);
    }

    void planMap()
    {
        const QVariantMap plan = bufferbloatPlanMap(QStringLiteral("idle"), QStringLiteral("speed.example"));
        QCOMPARE(plan.value("state").toString(), QStringLiteral("idle"));
        QCOMPARE(plan.value("capDownloadBytes").toLongLong(), 250'000'000);
        QCOMPARE(plan.value("capDownloadBytes").typeId(), QMetaType::LongLong);
        QCOMPARE(plan.value("capUploadBytes").toLongLong(), 80'000'000);
        QCOMPARE(plan.value("plannedSec").toDouble(), 23.0);
        QCOMPARE(plan.value("gradeLimitsMs").toList(), QVariantList({5.0, 30.0, 60.0, 200.0, 400.0}));
        QCOMPARE(plan.value("server").toString(), QStringLiteral("speed.example"));
        QCOMPARE(plan.size(), 6);
    }

    void connectionCost_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<quint32>("cost");
        QTest::addColumn<QString>("answer");
        QTest::newRow("unrestricted") << 0 << 0x1u << "unmetered";
        QTest::newRow("unrestricted and congested") << 0 << 0x20001u << "unmetered";
        QTest::newRow("fixed") << 0 << 0x2u << "metered";
        QTest::newRow("variable") << 0 << 0x4u << "metered";
        QTest::newRow("unrestricted but roaming") << 0 << 0x40001u << "metered";
        QTest::newRow("approaching its limit") << 0 << 0x80001u << "metered";
        QTest::newRow("over its limit") << 0 << 0x10001u << "metered";
        QTest::newRow("unknown cost") << 0 << 0x0u << "unknown";
        QTest::newRow("congested only") << 0 << 0x20000u << "unknown";
        QTest::newRow("cost not readable") << 1 << 0x1u << "unknown";
    }
    void connectionCost()
    {
        QFETCH(int, error);
        QFETCH(quint32, cost);
        QTEST(connectionCostAnswer(error, cost), "answer");
    }
};

QTEST_GUILESS_MAIN(TestBufferbloatJudgement)
#include "tst_bufferbloatjudgement.moc"
