#include "features/booster/FpsMeasurement.h"
#include "features/booster/FrameCapture.h"
#include "features/booster/FrameStatistics.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTest>

#include <cmath>
#include <mutex>

using platform::sim::SimFrameSource;
using Segment = SimFrameSource::Segment;

// The frame-rate measurement: the statistics of frame intervals on exact sequences, what each
// sample does to the figures the page shows (the 20-minute limit among them), and the capture
// thread reading composed frames from the simulated machine on a clock the test moves.
class TestFrameCapture : public QObject
{
    Q_OBJECT

private slots:
    void statistics_data();
    void statistics();
    void samplesChangeTheReadings();
    void measurementEndsAfterTwentyMinutes();
    void captureCountsComposedFrames();
    void captureGivesUpWhenUnsupported_data();
    void captureGivesUpWhenUnsupported();
    void lostDuplicationPausesAndResumes();
    void historyKeepsTheNewestIntervals();
    void twentyMinuteCaptureAt360Hz();
};

namespace {

std::vector<double> repeated(std::initializer_list<std::pair<double, int>> runs)
{
    std::vector<double> intervals;
    for (const auto &[ms, count] : runs)
        intervals.insert(intervals.end(), std::size_t(count), ms);
    return intervals;
}

// Collects the capture's samples as they come, on the capture thread.
struct SampleLog
{
    std::mutex mutex;
    QList<FrameCapture::Sample> samples;
    qsizetype taken = 0;
    QSemaphore arrived;

    FrameCapture::Callback callback()
    {
        return [this](const FrameCapture::Sample &sample) {
            {
                std::lock_guard lock(mutex);
                samples.append(sample);
            }
            arrived.release();
        };
    }
    // The oldest sample not yet taken; the caller has acquired `arrived` for it.
    FrameCapture::Sample next()
    {
        std::lock_guard lock(mutex);
        return samples.at(taken++);
    }
};

// A capture on a held clock: each second of the machine's time brings one sample.
struct HeldCapture
{
    TestMachine &machine;
    SampleLog log;
    FrameCapture capture;

    explicit HeldCapture(TestMachine &m, const SimFrameSource::Script &script)
        : machine(m)
    {
        machine.sim().simClock().setManual(1700000000000, 5000000);
        machine.sim().simFrameSource().setScript(script);
        const quint64 runs = machine.sim().simFrameSource().runs();
        capture.start(log.callback());
        // The run begins on the capture thread: the clock must not move before it has.
        QElapsedTimer waited;
        waited.start();
        while (machine.sim().simFrameSource().runs() == runs && waited.elapsed() < kPatienceMs)
            QThread::msleep(1);
    }
    // Moves the clock one second on and returns that second's sample.
    FrameCapture::Sample second()
    {
        machine.sim().simClock().advance(1000);
        if (!log.arrived.tryAcquire(1, kPatienceMs))
            qFatal("no sample within the patience");
        return log.next();
    }
};

SimFrameSource::Script frames(QList<Segment> segments)
{
    SimFrameSource::Script script;
    script.segments = std::move(segments);
    return script;
}

Segment intervals(QList<double> ms, quint32 accumulated = 1)
{
    Segment s;
    s.kind = Segment::Kind::Intervals;
    s.intervalsMs = std::move(ms);
    s.accumulated = accumulated;
    return s;
}

Segment rate(double hz, double ms)
{
    Segment s;
    s.hz = hz;
    s.ms = ms;
    return s;
}

Segment stretch(Segment::Kind kind, double ms)
{
    Segment s;
    s.kind = kind;
    s.ms = ms;
    return s;
}

} // namespace

