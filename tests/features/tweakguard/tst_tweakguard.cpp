#include "features/core/Backend.h"
#include "features/tweakguard/TweakGuardJudgement.h"
#include "features/windowstools/WindowsToolsTargets.h"
#include "platform/Registry.h"
#include "platform/sim/SimWindowsUpdate.h"
#include "playbook/PlaybookTweak.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/TweakGuardTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/QuickTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The tweak guard: its fingerprint and messages, its judgement of fresh statuses, and on the
// simulated machine the reverts a Windows update brings, its checks, actions and triggers.
using OptimizationTestSupport::messages;

class TestTweakGuard : public QObject
{
    Q_OBJECT

private slots:
    void fingerprint_data();
    void fingerprint();
    void message_data();
    void message();
    void keyValueList();
    void windowsToolsTargets_data();
    void windowsToolsTargets();
    void judgement_data();
    void judgement();
    void revertAfterAWindowsUpdate();
    void aRevertCountsAtOnce();
    void checkingEndsWithoutCatalogue();
    void timerTick_data();
    void timerTick();
    void systemRestoreNeedsARestart();
    void outsideWorkHoldsChecks();
};

namespace {

PlaybookAction registryAction(const QString &name, char data)
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::RegistryValue;
    action.path = QStringLiteral("HKCU\\Software\\Test");
    action.valueName = name;
    action.data = QByteArray(4, data);
    return action;
}

PlaybookTweak baseTweak()
{
    PlaybookTweak tweak;
    tweak.id = QStringLiteral("test.tweak");
    tweak.title = QStringLiteral("Title");
    tweak.actions = {registryAction("A", 1), registryAction("B", 2)};
    PlaybookAction service;
    service.kind = PlaybookActionKind::Service;
    service.serviceName = QStringLiteral("svc");
    service.serviceStartType = 4;
    PlaybookAction task;
    task.kind = PlaybookActionKind::ScheduledTask;
    task.taskPath = QStringLiteral("\\T");
    PlaybookAction command;
    command.kind = PlaybookActionKind::Command;
    command.commandId = QStringLiteral("doc#1:cmd");
    command.command = QStringLiteral("do");
    command.statusCommand = QStringLiteral("check");
    command.revertCommand = QStringLiteral("undo");
    PlaybookAction power;
    power.kind = PlaybookActionKind::PowerSetting;
    power.powerSubgroup = QStringLiteral("a");
    power.powerSetting = QStringLiteral("b");
    tweak.actions << service << task << command << power;
    return tweak;
}

TweakGuardEntry entry(const QString &id, const QString &status, const QString &fingerprint = "f")
{
    return {id, status, fingerprint, true, true};
}

QString episodeText(const TweakGuardEpisode &e)
{
    return QStringLiteral("%1|%2|%3").arg(e.fromBuild, e.toBuild).arg(e.sinceMs);
}

// The values a test asks Windows to put back, as they were before the program changed them.
platform::sim::WindowsDefault currentValue(platform::RegHive hive, const QString &key, const QString &name)
{
    platform::RegValue value;
    const bool present = platform::registry().queryValue(hive, key, name, &value) == 0;
    return {hive, key, name, present ? std::optional<platform::RegValue>(value) : std::nullopt};
}

// A backend after a one-click run of the usual changes, once the guard watches them; null when
// it did not get there.
std::unique_ptr<Backend> guardedAfterAQuickRun()
{
    std::unique_ptr<Backend> b = QuickTestSupport::readyBackend();
    if (!b)
        return nullptr;
    QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
    b->startQuickOptimization(QuickTestSupport::kRunIds);
    if (!finished.wait(kPatienceMs)
        || !QTest::qWaitFor([&b] { return b->tweakGuard().value("state").toString() == QLatin1String("ok"); }, kPatienceMs))
        return nullptr;
    return b;
}

} // namespace

void TestTweakGuard::fingerprint_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("differs");
    QTest::newRow("title and description") << "title" << false;
    QTest::newRow("a command's undo command") << "revertCommand" << false;
    QTest::newRow("one byte of a value's data") << "data" << true;
    QTest::newRow("a value's kind") << "valueType" << true;
    QTest::newRow("a service's start type") << "startType" << true;
    QTest::newRow("a task's enable flag") << "taskEnable" << true;
    QTest::newRow("a command") << "command" << true;
    QTest::newRow("a status command") << "statusCommand" << true;
    QTest::newRow("a power setting's AC value") << "acValue" << true;
    QTest::newRow("actions reordered") << "reorder" << true;
    QTest::newRow("an action removed") << "remove" << true;
}

