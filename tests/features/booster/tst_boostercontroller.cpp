#include "features/booster/BoosterController.h"
#include "features/booster/KillList.h"
#include "features/booster/BoostPolicy.h"
#include "features/booster/ProcessQueries.h"
#include "features/booster/ProcessTuner.h"
#include "features/booster/SessionInsightProbes.h"
#include "features/booster/RamBoost.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Desktop.h"
#include "platform/Processes.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/BoosterTestSupport.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

// The booster behind the facade: the switch, the detection tick and its session through the
// tuner, the session's end with its report, the profiles' edits and import, the kill list's rows
// and the RAM boost on the machine's processes.
class TestBoosterController : public QObject
{
    Q_OBJECT

private slots:
    void switchingOnAndOff();
    void detectionFollowsTheForegroundThenTheSession();
    void sessionReportNeedsThirtySeconds_data();
    void sessionReportNeedsThirtySeconds();
    void clearingAHistoryThatCannotBeDeleted();
    void profileEditsAndImport();
    void killListRowsFromTheProcessTable();
    void workingSetsOnTheMachine();
    void damagedTuningJournalIsToldAndPutBack();
    void damagedGamesCache_data();
    void damagedGamesCache();
};

namespace {

using namespace platform;
using BoosterTestSupport::facts;

constexpr quint64 MiB = 1048576;

quint32 start(TestMachine &machine, const QString &exe)
{
    return machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\") + exe);
}

void bringToFront(TestMachine &machine, quint32 pid)
{
    WindowInfo window;
    window.processId = pid;
    window.visible = true;
    machine.sim().simDesktop().setForegroundWindow(machine.sim().simDesktop().addWindow(window));
}

} // namespace

void TestBoosterController::switchingOnAndOff()
{
    TestMachine machine;
    Backend backend;
    BoosterController &booster = BackendTestAccess::booster(backend);
    QSignalSpy active(&backend, &Backend::gameModeActiveChanged);
    QSignalSpy status(&backend, &Backend::gameModeStatusChanged);
    QSignalSpy detected(&backend, &Backend::detectedGameChanged);

    // Nothing known runs: the booster waits.
    backend.toggleGameMode();
    QCOMPARE(backend.gameModeStatus(), QStringLiteral("armed"));
    QVERIFY(booster.detectTimer().isActive());
    QCOMPARE(booster.detectTimer().interval(), 3000);
    QCOMPARE(detected.count(), 0);

    // A tick that finds the same nothing publishes nothing.
    const int before = status.count();
    booster.detectRunningGame();
    QCOMPARE(status.count(), before);

    // The game starts: the next tick boosts it.
    const quint32 game = start(machine, QStringLiteral("cs2.exe"));
    booster.detectRunningGame();
    QCOMPARE(backend.gameModeStatus(), QStringLiteral("boosting"));
    QCOMPARE(backend.detectedGame(), QStringLiteral("Counter-Strike 2"));
    QCOMPARE(facts(machine, game).priorityClass, PriorityClass::AboveNormal);
    QCOMPARE(backend.lastNotification(), QStringLiteral("Game Booster: Counter-Strike 2"));

    // Off: the session ends, the game gets its class back, the name goes with one signal.
    backend.toggleGameMode();
    QCOMPARE(backend.gameModeStatus(), QStringLiteral("off"));
    QVERIFY(!booster.detectTimer().isActive());
    QCOMPARE(facts(machine, game).priorityClass, PriorityClass::Normal);
    QVERIFY(backend.detectedGame().isEmpty());
    QCOMPARE(detected.count(), 2);
    QCOMPARE(active.count(), 2);
    const QStringList events = BackendTestAccess::queuedUsageEvents(backend);
    QVERIFY(events.contains(QStringLiteral("game_mode_on:")));
    QVERIFY(events.contains(QStringLiteral("game_mode_off:")));
}