void TestFrameCapture::statistics_data()
{
    QTest::addColumn<std::vector<double>>("intervals");
    QTest::addColumn<FrameStatistics>("expected");

    QTest::newRow("nothing") << std::vector<double>{} << FrameStatistics{};
    QTest::newRow("only unusable intervals") << std::vector<double>{0, -5, NAN, INFINITY} << FrameStatistics{};
    // Median of 10, 10, 20, 30 is 15; only intervals above 37.5 would stutter.
    QTest::newRow("even count, median between the middle two")
        << std::vector<double>{30, 10, 20, 10} << FrameStatistics{4, 4000.0 / 70, 1000.0 / 30, 0, false, 15, 0};
    // 2.5 × the median of 10 is 25: exactly 25 is no stutter, 25.5 is.
    QTest::newRow("stutter strictly above 2.5 × median")
        << std::vector<double>{10, 10, 10, 25, 25.5} << FrameStatistics{5, 5000.0 / 80.5, 1000.0 / 25.5, 0, false, 10, 1};
    // floor(0.99 × 100 + 1e-9) = 99: the 1 % low is the largest of 100.
    QTest::newRow("100 intervals: 1% low from sorted[99]")
        << repeated({{10, 98}, {20, 1}, {50, 1}}) << FrameStatistics{100, 100000.0 / 1050, 20, 0, false, 10, 1};
    QTest::newRow("10 intervals: sorted[9]")
        << repeated({{5, 9}, {8, 1}}) << FrameStatistics{10, 10000.0 / 53, 125, 0, false, 5, 0};
    QTest::newRow("999 intervals: no 0.1% low")
        << repeated({{4, 989}, {8, 10}}) << FrameStatistics{999, 999000.0 / 4036, 1000.0 / 8, 0, false, 4, 0};
    // 1000 intervals: sorted[990] for the 1 % low, sorted[999] for the 0.1 % low.
    QTest::newRow("1000 intervals: 0.1% low from sorted[999]")
        << repeated({{4, 990}, {6, 9}, {12, 1}}) << FrameStatistics{1000, 1000000.0 / 4026, 1000.0 / 6, 1000.0 / 12, true, 4, 1};
    QTest::newRow("odd count, order given unsorted")
        << std::vector<double>{7, 3, 5} << FrameStatistics{3, 3000.0 / 15, 1000.0 / 7, 0, false, 5, 0};
}

void TestFrameCapture::statistics()
{
    QFETCH(std::vector<double>, intervals);
    QFETCH(FrameStatistics, expected);
    const FrameStatistics got = computeFrameStatistics(intervals);
    QCOMPARE(got.timedFrames, expected.timedFrames);
    QCOMPARE(got.avgFps, expected.avgFps);
    QCOMPARE(got.low1, expected.low1);
    QCOMPARE(got.low01, expected.low01);
    QCOMPARE(got.low01Available, expected.low01Available);
    QCOMPARE(got.medianFrameMs, expected.medianFrameMs);
    QCOMPARE(got.stutters, expected.stutters);
}

void TestFrameCapture::samplesChangeTheReadings()
{
    FpsMeasurement m;
    QVERIFY(m.start(0));
    QVERIFY(!m.start(10)); // while measuring nothing changes
    const int generation = m.generation();

    // A paused first sample leaves min and max alone but still brings the statistics.
    FrameCapture::Sample paused{1, 0, 120, 144, 100, 140, 90, 0, false, 7, 2};
    auto applied = m.apply(generation, paused, 1000);
    QVERIFY(applied.sampleChanged && !applied.ended);
    QVERIFY(m.readings().paused);
    QCOMPARE(m.readings().sampleMin, 0.0);
    QCOMPARE(m.readings().sampleMax, 0.0);
    QCOMPARE(m.readings().sampleAvg, 140.0);
    QCOMPARE(m.readings().stutters, 2);
    QCOMPARE(m.readings().displayRefreshHz, 144.0);

    // The first measuring sample sets both; later ones widen them.
    m.apply(generation, FrameCapture::Sample{0, 120, 240, 144}, 2000);
    m.apply(generation, FrameCapture::Sample{0, 90, 330, 144}, 3000);
    m.apply(generation, FrameCapture::Sample{0, 130, 3000000000ULL, 144}, 4000);
    QCOMPARE(m.readings().sampleMin, 90.0);
    QCOMPARE(m.readings().sampleMax, 130.0);
    QCOMPARE(m.readings().realFps, 130.0);
    QVERIFY(!m.readings().paused);
    QCOMPARE(m.readings().sampleFrames, 2147483647);

    // A paused sample keeps the live rate.
    m.apply(generation, FrameCapture::Sample{1, 0, 3000000000ULL, 60}, 5000);
    QCOMPARE(m.readings().realFps, 130.0);
    QCOMPARE(m.readings().displayRefreshHz, 60.0);

    // A sample of a stopped run changes nothing.
    QVERIFY(m.stop());
    QVERIFY(!m.readings().measuring);
    QVERIFY(!m.apply(generation, FrameCapture::Sample{0, 10, 1, 60}, 6000).sampleChanged);
    QCOMPARE(m.readings().realFps, 130.0);
    QVERIFY(!m.stop()); // stopping again only moves the generation on

    // Unsupported ends the measurement and keeps the figures.
    QVERIFY(m.start(0));
    m.apply(m.generation(), FrameCapture::Sample{0, 75, 75, 60}, 1000);
    applied = m.apply(m.generation(), FrameCapture::Sample{2}, 2000);
    QVERIFY(applied.unsupportedChanged && applied.ended && !applied.sampleChanged);
    QVERIFY(m.readings().unsupported && !m.readings().measuring);
    QCOMPARE(m.readings().realFps, 75.0);
    QVERIFY(m.start(0));
    QVERIFY(!m.readings().unsupported);
    QCOMPARE(m.readings().realFps, 0.0);
}