void TestTweakGuard::fingerprint()
{
    QFETCH(QString, change);
    QFETCH(bool, differs);
    // No action: the digest of nothing.
    QCOMPARE(tweakGuardFingerprint(PlaybookTweak{}), QStringLiteral("da39a3ee5e6b4b0d"));
    const PlaybookTweak base = baseTweak();
    PlaybookTweak changed = base;
    QList<PlaybookAction> &a = changed.actions;
    if (change == "title") {
        changed.title = "Other";
        changed.description = "Other";
    } else if (change == "revertCommand") {
        a[4].revertCommand = "other";
    } else if (change == "data") {
        a[0].data[3] = 9;
    } else if (change == "valueType") {
        a[0].valueType = RegistryValueKind::QWord;
    } else if (change == "startType") {
        a[2].serviceStartType = 3;
    } else if (change == "taskEnable") {
        a[3].taskEnable = true;
    } else if (change == "command") {
        a[4].command = "do more";
    } else if (change == "statusCommand") {
        a[4].statusCommand = "check more";
    } else if (change == "acValue") {
        a[5].powerAcValue = -1;
    } else if (change == "reorder") {
        a.swapItemsAt(0, 1);
    } else if (change == "remove") {
        a.removeLast();
    }
    const QString fingerprint = tweakGuardFingerprint(base);
    QCOMPARE(fingerprint.size(), 16);
    QCOMPARE(tweakGuardFingerprint(changed) != fingerprint, differs);
}

void TestTweakGuard::message_data()
{
    QTest::addColumn<bool>("polish");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("drift");
    QTest::addColumn<int>("guarded");
    QTest::addColumn<bool>("inApp");
    QTest::addColumn<QString>("text");
    QTest::newRow("one of one, tray") << false << "" << "" << 1 << 1 << false
                                      << "Windows or another program reverted a Pacefire change. Open Pacefire to restore it.";
    QTest::newRow("Polish, tray") << true << "" << "" << 3 << 5 << false
                                  << "Windows lub inny program cofnął 3 z 5 zmian Pacefire. Otwórz Pacefire, aby je przywrócić.";
    QTest::newRow("update, in the app") << false << "22631.4317" << "22631.4391" << 2 << 5 << true
                                        << "After Windows update 22631.4317 → 22631.4391, 2 of 5 Pacefire changes were reverted. See the "
                                           "dashboard to restore.";
    QTest::newRow("update, one of five") << false << "22631.4317" << "22631.4391" << 1 << 5 << false
                                         << "After Windows update 22631.4317 → 22631.4391, 1 of 5 Pacefire changes was reverted. Open "
                                            "Pacefire to restore it.";
    QTest::newRow("Polish update, in the app") << true << "1.1" << "1.2" << 1 << 1 << true
                                               << "Po aktualizacji Windows 1.1 → 1.2 cofnięto zmianę Pacefire. Szczegóły i przywracanie na "
                                                  "panelu głównym.";
}

void TestTweakGuard::message()
{
    QFETCH(bool, polish);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, drift);
    QFETCH(int, guarded);
    QFETCH(bool, inApp);
    QFETCH(QString, text);
    QCOMPARE(tweakGuardMessage(polish, {from, to, 1}, drift, guarded, inApp), text);
}

void TestTweakGuard::keyValueList()
{
    const QHash<QString, QString> parsed = parseKeyValueList({"a=1", "b", "=x", "a=2", "c=d=e", ""});
    QCOMPARE(parsed, (QHash<QString, QString>{{"a", "2"}, {"b", ""}, {"c=d", "e"}}));
}

void TestTweakGuard::windowsToolsTargets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("touches");
    QTest::newRow("a value the script sets") << "HKCU\\System\\GameConfigStore" << "GameDVR_Enabled" << false << true;
    QTest::newRow("its name in another case") << "HKCU\\System\\GameConfigStore" << "gamedvr_enabled" << false << true;
    QTest::newRow("the long root, slashes, a trailing one") << "HKEY_CURRENT_USER/System/GameConfigStore/" << "GameDVR_Enabled" << false
                                                            << true;
    QTest::newRow("a key the script writes in") << "HKCU\\Software\\Microsoft\\GameBar" << "" << true << true;
    QTest::newRow("another value of that key") << "HKCU\\Software\\Microsoft\\GameBar" << "GamePanelStartupTipIndex" << false << false;
    QTest::newRow("a default value") << "HKCU\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32" << ""
                                     << false << true;
    QTest::newRow("the machine's hive") << "HKLM\\System\\GameConfigStore" << "GameDVR_Enabled" << false << false;
}

