#include "features/input/PollingStats.h"

#include <QTest>

// The mouse polling-rate statistics over report timestamps: runs, readiness, average, peak,
// jitter and the snapped rate.
class TestPollingStats : public QObject
{
    Q_OBJECT

private slots:
    void runs_data();
    void runs();
    void steadyMouse_data();
    void steadyMouse();
    void jitterLeavesOutliers();
    void snapping_data();
    void snapping();
    void fullHistory();
    void historyKeepsItsNewest();
};

namespace {

// `count` timestamps `stepMs` apart from `startMs`.
QList<double> steady(int count, double stepMs, double startMs = 0)
{
    QList<double> times;
    for (int i = 0; i < count; ++i)
        times << startMs + i * stepMs;
    return times;
}

} // namespace

void TestPollingStats::runs_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<uint>("samples");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<double>("totalMs");
    QTest::addColumn<bool>("ready");

    QTest::newRow("no report") << QList<double>{} << 0u << 0 << 0.0 << false;
    QTest::newRow("a single report") << QList<double>{5} << 0u << 0 << 0.0 << false;
    QTest::newRow("reports all more than 50 ms apart") << QList<double>{0, 51, 102, 200} << 0u << 0 << 0.0 << false;
    QTest::newRow("exactly 50 ms apart is one run") << QList<double>{0, 50} << 2u << 1 << 50.0 << false;
    QTest::newRow("50.001 ms apart is not") << QList<double>{0, 50.001} << 0u << 0 << 0.0 << false;
    QTest::newRow("an earlier timestamp ends the run") << QList<double>{0, 1, 2, 1.5, 2.5} << 5u << 3 << 3.0 << false;
    QTest::newRow("a gap splits two runs") << QList<double>{0, 10, 20, 100, 110} << 5u << 3 << 30.0 << false;
    QTest::newRow("100 intervals over 1000 ms are ready") << steady(101, 10) << 101u << 100 << 1000.0 << true;
    QTest::newRow("99 intervals are not") << steady(100, 1000.0 / 99) << 100u << 99 << 1000.0 << false;
    QTest::newRow("999.9 ms is not") << steady(101, 9.999) << 101u << 100 << 999.9 << false;
}

void TestPollingStats::runs()
{
    QFETCH(QList<double>, times);
    const PollingStats stats = computePollingStats(times);
    QFETCH(uint, samples);
    QFETCH(double, totalMs);
    QCOMPARE(stats.samples, samples);
    QTEST(stats.intervals, "intervals");
    QVERIFY2(qAbs(stats.totalMs - totalMs) < 1e-6, qPrintable(QString::number(stats.totalMs)));
    QTEST(stats.ready, "ready");
    const double progress = std::min({1.0, stats.totalMs / 1000.0, stats.intervals / 100.0});
    QCOMPARE(progress >= 1.0, stats.ready);
}

void TestPollingStats::steadyMouse_data()
{
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("rate");

    QTest::newRow("1000 Hz for two seconds") << 1000.0 << 2.0 << true << 1000;
    QTest::newRow("1000 Hz for exactly one second") << 1000.0 << 0.999 << false << 0;
    QTest::newRow("125 Hz for three seconds") << 125.0 << 3.0 << true << 125;
    QTest::newRow("8000 Hz for two seconds") << 8000.0 << 2.0 << true << 8000;
}

void TestPollingStats::steadyMouse()
{
    QFETCH(double, hz);
    QFETCH(double, seconds);
    const PollingStats stats = computePollingStats(steady(int(seconds * hz) + 1, 1000.0 / hz));
    QTEST(stats.ready, "ready");
    QVERIFY(qAbs(stats.averageHz - hz) < hz * 0.001);
    QVERIFY(qAbs(stats.peakHz - hz) < hz * 0.001);
    QVERIFY(stats.jitterMs < 1e-6);
    const int rate = stats.ready ? snapPollingRate(stats.peakHz) : 0;
    QTEST(rate, "rate");
}

void TestPollingStats::jitterLeavesOutliers()
{
    // 1 ms reports with one 20 ms hiccup: the hiccup is more than three medians and is left out.
    QList<double> times = steady(500, 1);
    for (double &t : times) {
        if (t >= 250)
            t += 19;
    }
    QCOMPARE(computePollingStats(times).jitterMs, 0.0);
    // Alternating 0.5 and 1.5 ms: every interval is an inlier and the spread is 0.5 ms.
    QList<double> alternating{0};
    for (int i = 1; i <= 400; ++i)
        alternating << alternating.last() + (i % 2 ? 0.5 : 1.5);
    QVERIFY(qAbs(computePollingStats(alternating).jitterMs - 0.5) < 1e-9);
    // A run shorter than 500 ms has no peak; the average still counts.
    const PollingStats short_ = computePollingStats(steady(200, 2));
    QCOMPARE(short_.peakHz, 0.0);
    QVERIFY(qAbs(short_.averageHz - 500) < 1e-6);
}

void TestPollingStats::snapping_data()
{
    QTest::addColumn<double>("hz");
    QTest::addColumn<int>("snapped");
    QTest::newRow("nothing") << 0.0 << 0;
    QTest::newRow("negative") << -5.0 << 0;
    QTest::newRow("80 Hz") << 80.0 << 0;
    QTest::newRow("125 Hz") << 125.0 << 125;
    QTest::newRow("700 Hz") << 700.0 << 500;
    QTest::newRow("710 Hz") << 710.0 << 1000;
    QTest::newRow("7900 Hz") << 7900.0 << 8000;
    QTest::newRow("12000 Hz") << 12000.0 << 0;
}

void TestPollingStats::snapping()
{
    QFETCH(double, hz);
    QTEST(snapPollingRate(hz), "snapped");
}

void TestPollingStats::fullHistory()
{
    // The longest list a device keeps, 160 s at 1000 Hz in 20 s stretches with pauses between.
    QList<double> times;
    times.reserve(160000);
    double t = 0;
    while (times.size() < 160000) {
        for (int i = 0; i < 20000 && times.size() < 160000; ++i)
            times << (t += 1.0);
        t += 500;
    }
    const PollingStats stats = computePollingStats(times);
    QCOMPARE(stats.samples, 160000u);
    QCOMPARE(stats.intervals, 160000 - 8);
    QVERIFY(stats.ready);
    QVERIFY(qAbs(stats.averageHz - 1000) < 1e-6);
    QVERIFY(qAbs(stats.peakHz - 1000) < 1e-6);
    QCOMPARE(snapPollingRate(stats.peakHz), 1000);
}

void TestPollingStats::historyKeepsItsNewest()
{
    QList<double> times;
    for (int i = 0; i < 159999; ++i)
        appendPollingTimestamp(times, i);
    QCOMPARE(times.size(), 159999);
    appendPollingTimestamp(times, 159999);
    QCOMPARE(times.size(), 80000);
    QCOMPARE(times.first(), 80000.0);
    QCOMPARE(times.last(), 159999.0);
}

QTEST_APPLESS_MAIN(TestPollingStats)
#include "tst_pollingstats.moc"