void TestBoosterController::detectionFollowsTheForegroundThenTheSession()
{
    TestMachine machine;
    Backend backend;
    BoosterController &booster = BackendTestAccess::booster(backend);
    const quint32 older = start(machine, QStringLiteral("r5apex.exe"));
    const quint32 newer = start(machine, QStringLiteral("cs2.exe"));

    // Neither in front: the one started last.
    backend.toggleGameMode();
    QCOMPARE(booster.session().pid(), newer);

    // The older one comes to the front: its session replaces the other.
    bringToFront(machine, older);
    booster.detectRunningGame();
    QCOMPARE(booster.session().pid(), older);
    QCOMPARE(backend.detectedGame(), QStringLiteral("Apex Legends"));
    QCOMPARE(facts(machine, newer).priorityClass, PriorityClass::Normal);

    // A window of no game in front: the boosted game keeps its session.
    const quint32 editor = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Windows\\notepad.exe"));
    bringToFront(machine, editor);
    booster.detectRunningGame();
    QCOMPARE(booster.session().pid(), older);

    // The boosted game exits while the other runs: the other is boosted in the same tick.
    machine.sim().simProcesses().endProcess(older);
    booster.detectRunningGame();
    QCOMPARE(booster.session().pid(), newer);
    QCOMPARE(facts(machine, newer).priorityClass, PriorityClass::AboveNormal);
    backend.toggleGameMode();
}

void TestBoosterController::sessionReportNeedsThirtySeconds_data()
{
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<bool>("reported");
    QTest::newRow("29 999 ms") << qint64(29999) << false;
    QTest::newRow("30 000 ms") << qint64(30000) << true;
}

void TestBoosterController::sessionReportNeedsThirtySeconds()
{
    QFETCH(qint64, lengthMs);
    QFETCH(bool, reported);
    TestMachine machine;
    machine.sim().simClock().setManual(1'700'000'000'000, 5'000'000);
    Backend backend;
    QSignalSpy history(&backend, &Backend::sessionHistoryChanged);
    const quint32 game = start(machine, QStringLiteral("cs2.exe"));
    backend.toggleGameMode();
    QCOMPARE(backend.gameModeStatus(), QStringLiteral("boosting"));

    machine.sim().simClock().advance(lengthMs);
    machine.sim().simProcesses().endProcess(game);
    BackendTestAccess::booster(backend).detectRunningGame();
    QCOMPARE(backend.gameModeStatus(), QStringLiteral("armed"));
    BackendTestAccess::booster(backend).insights().waitForIdle();

    // The live summary is frozen and kept either way; the history only from 30 s on.
    const QVariantMap live = backend.gameSessionReport();
    QCOMPARE(live.value(QStringLiteral("active")).toBool(), false);
    QCOMPARE(live.value(QStringLiteral("seconds")).toLongLong(), lengthMs / 1000);
    QCOMPARE(backend.settings().value(QStringLiteral("gameSessionReport")).toMap(), live);
    QCOMPARE(history.count(), reported ? 1 : 0);
    QCOMPARE(backend.sessionHistory().size(), reported ? 1 : 0);
    QCOMPARE(QFile::exists(sessionHistoryPath()), reported);
    if (reported) {
        const QVariantMap entry = backend.sessionHistory().first().toMap();
        QCOMPARE(entry.value(QStringLiteral("game")).toString(), QStringLiteral("Counter-Strike 2"));
        QCOMPARE(entry.value(QStringLiteral("seconds")).toLongLong(), 30);
        // A new start reads the history and the summary back.
        Backend again;
        QCOMPARE(again.sessionHistory().size(), 1);
        QCOMPARE(again.gameSessionReport(), live);
    }
    backend.toggleGameMode();
}

