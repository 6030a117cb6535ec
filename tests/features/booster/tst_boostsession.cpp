// A boost session on a simulated machine: its policy ticks through the tuner, what is in effect
// and the peaks, the live summary, and its end: everything given back, the summary frozen, and a
// report for the history only from 30 s on.
#include "features/booster/BoostSession.h"
#include "features/booster/BoostSessionStats.h"
#include "features/booster/GameDetection.h"
#include "features/booster/ProcessQueries.h"
#include "features/booster/SessionHistory.h"
#include "features/booster/SessionInsightProbes.h"
#include "features/core/NvmlSessions.h"
#include "features/booster/ProcessTuner.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"
#include "tests/support/BoosterTestSupport.h"
#include "tests/support/Patience.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace platform;
using namespace BoosterTestSupport;

using PlaybookTestSupport::fault;

class TestBoostSession : public QObject
{
    Q_OBJECT

private slots:
    void ticksAndPeaks();
    void reportedFromThirtySeconds_data();
    void reportedFromThirtySeconds();
    void tickWithoutOwnSessionChangesNothing();
    void gameMissingFromTheSnapshot();
    void withoutTuner();
    void fromDetectionToHistory();
};

namespace {

struct Fixture
{
    TestMachine machine;
    quint32 game = 0;
    quint32 helperA = 0;
    quint32 helperB = 0;
    quint32 spotify = 0;
    quint32 onedrive = 0;

    Fixture()
    {
        machine.sim().simClock().setManual(1700000000000, 50000000);
        auto &sim = machine.sim().simProcesses();
        const quint32 steam = sim.startProcess(QStringLiteral("C:\\Steam\\steam.exe"));
        game = sim.startProcess(QStringLiteral("C:\\Games\\cs2.exe"), steam);
        helperA = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"), steam);
        helperB = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"), helperA);
        spotify = sim.startProcess(QStringLiteral("C:\\Apps\\Spotify.exe"));
        onedrive = sim.startProcess(QStringLiteral("C:\\Apps\\OneDrive.exe"));
    }
};

const BoostTickSettings kBalanced{QStringLiteral("balanced"), true, {QStringLiteral("spotify"), QStringLiteral("onedrive")}};

} // namespace

void TestBoostSession::ticksAndPeaks()
{
    Fixture f;
    ProcessTuner tuner(journalPath(f.machine));
    BoostSession session(&tuner);
    session.start(f.game, QStringLiteral("Counter-Strike 2"), listProcesses());
    QCOMPARE(session.processName(), QStringLiteral("cs2"));
    QVERIFY(session.tick(listProcesses(), kBalanced));
    QCOMPARE(session.tunerStatus(), (TunerStatus{true, true, 4, 3, 3}));
    QCOMPARE(facts(f.machine, f.game).priorityClass, PriorityClass::AboveNormal);
    QCOMPARE(facts(f.machine, f.spotify).throttleControl, 0u);
    QCOMPARE(facts(f.machine, f.onedrive).memoryPriority, MemoryPriority::Low);

    f.machine.sim().simClock().advance(3500);
    BoostTickSettings streaming = kBalanced;
    streaming.policy = QStringLiteral("streaming");
    QVERIFY(session.tick(listProcesses(), streaming));
    QCOMPARE(session.tunerStatus(), (TunerStatus{true, true, 4, 0, 0}));
    QCOMPARE(session.peakEcoProcesses(), 3);
    QCOMPARE(session.peakMemoryShieldProcesses(), 3);
    const QVariantMap live = session.liveReport();
    QCOMPARE(live.value("game").toString(), QStringLiteral("Counter-Strike 2"));
    QCOMPARE(live.value("seconds").toLongLong(), 3);
    QCOMPARE(live.value("startedMs").toLongLong(), 1700000000000LL);
    QCOMPARE(live.value("peakBackground").toInt(), 4);
    QCOMPARE(live.value("peakEco").toInt(), 3);
    QCOMPARE(live.value("memShield").toInt(), 3);
    QCOMPARE(live.value("policy").toString(), QStringLiteral("streaming"));
    QCOMPARE(live.value("active").toBool(), true);
    QCOMPARE(live.size(), 8);

    // The user brings Steam's helper to the front: no process of that name stays lowered.
    WindowInfo window;
    window.processId = f.helperA;
    window.visible = true;
    f.machine.sim().simDesktop().setForegroundWindow(f.machine.sim().simDesktop().addWindow(window));
    QVERIFY(session.tick(listProcesses(), kBalanced));
    QCOMPARE(facts(f.machine, f.helperA).priorityClass, PriorityClass::Normal);
    QCOMPARE(facts(f.machine, f.helperB).priorityClass, PriorityClass::Normal);
    QCOMPARE(session.tunerStatus().limitedBackgroundProcesses, 2);
    QCOMPARE(session.peakLimitedProcesses(), 4);

    // A new session starts its peaks from 0.
    session.end(nullptr, 8);
    session.start(f.game, QStringLiteral("Counter-Strike 2"), listProcesses());
    QCOMPARE(session.peakLimitedProcesses(), 0);
}

