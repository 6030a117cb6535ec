#include "features/core/Backend.h"
#include "features/core/NvmlSessions.h"
#include "features/core/SlowProbe.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/BoosterTestAccess.h"
#include "tests/support/StatsTestAccess.h"
#include "tests/support/FakeNvmlLibrary.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSignalSpy>
#include <QTest>

// The slow probe: the GPU temperature through a stand-in NVIDIA library placed on the simulated
// machine, the latency through the machine's ICMP echo, and when a probe may start, on the
// machine's clock.
class TestSlowProbe : public QObject
{
    Q_OBJECT

private slots:
    void temperatures_data();
    void temperatures();
    void missingLibraryIsLookedForOncePerReset();
    void libraryInTheNvsmiFolder();
    void missingEntryPointGivesUp();
    void failingInitialisationRetriesEveryFiveMinutes();
    void threeFailedReadsUnloadTheLibrary();
    void latency_data();
    void latency();
    void echoRequest();
    void resultsReachTheStatistics();
    void spacing_data();
    void spacing();
    void notInTheFirstSeconds();
    void onlyWhileShownOrOptimizing();
    void sleepGapReloadsTheLibrary();
};

namespace {

// The stand-in library, by default whole.
class FakeNvml : public FakeNvmlLibrary
{
public:
    explicit FakeNvml(const char *path = FAKE_NVML)
        : FakeNvmlLibrary(path)
    {
    }

    // Puts the library on the machine under a Windows path.
    static void place(TestMachine &machine, const QString &windowsPath, const char *library = FAKE_NVML)
    {
        QVERIFY(FakeNvmlLibrary::place(machine, windowsPath, library));
    }
};

const QString kSystemNvml = QStringLiteral("C:\\Windows\\System32\\nvml.dll");
const QString kNvsmiNvml = QStringLiteral("C:\\Program Files\\NVIDIA Corporation\\NVSMI\\nvml.dll");
constexpr quint64 kStartTick = 50000000;

void setManualClock(TestMachine &machine)
{
    machine.sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch(), kStartTick);
}

// Runs one probe through Backend and waits for its result.
bool probe(Backend &backend, bool force)
{
    BackendTestAccess::maybeStartSlowProbe(backend, force);
    if (!StatsTestAccess::slowProbeRunning(backend))
        return false;
    return QTest::qWaitFor([&] { return !StatsTestAccess::slowProbeRunning(backend); }, kPatienceMs);
}

} // namespace

void TestSlowProbe::temperatures_data()
{
    QTest::addColumn<QList<unsigned int>>("devices");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("handlesRead");
    QTest::newRow("two GPUs") << QList<unsigned int>{64, 71} << 71 << 2;
    QTest::newRow("0 and 255 are no readings") << QList<unsigned int>{0, 255, 50} << 50 << 3;
    QTest::newRow("only readings out of range") << QList<unsigned int>{0, 255} << -1 << 2;
    QTest::newRow("129 °C is the highest reading") << QList<unsigned int>{129, 130} << 129 << 2;
    QTest::newRow("no GPU") << QList<unsigned int>{} << -1 << 0;
    QList<unsigned int> twenty(16, 40);
    twenty << 90 << 90 << 90 << 90;
    QTest::newRow("twenty GPUs: the first sixteen") << twenty << 40 << 16;
}

void TestSlowProbe::temperatures()
{
    QFETCH(QList<unsigned int>, devices);
    QFETCH(int, expected);
    QFETCH(int, handlesRead);
    TestMachine machine;
    FakeNvml fake;
    fake.configure(devices);
    FakeNvml::place(machine, kSystemNvml);
    NvmlSession session;
    QCOMPARE(runSlowProbe(session).gpuTemperature, expected);
    QCOMPARE(fake.calls("handle"), handlesRead);
    QCOMPARE(session.failures, expected > 0 ? 0 : 1);
    session.unload();
}

void TestSlowProbe::missingLibraryIsLookedForOncePerReset()
{
    TestMachine machine;
    setManualClock(machine);
    FakeNvml fake;
    fake.configure({60});
    NvmlSession session;
    QCOMPARE(runSlowProbe(session).gpuTemperature, -1);
    QVERIFY(session.unavailable);

    // Installed later, even long after: not looked for again until a reset.
    FakeNvml::place(machine, kSystemNvml);
    machine.sim().simClock().advance(3600000);
    QCOMPARE(runSlowProbe(session).gpuTemperature, -1);
    QCOMPARE(fake.calls("init"), 0);

    session.resetRequested = true;
    QCOMPARE(runSlowProbe(session).gpuTemperature, 60);
    QCOMPARE(fake.calls("init"), 1);
    QVERIFY(!session.resetRequested);
    session.unload();
    QCOMPARE(fake.calls("shutdown"), 1);
}

