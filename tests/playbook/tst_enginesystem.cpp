#include "playbook/EngineProcess.h"
#include "playbook/PlaybookTweak.h"
#include "playbook/PowerSettings.h"
#include "playbook/ServicesAndTasks.h"
#include "playbook/SnapshotKeys.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/Patience.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QtConcurrent>

using namespace platform;
using namespace PlaybookTestSupport;

// The engine's primitives outside the registry: service start types through the Service Control
// Manager, scheduled tasks and commands through the Windows programs of the machine, and the
// power management functions.
class TestEngineSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void serviceStartTypes();
    void serviceFailures_data();
    void serviceFailures();
    void scheduledTasks();
    void taskDefinitions_data();
    void taskDefinitions();
    void commands();
    void commandOutputInOemCodePage();
    void commandTimeOut();
    void commandPrintingWithoutEnd();
    void programThatDoesNotStart();
    void powerGuids_data();
    void powerGuids();
    void activePlan();
    void powerSnapshotKeysFollowThePlan();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kConsolidator = QStringLiteral("\\Microsoft\\Windows\\Customer Experience Improvement Program\\Consolidator");
} // namespace

void TestEngineSystem::initTestCase()
{
    sim::SimMachine::Options options;
    options.locale = QStringLiteral("pl-PL");
    m_machine = std::make_unique<TestMachine>(options);
    QVERIFY(m_machine->isValid());
}

void TestEngineSystem::init()
{
    m_machine->setElevated(true);
    m_machine->sim().faults().clear();
    m_machine->sim().commands().clear();
}

void TestEngineSystem::cleanupTestCase()
{
    setEngineProcessLimits({});
}

void TestEngineSystem::serviceStartTypes()
{
    bool ok = false;
    QCOMPARE(queryServiceStartType(QStringLiteral("diagtrack"), &ok), 2);
    QVERIFY(ok);
    setServiceStartType(QStringLiteral("DiagTrack"), 4);
    QCOMPARE(m_machine->sim().simServices().startType(QStringLiteral("DiagTrack")), std::optional<quint32>(4));
    QCOMPARE(queryServiceStartType(QStringLiteral("DiagTrack"), &ok), 4);

    QCOMPARE(queryServiceStartType(QStringLiteral("NoSuchService"), &ok), -1);
    QVERIFY(!ok);
    m_machine->sim().faults().add(fault(QStringLiteral("scm"), QStringLiteral("queryConfig"), 5, QString(), 1));
    QCOMPARE(queryServiceStartType(QStringLiteral("DiagTrack"), &ok), -1);
    QVERIFY(!ok);
}

void TestEngineSystem::serviceFailures_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("startType");
    QTest::addColumn<QString>("faultOp");
    QTest::addColumn<QString>("message");
    QTest::newRow("start type 5, before the manager is opened")
        << true << "DiagTrack" << 5 << "openManager" << "Invalid start type: 5";
    QTest::newRow("start type -1") << true << "DiagTrack" << -1 << "" << "Invalid start type: -1";
    QTest::newRow("no such service") << true << "NoSuchService" << 4 << "" << "Cannot open service 'NoSuchService' (error 1060)";
    QTest::newRow("not elevated") << false << "DiagTrack" << 4 << "" << "Cannot open service 'DiagTrack' (error 5)";
    QTest::newRow("manager refused") << true << "DiagTrack" << 4 << "openManager" << "Cannot open the service manager (error 5)";
    QTest::newRow("change refused") << true << "DiagTrack" << 4 << "changeConfig" << "Failed to set service start type for 'DiagTrack' (error 5)";
}

void TestEngineSystem::serviceFailures()
{
    QFETCH(bool, elevated);
    QFETCH(QString, service);
    QFETCH(int, startType);
    QFETCH(QString, faultOp);
    QFETCH(QString, message);
    m_machine->setElevated(elevated);
    if (!faultOp.isEmpty())
        m_machine->sim().faults().add(fault(QStringLiteral("scm"), faultOp, 5, QString(), 1));
    const auto before = m_machine->sim().simServices().startType(QStringLiteral("DiagTrack"));
    QCOMPARE(thrownBy([&] { setServiceStartType(service, startType); }), message);
    QCOMPARE(m_machine->sim().simServices().startType(QStringLiteral("DiagTrack")), before);
}

