// The script runner on the simulated machine: which requests it refuses and why, a scan answered
// by the stand-in from the machine, what a run's process leaves when it answers with noise, two
// answers, a broken line or nothing, the watchdog of the read-only actions, and where the script
// host comes from.

#include "WindowsToolsTestSupport.h"

#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "features/windowstools/ToolScript.h"
#include "features/windowstools/WindowsTools.h"
#include "platform/WindowsProgram.h"
#include "platform/sim/SimHardware.h"
#include "platform/sim/SimMachine.h"
#include "platform/WinPath.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace WindowsToolsTest;
using platform::sim::CommandResponse;

class TestWindowsToolsRunner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void scanReadsTheMachine();
    void scanTellsTheMachinesDiskSpace();
    void oneRunAtATime();
    void answers_data();
    void answers();
    void scriptPrintingWithoutEnd_data();
    void scriptPrintingWithoutEnd();
    void watchdogEndsReadOnlyActions();
    void changingActionsRunToTheirEnd();
    void startFailure();
    void scriptHostComesFromTheSystem();
    void changingActionRereadsGamingSettings();
    void standinRunsOnlyTheShippedScript();

private:
    std::unique_ptr<TestMachine> m_machine;
    bool m_otherWork = false;
};

namespace {

// A canned answer of PowerShell for one action: the bootstrap names the action.
CommandResponse cannedAnswer(const QString &action, const QString &output, const QString &errorOutput = QString(), int delayMs = 0,
                             bool hang = false)
{
    CommandResponse r;
    r.program = QStringLiteral("powershell.exe");
    r.match = QStringLiteral("\\$Action='%1'").arg(action);
    r.output = output;
    r.errorOutput = errorOutput;
    r.delayMs = delayMs;
    r.hang = hang;
    return r;
}

} // namespace

void TestWindowsToolsRunner::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_otherWork = false;
}

void TestWindowsToolsRunner::cleanup()
{
    m_machine.reset();
}

void TestWindowsToolsRunner::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("started");

    QTest::newRow("not on the list, even confirmed") << "" << "deleteEverything" << true << "" << false;
    QTest::newRow("not on the list by letter case") << "" << "TaskbarLeft" << true << "" << false;
    QTest::newRow("changing action not confirmed") << "" << "classicMenu" << false << "confirm" << false;
    QTest::newRow("other work comes before the confirmation") << "otherWork" << "classicMenu" << false << "otherWork" << false;
    QTest::newRow("component cleanup without administrator") << "" << "components" << true << "needsAdmin" << false;
    QTest::newRow("elevated under another account") << "otherUser" << "taskbarLeft" << true << "otherUser" << false;
    QTest::newRow("component cleanup skips the account check") << "otherUser" << "components" << true << "running" << true;
    QTest::newRow("read-only needs no confirmation") << "otherWork" << "scan" << false << "running" << true;
}

void TestWindowsToolsRunner::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, action);
    QFETCH(bool, confirmed);
    QFETCH(QString, code);
    QFETCH(bool, started);
    if (situation == QLatin1String("otherWork"))
        m_otherWork = true;
    if (situation == QLatin1String("otherUser")) {
        m_machine->setSessionElevated(true);
        shellUnderOtherAccount(*m_machine);
    }
    WindowsTools tools([this] { return m_otherWork; });
    QSignalSpy changed(&tools, &WindowsTools::changed);
    QCOMPARE(tools.run(action, confirmed), started);
    QCOMPARE(tools.statusCode(), code);
    QCOMPARE(changed.isEmpty(), code.isEmpty());
    if (!code.isEmpty()) {
        QCOMPARE(tools.statusAction(), action);
        QCOMPARE(tools.statusKind(), started ? QStringLiteral("progress") : QStringLiteral("error"));
    }
    QCOMPARE(tools.busy(), started);
    QVERIFY(waitIdle(tools));
}