void TestSlowProbe::libraryInTheNvsmiFolder()
{
    TestMachine machine;
    FakeNvml fake;
    fake.configure({55});
    FakeNvml::place(machine, kNvsmiNvml);
    NvmlSession session;
    QCOMPARE(runSlowProbe(session).gpuTemperature, 55);
    QVERIFY(session.initialised);
    session.unload();
}

void TestSlowProbe::missingEntryPointGivesUp()
{
    TestMachine machine;
    setManualClock(machine);
    FakeNvml fake(FAKE_NVML_NOTEMPERATURE);
    fake.configure({60});
    FakeNvml::place(machine, kSystemNvml, FAKE_NVML_NOTEMPERATURE);
    NvmlSession session;
    QCOMPARE(runSlowProbe(session).gpuTemperature, -1);
    QVERIFY(session.unavailable);
    QVERIFY(!session.module);
    QCOMPARE(fake.calls("init"), 0);

    machine.sim().simClock().advance(300000);
    QCOMPARE(runSlowProbe(session).gpuTemperature, -1);
    QCOMPARE(fake.calls("init"), 0);
}

void TestSlowProbe::failingInitialisationRetriesEveryFiveMinutes()
{
    TestMachine machine;
    setManualClock(machine);
    FakeNvml fake;
    fake.configure({60}, 999);
    FakeNvml::place(machine, kSystemNvml);
    NvmlSession session;
    QCOMPARE(runSlowProbe(session).gpuTemperature, -1);
    QCOMPARE(fake.calls("init"), 1);
    QVERIFY(!session.module);
    QVERIFY(!session.unavailable);
    QCOMPARE(session.retryAfter, kStartTick + 300000);

    machine.sim().simClock().advance(299999);
    runSlowProbe(session);
    QCOMPARE(fake.calls("init"), 1);
    machine.sim().simClock().advance(1);
    runSlowProbe(session);
    QCOMPARE(fake.calls("init"), 2);
    QVERIFY(!session.module);
    QCOMPARE(fake.calls("shutdown"), 0);
}

void TestSlowProbe::threeFailedReadsUnloadTheLibrary()
{
    TestMachine machine;
    setManualClock(machine);
    FakeNvml fake;
    fake.configure({60}, 0, 999); // the device count fails
    FakeNvml::place(machine, kSystemNvml);
    NvmlSession session;
    for (int read = 1; read <= 2; ++read) {
        QCOMPARE(runSlowProbe(session).gpuTemperature, -1);
        QVERIFY(session.initialised);
        QCOMPARE(session.failures, read);
    }
    QCOMPARE(runSlowProbe(session).gpuTemperature, -1);
    QVERIFY(!session.initialised);
    QVERIFY(!session.module);
    QVERIFY(!session.unavailable);
    QCOMPARE(fake.calls("shutdown"), 1);

    // The fourth probe within five minutes does not load it again; after them it does.
    machine.sim().simClock().advance(60000);
    QCOMPARE(runSlowProbe(session).gpuTemperature, -1);
    QCOMPARE(fake.calls("init"), 1);
    machine.sim().simClock().advance(240000);
    runSlowProbe(session);
    QCOMPARE(fake.calls("init"), 2);
    session.unload();
}

void TestSlowProbe::latency_data()
{
    QTest::addColumn<bool>("replies");
    QTest::addColumn<quint32>("status");
    QTest::addColumn<quint32>("roundTrip");
    QTest::addColumn<bool>("handleFails");
    QTest::addColumn<int>("expected");
    QTest::newRow("18 ms") << true << 0u << 18u << false << 18;
    QTest::newRow("0 ms is a reading") << true << 0u << 0u << false << 0;
    QTest::newRow("capped at 60000 ms") << true << 0u << 70000u << false << 60000;
    QTest::newRow("no reply within the time-out") << false << 0u << 0u << false << -1;
    QTest::newRow("a reply that is no success") << true << 11003u << 5u << false << -1;
    QTest::newRow("no ICMP handle") << true << 0u << 18u << true << -1;
}

