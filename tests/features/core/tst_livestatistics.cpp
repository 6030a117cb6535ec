#include "features/core/Backend.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/StatsTestAccess.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QSignalSpy>
#include <QTest>

// The live statistics and the health score, sampled from the simulated machine's counters,
// which the tests fix.
class TestLiveStatistics : public QObject
{
    Q_OBJECT

private slots:
    void health_data();
    void health();
    void cpuFractionIsClamped_data();
    void cpuFractionIsClamped();
    void firstSamplesAndTooltip();
    void emitsOnlyWhenRoundedValuesChange();
    void healthEmitsOnlyAtTwoDecimals();
    void ownProcessFigures();
    void failingCallsKeepTheFigures();
    void sleepGap_data();
    void sleepGap();
    void cadenceFollowsTheWindow();
    void hostFiguresAreMeasured();
};

namespace {

constexpr quint64 kGiB = 1073741824;

// System times whose next sample gives the busy fraction: 1000 units pass, idle of them idle.
platform::SystemTimes nextTimes(const platform::SystemTimes &previous, quint64 idle, quint64 total = 1000)
{
    return {previous.idle + idle, previous.kernel + total / 2, previous.user + total - total / 2};
}

platform::MemoryStatus memory(double usedGb, double totalGb, quint32 load)
{
    const quint64 total = quint64(totalGb * kGiB);
    return {load, total, total - quint64(usedGb * kGiB)};
}

// Fixes every counter of the machine; returns the system times set.
platform::SystemTimes fixCounters(TestMachine &machine, const platform::MemoryStatus &memory, quint64 privateBytes)
{
    auto &counters = machine.sim().simCounters();
    const platform::SystemTimes times{1000, 2000, 1000};
    counters.fakeSystemTimes(times);
    counters.fakeMemoryStatus(memory);
    counters.fakeProcessTimes(0);
    counters.fakeProcessPrivateBytes(privateBytes);
    return times;
}

struct Figures
{
    double cpu = -1; // -1: not sampled
    double ramLoad = -1; // -1: no memory figure
    double gpu = -1;
    double latency = -1;
};

} // namespace

Q_DECLARE_METATYPE(Figures)

void TestLiveStatistics::health_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<double>("expected");
    QTest::newRow("no figure") << Figures{} << 0.0;
    QTest::newRow("only CPU, 25 % busy") << Figures{0.25} << 0.75;
    QTest::newRow("CPU and memory at half, 75 °C, 30 ms") << Figures{0.5, 0.5, 75, 30} << 0.54;
    QTest::newRow("only memory, 40 % in use") << Figures{-1, 0.4} << 0.6;
    QTest::newRow("CPU fully busy") << Figures{1.0} << 0.0;
    QTest::newRow("GPU just below 70 °C") << Figures{-1, -1, 69.9} << 1.0;
    QTest::newRow("GPU at 70 °C") << Figures{-1, -1, 70} << 0.5;
    QTest::newRow("GPU just below 85 °C") << Figures{-1, -1, 84.9} << 0.5;
    QTest::newRow("GPU at 85 °C") << Figures{-1, -1, 85} << 0.2;
    QTest::newRow("latency just below 20 ms") << Figures{-1, -1, -1, 19.9} << 1.0;
    QTest::newRow("latency at 20 ms") << Figures{-1, -1, -1, 20} << 0.7;
    QTest::newRow("latency just below 50 ms") << Figures{-1, -1, -1, 49.9} << 0.7;
    QTest::newRow("latency at 50 ms") << Figures{-1, -1, -1, 50} << 0.4;
    QTest::newRow("idle CPU, hot GPU, slow network") << Figures{0.0, -1, 90, 120} << (0.3 + 0.04 + 0.08) / 0.7;
}