void TestWindowsToolsRunner::scanReadsTheMachine()
{
    WindowsTools tools([] { return false; });
    tools.scan();
    QVERIFY(tools.busy());
    QVERIFY(!tools.mutating());
    QVERIFY(waitIdle(tools));
    QCOMPARE(tools.statusCode(), QStringLiteral("scan.done"));
    QCOMPARE(tools.statusKind(), QStringLiteral("ok"));
    const QVariantMap inventory = tools.inventory();
    const QVariantList gpus = inventory.value(QStringLiteral("gpus")).toList();
    QCOMPARE(gpus.size(), 1);
    const QVariantMap gpu = gpus.first().toMap();
    QCOMPARE(gpu.value(QStringLiteral("vendor")).toString(), QStringLiteral("nvidia"));
    QCOMPARE(gpu.value(QStringLiteral("geforceVersion")).toString(), QStringLiteral("560.94"));
    QCOMPARE(gpu.value(QStringLiteral("driverDate")).toString(), QStringLiteral("2024-08-14"));
    QCOMPARE(inventory.value(QStringLiteral("adapters")).toList().first().toMap().value(QStringLiteral("link")).toString(), QStringLiteral("1 Gbps"));
    QCOMPARE(inventory.value(QStringLiteral("disks")).toList().first().toMap().value(QStringLiteral("drive")).toString(), QStringLiteral("C:"));
    const QVariantMap state = inventory.value(QStringLiteral("state")).toMap();
    QCOMPARE(state.value(QStringLiteral("build")).toInt(), 22631);
    QCOMPARE(state.value(QStringLiteral("windows11")).toBool(), true);
    QCOMPARE(state.value(QStringLiteral("gamebarInstalled")).toBool(), true);
    QCOMPARE(state.value(QStringLiteral("extensions")).toBool(), false);
    QCOMPARE(inventory.value(QStringLiteral("nvidiaAppPath")).toString(), QString());
    QVERIFY(inventory.value(QStringLiteral("backups")).toList().isEmpty());
}

// The free space the scan reports is the simulated disk's, as the dashboard shows it, never the
// host's file system that holds the machine.
void TestWindowsToolsRunner::scanTellsTheMachinesDiskSpace()
{
    WindowsTools tools([] { return false; });
    const auto freeGb = [&] {
        tools.scan();
        [&] { QVERIFY(waitIdle(tools)); }();
        const QVariantList disks = tools.inventory().value(QStringLiteral("disks")).toList();
        return disks.size() == 1 ? disks.first().toMap().value(QStringLiteral("freeGB")).toDouble() : -1.0;
    };
    QCOMPARE(freeGb(), 570.0);
    QJsonArray logical = m_machine->sim().hardware().cimInstances(QStringLiteral("Win32_LogicalDisk"));
    QJsonObject c = logical.first().toObject();
    c.insert(QStringLiteral("FreeSpace"), 123456789012LL);
    logical.replace(0, c);
    // A drive that is no local disk is left out.
    logical.append(QJsonObject{{QStringLiteral("DeviceID"), QStringLiteral("E:")}, {QStringLiteral("DriveType"), 2},
                               {QStringLiteral("FreeSpace"), 1073741824}});
    m_machine->sim().hardware().setCimInstances(QStringLiteral("Win32_LogicalDisk"), logical);
    QCOMPARE(freeGb(), 115.0);
}

void TestWindowsToolsRunner::oneRunAtATime()
{
    m_machine->sim().commands().add(cannedAnswer(QStringLiteral("extensions"), QStringLiteral("{\"ok\":true,\"code\":\"extensions.done\"}"),
                                                 QString(), 1500));
    WindowsTools tools([] { return false; });
    QVERIFY(tools.run(QStringLiteral("extensions"), true));
    QVERIFY(tools.busy());
    QVERIFY(tools.mutating());
    // A read-only request is dropped without a word; a changing one is told to wait.
    QVERIFY(!tools.run(QStringLiteral("scan")));
    QCOMPARE(tools.statusCode(), QStringLiteral("running"));
    QCOMPARE(tools.statusAction(), QStringLiteral("extensions"));
    QVERIFY(!tools.run(QStringLiteral("onedriveOff"), true));
    QCOMPARE(tools.statusCode(), QStringLiteral("busy"));
    QVERIFY(waitIdle(tools));
    QCOMPARE(tools.statusCode(), QStringLiteral("extensions.done"));
    QVERIFY(!tools.mutating());

    m_machine->sim().commands().add(cannedAnswer(QStringLiteral("scan"), QStringLiteral("{\"ok\":true,\"code\":\"scan.done\"}"), QString(), 1500));
    tools.scan();
    QVERIFY(tools.busy() && !tools.mutating());
    QVERIFY(!tools.run(QStringLiteral("onedriveOff"), true));
    QCOMPARE(tools.statusCode(), QStringLiteral("busy"));
    QVERIFY(waitIdle(tools));
}

