// Boost modes, game profiles and the requests of a policy tick: the mode in force for the
// boosted game, profiles completed from the scan and kept in the settings (junk included), who is
// raised, lowered or left alone, and the status signature.
#include "features/booster/BoostPolicy.h"
#include "features/booster/GameProfileStore.h"
#include "platform/statefile/SettingsFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestBoostPolicy : public QObject
{
    Q_OBJECT

private slots:
    void modeInForce_data();
    void modeInForce();
    void profilesCompletedFromTheScan();
    void profilesInTheSettings();
    void junkProfilesInTheSettings();
    void requests_data();
    void requests();
    void signatureIgnoresOnlyTheRunningTime();
};

namespace {

QVariantMap profile(const QString &name, const QString &exe, const QString &mode)
{
    return {{"name", name}, {"exe", exe}, {"exePath", QString()}, {"profile", mode}};
}

} // namespace

void TestBoostPolicy::modeInForce_data()
{
    QTest::addColumn<bool>("session");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("process");
    QTest::addColumn<QVariantList>("profiles");
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("expected");
    const QVariantList cs = {profile("counter-strike 2", "", "competitive")};
    QTest::newRow("no profile: the global mode") << true << "Counter-Strike 2" << "cs2" << QVariantList() << "fps" << "fps";
    QTest::newRow("no stored mode") << true << "Counter-Strike 2" << "cs2" << QVariantList() << "" << "balanced";
    QTest::newRow("unknown stored mode") << true << "X" << "x" << QVariantList() << "fast" << "balanced";
    QTest::newRow("name matches ignoring case") << true << "Counter-Strike 2" << "cs2" << cs << "fps" << "competitive";
    QTest::newRow("executable matches") << true << "Counter-Strike 2" << "cs2"
                                        << QVariantList{profile("CS", "C:/Games/CS2/cs2.exe", "streaming")} << "fps" << "streaming";
    QTest::newRow("first match without a mode decides")
        << true << "Apex" << "r5apex" << QVariantList{profile("Apex", "", "turbo"), profile("apex", "", "fps")} << "light" << "light";
    QTest::newRow("no session: the global mode") << false << "" << "" << cs << "smooth" << "smooth";
}

void TestBoostPolicy::modeInForce()
{
    QFETCH(bool, session);
    QFETCH(QString, game);
    QFETCH(QString, process);
    QFETCH(QVariantList, profiles);
    QFETCH(QString, global);
    QFETCH(QString, expected);
    QCOMPARE(effectiveBoostMode({session, game, process, profiles, global}), expected);
}

void TestBoostPolicy::profilesCompletedFromTheScan()
{
    QVariantList profiles = {profile("Apex Legends", "", "fps"),
                             QVariantMap{{"name", "Elden Ring"}, {"exe", "old.exe"}, {"exePath", "D:/old.exe"}, {"profile", "fps"}},
                             profile("Unknown", "", "fps")};
    const QVariantList scanned = {QVariantMap{{"name", "apex legends"}, {"exe", ""}, {"exePath", "E:/wrong.exe"}},
                                  QVariantMap{{"name", "APEX LEGENDS"}, {"exe", "r5apex.exe"}, {"exePath", ""}},
                                  QVariantMap{{"name", "Elden Ring"}, {"exe", "eldenring.exe"}, {"exePath", "E:/eldenring.exe"}}};
    QVERIFY(completeProfileExecutables(profiles, scanned));
    QCOMPARE(profiles.at(0).toMap().value("exe").toString(), QStringLiteral("r5apex.exe"));
    QCOMPARE(profiles.at(0).toMap().value("exePath").toString(), QString());
    QCOMPARE(profiles.at(0).toMap().value("name").toString(), QStringLiteral("Apex Legends"));
    QCOMPARE(profiles.at(1).toMap().value("exe").toString(), QStringLiteral("old.exe"));
    QCOMPARE(profiles.at(2).toMap().value("exe").toString(), QString());
    // Apex still has no path: completing again finds the same and reports a change again.
    QVERIFY(completeProfileExecutables(profiles, scanned));
    QVERIFY(!completeProfileExecutables(profiles, {}));
}

