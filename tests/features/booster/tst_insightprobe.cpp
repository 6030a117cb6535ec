// Session insights: the NVIDIA readings through the stand-in library in its variants, the
// measurement probe on the simulated machine (CPU baseline, memory, on-screen test, another
// maker's GPU, the process snapshot), and the probes of a session: one at a time, a late result
// of an older session dropped, the closing probe that unloads the library.
#include "features/booster/InsightProbe.h"
#include "features/booster/SessionInsightProbes.h"
#include "features/core/NvmlSessions.h"
#include "platform/Graphics.h"
#include "platform/Machine.h"
#include "platform/sim/SimGraphics.h"
#include "tests/support/FakeNvmlLibrary.h"
#include "tests/support/Patience.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

using PlaybookTestSupport::fault;

class TestInsightProbe : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void gameGpuOnly();
    void olderDriverEntryPoints();
    void libraryLookup();
    void emptyReadingsBackOff();
    void firstProbeSetsTheCpuBaseline();
    void gpuReadOnlyWhileOnScreen();
    void anotherMakersGpu();
    void processSnapshot();
    void probesOfOneSession();
    void lateResultOfAnOlderSessionIsDropped();
    void closingProbeWaitsForTheProbeInFlight();
};

namespace {

const QString kSystemNvml = QStringLiteral("C:\\Windows\\System32\\nvml.dll");
const QString kNvsmiNvml = QStringLiteral("C:\\Program Files\\NVIDIA Corporation\\NVSMI\\nvml.dll");
constexpr quint64 kTick = 50000000;

struct Device
{
    unsigned int temperature;
    int utilization;
    qint64 reasons;
};

void configure(FakeNvmlLibrary &fake, const QList<Device> &devices)
{
    QList<unsigned int> temperatures;
    for (const Device &d : devices)
        temperatures.append(d.temperature);
    fake.configure(temperatures);
    for (int i = 0; i < devices.size(); ++i)
        fake.configureDevice(i, devices.at(i).utilization, devices.at(i).reasons);
}

// A window of the process in front of the desktop.
void showInFront(TestMachine &machine, quint32 pid, const ScreenRect &rect = {100, 100, 900, 700})
{
    WindowInfo window;
    window.processId = pid;
    window.visible = true;
    window.rect = rect;
    machine.sim().simDesktop().setForegroundWindow(machine.sim().simDesktop().addWindow(window));
}

} // namespace

void TestInsightProbe::readings_data()
{
    QTest::addColumn<QList<Device>>("devices");
    QTest::addColumn<int>("gpu");
    QTest::addColumn<int>("temperature");
    QTest::addColumn<qint64>("reasons"); // -1: not valid
    QTest::newRow("two GPUs: the busier with its reasons") << QList<Device>{{60, 40, 0x1}, {70, 95, 0x20}} << 95 << 70 << qint64(0x20);
    QTest::newRow("0 and 130 °C ignored, 129 taken") << QList<Device>{{0, -1, -1}, {130, -1, -1}, {129, -1, -1}} << -1 << 129
                                                     << qint64(-1);
    QTest::newRow("utilisation 101 ignored; reasons of that device") << QList<Device>{{50, 101, 0x4}} << -1 << 50 << qint64(0x4);
    QTest::newRow("reasons that fail are not taken") << QList<Device>{{50, 30, -1}, {55, 20, 0x80}} << 30 << 55 << qint64(-1);
    QTest::newRow("only reasons readable") << QList<Device>{{0, -1, 0x84}} << -1 << -1 << qint64(0x84);
    QList<Device> seventeen(16, Device{40, 10, 0});
    seventeen.append(Device{90, 99, 0x40});
    QTest::newRow("17 devices: the first 16") << seventeen << 10 << 40 << qint64(0);
}