void TestLiveStatistics::health()
{
    QFETCH(Figures, figures);
    QFETCH(double, expected);
    TestMachine machine;
    Backend backend;
    // Fixed figures: the start-up samples must not add the host's own.
    *BackendTestAccess::flag(backend, QStringLiteral("cpuSampleValid")) = figures.cpu >= 0;
    *BackendTestAccess::figure(backend, QStringLiteral("cpuUsage")) = std::max(figures.cpu, 0.0);
    *BackendTestAccess::figure(backend, QStringLiteral("ramTotalGb")) = figures.ramLoad >= 0 ? 16.0 : 0.0;
    *BackendTestAccess::figure(backend, QStringLiteral("ramUsage")) = std::max(figures.ramLoad, 0.0);
    *BackendTestAccess::flag(backend, QStringLiteral("gpuTempAvailable")) = figures.gpu >= 0;
    *BackendTestAccess::figure(backend, QStringLiteral("gpuTemp")) = std::max(figures.gpu, 0.0);
    *BackendTestAccess::flag(backend, QStringLiteral("latencyAvailable")) = figures.latency >= 0;
    *BackendTestAccess::figure(backend, QStringLiteral("networkLatency")) = std::max(figures.latency, 0.0);
    QVERIFY(qAbs(backend.computeSystemHealth() - expected) < 1e-9);

    BackendTestAccess::publishStats(backend);
    QCOMPARE(backend.systemHealth(), std::round(expected * 100) / 100);
}

void TestLiveStatistics::cpuFractionIsClamped_data()
{
    QTest::addColumn<qint64>("idleDelta");
    QTest::addColumn<double>("expected");
    QTest::newRow("computed as 1.2") << qint64(-200) << 1.0;
    QTest::newRow("computed as -0.5") << qint64(1500) << 0.0;
    QTest::newRow("30 % busy") << qint64(700) << 0.3;
}

void TestLiveStatistics::cpuFractionIsClamped()
{
    QFETCH(qint64, idleDelta);
    QFETCH(double, expected);
    TestMachine machine;
    auto &counters = machine.sim().simCounters();
    const platform::SystemTimes first{100000, 300000, 100000};
    counters.fakeSystemTimes(first);
    Backend backend; // primes the CPU counters
    counters.fakeSystemTimes(platform::SystemTimes{quint64(qint64(first.idle) + idleDelta), first.kernel + 500, first.user + 500});
    BackendTestAccess::sampleStats(backend);
    QVERIFY(backend.cpuSampleValid());
    QVERIFY(qAbs(backend.cpuUsage() - expected) < 1e-9);
}

void TestLiveStatistics::firstSamplesAndTooltip()
{
    TestMachine machine;
    auto &counters = machine.sim().simCounters();
    fixCounters(machine, memory(7.94, 16, 50), 0);
    // The constructor's priming sample fails: the first real one only primes.
    machine.sim().faults().add({QStringLiteral("counters"), QStringLiteral("systemTimes"), {}, 5, 0, 0, {}, {}, 1});
    Backend backend;
    QSignalSpy tooltips(&backend, &Backend::trayTooltipUpdated);

    platform::SystemTimes times{1000, 2000, 1000};
    counters.fakeSystemTimes(times);
    BackendTestAccess::sampleStats(backend);
    QVERIFY(!backend.cpuSampleValid());
    QCOMPARE(backend.trayTooltipText(), QStringLiteral("Pacefire"));

    times = nextTimes(times, 750);
    counters.fakeSystemTimes(times);
    BackendTestAccess::sampleStats(backend);
    QVERIFY(backend.cpuSampleValid());
    QCOMPARE(backend.trayTooltipText(), QStringLiteral("Pacefire\nCPU: 25% | RAM: 7.9/16.0 GB"));
    QCOMPARE(tooltips.count(), 2);
    QCOMPARE(tooltips.last().first().toString(), backend.trayTooltipText());
}