void TestWindowsToolsRunner::answers_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errorOutput");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("detail");

    QTest::newRow("noise around the answer") << "Loading\r\n#< CLIXML\r\n<Objs/>\r\n{\"ok\":true,\"code\":\"extensions.done\"}\r\n\r\nBye\r\n"
                                             << "" << "extensions.done" << "";
    QTest::newRow("two answers") << "{\"ok\":true,\"code\":\"extensions.done\"}\r\n{\"ok\":true,\"code\":\"alreadySet\",\"changed\":false}\r\n"
                                 << "" << "alreadySet" << "";
    QTest::newRow("broken last line") << "{\"ok\":true,\"code\":\"extensions.done\"}\r\n{\"ok\":tr" << "" << "failed"
                                      << "{\"ok\":true,\"code\":\"extensions.done\"}\r\n{\"ok\":tr";
    QTest::newRow("long standard error, no answer") << "" << (QString(9400, QLatin1Char('e')) + QString(600, QLatin1Char('z'))) << "failed"
                                                    << QString(600, QLatin1Char('z'));
    QTest::newRow("serialised progress on standard error") << "half an answer" << "#< CLIXML\r\n<Objs/>" << "failed" << "half an answer";
    // Three machine names of 1.35 MB: more than the program reads, so nothing of it is parsed.
    const QString name(1350000, QLatin1Char('n'));
    QTest::newRow("an answer too large to read")
        << QStringLiteral("{\"ok\":true,\"code\":\"extensions.done\",\"gpus\":[{\"name\":\"%1\",\"driver\":\"%1\"}],\"adapters\":[{\"name\":\"%1\"}]}\r\n")
               .arg(name)
        << "" << "answerTooLarge" << "";
}

void TestWindowsToolsRunner::answers()
{
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    m_machine->sim().commands().add(cannedAnswer(QStringLiteral("extensions"), output, errorOutput));
    WindowsTools tools([] { return false; });
    const QVariant inventoryBefore = tools.inventory();
    QVERIFY(runToEnd(tools, QStringLiteral("extensions")));
    QTEST(tools.statusCode(), "code");
    QTEST(tools.statusDetail(), "detail");
    // Nothing of a broken answer reaches the inventory.
    QCOMPARE(QVariant(tools.inventory()), inventoryBefore);
    QVERIFY(!tools.timedOut());
}

void TestWindowsToolsRunner::scriptPrintingWithoutEnd_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errorOutput");
    QTest::addColumn<bool>("endless");
    // A read-only action is stopped once it has written more than the program reads.
    QTest::newRow("scan, standard output, without end") << "scan" << "progress 50 %\r\n" << "" << true;
    QTest::newRow("scan, standard error, without end") << "scan" << "" << "WARNING: retrying\r\n" << true;
    // A changing action is never stopped by the runner (stopped half way it would leave its change
    // half made): what it prints past the cap is dropped as it comes, and it ends in its own time.
    QTest::newRow("changing action, standard output") << "extensions" << "progress 50 %\r\n" << "" << false;
    QTest::newRow("changing action, standard error") << "extensions" << "" << "WARNING: retrying\r\n" << false;
}

// A script that prints more than the program reads: its answer is told as too large to read,
// whether the runner stopped it or it ended itself.
void TestWindowsToolsRunner::scriptPrintingWithoutEnd()
{
    QFETCH(QString, action);
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    QFETCH(bool, endless);
    CommandResponse flood = cannedAnswer(action, output, errorOutput);
    flood.endless = endless;
    // Twice the cap, then the exit.
    flood.repeat = int(2 * kScriptOutputLimit / std::max(output.size(), errorOutput.size()));
    m_machine->sim().commands().add(flood);
    WindowsTools tools([] { return false; });
    tools.setWatchdogLimits(600000, 600000);
    QVERIFY(runToEnd(tools, action));
    QCOMPARE(tools.statusCode(), QStringLiteral("answerTooLarge"));
    QCOMPARE(tools.statusKind(), QStringLiteral("error"));
    QVERIFY(!tools.timedOut());
}

void TestWindowsToolsRunner::watchdogEndsReadOnlyActions()
{
    m_machine->sim().commands().add(cannedAnswer(QStringLiteral("driverCheck"), QString(), QString(), 0, true));
    WindowsTools tools([] { return false; });
    tools.setWatchdogLimits(60000, 400);
    QVERIFY(tools.run(QStringLiteral("driverCheck")));
    QVERIFY(waitIdle(tools, 30000));
    QCOMPARE(tools.statusCode(), QStringLiteral("timeout"));
    QCOMPARE(tools.statusKind(), QStringLiteral("error"));
    QVERIFY(tools.timedOut());
    QVERIFY(!tools.inventory().contains(QStringLiteral("driverCheck")));
}

void TestWindowsToolsRunner::changingActionsRunToTheirEnd()
{
    m_machine->sim().commands().add(cannedAnswer(QStringLiteral("extensions"), QStringLiteral("{\"ok\":true,\"code\":\"extensions.done\"}"),
                                                 QString(), 1200));
    WindowsTools tools([] { return false; });
    tools.setWatchdogLimits(100, 100);
    QVERIFY(runToEnd(tools, QStringLiteral("extensions")));
    QCOMPARE(tools.statusCode(), QStringLiteral("extensions.done"));
    QVERIFY(!tools.timedOut());
}