void TestEngineSystem::scheduledTasks()
{
    bool ok = false;
    QVERIFY(queryScheduledTaskEnabled(kConsolidator, &ok));
    QVERIFY(ok);

    // The child process inherits this process's elevation.
    setScheduledTaskEnabled(kConsolidator, false);
    QVERIFY(!queryScheduledTaskEnabled(kConsolidator, &ok));
    QVERIFY(ok);
    QCOMPARE(m_machine->sim().tasks().task(kConsolidator)->enabled, false);

    m_machine->setElevated(false);
    QCOMPARE(thrownBy([&] { setScheduledTaskEnabled(kConsolidator, true); }),
             QStringLiteral("Failed to enable task '%1': ERROR: Access is denied.\r\n").arg(kConsolidator));
    QCOMPARE(thrownBy([&] { setScheduledTaskEnabled(QStringLiteral("\\Nope"), true); }),
             QStringLiteral("Failed to enable task '\\Nope': ERROR: The system cannot find the file specified.\r\n"));
    QVERIFY(!queryScheduledTaskEnabled(QStringLiteral("\\Nope"), &ok));
    QVERIFY(!ok);

    // A failing schtasks.exe, injected.
    sim::Fault failing = fault(QStringLiteral("process"), QStringLiteral("schtasks.exe"), 0, QString(), 1);
    failing.exitCode = 1;
    m_machine->sim().faults().add(failing);
    QVERIFY(!queryScheduledTaskEnabled(kConsolidator, &ok));
    QVERIFY(!ok);
}

void TestEngineSystem::taskDefinitions_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("False with blanks") << "<Task><Settings>\r\n<Enabled> False </Enabled>\r\n</Settings></Task>" << true << false;
    QTest::newRow("TRUE") << "<Settings><Enabled>TRUE</Enabled></Settings>" << true << true;
    QTest::newRow("no Enabled element") << "<Settings><Hidden>true</Hidden></Settings>" << true << true;
    QTest::newRow("only a trigger's Enabled") << "<Triggers><Enabled>false</Enabled></Triggers><Settings/><Settings></Settings>" << true << true;
    QTest::newRow("no Settings element") << "<Task><Enabled>false</Enabled></Task>" << false << false;
}

void TestEngineSystem::taskDefinitions()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(bool, enabled);
    sim::CommandResponse response;
    response.program = QStringLiteral("schtasks.exe");
    response.match = QStringLiteral("^/query /tn \\\\Canned /xml$");
    response.output = xml;
    response.oem = true;
    m_machine->sim().commands().add(response);
    bool readable = !ok;
    QCOMPARE(queryScheduledTaskEnabled(QStringLiteral("\\Canned"), &readable), enabled);
    QCOMPARE(readable, ok);
}

void TestEngineSystem::commands()
{
    // cmd.exe gets the command exactly as written, quotes and all.
    const QString command = QStringLiteral("reg add \"HKLM\\SOFTWARE\\X\" /v \"a b\" /d 1 /f");
    addCanned(m_machine->sim(), QStringLiteral("cmd.exe"), command, 0);
    runPlaybookCommand(command, false, false);

    addCanned(m_machine->sim(), QStringLiteral("powershell.exe"), QStringLiteral("Set-Thing -Name 'x y'"), 0);
    runPlaybookCommand(QStringLiteral("Set-Thing -Name 'x y'"), false, true);

    const QString longError(1000, QLatin1Char('e'));
    addCanned(m_machine->sim(), QStringLiteral("cmd.exe"), QStringLiteral("fail"), 3, longError);
    QCOMPARE(thrownBy([] { runPlaybookCommand(QStringLiteral("fail"), false, false); }),
             QStringLiteral("Command failed (exit 3): ") + longError.left(400));
    QCOMPARE(thrownBy([] { runPlaybookCommand(QStringLiteral("fail"), true, false); }), QString());
    // A command the machine does not know fails like an unknown program.
    QVERIFY(thrownBy([] { runPlaybookCommand(QStringLiteral("unknown"), false, true); }).startsWith(QLatin1String("Command failed (exit 1): ")));
}