void TestTweakGuard::windowsToolsTargets()
{
    QFETCH(QString, path);
    QFETCH(QString, valueName);
    QFETCH(bool, key);
    QFETCH(bool, touches);
    QCOMPARE(canonicalRegistryPath("HKCU:\\Software\\Microsoft\\GameBar"), QStringLiteral("hkcu\\software\\microsoft\\gamebar"));
    QCOMPARE(canonicalRegistryPath(" HKLM "), QStringLiteral("hklm"));
    QCOMPARE(canonicalRegistryPath("HKEY_CURRENT_CONFIG\\Software"), QStringLiteral("hkey_current_config\\software"));
    const QString script = QStringLiteral(
        "$GameStore = 'HKCU:\\System\\GameConfigStore'\n"
        "$GameBar = 'HKCU:\\Software\\Microsoft\\GameBar'\n"
        "$MenuKey = 'HKCU:\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32'\n"
        "  $Indented = 'HKCU:\\Not\\A\\Top\\Level\\Variable'\n"
        "$tweaks = @{\n"
        "  gameDvr=@{Path=$GameStore; Name='GameDVR_Enabled'}\n"
        "  gameMode=@{ path = $GameBar ; name = 'AutoGameModeEnabled' }\n"
        "  menu=@{Path=$MenuKey; Name=''}\n"
        "  lost=@{Path=$Undefined; Name='X'}\n"
        "  indented=@{Path=$Indented; Name='Y'}\n"
        "}\n");
    const QList<RegistryTarget> targets = parseWindowsToolsTargets(script);
    QCOMPARE(targets.size(), 3);
    QCOMPARE(targets.first().path, QStringLiteral("hkcu\\system\\gameconfigstore"));
    QCOMPARE(targets.at(1).name, QStringLiteral("AutoGameModeEnabled"));

    PlaybookTweak tweak;
    PlaybookAction action = registryAction(valueName, 0);
    action.path = path;
    action.kind = key ? PlaybookActionKind::RegistryKey : PlaybookActionKind::RegistryValue;
    PlaybookAction other;
    other.kind = PlaybookActionKind::Service;
    tweak.actions = {other, action};
    QCOMPARE(tweakTouchesTarget(tweak, targets), touches);
}

void TestTweakGuard::judgement_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("drift");
    QTest::addColumn<QStringList>("storedDrift");
    QTest::addColumn<QString>("episode");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("nothing guardable") << "unguardable" << "none" << QStringList() << QStringList() << QStringList() << "||0" << false;
    QTest::newRow("first evaluation") << "first" << "ok" << QStringList{"t1"} << QStringList() << QStringList() << "||0" << false;
    QTest::newRow("reverted") << "reverted" << "drift" << QStringList{"t1", "t2"} << QStringList{"t1"} << QStringList{"t1"}
                              << "||1000" << true;
    QTest::newRow("reverted after an update") << "update" << "drift" << QStringList{"t1", "t2"} << QStringList{"t1"}
                                              << QStringList{"t1"} << "22631.2861|22631.4317|1000" << true;
    QTest::newRow("known drift") << "known" << "drift" << QStringList{"t1", "t2"} << QStringList{"t1"} << QStringList{"t1"}
                                 << "a|b|5" << false;
    QTest::newRow("a second revert") << "second" << "drift" << QStringList{"t1", "t2"} << QStringList{"t1", "t2"}
                                     << QStringList{"t1", "t2"} << "||5" << true;
    QTest::newRow("everything re-baselined") << "rebaselineAll" << "ok" << QStringList{"t2"} << QStringList() << QStringList() << "||0"
                                             << false;
    QTest::newRow("an outside tool's change") << "rebaselineIds" << "ok" << QStringList{"t2"} << QStringList() << QStringList()
                                              << "||0" << false;
    QTest::newRow("drifted, now unreadable") << "unreadable" << "ok" << QStringList{"t1", "t2"} << QStringList() << QStringList{"t1"}
                                             << "a|b|5" << false;
    QTest::newRow("definition changed") << "fingerprint" << "ok" << QStringList{"t2"} << QStringList() << QStringList() << "||0"
                                        << false;
    QTest::newRow("all dismissed") << "dismissed" << "dismissed" << QStringList{"t1", "t2"} << QStringList{"t1"} << QStringList{"t1"}
                                   << "a|b|5" << false;
    QTest::newRow("a new revert beside a dismissed one") << "dismissedAndNew" << "drift" << QStringList{"t1", "t2"}
                                                         << QStringList{"t1", "t2"} << QStringList{"t1", "t2"} << "||5" << true;
    QTest::newRow("a catalogue tweak wins over a step of its id") << "sameId" << "ok" << QStringList{"t1", "t2"} << QStringList()
                                                                  << QStringList() << "||0" << false;
}