void TestSlowProbe::latency()
{
    QFETCH(bool, replies);
    QFETCH(quint32, status);
    QFETCH(quint32, roundTrip);
    QFETCH(bool, handleFails);
    QFETCH(int, expected);
    TestMachine machine;
    machine.sim().simIcmp().setReply(replies ? std::optional(platform::EchoReply{status, roundTrip}) : std::nullopt);
    if (handleFails)
        machine.sim().faults().add({QStringLiteral("icmp"), QStringLiteral("open"), {}, 8, 0, 0, {}, {}, -1});
    QCOMPARE(measureLatency(), expected);
}

void TestSlowProbe::echoRequest()
{
    TestMachine machine;
    measureLatency();
    const std::optional<platform::EchoRequest> request = machine.sim().simIcmp().lastRequest();
    QVERIFY(request);
    QCOMPARE(request->ipv4, 0x01010101u);
    QCOMPARE(request->payload.size(), 32);
    QVERIFY(request->payload.startsWith("Pacefire latency probe"));
    QCOMPARE(request->payload.mid(22), QByteArray(10, '\0'));
    QCOMPARE(request->timeoutMs, 1000u);
    QCOMPARE(request->replyBufferSize, 144u);
}

void TestSlowProbe::resultsReachTheStatistics()
{
    TestMachine machine;
    setManualClock(machine);
    FakeNvml fake;
    fake.configure({64});
    FakeNvml::place(machine, kSystemNvml);
    // Fixed counters: a start-up sample that comes meanwhile changes no figure.
    auto &counters = machine.sim().simCounters();
    counters.fakeSystemTimes(platform::SystemTimes{1000, 2000, 1000});
    counters.fakeMemoryStatus(platform::MemoryStatus{50, 1 << 30, 1 << 29});
    counters.fakeProcessTimes(0);
    counters.fakeProcessPrivateBytes(1 << 20);
    Backend backend;
    *BackendTestAccess::flag(backend, QStringLiteral("uiActive")) = true;
    machine.sim().simClock().advance(4000);
    BackendTestAccess::sampleStats(backend);
    QSignalSpy updated(&backend, &Backend::statsUpdated);

    QVERIFY(probe(backend, true));
    QVERIFY(backend.gpuTempAvailable());
    QCOMPARE(backend.gpuTemp(), 64.0);
    QVERIFY(backend.latencyAvailable());
    QCOMPARE(backend.networkLatency(), 18.0);
    QCOMPARE(updated.count(), 1);

    // Figures that cannot be taken any more are no longer shown.
    fake.configure({0});
    machine.sim().simIcmp().setReply(std::nullopt);
    QVERIFY(probe(backend, true));
    QVERIFY(!backend.gpuTempAvailable());
    QCOMPARE(backend.gpuTemp(), 0.0);
    QVERIFY(!backend.latencyAvailable());
    QCOMPARE(backend.networkLatency(), 0.0);
    QCOMPARE(updated.count(), 2);
}

void TestSlowProbe::spacing_data()
{
    QTest::addColumn<QString>("inFront");
    QTest::addColumn<bool>("startsAfter10s");
    QTest::newRow("nothing in front") << QString() << true;
    QTest::newRow("a game boosted") << "boosting" << false;
    QTest::newRow("Direct3D full screen") << "direct3d" << false;
    QTest::newRow("presentation mode") << "presentation" << false;
    QTest::newRow("another program full screen") << "busyOther" << false;
    QTest::newRow("this program full screen") << "busyOwn" << true;
    QTest::newRow("notification state unknown") << "queryFails" << true;
}