void TestBoosterController::clearingAHistoryThatCannotBeDeleted()
{
    TestMachine machine;
    machine.sim().simClock().setManual(1'700'000'000'000, 5'000'000);
    {
        Backend backend;
        const quint32 game = start(machine, QStringLiteral("cs2.exe"));
        backend.toggleGameMode();
        machine.sim().simClock().advance(40000);
        machine.sim().simProcesses().endProcess(game);
        BackendTestAccess::booster(backend).detectRunningGame();
        BackendTestAccess::booster(backend).insights().waitForIdle();
        QCOMPARE(backend.sessionHistory().size(), 1);

        // The file cannot be deleted; it is written over with an empty history instead.
        machine.sim().faults().add(
            PlaybookTestSupport::fault(QStringLiteral("file"), QStringLiteral("delete"), win32::SharingViolation, sessionHistoryPath()));
        QSignalSpy cleared(&backend, &Backend::sessionHistoryChanged);
        backend.clearSessionHistory();
        QCOMPARE(cleared.count(), 1);
        QVERIFY(backend.sessionHistory().isEmpty());
        backend.toggleGameMode();
    }
    // The old session does not come back at the next start.
    Backend again;
    QVERIFY(again.sessionHistory().isEmpty());
}

void TestBoosterController::profileEditsAndImport()
{
    TestMachine machine;
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy profiles(&backend, &Backend::gameProfilesChanged);

    // A mode that is none of the seven, or a blank name: nothing.
    backend.setGameProfile(QStringLiteral("Counter-Strike 2"), QStringLiteral("Turbo"));
    backend.setGameProfile(QStringLiteral("   "), QStringLiteral("fps"));
    QCOMPARE(profiles.count(), 0);

    // A game boosted with a profile's mode, which a later change of the profile follows.
    const quint32 game = start(machine, QStringLiteral("cs2.exe"));
    backend.setGameProfile(QStringLiteral("Counter-Strike 2"), QStringLiteral("smooth"));
    backend.toggleGameMode();
    QCOMPARE(backend.boosterPolicy(), QStringLiteral("smooth"));
    // "smooth" leaves the game's class alone.
    QCOMPARE(facts(machine, game).priorityClass, PriorityClass::Normal);
    backend.setGameProfile(QStringLiteral("Counter-Strike 2"), QStringLiteral("competitive"));
    QCOMPARE(backend.boosterPolicy(), QStringLiteral("competitive"));
    QCOMPARE(facts(machine, game).priorityClass, PriorityClass::AboveNormal);

    // Refused imports change nothing and say why; valid ones append, a network path dropped.
    const QVariantList kept = backend.gameProfiles();
    const struct
    {
        QString json;
        QString error;
    } refusals[] = {
        {QStringLiteral("{}"), QStringLiteral("Importing profiles needs a valid JSON array.")},
        {QStringLiteral("[1,"), QStringLiteral("Importing profiles needs a valid JSON array.")},
        {QStringLiteral("[") + QStringList(201, QStringLiteral("{}")).join(QLatin1Char(',')) + QStringLiteral("]"),
         QStringLiteral("The import contains too many profiles.")},
        {QStringLiteral("[\"") + QString(1048576, QLatin1Char('x')) + QStringLiteral("\"]"), QStringLiteral("The profile file is too large.")},
    };
    for (const auto &refusal : refusals) {
        backend.importGameProfiles(refusal.json);
        QCOMPARE(backend.lastError(), refusal.error);
        QCOMPARE(backend.gameProfiles(), kept);
    }
    backend.importGameProfiles(QStringLiteral(R"([{"name": "Far", "exe": "far.exe", "exePath": "\\\\nas\\games\\far.exe", "profile": "fps"},
                                                  {"name": "counter-strike 2", "exe": "cs2.exe", "profile": "light"}])"));
    QCOMPARE(backend.gameProfiles().size(), kept.size() + 1);
    QCOMPARE(backend.gameProfiles().last().toMap().value(QStringLiteral("exePath")).toString(), QString());
    QCOMPARE(backend.boosterPolicy(), QStringLiteral("competitive"));

    // Removing the profile gives the game the global mode at once.
    backend.removeGameProfile(QStringLiteral("Counter-Strike 2"));
    QCOMPARE(backend.boosterPolicy(), QStringLiteral("balanced"));
    backend.toggleGameMode();
}