void TestFrameCapture::measurementEndsAfterTwentyMinutes()
{
    FpsMeasurement m;
    m.start(500);
    const FrameCapture::Sample sample{0, 60, 60, 60};
    // At exactly 20 minutes the sample still counts and the measurement goes on.
    auto applied = m.apply(m.generation(), sample, 500 + FpsMeasurement::kLimitMs);
    QVERIFY(applied.sampleChanged && !applied.ended);
    QVERIFY(m.readings().measuring);
    // Past it the sample is applied, then the measurement ends.
    applied = m.apply(m.generation(), FrameCapture::Sample{0, 59, 120, 60}, 501 + FpsMeasurement::kLimitMs);
    QVERIFY(applied.sampleChanged && applied.ended);
    QVERIFY(!m.readings().measuring && !m.readings().paused);
    QCOMPARE(m.readings().realFps, 59.0);
}

void TestFrameCapture::captureCountsComposedFrames()
{
    TestMachine machine;
    // Second 1: 100 presents 10 ms apart (the first after the opening gives no interval).
    // Second 2: presents gathering 3 frames 30 ms apart, then one 100 ms later.
    // Second 3: a gap of exactly 1000 ms; second 4: one more present; then nothing changes.
    QList<double> gathered(30, 30.0);
    gathered.append(100);
    HeldCapture held(machine, frames({intervals(QList<double>(100, 10.0)), intervals(gathered, 3), intervals({1000, 10})}));

    FrameCapture::Sample s = held.second();
    QCOMPARE(s.state, 0);
    QCOMPARE(s.frames, 100ULL);
    QCOMPARE(s.fps, 100.0);
    QCOMPARE(s.refreshHz, 60.0); // the display's mode
    QCOMPARE(s.timedFrames, 99);
    QCOMPARE(s.medianFrameMs, 10.0);

    // 30 presents of 3 frames: 90 intervals of 10 ms; the last gathers 3 frames over 100 ms.
    s = held.second();
    QCOMPARE(s.frames, 100ULL + 93);
    QCOMPARE(s.fps, 93.0);
    QCOMPARE(s.timedFrames, 99 + 90 + 3);
    QCOMPARE(s.stutters, 3);

    // A gap of exactly 1000 ms is no interval; its frame still counts.
    s = held.second();
    QCOMPARE(s.frames, 194ULL);
    QCOMPARE(s.timedFrames, 192);
    s = held.second();
    QCOMPARE(s.frames, 195ULL);
    QCOMPARE(s.timedFrames, 193);
    // A desktop where nothing changes: fps 0, the statistics of the history stay.
    s = held.second();
    QCOMPARE(s.state, 0);
    QCOMPARE(s.fps, 0.0);
    QCOMPARE(s.timedFrames, 193);
    held.capture.stop();
}

void TestFrameCapture::captureGivesUpWhenUnsupported_data()
{
    QTest::addColumn<bool>("unsupported");
    QTest::addColumn<int>("failedOpens");
    QTest::addColumn<int>("secondsBeforeGivingUp");
    QTest::newRow("DXGI_ERROR_UNSUPPORTED at once") << true << 0 << 0;
    // Retries after 0.5, 1, 1.5 and 2 s (paused samples at 1 to 5 s); the fifth failure, right
    // after the sample at 5 s, gives up.
    QTest::newRow("five failed opens") << false << 5 << 5;
}