void TestBoostPolicy::profilesInTheSettings()
{
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("settings.ini"));
    QVariantList five;
    for (int i = 0; i < 5; ++i)
        five.append(profile(QStringLiteral("Game %1").arg(i), QStringLiteral("g%1.exe").arg(i), "fps"));
    writeGameProfiles(settings, five);
    QVariantList three = five.mid(0, 3);
    QVariantMap extra = three.at(0).toMap();
    extra.insert("installPath", "D:/Games");
    extra.insert("detected", true);
    three[0] = extra;
    writeGameProfiles(settings, three);
    settings.sync();
    SettingsFile reread(dir.filePath("settings.ini"));
    const QVariantList loaded = readGameProfiles(reread);
    QCOMPARE(loaded.size(), 3);
    const QVariantMap first = loaded.first().toMap();
    QCOMPARE(first.value("name").toString(), QStringLiteral("Game 0"));
    QCOMPARE(first.value("detected").toBool(), false);
    QVERIFY(!first.contains("installPath"));
    QCOMPARE(first.keys(), (QStringList{"detected", "exe", "exePath", "name", "profile"}));
    // The entries of the longer list stay in the file, never read.
    QCOMPARE(reread.value("gameProfiles/5/name").toString(), QStringLiteral("Game 4"));
}

void TestBoostPolicy::junkProfilesInTheSettings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[gameProfiles]\n"
                   "size=2000000000\n"
                   "1\\name=Apex\n1\\exe=r5apex.exe\n1\\profile=turbo\n"
                   "2\\name=\n2\\exe=\n2\\profile=fps\n"
                   "3\\name=a list, of names\n3\\exe=game.exe\n"
                   "4\\name=Only a name\n");
    }
    SettingsFile settings(path);
    const QVariantList loaded = readGameProfiles(settings);
    // The nameless, exe-less entry is gone; a list where a name should be reads as no name; the
    // count is bounded; an unknown mode is kept and later falls back to the global mode.
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(loaded.at(0).toMap().value("profile").toString(), QStringLiteral("turbo"));
    QCOMPARE(loaded.at(1).toMap().value("name").toString(), QString());
    QCOMPARE(loaded.at(1).toMap().value("exe").toString(), QStringLiteral("game.exe"));
    QCOMPARE(loaded.at(2).toMap().value("name").toString(), QStringLiteral("Only a name"));
    QCOMPARE(effectiveBoostMode({true, "Apex", "r5apex", loaded, "fps"}), QStringLiteral("fps"));
}

void TestBoostPolicy::requests_data()
{
    QTest::addColumn<QString>("policy");
    QTest::addColumn<bool>("eco");
    QTest::addColumn<QStringList>("killList");
    QTest::addColumn<quint32>("foreground");
    QTest::addColumn<QString>("expected");
    // One entry per process that gets a request: "<pid>:<b below|a above|-><q1|q2|-><m|->".
    const QStringList kill = {"spotify", "onedrive", "notepad"};
    QTest::newRow("balanced with helpers")
        << "balanced" << true << kill << 0u << "1:aq1-,2:bq2m,3:bq2m,4:b--,5:bq2m,7:bq2m";
    QTest::newRow("streaming: lowered only") << "streaming" << true << kill << 0u << "1:aq1-,2:b--,3:b--,4:b--,5:b--,7:b--";
    QTest::newRow("helpers off") << "fps" << false << kill << 0u << "1:aq1-,2:b--,3:b--,4:b--,5:b--,7:b--";
    QTest::newRow("smooth leaves the game's class") << "smooth" << true << QStringList() << 0u << "1:-q1-,2:bq2m,3:bq2m,7:bq2m";
    QTest::newRow("light leaves the game's class") << "light" << false << QStringList() << 0u << "1:-q1-,2:b--,3:b--,7:b--";
    QTest::newRow("steam in front: its helpers left alone") << "fps" << true << kill << 6u << "1:aq1-,4:b--,5:bq2m,7:bq2m";
    QTest::newRow("a helper in front: every helper of its name") << "fps" << true << kill << 3u << "1:aq1-,4:b--,5:bq2m,7:bq2m";
    QTest::newRow("the kill-list app in front") << "fps" << true << kill << 4u << "1:aq1-,2:bq2m,3:bq2m,5:bq2m,7:bq2m";
}