void TestInsightProbe::readings()
{
    QFETCH(QList<Device>, devices);
    QFETCH(int, gpu);
    QFETCH(int, temperature);
    QFETCH(qint64, reasons);
    TestMachine machine;
    FakeNvmlLibrary fake(FAKE_NVML);
    configure(fake, devices);
    QVERIFY(FakeNvmlLibrary::place(machine, kSystemNvml, FAKE_NVML));
    NvmlSessions state;
    const NvmlGpuReading reading = state.insight.readGpu(1234, false, kTick);
    QCOMPARE(reading.gpuPercent, gpu);
    QCOMPARE(reading.gpuTemperature, temperature);
    QCOMPARE(reading.clockReasonsValid, reasons >= 0);
    QCOMPARE(qint64(reading.clockReasons), std::max<qint64>(reasons, 0));
    QCOMPARE(state.insight.failures, 0);
}

void TestInsightProbe::gameGpuOnly()
{
    TestMachine machine;
    FakeNvmlLibrary fake(FAKE_NVML);
    fake.configure({65, 72});
    fake.configureDevice(0, 30, 0x20, {77, 1234});
    fake.configureDevice(1, 90, 0x4, {55});
    QVERIFY(FakeNvmlLibrary::place(machine, kSystemNvml, FAKE_NVML));
    NvmlSessions state;
    // Only the device that renders the game counts; the reasons stay the busiest device's.
    NvmlGpuReading reading = state.insight.readGpu(1234, true, kTick);
    QCOMPARE(reading.gpuPercent, 30);
    QCOMPARE(reading.clockReasons, quint64(0x4));
    QCOMPARE(reading.gpuTemperature, 72);
    QCOMPARE(state.insight.readGpu(1234, false, kTick).gpuPercent, 90);
    // A game no NVIDIA device renders: no utilisation, the temperature still read.
    reading = state.insight.readGpu(4321, true, kTick);
    QCOMPARE(reading.gpuPercent, -1);
    QCOMPARE(reading.gpuTemperature, 72);
    // A device with more than 256 graphics processes counts as not rendering the game.
    fake.configureDevice(0, 30, 0x20, {1234}, 300);
    QCOMPARE(state.insight.readGpu(1234, true, kTick).gpuPercent, -1);
}

void TestInsightProbe::olderDriverEntryPoints()
{
    TestMachine machine;
    FakeNvmlLibrary fake(FAKE_NVML_LEGACY);
    fake.configure({61});
    // The game is the fourth record: found only when the 16-byte records are stepped right.
    fake.configureDevice(0, 45, 0x60, {11, 12, 13, 1234});
    QVERIFY(FakeNvmlLibrary::place(machine, kSystemNvml, FAKE_NVML_LEGACY));
    NvmlSessions state;
    const NvmlGpuReading reading = state.insight.readGpu(1234, true, kTick);
    QCOMPARE(state.insight.processRecordSize, 16);
    QCOMPARE(reading.gpuPercent, 45);
    QVERIFY(reading.clockReasonsValid);
    QCOMPARE(reading.clockReasons, quint64(0x60));
}

void TestInsightProbe::libraryLookup()
{
    {
        // Only in the NVIDIA folder of Program Files.
        TestMachine machine;
        FakeNvmlLibrary fake(FAKE_NVML);
        configure(fake, {{55, 20, 0}});
        QVERIFY(FakeNvmlLibrary::place(machine, kNvsmiNvml, FAKE_NVML));
        NvmlSessions state;
        QCOMPARE(state.insight.readGpu(0, false, kTick).gpuTemperature, 55);
    }
    {
        // Without its temperature call the library is given up until a reset.
        TestMachine machine;
        FakeNvmlLibrary fake(FAKE_NVML_NOTEMPERATURE);
        configure(fake, {{55, 20, 0}});
        QVERIFY(FakeNvmlLibrary::place(machine, kSystemNvml, FAKE_NVML_NOTEMPERATURE));
        NvmlSessions state;
        QCOMPARE(state.insight.readGpu(0, false, kTick).gpuPercent, -1);
        QVERIFY(state.insight.unavailable);
        QCOMPARE(state.insight.readGpu(0, false, kTick + 600000).gpuPercent, -1);
        QCOMPARE(fake.calls("init"), 0);
        state.insight.resetRequested = true;
        state.insight.applyResetRequest();
        QVERIFY(!state.insight.unavailable);
    }
}