void TestBoostSession::reportedFromThirtySeconds_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("withStats");
    QTest::addColumn<bool>("reported");
    QTest::newRow("29 999 ms") << qint64(29999) << true << false;
    QTest::newRow("30 000 ms") << qint64(30000) << true << true;
    QTest::newRow("an hour") << qint64(3600000) << true << true;
    QTest::newRow("no measurements") << qint64(60000) << false << false;
}

void TestBoostSession::reportedFromThirtySeconds()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, withStats);
    QFETCH(bool, reported);
    Fixture f;
    ProcessTuner tuner(journalPath(f.machine));
    BoostSession session(&tuner);
    session.start(f.game, QStringLiteral("Counter-Strike 2"), listProcesses());
    QVERIFY(session.tick(listProcesses(), kBalanced));
    f.machine.sim().simClock().advance(elapsedMs);
    BoostSessionStats stats;
    stats.samples = 12;
    stats.cpuCount = 12;
    stats.cpuSum = 12 * 40;
    const BoostSessionEnd ending = session.end(withStats ? &stats : nullptr, 8);

    QCOMPARE(!ending.report.isEmpty(), reported);
    if (reported) {
        QCOMPARE(ending.report.value("game").toString(), QStringLiteral("Counter-Strike 2"));
        QCOMPARE(ending.report.value("seconds").toLongLong(), elapsedMs / 1000);
        QCOMPARE(ending.report.value("cpuAvg").toLongLong(), 40);
        QCOMPARE(ending.report.value("startedMs").toLongLong(), 1700000000000LL);
    }
    // Shorter sessions still freeze and keep their live summary.
    QVERIFY(ending.liveReportFrozen);
    QCOMPARE(ending.liveReport.value("seconds").toLongLong(), elapsedMs / 1000);
    QCOMPARE(ending.liveReport.value("active").toBool(), false);
    QCOMPARE(session.liveReport(), ending.liveReport);
    // Everything is given back, and the session's fields are reset.
    for (quint32 pid : {f.game, f.helperA, f.helperB, f.spotify, f.onedrive}) {
        QCOMPARE(facts(f.machine, pid).priorityClass, PriorityClass::Normal);
        QCOMPARE(facts(f.machine, pid).throttleControl, 0u);
        QCOMPARE(facts(f.machine, pid).memoryPriority, MemoryPriority::Normal);
    }
    QVERIFY(!session.running());
    QCOMPARE(session.tunerStatus(), TunerStatus{});
    QCOMPARE(session.gameName(), QStringLiteral("Counter-Strike 2"));
    QCOMPARE(session.processName(), QString());
    // Ending again finds nothing to freeze.
    QVERIFY(!session.end(withStats ? &stats : nullptr, 8).liveReportFrozen);
}

void TestBoostSession::tickWithoutOwnSessionChangesNothing()
{
    Fixture f;
    ProcessTuner tuner(journalPath(f.machine));
    BoostSession session(&tuner);
    session.start(f.game, QStringLiteral("Counter-Strike 2"), listProcesses());
    const QString own = sim::SimProcesses::hostImagePath(quint32(QCoreApplication::applicationPid()));
    f.machine.sim().faults().add(fault(QStringLiteral("process"), QStringLiteral("sessionId"), win32::AccessDenied, own));
    QVERIFY(!session.tick(listProcesses(), kBalanced));
    QVERIFY(tuner.table().isEmpty());
    QCOMPARE(facts(f.machine, f.game).priorityClass, PriorityClass::Normal);
    QVERIFY(session.liveReport().isEmpty());
}