void TestTweakGuard::judgement()
{
    QFETCH(QString, situation);
    QFETCH(QString, state);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, drift);
    QFETCH(QStringList, storedDrift);
    QFETCH(QString, episode);
    QFETCH(bool, fresh);
    QList<TweakGuardEntry> entries{entry("t1", "default"), entry("t2", "applied")};
    TweakGuardMemory memory;
    memory.confirmed = {{"t1", "f"}, {"t2", "f"}};
    bool rebaselineAll = false;
    QString build;
    const auto knownDrift = [&] {
        memory.drift = {"t1"};
        memory.notified = {"t1"};
        memory.episode = {"a", "b", 5};
    };
    if (situation == "unguardable") {
        entries = {{"t1", "applied", "f", false, true}, {"t2", "applied", "f", true, false}};
    } else if (situation == "first") {
        memory = {};
        entries = {entry("t1", "applied"), entry("t2", "default"), entry("t3", "unknown")};
    } else if (situation == "update") {
        memory.lastBuild = "22631.2861";
        build = "22631.4317";
    } else if (situation == "known") {
        knownDrift();
        memory.lastBuild = "22631.2861";
        build = "22631.4317";
    } else if (situation == "second") {
        knownDrift();
        entries[1].status = "modified";
    } else if (situation == "rebaselineAll") {
        rebaselineAll = true;
    } else if (situation == "rebaselineIds") {
        memory.rebaselineIds = {"t1"};
    } else if (situation == "unreadable") {
        knownDrift();
        entries[0].status = "unknown";
    } else if (situation == "fingerprint") {
        entries[0].fingerprint = "changed";
    } else if (situation == "dismissed") {
        knownDrift();
        memory.dismissed = {"t1"};
    } else if (situation == "dismissedAndNew") {
        knownDrift();
        memory.dismissed = {"t1"};
        entries[1].status = "default";
    } else if (situation == "sameId") {
        entries = {entry("t1", "applied"), entry("t2", "applied"), entry("t1", "default")};
    }

    const TweakGuardJudgement j = judgeTweakGuard(entries, memory, rebaselineAll, build, 1000);
    QCOMPARE(j.state, state);
    QCOMPARE(j.kept, kept);
    QCOMPARE(j.drift, drift);
    QCOMPARE(j.storedDrift, storedDrift);
    QCOMPARE(episodeText(j.episode), episode);
    QCOMPARE(j.fresh, fresh);

    // The same statuses once more, with what the first evaluation stored: nothing new.
    TweakGuardMemory next;
    next.confirmed = parseKeyValueList(j.confirmedList());
    next.drift = j.storedDrift;
    next.notified = j.storedDrift;
    next.dismissed = j.dismissed;
    next.episode = j.episode;
    next.lastBuild = build.isEmpty() ? memory.lastBuild : build;
    const TweakGuardJudgement again = judgeTweakGuard(entries, next, false, build, 2000);
    QCOMPARE(again.state, j.state);
    QCOMPARE(again.kept, j.kept);
    QCOMPARE(again.storedDrift, j.storedDrift);
    QCOMPARE(episodeText(again.episode), episodeText(j.episode));
    QVERIFY(!again.fresh);
}