void TestEngineSystem::commandOutputInOemCodePage()
{
    addCanned(m_machine->sim(), QStringLiteral("cmd.exe"), QStringLiteral("fail"), 2, QStringLiteral("Zażółć gęślą jaźń"), true);
    QCOMPARE(thrownBy([] { runPlaybookCommand(QStringLiteral("fail"), false, false); }),
             QStringLiteral("Command failed (exit 2): Zażółć gęślą jaźń"));
    QCOMPARE(decodeConsoleOutput(QByteArray()), QString());
}

void TestEngineSystem::commandTimeOut()
{
    EngineProcessLimits limits;
    limits.finishMs = 300;
    limits.terminateMs = 2000;
    setEngineProcessLimits(limits);
    sim::CommandResponse response;
    response.program = QStringLiteral("cmd.exe");
    response.match = QStringLiteral("^hang$");
    response.hang = true;
    m_machine->sim().commands().add(response);
    QCOMPARE(thrownBy([] { runPlaybookCommand(QStringLiteral("hang"), true, false); }), QStringLiteral("Process timed out after 300 ms: cmd.exe"));
    setEngineProcessLimits({});
    QCOMPARE(engineProcessLimits().finishMs, 60000);
}

// A command that prints without end: the stream the runner reads is read as it arrives and the
// command stopped past the limit; the stream nobody asked for goes to the null device, so that
// only the time-out ends a command that writes there without end, and nothing of it is kept.
void TestEngineSystem::commandPrintingWithoutEnd()
{
    const QString line = QString(200, QLatin1Char('w')) + QLatin1Char('\n');
    sim::CommandResponse toError;
    toError.program = QStringLiteral("cmd.exe");
    toError.match = QStringLiteral("^flood-error$");
    toError.errorOutput = line;
    toError.endless = true;
    m_machine->sim().commands().add(toError);
    QCOMPARE(thrownBy([] { runPlaybookCommand(QStringLiteral("flood-error"), false, false); }),
             QStringLiteral("Process output passed 1048576 bytes, so it was stopped: cmd.exe"));

    EngineProcessLimits limits;
    limits.finishMs = 4000;
    setEngineProcessLimits(limits);
    sim::CommandResponse toOutput = toError;
    toOutput.match = QStringLiteral("^flood-output$");
    toOutput.output = line;
    toOutput.errorOutput.clear();
    m_machine->sim().commands().add(toOutput);
    QFuture<QString> run = QtConcurrent::run([] { return thrownBy([] { runPlaybookCommand(QStringLiteral("flood-output"), false, false); }); });
    qint64 pid = 0;
    QTRY_VERIFY_WITH_TIMEOUT((pid = ChildProcesses::find("flood-output")) != 0 || run.isFinished(), kPatienceMs);
    QVERIFY(pid != 0);
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/fd/1").arg(pid)).symLinkTarget(), QStringLiteral("/dev/null"));
    QCOMPARE(run.result(), QStringLiteral("Process timed out after 4000 ms: cmd.exe"));
    setEngineProcessLimits({});
}

void TestEngineSystem::programThatDoesNotStart()
{
    QCOMPARE(thrownBy([] { runEngineProcess(QStringLiteral("nothere.exe"), {}, nullptr, nullptr); }),
             QStringLiteral("Failed to start process: nothere.exe"));
}

void TestEngineSystem::powerGuids_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "381b4222-f694-41f0-9685-ff5bb260df2e" << true;
    QTest::newRow("braces, upper case, blanks") << " {381B4222-F694-41F0-9685-FF5BB260DF2E} " << true;
    QTest::newRow("null GUID") << "00000000-0000-0000-0000-000000000000" << false;
    QTest::newRow("trailing text") << "381b4222-f694-41f0-9685-ff5bb260df2ex" << false;
    QTest::newRow("one brace") << "{381b4222-f694-41f0-9685-ff5bb260df2e" << false;
    QTest::newRow("not a GUID") << "processor" << false;
    QTest::newRow("empty") << "" << false;
}