void TestBoostSession::gameMissingFromTheSnapshot()
{
    Fixture f;
    ProcessTuner tuner(journalPath(f.machine));
    BoostSession session(&tuner);
    session.start(f.game, QStringLiteral("Counter-Strike 2"), listProcesses());
    QVERIFY(session.tick(listProcesses(), kBalanced));
    QVERIFY(session.tunerStatus().gamePriorityApplied);
    QList<ProcessEntry> withoutGame = listProcesses();
    withoutGame.removeIf([&](const ProcessEntry &p) { return p.pid == f.game; });
    QVERIFY(session.tick(withoutGame, kBalanced));
    QVERIFY(!session.tunerStatus().gamePriorityApplied);
    QVERIFY(!session.tunerStatus().gameQosApplied);
    QCOMPARE(facts(f.machine, f.game).priorityClass, PriorityClass::Normal);
}

void TestBoostSession::withoutTuner()
{
    Fixture f;
    BoostSession session(nullptr);
    session.start(f.game, QStringLiteral("Counter-Strike 2"), listProcesses());
    QVERIFY(session.running());
    QVERIFY(!session.tick(listProcesses(), kBalanced));
    QCOMPARE(facts(f.machine, f.game).priorityClass, PriorityClass::Normal);
    f.machine.sim().simClock().advance(31000);
    BoostSessionStats stats;
    QCOMPARE(session.end(&stats, 8).report.value("hints").toStringList(), QStringList{"noData"});
}

void TestBoostSession::fromDetectionToHistory()
{
    // The pieces as the booster's detection timer drives them: every tick detects the game,
    // starts, ticks or ends the session and probes; the game's end leaves a report.
    Fixture f;
    WindowInfo window;
    window.processId = f.game;
    window.visible = true;
    f.machine.sim().simDesktop().setForegroundWindow(f.machine.sim().simDesktop().addWindow(window));
    f.machine.sim().simCounters().fakeMemoryStatus(MemoryStatus{95, 16ull << 30, 1ull << 30});
    ProcessTuner tuner(journalPath(f.machine));
    BoostSession session(&tuner);
    NvmlSessions nvml;
    SessionInsightProbes probes(nvml);
    SessionHistory history(QDir(f.machine.root()).filePath(QStringLiteral("session-history.json")));
    QSignalSpy probed(&probes, &SessionInsightProbes::probeFinished);
    const KnownGames known = buildKnownGames({}, {});
    const auto tick = [&] {
        const QList<ProcessEntry> processes = listProcesses();
        const DetectedGame chosen =
            chooseDetectedGame(findGameCandidates(processes, known.table), foregroundProcessId(), session.pid(), processCreationTime);
        const DetectionActions actions = detectionActions(true, chosen.pid, session.pid());
        if (actions.endSession) {
            const std::unique_ptr<BoostSessionStats> stats = probes.endSession();
            const BoostSessionEnd ending = session.end(stats.get(), 8);
            if (!ending.report.isEmpty())
                history.add(ending.report);
        }
        if (actions.startSession) {
            session.start(chosen.pid, chosen.name, processes);
            probes.beginSession(chosen.pid, session.processName());
            session.tick(processes, kBalanced);
        } else if (actions.tickSession) {
            session.tick(processes, kBalanced);
            if (probes.startProbe())
                QVERIFY(probed.wait(kPatienceMs));
        }
    };
    tick();
    QCOMPARE(session.pid(), f.game);
    for (int i = 0; i < 11; ++i) {
        f.machine.sim().simClock().advance(3000);
        tick();
    }
    QCOMPARE(probes.stats()->samples, 11);
    f.machine.sim().simProcesses().endProcess(f.game);
    tick();
    QVERIFY(!session.running());
    QCOMPARE(history.entries().size(), 1);
    const QVariantMap report = history.entries().first().toMap();
    QCOMPARE(report.value("game").toString(), QStringLiteral("Counter-Strike 2"));
    QCOMPARE(report.value("seconds").toLongLong(), 33);
    QCOMPARE(report.value("samples").toLongLong(), 11);
    QCOMPARE(report.value("ramAvg").toLongLong(), 95);
    QVERIFY(report.value("hints").toStringList().contains("ramFull"));
    QCOMPARE(facts(f.machine, f.helperA).priorityClass, PriorityClass::Normal);
    QTRY_VERIFY_WITH_TIMEOUT(!probes.probeInFlight(), kPatienceMs);
}

QTEST_GUILESS_MAIN(TestBoostSession)
#include "tst_boostsession.moc"