void TestTweakGuard::revertAfterAWindowsUpdate()
{
    using platform::RegHive;
    TestMachine machine;
    machine.setElevated(true);
    OptimizationTestSupport::allowRestorePoints(machine);
    const QString profile = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile");
    const QList<platform::sim::WindowsDefault> updateResets{
        currentValue(RegHive::LocalMachine, profile, "NetworkThrottlingIndex"),
        currentValue(RegHive::CurrentUser, "Software\\Microsoft\\Multimedia\\Audio", "UserDuckingPreference"),
    };
    const platform::sim::WindowsDefault mouseSpeed = currentValue(RegHive::CurrentUser, "Control Panel\\Mouse", "MouseSpeed");

    const auto b = guardedAfterAQuickRun();
    QVERIFY(b);
    // Every guardable change the run made is guarded: the five catalogue tweaks and the two
    // registry steps (the power steps follow the active plan and cannot be guarded).
    QCOMPARE(b->tweakGuard().value("guarded").toInt(), 7);
    QCOMPARE(b->settings().value("tweakGuard/lastBuild").toString(), QStringLiteral("22631.2861"));

    // A cumulative update puts two values back.
    QVERIFY(platform::sim::installWindowsUpdate(machine.sim(), 22631, 4317, updateResets));
    *BackendTestAccess::flag(*b, "uiActive") = true;
    b->setSetting("auditLog", true);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QSignalSpy tray(b.get(), &Backend::trayMessageRequested);
    b->checkTweakGuardNow();
    QVERIFY(b->tweakGuard().value("checking").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(b->tweakGuard().value("state").toString(), QStringLiteral("drift"), kPatienceMs);
    QVariantMap guard = b->tweakGuard();
    QCOMPARE(guard.value("driftCount").toInt(), 3);
    QCOMPARE(guard.value("buildFrom").toString(), QStringLiteral("22631.2861"));
    QCOMPARE(guard.value("buildTo").toString(), QStringLiteral("22631.4317"));
    QCOMPARE(guard.value("currentBuild").toString(), QStringLiteral("22631.4317"));
    QCOMPARE(guard.value("drift").toList().size(), 2);
    QCOMPARE(guard.value("advancedDrift").toList(), (QVariantList{QVariantMap{{"id", "netthrottle"}, {"nameKey", "adv.s.netthrottle"}}}));
    QCOMPARE(messages(posted), QStringList{"After Windows update 22631.2861 → 22631.4317, 3 of 7 Pacefire changes were reverted. See "
                                           "the dashboard to restore."});
    QCOMPARE(tray.size(), 0);
    QCOMPARE(BackendTestAccess::auditLogLines()
                 .filter(" | tweakguard | reverted=3/7 build=22631.2861->22631.4317 "
                         "ids=performance.config-mmcss,qol.do-not-reduce-sounds,advanced.netthrottle")
                 .size(),
             1);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(*b).filter("tweak_guard_drift:").size(), 1);

    // Checked again: the same drift is told once only.
    b->checkTweakGuardNow();
    QTRY_VERIFY_WITH_TIMEOUT(!b->tweakGuard().value("checking").toBool(), kPatienceMs);
    QCOMPARE(posted.size(), 1);
    QCOMPARE(BackendTestAccess::auditLogLines().filter(" | tweakguard | reverted=").size(), 1);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(*b).filter("tweak_guard_drift:").size(), 1);

    // Dismissed, it stays so; a further revert, without an update, is told in the tray.
    b->dismissTweakGuardDrift();
    QCOMPARE(b->tweakGuard().value("state").toString(), QStringLiteral("dismissed"));
    b->checkTweakGuardNow();
    QTRY_VERIFY_WITH_TIMEOUT(!b->tweakGuard().value("checking").toBool(), kPatienceMs);
    QCOMPARE(b->tweakGuard().value("state").toString(), QStringLiteral("dismissed"));
    QVERIFY(platform::sim::installWindowsUpdate(machine.sim(), 22631, 4317, {mouseSpeed}));
    *BackendTestAccess::flag(*b, "uiActive") = false;
    b->checkTweakGuardNow();
    QTRY_COMPARE_WITH_TIMEOUT(tray.size(), 1, kPatienceMs);
    QCOMPARE(tray.first(), (QVariantList{"Pacefire – Tweak Guard",
                                         "Windows or another program reverted 4 of 7 Pacefire changes. Open Pacefire to restore them."}));
    QCOMPARE(b->tweakGuard().value("state").toString(), QStringLiteral("drift"));
    QCOMPARE(b->tweakGuard().value("buildFrom").toString(), QString());

    // Restored: the catalogue tweaks are applied again (and the step that shares their value).
    b->restoreTweakGuardDrift();
    QVERIFY(b->optimizationPreflight() || b->isOptimizing());
    QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing() && !b->optimizationPreflight(), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(b->tweakGuard().value("state").toString(), QStringLiteral("ok"), kPatienceMs);
    QCOMPARE(b->tweakGuard().value("working").toInt(), 7);
    QCOMPARE(BackendTestAccess::auditLogLines()
                 .filter(" | tweakguard:restore | performance.config-mmcss,qol.disable-mouse-accel,qol.do-not-reduce-sounds")
                 .size(),
             1);
    QVERIFY(BackendTestAccess::queuedUsageEvents(*b).contains("tweak_guard_restore:"));
}