void TestBoostPolicy::requests()
{
    QFETCH(QString, policy);
    QFETCH(bool, eco);
    QFETCH(QStringList, killList);
    QFETCH(quint32, foreground);
    QFETCH(QString, expected);
    PolicyInput input;
    input.processes = {
        {1, "cs2", 6},
        {2, "steamwebhelper", 6},
        {3, "steamwebhelper", 2},
        {4, "spotify", 0},
        {5, "onedrive", 0},
        {6, "steam", 0},
        {7, "epicwebhelper", 0},
        {8, "notepad", 0}, // on the kill list but not one it may hold
        {9, "chrome", 0}, // may be held, not on the list
        {10, "steamwebhelper", 0}, // another Windows session
        {11, "battle.net helper", 0}, // session unreadable
        {12, "pacefire", 0}, // this program
    };
    input.sessionPid = 1;
    input.policy = policy;
    input.ecoHelpersEnabled = eco;
    input.killList = killList;
    input.foregroundPid = foreground;
    input.ownPid = 12;
    input.ownSessionId = 1;
    QList<quint32> asked;
    input.sessionIdOf = [&](quint32 pid) -> std::optional<quint32> {
        asked.append(pid);
        if (pid == 11)
            return std::nullopt;
        return pid == 10 ? 2u : 1u;
    };
    const PolicyPlan plan = buildPolicyRequests(input);
    QStringList got;
    for (const ProcessTuningRequest &r : plan.requests) {
        QVERIFY(plan.keep.contains(r.pid));
        const QString priority = r.priorityClass == PriorityClass::BelowNormal ? "b" : r.priorityClass == PriorityClass::AboveNormal ? "a" : "-";
        got.append(QStringLiteral("%1:%2%3%4").arg(r.pid).arg(priority, r.qos ? QStringLiteral("q%1").arg(r.qos) : "-", r.lowMemoryPriority ? "m" : "-"));
        QCOMPARE(r.parentPid, input.processes.at(int(r.pid) - 1).parentPid);
    }
    QCOMPARE(got.join(','), expected);
    QCOMPARE(plan.keep.size(), plan.requests.size());
    // Sessions are asked only of processes that would get a request.
    QVERIFY(!asked.contains(6) && !asked.contains(8) && !asked.contains(9) && !asked.contains(12));
}

void TestBoostPolicy::signatureIgnoresOnlyTheRunningTime()
{
    BoosterStatusFacts facts{"boosting", "Counter-Strike 2", "fps", TunerStatus{true, false, 3, 2, 1}, 4, 2, 1, true, 0x70000004};
    QCOMPARE(boosterStatusSignature(facts), QStringLiteral("boosting|Counter-Strike 2|fps|3|2|1|4|2|1|1|0|1|1879048196"));
    BoosterStatusFacts changed = facts;
    changed.tuner.gameQosApplied = true;
    QVERIFY(boosterStatusSignature(changed) != boosterStatusSignature(facts));
    changed = facts;
    changed.pacefirePowerPlanReady = false;
    QVERIFY(boosterStatusSignature(changed) != boosterStatusSignature(facts));
}

QTEST_GUILESS_MAIN(TestBoostPolicy)
#include "platform/statefile/SettingsFile.h"
#include "tst_boostpolicy.moc"