void TestInsightProbe::emptyReadingsBackOff()
{
    TestMachine machine;
    FakeNvmlLibrary fake(FAKE_NVML);
    configure(fake, {{0, -1, -1}});
    QVERIFY(FakeNvmlLibrary::place(machine, kSystemNvml, FAKE_NVML));
    NvmlSessions state;
    state.insight.readGpu(0, false, kTick);
    state.insight.readGpu(0, false, kTick);
    QVERIFY(state.insight.initialised);
    state.insight.readGpu(0, false, kTick);
    // The third reading in a row without a value unloads the library for five minutes.
    QVERIFY(!state.insight.initialised);
    QCOMPARE(fake.calls("shutdown"), 1);
    state.insight.readGpu(0, false, kTick + 299999);
    QCOMPARE(fake.calls("init"), 1);
    state.insight.readGpu(0, false, kTick + 300000);
    QCOMPARE(fake.calls("init"), 2);
    // The closing probe unloads it; the next session loads it again at once.
    releaseInsightProbe(state);
    QVERIFY(!state.insight.initialised);
    configure(fake, {{60, 50, 0}});
    QCOMPARE(state.insight.readGpu(0, false, kTick + 300001).gpuPercent, 50);
    QCOMPARE(fake.calls("init"), 1);
}

void TestInsightProbe::firstProbeSetsTheCpuBaseline()
{
    TestMachine machine;
    auto &counters = machine.sim().simCounters();
    counters.fakeSystemTimes(SystemTimes{1000, 3000, 1000});
    counters.fakeMemoryStatus(MemoryStatus{63, 16ull << 30, 6ull << 30});
    NvmlSessions state;
    InsightProbeResult first = runInsightProbe(state, false, true, 7, 0);
    QCOMPARE(first.sessionId, 7);
    QCOMPARE(first.cpuPercent, -1);
    QCOMPARE(first.memoryLoadPercent, 63);
    QVERIFY(!first.gameOnScreen);
    QVERIFY(!first.processesSampled);
    // 2000 busy units, of which 500 idle: 75 %.
    counters.fakeSystemTimes(SystemTimes{1500, 4000, 2000});
    QCOMPARE(runInsightProbe(state, false, false, 7, 0).cpuPercent, 75);
    // Times that went backwards give no reading, but a new baseline.
    counters.fakeSystemTimes(SystemTimes{100, 200, 100});
    QCOMPARE(runInsightProbe(state, false, false, 7, 0).cpuPercent, -1);
    counters.fakeSystemTimes(SystemTimes{200, 400, 200});
    QCOMPARE(runInsightProbe(state, false, false, 7, 0).cpuPercent, 67);
}