void TestFrameCapture::captureGivesUpWhenUnsupported()
{
    QFETCH(bool, unsupported);
    QFETCH(int, failedOpens);
    QFETCH(int, secondsBeforeGivingUp);
    TestMachine machine;
    SimFrameSource::Script script = frames({rate(60, 100000)});
    script.unsupported = unsupported;
    script.failedOpens = failedOpens;
    HeldCapture held(machine, script);
    for (int i = 0; i < secondsBeforeGivingUp; ++i) {
        machine.sim().simClock().advance(1000);
        QVERIFY(held.log.arrived.tryAcquire(1, kPatienceMs));
        QCOMPARE(held.log.next().state, 1);
    }
    QVERIFY(held.log.arrived.tryAcquire(1, kPatienceMs));
    const FrameCapture::Sample s = held.log.next();
    QCOMPARE(s.state, 2);
    QCOMPARE(s.frames, 0ULL);
    QCOMPARE(s.refreshHz, 0.0);
    held.capture.stop(); // the thread has ended by itself; joining it returns at once
    QVERIFY(!held.log.arrived.tryAcquire(1, 50));
}

void TestFrameCapture::lostDuplicationPausesAndResumes()
{
    TestMachine machine;
    SimFrameSource::Script script = frames({rate(100, 1000), stretch(Segment::Kind::Lost, 2000), rate(100, 100000)});
    script.refreshNumerator = 143856;
    script.refreshDenominator = 1000;
    HeldCapture held(machine, script);
    FrameCapture::Sample s = held.second();
    QCOMPARE(s.state, 0);
    QCOMPARE(s.frames, 100ULL);
    QCOMPARE(s.refreshHz, 143.856);
    // Lost: retried after 250 ms, then 0.5 s, 1 s and 1.5 s later (at 1.25, 1.75, 2.75 and 4.25 s);
    // paused samples meanwhile, nothing counted.
    for (int second = 2; second <= 4; ++second) {
        s = held.second();
        QCOMPARE(s.state, 1);
        QCOMPARE(s.frames, 100ULL);
        QCOMPARE(s.fps, 0.0);
    }
    // Reopened at 4.25 s: the frames from then on, none composed while it was closed.
    s = held.second();
    QCOMPARE(s.state, 0);
    QCOMPARE(s.fps, 75.0);
    QCOMPARE(s.stutters, 0);
    held.capture.stop();
}

void TestFrameCapture::historyKeepsTheNewestIntervals()
{
    TestMachine machine;
    // 4 s at 200 Hz (799 intervals of 5 ms), then 36 s at 1000 Hz: only the 36,000 newest, all of
    // 1 ms, stay in the history.
    Segment slow = rate(200, 4000);
    Segment fast = rate(1000, 36000);
    HeldCapture held(machine, frames({slow, fast}));
    FrameCapture::Sample s;
    for (int i = 0; i < 41; ++i)
        s = held.second();
    QCOMPARE(s.timedFrames, int(FrameCapture::kHistory));
    QCOMPARE(s.medianFrameMs, 1.0);
    QCOMPARE(s.low1, 1000.0);
    held.capture.stop();
}

void TestFrameCapture::twentyMinuteCaptureAt360Hz()
{
    // The measurement as the page sees it, fed by a real capture: it ends once the clock shows
    // more than 20 minutes, with the samples of the whole run behind it.
    TestMachine machine;
    Segment steady = rate(360, 1300000);
    steady.stutterEvery = 500;
    steady.stutterMs = 20;
    HeldCapture held(machine, frames({steady}));
    FpsMeasurement measurement;
    platform::Clock &clock = machine.sim().simClock();
    measurement.start(clock.performanceCounterMs());
    int samples = 0;
    for (;;) {
        const FrameCapture::Sample s = held.second();
        ++samples;
        const auto applied = measurement.apply(measurement.generation(), s, clock.performanceCounterMs());
        if (applied.ended)
            break;
        QVERIFY2(samples < 1300, "the measurement never ended");
    }
    held.capture.stop();
    QCOMPARE(samples, 1201);
    const FpsMeasurement::Readings &r = measurement.readings();
    QVERIFY(!r.measuring);
    QVERIFY(r.low01Available);
    QCOMPARE(r.stutters, int(FrameCapture::kHistory / 500));
    QCOMPARE(std::round(r.low01), 50.0); // the 20 ms stutters
    QVERIFY(std::abs(r.sampleMax - 360) <= 1);
}

QTEST_GUILESS_MAIN(TestFrameCapture)
#include "tst_framecapture.moc"