void TestBoosterController::killListRowsFromTheProcessTable()
{
    TestMachine machine;
    Backend backend;
    sim::SimProcesses &processes = machine.sim().simProcesses();
    for (quint64 mb : {100, 50}) {
        const quint32 pid = processes.startProcess(QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"));
        processes.updateProcess(pid, [mb](sim::SimProcessFacts &p) { p.workingSet = mb * MiB; });
    }
    const quint32 spotify = processes.startProcess(QStringLiteral("C:\\Users\\user\\AppData\\Roaming\\Spotify\\Spotify.exe"));
    processes.updateProcess(spotify, [](sim::SimProcessFacts &p) {
        p.workingSet = 400 * MiB;
        // Its working set cannot be read: it runs, without a size.
        p.refusedAccess = ProcessAccess::QueryLimitedInformation;
    });

    backend.addKillListItem(QStringLiteral(" Chrome.EXE "));
    backend.addKillListItem(QStringLiteral("notepad"));
    QCOMPARE(backend.killList(), QStringList{QStringLiteral("chrome")});
    const QVariantList rows = backend.runningProcessesForKill();
    QCOMPARE(rows.size(), 9);
    const QVariantMap first = rows.at(0).toMap();
    QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("chrome"));
    QCOMPARE(first.value(QStringLiteral("ramMb")).toDouble(), 150.0);
    QCOMPARE(first.value(QStringLiteral("inList")).toBool(), true);
    const QVariantMap second = rows.at(1).toMap();
    QCOMPARE(second.value(QStringLiteral("name")).toString(), QStringLiteral("spotify"));
    QCOMPARE(second.value(QStringLiteral("running")).toBool(), true);
    QCOMPARE(second.value(QStringLiteral("ramMb")).toDouble(), 0.0);
    QCOMPARE(rows.at(2).toMap().value(QStringLiteral("running")).toBool(), false);
    QCOMPARE(machine.sim().simProcesses().openHandleCount(), 0);
}

void TestBoosterController::workingSetsOnTheMachine()
{
    TestMachine machine;
    sim::SimProcesses &processes = machine.sim().simProcesses();
    const auto started = [&](const QString &exe, quint64 mb) {
        const quint32 pid = processes.startProcess(QStringLiteral("C:\\Apps\\") + exe);
        processes.updateProcess(pid, [mb](sim::SimProcessFacts &p) { p.workingSet = mb * MiB; });
        return pid;
    };
    const quint32 app = started(QStringLiteral("notes.exe"), 300);
    const quint32 game = started(QStringLiteral("cs2.exe"), 900);
    const quint32 service = started(QStringLiteral("svc.exe"), 200);
    processes.updateProcess(service, [](sim::SimProcessFacts &p) { p.session = 0; });
    const quint32 guarded = started(QStringLiteral("guarded.exe"), 100);
    processes.updateProcess(guarded, [](sim::SimProcessFacts &p) { p.refusedAccess = ProcessAccess::SetQuota; });

    const QHash<QString, QString> games = {{QStringLiteral("cs2"), QStringLiteral("Counter-Strike 2")}};
    const RamBoostExclusions exclusions = ramBoostExclusions(listProcesses(), ownProcessId(), 0, 0, games, nullptr);
    const RamBoostResult result = trimWorkingSets(exclusions, 1, machineWorkingSetApi());
    QCOMPARE(result.trimmedCount, 1);
    QCOMPARE(result.freedMb, 299.0);
    QVERIFY(result.availableMeasured);
    QCOMPARE(facts(machine, app).workingSet, sim::SimProcesses::kTrimmedWorkingSet);
    QCOMPARE(facts(machine, game).workingSet, 900 * MiB);
    QCOMPARE(facts(machine, service).workingSet, 200 * MiB);
    QCOMPARE(facts(machine, guarded).workingSet, 100 * MiB);
    QCOMPARE(processes.openHandleCount(), 0);

    // Only emptying is simulated; an emptied working set stays what the machine reports, also
    // after another change of the process.
    ProcessHandle handle = 0;
    QCOMPARE(processes.openProcess(app, ProcessAccess::SetInformation | ProcessAccess::QueryLimitedInformation, &handle), 0L);
    QCOMPARE(processes.setWorkingSetSize(handle, kEmptyWorkingSet, kEmptyWorkingSet), 5L); // no PROCESS_SET_QUOTA
    QCOMPARE(processes.setPriorityClass(handle, PriorityClass::BelowNormal), 0L);
    processes.closeHandle(handle);
    QCOMPARE(facts(machine, app).workingSet, sim::SimProcesses::kTrimmedWorkingSet);
    QCOMPARE(facts(machine, app).priorityClass, PriorityClass::BelowNormal);
}


