#include "app/ExternalActivityRelay.h"
#include "features/cleaning/WindowsCleanup.h"
#include "features/core/Backend.h"
#include "features/leftovers/GameLeftovers.h"
#include "features/windowstools/WindowsTools.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/sim/SimCommands.h"
#include "platform/sim/SimDiskCleanupHandlers.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QTest>

// What the services beside the facade learn of each other's work, wired as the program wires
// them: the reason that refuses a purge of the Disk Cleanup handlers, and the warning a clean
// request gets while a purge runs.
class TestExternalActivity : public QObject
{
    Q_OBJECT

private slots:
    void purgeBlockers_data();
    void purgeBlockers();
    void cleanWaitsForAPurge();
};

namespace {

const QString kVolumeCaches = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches");
const QString kHandlerKey = QStringLiteral("Temporary Setup Files");

// The machine offers one Disk Cleanup handler, scripted as given.
void offerOneHandler(TestMachine &machine, QJsonObject script)
{
    platform::Registry &registry = platform::registry();
    QStringList names;
    registry.enumSubKeys(platform::RegHive::LocalMachine, kVolumeCaches, &names);
    for (const QString &name : std::as_const(names)) {
        if (name != kHandlerKey)
            registry.deleteTree(platform::RegHive::LocalMachine, kVolumeCaches + QLatin1Char('\\') + name);
    }
    platform::RegValue classId;
    registry.queryValue(platform::RegHive::LocalMachine, kVolumeCaches + QLatin1Char('\\') + kHandlerKey, QString(), &classId);
    script.insert(QStringLiteral("name"), kHandlerKey);
    machine.sim().simDiskCleanup().setHandler(classId.toString(), script);
}

int purgeCalls(TestMachine &machine)
{
    platform::RegValue classId;
    platform::registry().queryValue(platform::RegHive::LocalMachine, kVolumeCaches + QLatin1Char('\\') + kHandlerKey, QString(),
                                    &classId);
    return int(machine.sim().simDiskCleanup().calls(classId.toString()).count(QStringLiteral("Purge")));
}

// The facade and the three services beside it, with the checks and the relay of the program.
struct Services
{
    Services()
    {
        windowsCleanup.setBlockerCheck(
            [this] { return diskCleanupBlocker(gameActive, backend.busyRegistry(), windowsTools, gameLeftovers); });
        connectExternalActivityRelay(&relayContext, &windowsTools, &windowsCleanup, &gameLeftovers, &backend);
    }

    bool gameActive = false;
    Backend backend;
    WindowsCleanup windowsCleanup;
    GameLeftovers gameLeftovers;
    WindowsTools windowsTools{[] { return false; }};
    QObject relayContext;
};

} // namespace

void TestExternalActivity::purgeBlockers_data()
{
    QTest::addColumn<QStringList>("tasks"); // the facade's task flags that are on
    QTest::addColumn<bool>("game");
    QTest::addColumn<bool>("toolsScan"); // a Windows tools scan runs: busy, yet it changes nothing
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing") << QStringList() << false << false << QString();
    QTest::newRow("a game before all else") << QStringList{"cleanWorking", "benchmarkRunning"} << true << true << "game";
    QTest::newRow("the program's clean run") << QStringList{"cleanWorking"} << false << false << "cleaning";
    QTest::newRow("the clean run before the rest") << QStringList{"cleanWorking", "proOptimizing"} << false << true << "cleaning";
    QTest::newRow("a Windows tools task") << QStringList() << false << true << "windowsTools";
    QTest::newRow("the tools before other work") << QStringList{"benchmarkRunning"} << false << true << "windowsTools";
    QTest::newRow("the PRO check") << QStringList{"proOptimizing"} << false << false << "systemChange";
    QTest::newRow("the benchmark") << QStringList{"benchmarkRunning"} << false << false << "systemChange";
    QTest::newRow("an optimization run") << QStringList{"isOptimizing"} << false << false << "systemChange";
    QTest::newRow("a one-click run") << QStringList{"quickOptimizing"} << false << false << "systemChange";
    QTest::newRow("a repair") << QStringList{"repairRunning"} << false << false << "systemChange";
    QTest::newRow("an undo") << QStringList{"undoWorking"} << false << false << "systemChange";
}