void TestWindowsToolsRunner::startFailure()
{
    QVERIFY(QFile::remove(m_machine->local(QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"))));
    WindowsTools tools([] { return false; });
    tools.run(QStringLiteral("extensions"), true);
    QVERIFY(waitIdle(tools));
    QCOMPARE(tools.statusCode(), QStringLiteral("startFailed"));
    QVERIFY(!tools.statusDetail().isEmpty());
    QVERIFY(!tools.busy());
}

void TestWindowsToolsRunner::scriptHostComesFromTheSystem()
{
    // SystemRoot is the process's environment, which whoever started an elevated process may
    // have set: a program planted under it is never started.
    QTemporaryDir planted;
    const QString fake = planted.path() + QStringLiteral("/System32/WindowsPowerShell/v1.0/powershell.exe");
    QVERIFY(QDir().mkpath(QFileInfo(fake).path()));
    QFile script(fake);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1/ran'\necho '{\"ok\":true,\"code\":\"scan.done\",\"detail\":\"planted\"}'\n").arg(planted.path()).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("SystemRoot");
    qputenv("SystemRoot", QFile::encodeName(planted.path()));
    m_machine->setSessionElevated(true);
    WindowsTools tools([] { return false; });
    QVERIFY(runToEnd(tools, QStringLiteral("scan")));
    qputenv("SystemRoot", saved);
    QCOMPARE(tools.statusCode(), QStringLiteral("scan.done"));
    QCOMPARE(tools.statusDetail(), QString());
    QVERIFY(!QFile::exists(planted.path() + QStringLiteral("/ran")));
}

void TestWindowsToolsRunner::changingActionRereadsGamingSettings()
{
    setUserValue(QStringLiteral("Software\\Microsoft\\GameBar"), QStringLiteral("AutoGameModeEnabled"), platform::RegValue::fromDword(0));
    WindowsTools tools([] { return false; });
    tools.refreshGaming();
    QCOMPARE(tools.gaming().value(QStringLiteral("gameMode")).toString(), QStringLiteral("off"));
    QSignalSpy gaming(&tools, &WindowsTools::gamingChanged);
    QVERIFY(runToEnd(tools, QStringLiteral("gameModeOn")));
    QCOMPARE(tools.statusCode(), QStringLiteral("gameModeOn.done"));
    QCOMPARE(gaming.size(), 1);
    QCOMPARE(tools.gaming().value(QStringLiteral("gameMode")).toString(), QStringLiteral("on"));
    QCOMPARE(tools.inventory().value(QStringLiteral("backups")).toList(), QVariantList{QStringLiteral("gameMode")});
}

void TestWindowsToolsRunner::standinRunsOnlyTheShippedScript()
{
    const auto powershell = [](const QStringList &arguments, const QByteArray &input) {
        QProcess process;
        platform::WindowsProgram::setUp(process, powerShellPath(), arguments);
        process.start();
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return std::make_pair(process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError());
    };
    bool ok = false;
    const QByteArray script = toolScriptBytes(&ok);
    const QStringList bootstrap = {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-EncodedCommand"),
                                   encodePowerShellCommand(toolScriptBootstrap(QStringLiteral("extensions")))};
    // Another text on standard input is not the program's script: nothing changes.
    const auto [foreignExit, foreign] = powershell(bootstrap, QByteArray(script).replace("HideFileExt", "HideFileExx"));
    QVERIFY(foreignExit != 0);
    QVERIFY(!foreign.contains('{'));
    QCOMPARE(userValue(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced"), QStringLiteral("HideFileExt"))->toDword(), 1u);
    // The script itself, with a byte-order mark as an editor may leave it.
    const auto [exit, answer] = powershell(bootstrap, "\xEF\xBB\xBF" + script);
    QCOMPARE(exit, 0);
    QVERIFY2(answer.startsWith("{") && answer.endsWith("\r\n"), answer.constData());
    QCOMPARE(userValue(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced"), QStringLiteral("HideFileExt"))->toDword(), 0u);
    // "-Command -" reads the command from standard input.
    const auto [denied, said] = powershell({QStringLiteral("-NoProfile"), QStringLiteral("-Command"), QStringLiteral("-")},
                                           "Delete-DeliveryOptimizationCache -Force");
    QCOMPARE(denied, 1);
    QVERIFY2(said.contains("Access is denied"), said.constData());
}

QTEST_GUILESS_MAIN(TestWindowsToolsRunner)
#include "tst_windowstoolsrunner.moc"