void TestLiveStatistics::emitsOnlyWhenRoundedValuesChange()
{
    TestMachine machine;
    auto &counters = machine.sim().simCounters();
    platform::SystemTimes times = fixCounters(machine, memory(7.94, 16, 50), 100 * 1048576);
    Backend backend;
    times = nextTimes(times, 600);
    counters.fakeSystemTimes(times);
    BackendTestAccess::sampleStats(backend);
    QSignalSpy updated(&backend, &Backend::statsUpdated);
    QSignalSpy tooltips(&backend, &Backend::trayTooltipUpdated);

    // The same rounded figures: nothing to redraw.
    times = nextTimes(times, 601);
    counters.fakeSystemTimes(times);
    counters.fakeMemoryStatus(memory(7.91, 16, 50));
    BackendTestAccess::sampleStats(backend);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(tooltips.count(), 0);

    // 7.94 to 7.96 GiB shows as 7.9 to 8.0.
    times = nextTimes(times, 601);
    counters.fakeSystemTimes(times);
    counters.fakeMemoryStatus(memory(7.96, 16, 50));
    BackendTestAccess::sampleStats(backend);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(tooltips.count(), 1);
    QVERIFY(qAbs(backend.ramUsedGb() - 7.96) < 1e-6);
}

void TestLiveStatistics::healthEmitsOnlyAtTwoDecimals()
{
    TestMachine machine;
    Backend backend;
    *BackendTestAccess::flag(backend, QStringLiteral("cpuSampleValid")) = true;
    *BackendTestAccess::figure(backend, QStringLiteral("cpuUsage")) = 0.246; // health 0.754
    BackendTestAccess::publishStats(backend);
    QCOMPARE(backend.systemHealth(), 0.75);
    QSignalSpy changed(&backend, &Backend::systemHealthChanged);

    *BackendTestAccess::figure(backend, QStringLiteral("cpuUsage")) = 0.251; // health 0.749
    BackendTestAccess::publishStats(backend);
    QCOMPARE(changed.count(), 0);

    *BackendTestAccess::figure(backend, QStringLiteral("cpuUsage")) = 0.256; // health 0.744
    BackendTestAccess::publishStats(backend);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(backend.systemHealth(), 0.74);
}

void TestLiveStatistics::ownProcessFigures()
{
    TestMachine machine;
    machine.sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch(), 5000000);
    auto &counters = machine.sim().simCounters();
    counters.fakeActiveProcessorCount(4);
    counters.fakeProcessTimes(10000000);
    counters.fakeProcessPrivateBytes(150 * 1048576);
    Backend backend;

    // 0.8 s of CPU in 4 s on four processors.
    machine.sim().simClock().advance(4000);
    counters.fakeProcessTimes(10000000 + 8000000);
    BackendTestAccess::sampleStats(backend);
    QCOMPARE(backend.selfCpuPercent(), 5.0);
    QCOMPARE(backend.selfMemoryMb(), 150.0);

    // More than all processors' time (a clock that moved oddly) is shown as 100 %.
    machine.sim().simClock().advance(1000);
    counters.fakeProcessTimes(10000000 + 8000000 + 80000000);
    BackendTestAccess::sampleStats(backend);
    QCOMPARE(backend.selfCpuPercent(), 100.0);
}

void TestLiveStatistics::failingCallsKeepTheFigures()
{
    TestMachine machine;
    auto &counters = machine.sim().simCounters();
    platform::SystemTimes times = fixCounters(machine, memory(4, 16, 25), 64 * 1048576);
    Backend backend;
    times = nextTimes(times, 900);
    counters.fakeSystemTimes(times);
    BackendTestAccess::sampleStats(backend);
    QVERIFY(qAbs(backend.cpuUsage() - 0.1) < 1e-9);

    for (const char *op : {"systemTimes", "memoryStatus", "processPrivateBytes"})
        machine.sim().faults().add({QStringLiteral("counters"), QString::fromLatin1(op), {}, 5, 0, 0, {}, {}, -1});
    counters.fakeSystemTimes(nextTimes(times, 100));
    counters.fakeMemoryStatus(memory(12, 16, 75));
    counters.fakeProcessPrivateBytes(512 * 1048576);
    BackendTestAccess::sampleStats(backend);
    QVERIFY(qAbs(backend.cpuUsage() - 0.1) < 1e-9);
    QCOMPARE(backend.ramUsage(), 0.25);
    QCOMPARE(backend.ramUsedGb(), 4.0);
    QCOMPARE(backend.selfMemoryMb(), 64.0);
}