void TestInsightProbe::gpuReadOnlyWhileOnScreen()
{
    TestMachine machine;
    FakeNvmlLibrary fake(FAKE_NVML);
    configure(fake, {{70, 88, 0x20}});
    QVERIFY(FakeNvmlLibrary::place(machine, kSystemNvml, FAKE_NVML));
    const quint32 game = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\cs2.exe"));
    NvmlSessions state;
    InsightProbeResult result = runInsightProbe(state, false, true, 1, game);
    QVERIFY(!result.gameOnScreen);
    QCOMPARE(result.gpuPercent, -1);
    QCOMPARE(fake.calls("handle"), 0);

    // A borderless window covering its monitor counts while another window has the focus.
    WindowInfo borderless;
    borderless.processId = game;
    borderless.visible = true;
    borderless.rect = {0, 0, 1920, 1080};
    machine.sim().simDesktop().addWindow(borderless);
    showInFront(machine, machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Apps\\discord.exe")));
    result = runInsightProbe(state, false, false, 1, game);
    QVERIFY(result.gameOnScreen);
    QCOMPARE(result.gpuPercent, 88);
    QCOMPARE(result.gpuTemperature, 70);
    QCOMPARE(result.clockReasons, quint64(0x20));
}

void TestInsightProbe::anotherMakersGpu()
{
    TestMachine machine;
    // The default NVIDIA card beside an integrated Intel GPU.
    QList<platform::GpuAdapterDesc> present;
    QVERIFY(platform::graphics().enumerateAdapters(&present));
    QList<platform::sim::SimGraphics::Adapter> adapters;
    for (const platform::GpuAdapterDesc &desc : std::as_const(present))
        adapters.append({desc,
                         QStringLiteral("%1.%2.%3.%4").arg(desc.driverVersion >> 48).arg((desc.driverVersion >> 32) & 0xffff)
                             .arg((desc.driverVersion >> 16) & 0xffff).arg(desc.driverVersion & 0xffff),
                         QString()});
    platform::sim::SimGraphics::Adapter intel;
    intel.desc.description = QStringLiteral("Intel(R) UHD Graphics");
    intel.desc.vendorId = 0x8086;
    intel.desc.sharedSystemMemory = quint64(8) << 30;
    intel.driverVersion = QStringLiteral("31.0.101.4502");
    adapters.append(intel);
    machine.sim().simGraphics().setAdapters(adapters);
    FakeNvmlLibrary fake(FAKE_NVML);
    fake.configure({64});
    fake.configureDevice(0, 93, 0, {});
    QVERIFY(FakeNvmlLibrary::place(machine, kSystemNvml, FAKE_NVML));
    const quint32 game = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\cs2.exe"));
    showInFront(machine, game);
    NvmlSessions state;
    // The game may run on the integrated GPU: the NVIDIA one counts only when it renders it.
    const InsightProbeResult result = runInsightProbe(state, false, true, 1, game);
    QVERIFY(state.otherGpuPresent);
    QCOMPARE(result.gpuPercent, -1);
    QCOMPARE(result.gpuTemperature, 64);
    fake.configureDevice(0, 93, 0, {game});
    QCOMPARE(runInsightProbe(state, false, false, 1, game).gpuPercent, 93);
}

void TestInsightProbe::processSnapshot()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 chrome = sim.startProcess(QStringLiteral("C:\\Apps\\Chrome.EXE"));
    sim.updateProcess(chrome, [](sim::SimProcessFacts &p) {
        p.kernelTime = 300;
        p.userTime = 700;
    });
    const quint32 otherSession = sim.startProcess(QStringLiteral("C:\\Apps\\remote.exe"));
    sim.updateProcess(otherSession, [](sim::SimProcessFacts &p) { p.session = 2; });
    const quint32 guarded = sim.startProcess(QStringLiteral("C:\\Apps\\guard.exe"));
    sim.updateProcess(guarded, [](sim::SimProcessFacts &p) { p.refusedAccess = ProcessAccess::QueryLimitedInformation; });
    NvmlSessions state;
    const InsightProbeResult result = runInsightProbe(state, true, true, 1, 0);
    QVERIFY(result.processesSampled);
    QList<quint32> pids;
    for (const ProcessCpuSample &sample : result.processes)
        pids.append(sample.pid);
    QVERIFY(pids.contains(chrome));
    QVERIFY(!pids.contains(otherSession));
    QVERIFY(!pids.contains(guarded));
    QVERIFY(pids.contains(quint32(QCoreApplication::applicationPid())));
    const ProcessCpuSample sample = result.processes.at(pids.indexOf(chrome));
    QCOMPARE(sample.name, QStringLiteral("chrome"));
    QCOMPARE(sample.cpuTime, 1000u);
    QCOMPARE(sample.creationTime, sim.process(chrome)->created);
    QCOMPARE(sim.openHandleCount(), 0);
}