void TestEngineSystem::powerGuids()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QUuid guid;
    QCOMPARE(parsePowerGuid(text, &guid), ok);
    if (ok)
        QCOMPARE(guid, kBalanced);
}

void TestEngineSystem::activePlan()
{
    sim::SimPower &power = m_machine->sim().simPower();
    QUuid scheme;
    QVERIFY(activePowerPlanGuid(&scheme));
    QCOMPARE(scheme, kBalanced);
    QCOMPARE(powerPlanText(scheme), QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e"));
    QVERIFY(loadPowerApi().isComplete());

    // Any missing function, a missing library, no active scheme or a failing call: unreadable.
    power.setMissingFunctions({QStringLiteral("PowerWriteACValueIndex")});
    QVERIFY(!loadPowerApi().writeAcValueIndex);
    QVERIFY(loadPowerApi().readAcValueIndex);
    QVERIFY(!activePowerPlanGuid(&scheme));
    power.setMissingFunctions({});
    power.setLibraryPresent(false);
    const PowerApi none = loadPowerApi();
    QVERIFY(!none.getActiveScheme && !none.setActiveScheme && !none.readAcValueIndex && !none.writeAcValueIndex);
    QVERIFY(!activePowerPlanGuid(&scheme));
    power.setLibraryPresent(true);
    m_machine->sim().faults().add(fault(QStringLiteral("power"), QStringLiteral("getActiveScheme"), 5, QString(), 1));
    QVERIFY(!activePowerPlanGuid(&scheme));
    power.setActiveSchemeDirect(QUuid());
    QVERIFY(!activePowerPlanGuid(&scheme));
    power.setActiveSchemeDirect(kBalanced);
    QVERIFY(activePowerPlanGuid(&scheme));
}

void TestEngineSystem::powerSnapshotKeysFollowThePlan()
{
    sim::SimPower &power = m_machine->sim().simPower();
    const PlaybookAction sleep = powerAction(QStringLiteral("238C9FA8-0AAD-41ED-83F4-97BE242C8F20"),
                                             QStringLiteral("29f6c1db-86da-48c5-9fdb-f2b67b1f44da"));
    const QString balancedKey = QStringLiteral(
        "power|381b4222-f694-41f0-9685-ff5bb260df2e|238c9fa8-0aad-41ed-83f4-97be242c8f20|29f6c1db-86da-48c5-9fdb-f2b67b1f44da|ac");
    QCOMPARE(activePlanSnapshotKey(sleep), balancedKey);
    QCOMPARE(actionSnapshotKey(sleep), QStringLiteral("power|238c9fa8-0aad-41ed-83f4-97be242c8f20|29f6c1db-86da-48c5-9fdb-f2b67b1f44da|ac"));
    QCOMPARE(actionTargetText(sleep), QStringLiteral("power 238C9FA8-0AAD-41ED-83F4-97BE242C8F20/29f6c1db-86da-48c5-9fdb-f2b67b1f44da (AC)"));

    power.setActiveSchemeDirect(kHighPerformance);
    QVERIFY(activePlanSnapshotKey(sleep).startsWith(QLatin1String("power|8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c|")));

    PlaybookTweak tweak;
    PlaybookAction service;
    service.kind = PlaybookActionKind::Service;
    service.serviceName = QStringLiteral("SysMain");
    PlaybookAction sameSetting = sleep;
    sameSetting.powerSubgroup = sleep.powerSubgroup.toLower();
    sameSetting.powerAcValue = 5;
    tweak.actions = {service, sleep, sameSetting};
    QCOMPARE(powerSnapshotKeys(tweak).size(), 2);
    QCOMPARE(powerSnapshotKeys(tweak).first(), QStringLiteral("svc|SysMain"));

    power.setLibraryPresent(false);
    QCOMPARE(thrownBy([&] { powerSnapshotKeys(tweak); }), QStringLiteral("Cannot read the active power plan"));
    tweak.actions = {service};
    QCOMPARE(powerSnapshotKeys(tweak), QStringList{QStringLiteral("svc|SysMain")});
    power.setLibraryPresent(true);
    power.setActiveSchemeDirect(kBalanced);
}

QTEST_GUILESS_MAIN(TestEngineSystem)
#include "tst_enginesystem.moc"