// A run ended mid-boost and its tuning journal was damaged since: the next start puts back the
// launcher helper and the game the booster had tuned, and tells the user once.
void TestBoosterController::damagedTuningJournalIsToldAndPutBack()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 helper = start(machine, QStringLiteral("steamwebhelper.exe"));
    sim.updateProcess(helper, [](sim::SimProcessFacts &p) {
        p.priorityClass = PriorityClass::BelowNormal;
        p.throttleControl = 1;
        p.throttleState = 1;
        p.memoryPriority = MemoryPriority::Low;
    });
    const quint32 game = start(machine, QStringLiteral("cs2.exe"));
    sim.updateProcess(game, [](sim::SimProcessFacts &p) {
        p.priorityClass = PriorityClass::AboveNormal;
        p.throttleControl = 1;
    });
    QDir().mkpath(appDataDir());
    QFile journal(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json")));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("[{\"v\":2,\"pid\":" + QByteArray::number(helper) + ",\"crea");
    journal.close();

    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    for (const quint32 pid : {helper, game}) {
        const sim::SimProcessFacts p = facts(machine, pid);
        QCOMPARE(p.priorityClass, PriorityClass::Normal);
        QCOMPARE(p.throttleControl, 0u);
        QCOMPARE(p.memoryPriority, MemoryPriority::Normal);
    }
    const auto told = [&posted] {
        QStringList list;
        for (const QList<QVariant> &call : std::as_const(posted)) {
            if (call.first().toString().contains(QLatin1String("game-priorities.json")))
                list.append(call.first().toString());
        }
        return list;
    };
    QTRY_COMPARE_WITH_TIMEOUT(told().size(), 1, 10000);
    QVERIFY2(told().first().contains(QLatin1String("put back the processes")), qPrintable(told().first()));
    QVERIFY2(told().first().contains(QLatin1String("game-priorities.json.bad")), qPrintable(told().first()));
}

void TestBoosterController::damagedGamesCache_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("far too large") << "huge";
    QTest::newRow("not JSON") << "{\"games\":[{\"name\":";
    QTest::newRow("of the wrong shape") << "[{\"name\":\"Game\"}]";
}

// A games cache that cannot be used is kept aside and told once; one far too large (600 MB) is
// refused before it is read.
void TestBoosterController::damagedGamesCache()
{
    QFETCH(QString, damage);
    TestMachine machine;
    const QString path = gamesCachePath();
    QDir().mkpath(appDataDir());
    QFile cache(path);
    QVERIFY(cache.open(QIODevice::WriteOnly));
    if (damage == QLatin1String("huge"))
        QVERIFY(cache.resize(600 * MiB)); // sparse: nothing is written
    else
        cache.write(damage.toUtf8());
    cache.close();

    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QVERIFY(backend.scannedGames().isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QFileInfo(path + QStringLiteral(".bad")).size(), damage == QLatin1String("huge") ? qint64(600 * MiB) : qint64(damage.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!posted.isEmpty(), 10000);
    QCoreApplication::processEvents();
    QStringList told;
    for (const QList<QVariant> &call : std::as_const(posted)) {
        if (call.first().toString().contains(QLatin1String("games-cache.json")))
            told.append(call.first().toString());
    }
    QCOMPARE(told.size(), 1);
    if (damage == QLatin1String("huge"))
        QVERIFY2(told.first().contains(QLatin1String("far larger")), qPrintable(told.first()));
}

QTEST_MAIN(TestBoosterController)
#include "tst_boostercontroller.moc"