// The figures of applied tweaks follow the check that found one reverted, not only the next
// status refresh: the dashboard never counts a change the guard has just reported gone.
void TestTweakGuard::aRevertCountsAtOnce()
{
    using platform::RegHive;
    TestMachine machine;
    machine.setElevated(true);
    OptimizationTestSupport::allowRestorePoints(machine);
    const platform::sim::WindowsDefault mouseSpeed = currentValue(RegHive::CurrentUser, "Control Panel\\Mouse", "MouseSpeed");
    const auto b = guardedAfterAQuickRun();
    QVERIFY(b);
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(*b), kPatienceMs);
    QCOMPARE(b->appliedChangesCount(), 5);
    QCOMPARE(b->taskStatus().value("qol.disable-mouse-accel").toString(), QStringLiteral("done"));

    QVERIFY(platform::sim::installWindowsUpdate(machine.sim(), 22631, 4317, {mouseSpeed}));
    QSignalSpy counted(b.get(), &Backend::appliedChangesCountChanged);
    b->checkTweakGuardNow();
    QTRY_COMPARE_WITH_TIMEOUT(b->tweakGuard().value("state").toString(), QStringLiteral("drift"), kPatienceMs);
    QCOMPARE(b->tweakGuard().value("driftCount").toInt(), 1);
    QCOMPARE(b->tweakGuard().value("guarded").toInt(), 7);
    QCOMPARE(b->appliedChangesCount(), 4);
    QCOMPARE(counted.size(), 1);
    QVERIFY(!b->taskStatus().contains("qol.disable-mouse-accel"));
}

void TestTweakGuard::checkingEndsWithoutCatalogue()
{
    TestMachine machine;
    Backend b;
    b.reloadPlaybook();
    QVERIFY(BackendTestAccess::tweakStatusProbeRunning(b));
    // The check waits for the status refresh that runs…
    b.checkTweakGuardNow();
    QVERIFY(b.tweakGuard().value("checking").toBool());
    // …and the catalogue is gone when its answer comes: the check is over all the same.
    QTemporaryDir empty;
    b.engine().setCatalogueFolderForTesting(empty.path());
    b.reloadPlaybook();
    QVERIFY(!b.playbookLoaded());
    QTRY_VERIFY_WITH_TIMEOUT(!BackendTestAccess::tweakStatusProbeRunning(b), kPatienceMs);
    QVERIFY(!b.tweakGuard().value("checking").toBool());
}

void TestTweakGuard::timerTick_data()
{
    QTest::addColumn<QString>("lastBuild");
    QTest::addColumn<qint64>("lastCheckAgoMs"); // 0: never
    QTest::addColumn<bool>("checks");
    QTest::newRow("update revision changed a minute ago") << "22631.100" << qint64(60000) << true;
    QTest::newRow("same build, a minute ago") << "22631.2861" << qint64(60000) << false;
    QTest::newRow("no build stored, a minute ago") << "" << qint64(60000) << false;
    QTest::newRow("three hours ago") << "22631.2861" << qint64(10800000) << true;
    QTest::newRow("never") << "22631.2861" << qint64(0) << true;
    QTest::newRow("in the future") << "22631.2861" << qint64(-60000) << true;
}