void TestInsightProbe::probesOfOneSession()
{
    TestMachine machine;
    machine.sim().simClock().setManual(1700000000000, kTick);
    const quint32 game = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\cs2.exe"));
    showInFront(machine, game);
    NvmlSessions state;
    SessionInsightProbes insights(state);
    QVERIFY(!insights.startProbe()); // no session
    insights.beginSession(game, QStringLiteral("cs2"));
    QSignalSpy finished(&insights, &SessionInsightProbes::probeFinished);
    QVERIFY(insights.startProbe());
    QVERIFY(!insights.startProbe()); // one at a time
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QCOMPARE(insights.stats()->samples, 1);
    QVERIFY(!insights.stats()->firstProbe);
    const qint64 firstSnapshot = insights.stats()->snapshotTick;
    QCOMPARE(firstSnapshot, qint64(kTick));
    // 10 s later no new snapshot is due; 15 s after the last one it is.
    machine.sim().simClock().advance(10000);
    QVERIFY(insights.startProbe());
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(insights.stats()->snapshotTick, firstSnapshot);
    machine.sim().simClock().advance(5000);
    QVERIFY(insights.startProbe());
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(insights.stats()->snapshotTick, firstSnapshot + 15000);
    QCOMPARE(insights.stats()->samples, 3);
    // A new session gets a new id and a first probe again.
    const int id = insights.stats()->id;
    insights.endSession();
    insights.waitForIdle();
    insights.beginSession(game, QStringLiteral("cs2"));
    QVERIFY(insights.stats()->id > id);
    QVERIFY(insights.stats()->firstProbe);
}

namespace {

// A session on screen whose first probe is held while it reads the memory status, until the
// test lets it go on.
struct HeldProbe
{
    TestMachine machine;
    FakeNvmlLibrary fake{FAKE_NVML};
    NvmlSessions state;
    SessionInsightProbes insights{state};
    quint32 game = 0;
    QString gate;

    bool start()
    {
        configure(fake, {{70, 60, 0}});
        if (!FakeNvmlLibrary::place(machine, kSystemNvml, FAKE_NVML))
            return false;
        game = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\cs2.exe"));
        showInFront(machine, game);
        gate = QDir(machine.root()).filePath(QStringLiteral("probe.gate"));
        if (!QFile(gate).open(QIODevice::WriteOnly))
            return false;
        platform::sim::Fault held = fault(QStringLiteral("counters"), QStringLiteral("memoryStatus"), 0, QString(), 1);
        held.gate = gate;
        machine.sim().faults().add(held);
        insights.beginSession(game, QStringLiteral("cs2"));
        return insights.startProbe();
    }
    bool release() { return QFile::remove(gate); }
};

} // namespace

void TestInsightProbe::lateResultOfAnOlderSessionIsDropped()
{
    HeldProbe held;
    QVERIFY(held.start());
    QSignalSpy finished(&held.insights, &SessionInsightProbes::probeFinished);
    QVERIFY(held.insights.endSession());
    QVERIFY(held.insights.closingProbePending());
    // The game starts again before the probe reports.
    held.insights.beginSession(held.game, QStringLiteral("cs2"));
    QVERIFY(!held.insights.closingProbePending());
    QVERIFY(held.release());
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    QCOMPARE(held.insights.stats()->samples, 0);
    // No closing probe: the library stays loaded for the new session.
    QVERIFY(!held.insights.probeInFlight());
    QVERIFY(held.state.insight.initialised);
    QCOMPARE(held.fake.calls("shutdown"), 0);
}

void TestInsightProbe::closingProbeWaitsForTheProbeInFlight()
{
    HeldProbe held;
    QVERIFY(held.start());
    QSignalSpy finished(&held.insights, &SessionInsightProbes::probeFinished);
    QVERIFY(held.insights.endSession());
    QCOMPARE(held.fake.calls("shutdown"), 0);
    QVERIFY(held.release());
    // The measurement reports (dropped: no session), then the closing probe unloads.
    QVERIFY(finished.wait(kPatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(!held.insights.probeInFlight(), kPatienceMs);
    QCOMPARE(held.fake.calls("shutdown"), 1);
    QVERIFY(!held.state.insight.initialised);
    // Ending with no session starts nothing.
    QVERIFY(!held.insights.endSession());
    QVERIFY(!held.insights.probeInFlight());
}

QTEST_GUILESS_MAIN(TestInsightProbe)
#include "tst_insightprobe.moc"