void TestSlowProbe::spacing()
{
    QFETCH(QString, inFront);
    QFETCH(bool, startsAfter10s);
    TestMachine machine;
    setManualClock(machine);
    Backend backend;
    *BackendTestAccess::flag(backend, QStringLiteral("uiActive")) = true;
    machine.sim().simClock().advance(4000);
    QVERIFY(probe(backend, false));

    platform::sim::SimDesktop &desktop = machine.sim().simDesktop();
    if (inFront == QLatin1String("boosting")) {
        BoosterTestAccess::setGameModeStatus(backend, inFront);
    } else if (inFront == QLatin1String("direct3d")) {
        desktop.setNotificationState(platform::UserNotificationState::RunningDirect3dFullScreen);
    } else if (inFront == QLatin1String("presentation")) {
        desktop.setNotificationState(platform::UserNotificationState::PresentationMode);
    } else if (inFront.startsWith(QLatin1String("busy"))) {
        desktop.setNotificationState(platform::UserNotificationState::Busy);
        const quint32 pid = inFront == QLatin1String("busyOwn") ? quint32(QCoreApplication::applicationPid())
                                                                 : machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Tools\\slides.exe"));
        desktop.setForegroundWindow(desktop.addWindow({0, pid, true, false, {0, 0, 1920, 1080}, 0, false}));
    } else if (inFront == QLatin1String("queryFails")) {
        desktop.setNotificationState(platform::UserNotificationState::PresentationMode);
        machine.sim().faults().add({QStringLiteral("desktop"), QStringLiteral("notificationState"), {}, 5, 0, 0, {}, {}, -1});
    }

    // Never closer than 8 s unless forced.
    machine.sim().simClock().advance(2000);
    QVERIFY(!probe(backend, false));
    QVERIFY(probe(backend, true));

    machine.sim().simClock().advance(10000);
    QCOMPARE(probe(backend, false), startsAfter10s);
    // At 30 s a probe starts whatever is in front.
    machine.sim().simClock().advance(startsAfter10s ? 30000 : 20000);
    QVERIFY(probe(backend, false));
}

void TestSlowProbe::notInTheFirstSeconds()
{
    TestMachine machine;
    setManualClock(machine);
    Backend backend;
    *BackendTestAccess::flag(backend, QStringLiteral("uiActive")) = true;
    machine.sim().simClock().advance(1500);
    BackendTestAccess::maybeStartSlowProbe(backend, true);
    QVERIFY(!StatsTestAccess::slowProbeRunning(backend));
    QVERIFY(StatsTestAccess::slowProbeRetryPending(backend));
    const QTimer *retry = StatsTestAccess::slowProbeRetryTimer(backend);
    QVERIFY(retry && retry->isActive());
    QCOMPARE(retry->interval(), 2500);

    machine.sim().simClock().advance(1000);
    BackendTestAccess::maybeStartSlowProbe(backend, false);
    QCOMPARE(retry->interval(), 2500);

    // When the retry comes, the first seconds are over and it forces a probe.
    machine.sim().simClock().advance(1500);
    const_cast<QTimer *>(retry)->start(0);
    QVERIFY(QTest::qWaitFor([&] { return !StatsTestAccess::slowProbeRetryPending(backend); }, kPatienceMs));
    QVERIFY(QTest::qWaitFor([&] { return backend.latencyAvailable(); }, kPatienceMs));
}

void TestSlowProbe::onlyWhileShownOrOptimizing()
{
    TestMachine machine;
    setManualClock(machine);
    Backend backend;
    machine.sim().simClock().advance(4000);
    QVERIFY(!probe(backend, true));
    *BackendTestAccess::flag(backend, QStringLiteral("isOptimizing")) = true;
    QVERIFY(probe(backend, true));
    *BackendTestAccess::flag(backend, QStringLiteral("isOptimizing")) = false;
    *BackendTestAccess::flag(backend, QStringLiteral("optimizationStep")) = true;
    QVERIFY(probe(backend, true));
}

void TestSlowProbe::sleepGapReloadsTheLibrary()
{
    TestMachine machine;
    setManualClock(machine);
    FakeNvml fake;
    fake.configure({50});
    FakeNvml::place(machine, kSystemNvml);
    Backend backend;
    *BackendTestAccess::flag(backend, QStringLiteral("uiActive")) = true;
    machine.sim().simClock().advance(4000);
    BackendTestAccess::sampleStats(backend);
    QVERIFY(probe(backend, true));
    QCOMPARE(fake.calls("init"), 1);

    // The statistics notice the sleep on the GUI thread; the next probe, on a worker, starts the
    // library afresh.
    machine.sim().simClock().advance(3600000);
    BackendTestAccess::sampleStats(backend);
    QVERIFY(probe(backend, true));
    QCOMPARE(fake.calls("shutdown"), 1);
    QCOMPARE(fake.calls("init"), 2);
    QCOMPARE(backend.gpuTemp(), 50.0);
}

QTEST_GUILESS_MAIN(TestSlowProbe)

#include "tst_slowprobe.moc"