void TestTweakGuard::timerTick()
{
    QFETCH(QString, lastBuild);
    QFETCH(qint64, lastCheckAgoMs);
    QFETCH(bool, checks);
    TestMachine machine;
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    QTRY_VERIFY_WITH_TIMEOUT(b->settings().contains("tweakGuard/lastCheckMs"), kPatienceMs);
    // A check asked for while the statuses are probed waits for them (a slow start is still
    // probing here); this one must run at once.
    QTRY_VERIFY_WITH_TIMEOUT(!TweakGuardTestAccess::tweakGuardCheckPending(*b) && !BackendTestAccess::tweakStatusProbeRunning(*b), kPatienceMs);
    const qint64 now = QDateTime(QDate(2025, 6, 7), QTime(12, 0)).toMSecsSinceEpoch();
    machine.sim().simClock().setManual(now, 500000);
    b->settings().setValue("tweakGuard/lastBuild", lastBuild);
    if (lastCheckAgoMs == 0)
        b->settings().remove("tweakGuard/lastCheckMs");
    else
        b->settings().setValue("tweakGuard/lastCheckMs", now - lastCheckAgoMs);
    TweakGuardTestAccess::onTimer(*b);
    // Nothing is guarded, so a check is an evaluation at once.
    QCOMPARE(b->settings().value("tweakGuard/lastCheckMs").toLongLong() == now, checks);
}

void TestTweakGuard::systemRestoreNeedsARestart()
{
    TestMachine machine;
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    // A check asked for while the statuses are probed waits for them; these checks run at once.
    const auto idle = [&] { return !TweakGuardTestAccess::tweakGuardCheckPending(*b) && !BackendTestAccess::tweakStatusProbeRunning(*b); };
    QTRY_VERIFY_WITH_TIMEOUT(idle(), kPatienceMs);
    const qint64 wall = QDateTime(QDate(2025, 6, 7), QTime(12, 0)).toMSecsSinceEpoch();
    machine.sim().simClock().setManual(wall, 900000);
    // Windows began a system restore a minute ago, in this boot.
    b->settings().setValue("tweakGuard/restoreTickMs", 840000);
    b->settings().setValue("tweakGuard/restoreWallMs", wall - 60000);
    b->checkTweakGuardNow();
    QVERIFY(b->settings().contains("tweakGuard/restoreWallMs"));
    QVERIFY(BackendTestAccess::auditLogLines().filter(" | tweakguard | rebaseline").isEmpty());
    // After the restart that finished it, what it put back is forgotten once.
    machine.sim().simClock().setManual(wall + 300000, 200000);
    QTRY_VERIFY_WITH_TIMEOUT(idle(), kPatienceMs);
    b->checkTweakGuardNow();
    QTRY_VERIFY_WITH_TIMEOUT(!b->settings().contains("tweakGuard/restoreWallMs"), kPatienceMs);
    QVERIFY(!b->settings().contains("tweakGuard/restoreTickMs"));
    QCOMPARE(BackendTestAccess::auditLogLines().filter(" | tweakguard | rebaseline all=1 restart=1 ids=").size(), 1);
}

void TestTweakGuard::outsideWorkHoldsChecks()
{
    TestMachine machine;
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    QTRY_VERIFY_WITH_TIMEOUT(!TweakGuardTestAccess::tweakGuardCheckPending(*b) && !BackendTestAccess::tweakStatusProbeRunning(*b), kPatienceMs);
    QSignalSpy posted(b.get(), &Backend::notificationReady);

    // Refused while Disk Cleanup runs; done when it ends.
    b->relayOutsideActivity(true, "diskCleanup");
    b->checkTweakGuardNow();
    QCOMPARE(messages(posted), QStringList{"Wait until Windows finishes removing “Old Windows files” (Cleaning tab)."});
    QVERIFY(TweakGuardTestAccess::tweakGuardCheckPending(*b));
    b->relayOutsideActivity(false, QString());
    QVERIFY(!TweakGuardTestAccess::tweakGuardCheckPending(*b));

    // A Windows-tools task hands over to game-leftover removal: the check stays owed until all
    // outside work has ended.
    b->relayOutsideActivity(true, "windowsTools");
    b->checkTweakGuardNow();
    b->relayOutsideActivity(true, "gameLeftovers");
    QVERIFY(TweakGuardTestAccess::tweakGuardCheckPending(*b));
    b->relayOutsideActivity(false, QString());
    QVERIFY(!TweakGuardTestAccess::tweakGuardCheckPending(*b));
}

QTEST_GUILESS_MAIN(TestTweakGuard)
#include "tst_tweakguard.moc"
#include "playbook/PlaybookEngine.h"