void TestLiveStatistics::sleepGap_data()
{
    QTest::addColumn<qint64>("gap");
    QTest::addColumn<bool>("slept");
    // The idle interval of 15000 ms plus two minutes.
    QTest::newRow("exactly 135000 ms") << qint64(135000) << false;
    QTest::newRow("1 ms longer") << qint64(135001) << true;
    QTest::newRow("the clock set back as far") << qint64(-135001) << true;
}

void TestLiveStatistics::sleepGap()
{
    QFETCH(qint64, gap);
    QFETCH(bool, slept);
    TestMachine machine;
    machine.sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch(), 1000000);
    Backend backend;
    QCOMPARE(StatsTestAccess::statsTimer(backend)->interval(), 15000);
    BackendTestAccess::sampleStats(backend);
    machine.sim().simClock().advance(gap);
    BackendTestAccess::sampleStats(backend);
    QCOMPARE(StatsTestAccess::nvml(backend, 0).resetRequested.load(), slept);
    QCOMPARE(StatsTestAccess::nvml(backend, 1).resetRequested.load(), slept);
}

void TestLiveStatistics::cadenceFollowsTheWindow()
{
    TestMachine machine;
    Backend backend;
    const QTimer *stats = StatsTestAccess::statsTimer(backend);
    const QTimer *slowProbe = StatsTestAccess::slowProbeTimer(backend);
    QSignalSpy changed(&backend, &Backend::uiActiveChanged);
    QVERIFY(stats->isActive());
    QVERIFY(!slowProbe->isActive());

    backend.setUiActive(true);
    QCOMPARE(stats->interval(), 4000);
    QVERIFY(slowProbe->isActive());
    backend.setUiActive(true);
    QCOMPARE(changed.count(), 1);

    // An optimization still needs fresh readings while the window is hidden.
    *BackendTestAccess::flag(backend, QStringLiteral("isOptimizing")) = true;
    backend.setUiActive(false);
    QCOMPARE(stats->interval(), 15000);
    QVERIFY(slowProbe->isActive());

    backend.setUiActive(true);
    *BackendTestAccess::flag(backend, QStringLiteral("isOptimizing")) = false;
    backend.setUiActive(false);
    QVERIFY(!slowProbe->isActive());
    QVERIFY(stats->isActive());
    QCOMPARE(changed.count(), 4);
}

QTEST_GUILESS_MAIN(TestLiveStatistics)

// The counters of this very machine, read as the program reads them: every figure is measured
// and the service publishes it.
void TestLiveStatistics::hostFiguresAreMeasured()
{
    TestMachine machine;
    auto &counters = machine.sim().simCounters();
    platform::SystemTimes times;
    QVERIFY(counters.systemTimes(&times));
    QVERIFY(times.kernel + times.user > 0);
    QVERIFY(times.kernel >= times.idle);
    platform::MemoryStatus status;
    QVERIFY(counters.memoryStatus(&status));
    QVERIFY(status.totalPhys > 0);
    QVERIFY(status.availPhys > 0 && status.availPhys <= status.totalPhys);
    QVERIFY(status.memoryLoad <= 100);
    quint64 privateBytes = 0;
    QVERIFY(counters.processPrivateBytes(&privateBytes));
    QVERIFY(privateBytes > 0);
    QVERIFY(counters.activeProcessorCount() > 0);

    Backend backend;
    // The processor's times advance with the clock tick: sample until two samples differ.
    QTRY_VERIFY_WITH_TIMEOUT((BackendTestAccess::sampleStats(backend), backend.cpuSampleValid()), kPatienceMs);
    QVERIFY(backend.cpuUsage() >= 0 && backend.cpuUsage() <= 1);
    QVERIFY(backend.ramTotalGb() > 0);
    QVERIFY(backend.ramUsedGb() > 0 && backend.ramUsedGb() <= backend.ramTotalGb());
    QVERIFY(backend.ramUsage() > 0);
    QVERIFY(backend.selfMemoryMb() > 0);
    QVERIFY(backend.systemHealth() > 0);
    QVERIFY(backend.trayTooltipText().startsWith(QStringLiteral("Pacefire\nCPU: ")));
}

#include "tst_livestatistics.moc"