void TestExternalActivity::purgeBlockers()
{
    QFETCH(QStringList, tasks);
    QFETCH(bool, game);
    QFETCH(bool, toolsScan);
    QFETCH(QString, reason);
    TestMachine machine;
    machine.setElevated(true);
    offerOneHandler(machine, {{"bytes", 1000}});
    if (toolsScan) {
        platform::sim::CommandResponse hang;
        hang.program = QStringLiteral("powershell.exe");
        hang.match = QStringLiteral("\\$Action='scan'");
        hang.hang = true;
        machine.sim().commands().add(hang);
    }
    Services s;
    QVERIFY(s.windowsCleanup.scan());
    QTRY_VERIFY_WITH_TIMEOUT(s.windowsCleanup.scanned() && !s.windowsCleanup.busy(), kPatienceMs);

    for (const QString &task : std::as_const(tasks))
        *BackendTestAccess::flag(s.backend, task) = true;
    s.gameActive = game;
    if (toolsScan) {
        s.windowsTools.scan();
        QVERIFY(s.windowsTools.busy() && !s.windowsTools.mutating());
    }
    QCOMPARE(s.windowsCleanup.purgeBlocker(), reason);
    if (reason.isEmpty()) {
        QVERIFY(s.windowsCleanup.purge({QStringLiteral("tempSetup")}, true));
        QTRY_VERIFY_WITH_TIMEOUT(!s.windowsCleanup.purgeAlive(), kPatienceMs);
        QCOMPARE(s.windowsCleanup.lastResult().value("purged").toInt(), 1);
    } else {
        QVERIFY(!s.windowsCleanup.purge({QStringLiteral("tempSetup")}, true));
        QCOMPARE(s.windowsCleanup.statusCode(), reason);
        QCOMPARE(purgeCalls(machine), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!s.windowsCleanup.busy(), kPatienceMs);
    for (const QString &task : std::as_const(tasks))
        *BackendTestAccess::flag(s.backend, task) = false;
}

void TestExternalActivity::cleanWaitsForAPurge()
{
    TestMachine machine;
    machine.setElevated(true);
    // A purge that runs until it is cancelled.
    offerOneHandler(machine, {{"bytes", 1200000}, {"purge", QJsonObject{{"delayMs", 60000}, {"steps", 12000}}}});
    Services s;
    s.backend.setAppLanguage(QStringLiteral("en"));
    QVERIFY(s.windowsCleanup.scan());
    QTRY_VERIFY_WITH_TIMEOUT(s.windowsCleanup.scanned() && !s.windowsCleanup.busy(), kPatienceMs);
    QVERIFY(s.windowsCleanup.purge({QStringLiteral("tempSetup")}, true));
    QTRY_COMPARE_WITH_TIMEOUT(purgeCalls(machine), 1, kPatienceMs);

    const QVariantList thumbnails = {QStringLiteral("Pamięć miniatur")};
    s.backend.cleanSystemChecked(thumbnails, {true});
    QVERIFY(!s.backend.cleanWorking());
    QCOMPARE(s.backend.lastNotification(), QStringLiteral("Wait until Windows finishes removing “Old Windows files” (Cleaning tab)."));

    // Once the purge is over, the same request runs.
    s.windowsCleanup.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!s.windowsCleanup.purgeAlive(), kPatienceMs);
    s.backend.cleanSystemChecked(thumbnails, {true});
    QVERIFY(s.backend.cleanWorking());
    QTRY_VERIFY_WITH_TIMEOUT(!s.backend.cleanWorking(), kPatienceMs);
    QVERIFY2(s.backend.lastNotification().startsWith(QStringLiteral("Cleaning complete")), qPrintable(s.backend.lastNotification()));
    QTRY_VERIFY_WITH_TIMEOUT(!s.windowsCleanup.busy(), kPatienceMs);
}

QTEST_MAIN(TestExternalActivity)
#include "tst_externalactivity.moc"
