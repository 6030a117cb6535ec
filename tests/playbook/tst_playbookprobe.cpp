#include "playbook/EngineProcess.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PowerSettings.h"
#include "playbook/SnapshotKeys.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QTest>

using namespace platform;
using namespace PlaybookTestSupport;

Q_DECLARE_METATYPE(PlaybookSnapshot)

// The status probe for every action kind: applied, default, modified from the recorded previous
// state, and unknown for every target that cannot be read.
class TestPlaybookProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void registryValue_data();
    void registryValue();
    void registryKey();
    void service();
    void scheduledTask();
    void command();
    void runnerFailuresReachTheCaller();
    void powerSetting();
    void powerSettingUnreadable_data();
    void powerSettingUnreadable();
    void otherKinds();
    void tweakStatusRule_data();
    void tweakStatusRule();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const int Default = TweakStatus::Default;
const int Applied = TweakStatus::Applied;
const int Modified = TweakStatus::Modified;
const int Unknown = TweakStatus::Unknown;


PlaybookSnapshot recorded(const QString &value, const QString &kind)
{
    PlaybookSnapshot s;
    s.hasOriginalValue = true;
    s.originalValue = value;
    s.originalKind = kind;
    return s;
}

PlaybookSnapshot recordedAbsent()
{
    PlaybookSnapshot s;
    s.kind = QStringLiteral("RegistryValueAction");
    return s;
}

PlaybookAction valueAction(const QString &subKey, int kind, const QByteArray &data, bool deleting = false)
{
    PlaybookAction a;
    a.kind = PlaybookActionKind::RegistryValue;
    a.path = QStringLiteral("HKLM\\") + subKey;
    a.valueName = QStringLiteral("Value");
    a.valueType = kind;
    a.data = data;
    a.deleteValue = deleting;
    return a;
}

} // namespace

void TestPlaybookProbe::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestPlaybookProbe::init()
{
    m_machine->setElevated(true);
    m_machine->sim().faults().clear();
    m_machine->sim().commands().clear();
}

void TestPlaybookProbe::cleanupTestCase()
{
    setEngineProcessLimits({});
}

void TestPlaybookProbe::registryValue_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<quint32>("currentType"); // RegType::None with no bytes: no value
    QTest::addColumn<QByteArray>("currentBytes");
    QTest::addColumn<int>("wantedKind");
    QTest::addColumn<QByteArray>("wantedBytes");
    QTest::addColumn<bool>("hasSnapshot");
    QTest::addColumn<PlaybookSnapshot>("snapshot");
    QTest::addColumn<int>("expected");

    const QByteArray one = RegValue::fromDword(1).data;
    const QByteArray zero = RegValue::fromDword(0).data;
    const QByteArray seven = RegValue::fromDword(7).data;
    const quint32 dword = RegType::Dword;
    const quint32 none = RegType::None;
    const int DWord = RegistryValueKind::DWord;
    const PlaybookSnapshot noSnapshot;

    QTest::newRow("absent, data wanted") << false << none << QByteArray() << DWord << one << false << noSnapshot << Default;
    QTest::newRow("absent, empty data wanted") << false << none << QByteArray() << int(RegistryValueKind::Binary) << QByteArray() << false
                                               << noSnapshot << Applied;
    QTest::newRow("equal") << false << dword << one << DWord << one << false << noSnapshot << Applied;
    QTest::newRow("big-endian type read as DWord") << false << RegType::DwordBigEndian << one << DWord << one << false << noSnapshot << Applied;
    QTest::newRow("differs, no snapshot") << false << dword << seven << DWord << one << false << noSnapshot << Default;
    QTest::newRow("differs, equals the recorded value") << false << dword << seven << DWord << one << true << recorded("7", "DWord") << Default;
    QTest::newRow("differs from both") << false << dword << zero << DWord << one << true << recorded("7", "DWord") << Modified;
    QTest::newRow("present, recorded as absent") << false << dword << seven << DWord << one << true << recordedAbsent() << Modified;
    QTest::newRow("recorded without a kind uses the action's") << false << dword << seven << DWord << one << true << recorded("7", "") << Default;
    // The recorded text is compared exactly: blanks and a literal backslash-zero are part of it.
    QTest::newRow("recorded string with blanks") << false << quint32(RegType::Sz) << RegValue::fromString(QStringLiteral(" 400 ")).data
                                                 << int(RegistryValueKind::String) << RegValue::fromString(QStringLiteral("0")).data << true
                                                 << recorded(" 400 ", "String") << Default;
    QTest::newRow("recorded multi-string with backslash zero")
        << false << quint32(RegType::MultiSz) << RegValue::fromMultiString({QStringLiteral("C:\\0ld"), QStringLiteral("x")}).data
        << int(RegistryValueKind::MultiString) << QByteArray() << true << recorded("C:\\0ld\nx", "MultiString") << Default;

    QTest::newRow("delete, absent") << true << none << QByteArray() << DWord << QByteArray() << true << recorded("7", "DWord") << Applied;
    QTest::newRow("delete, present, no snapshot") << true << dword << seven << DWord << QByteArray() << false << noSnapshot << Default;
    QTest::newRow("delete, present, as recorded") << true << dword << seven << DWord << QByteArray() << true << recorded("7", "DWord") << Default;
    QTest::newRow("delete, present, changed since") << true << dword << one << DWord << QByteArray() << true << recorded("7", "DWord") << Modified;
    QTest::newRow("delete, present, recorded as absent") << true << dword << one << DWord << QByteArray() << true << recordedAbsent() << Modified;
}

void TestPlaybookProbe::registryValue()
{
    QFETCH(bool, deleting);
    QFETCH(quint32, currentType);
    QFETCH(QByteArray, currentBytes);
    QFETCH(int, wantedKind);
    QFETCH(QByteArray, wantedBytes);
    QFETCH(bool, hasSnapshot);
    QFETCH(PlaybookSnapshot, snapshot);
    QFETCH(int, expected);

    const QString subKey = QStringLiteral("SOFTWARE\\Probe\\") + QString::fromLatin1(QTest::currentDataTag());
    Registry &reg = m_machine->sim().registry();
    if (currentType != RegType::None) {
        reg.createKey(RegHive::LocalMachine, subKey, RegAccess::AllAccess);
        reg.setValue(RegHive::LocalMachine, subKey, QStringLiteral("Value"), RegValue{currentType, currentBytes});
    }
    const PlaybookAction action = valueAction(subKey, wantedKind, wantedBytes, deleting);
    PlaybookEngine engine;
    if (hasSnapshot)
        engine.recordSnapshot(actionSnapshotKey(action), snapshot);
    QCOMPARE(engine.probeAction(action), expected);
}

void TestPlaybookProbe::registryKey()
{
    PlaybookEngine engine;
    PlaybookAction action;
    action.kind = PlaybookActionKind::RegistryKey;
    action.path = QStringLiteral("HKCU\\Software\\Classes");
    action.deleteValue = true;
    QCOMPARE(engine.probeAction(action), Default); // present, to be deleted
    action.deleteValue = false;
    QCOMPARE(engine.probeAction(action), Applied); // present, to be created
    action.path = QStringLiteral("HKCU\\Software\\NotThere");
    QCOMPARE(engine.probeAction(action), Default);
    action.deleteValue = true;
    QCOMPARE(engine.probeAction(action), Applied);

    // A key that cannot be opened counts as absent; a path that does not parse cannot be read.
    action.path = QStringLiteral("HKCU\\Software\\Classes");
    m_machine->sim().faults().add(fault(QStringLiteral("registry"), QStringLiteral("openKey"), 5));
    QCOMPARE(engine.probeAction(action), Applied);
    action.path = QStringLiteral("HKXX\\Software");
    QCOMPARE(engine.probeAction(action), Unknown);
}

void TestPlaybookProbe::service()
{
    PlaybookEngine engine;
    PlaybookAction action;
    action.kind = PlaybookActionKind::Service;
    action.serviceName = QStringLiteral("XblGameSave"); // on demand (3)
    action.serviceStartType = 4;
    QCOMPARE(engine.probeAction(action), Default);
    action.serviceStartType = 3;
    QCOMPARE(engine.probeAction(action), Applied);
    action.serviceName = QStringLiteral("NoSuchService");
    QCOMPARE(engine.probeAction(action), Unknown);
    action.serviceName = QStringLiteral("XblGameSave");
    m_machine->sim().faults().add(fault(QStringLiteral("scm"), QStringLiteral("openService"), 5));
    QCOMPARE(engine.probeAction(action), Unknown);
}

void TestPlaybookProbe::scheduledTask()
{
    PlaybookEngine engine;
    PlaybookAction action;
    action.kind = PlaybookActionKind::ScheduledTask;
    action.taskPath = QStringLiteral("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag");
    QCOMPARE(engine.probeAction(action), Default);
    m_machine->sim().tasks().setEnabled(action.taskPath, false);
    QCOMPARE(engine.probeAction(action), Applied);
    action.taskEnable = true;
    QCOMPARE(engine.probeAction(action), Default);
    action.taskPath = QStringLiteral("\\NoSuchTask");
    QCOMPARE(engine.probeAction(action), Unknown);
}

void TestPlaybookProbe::command()
{
    PlaybookEngine engine;
    PlaybookAction action;
    action.kind = PlaybookActionKind::Command;
    action.commandId = QStringLiteral("qol/a.yml#0:cmd");
    action.command = QStringLiteral("do it");
    sim::CommandResponse status;
    status.program = QStringLiteral("cmd.exe");
    status.match = QStringLiteral("^check \"it\"$");
    status.exitCode = 1;
    m_machine->sim().commands().add(status);

    QCOMPARE(engine.probeAction(action), Unknown); // no status command
    action.statusCommand = QStringLiteral("check \"it\"");
    QCOMPARE(engine.probeAction(action), Default);
    m_machine->sim().commands().clear();
    status.exitCode = 0;
    m_machine->sim().commands().add(status);
    QCOMPARE(engine.probeAction(action), Applied);

    // With a snapshot the status command is not run (a failing one would say default).
    m_machine->sim().commands().clear();
    status.exitCode = 1;
    m_machine->sim().commands().add(status);
    PlaybookSnapshot snapshot;
    snapshot.kind = QStringLiteral("CommandAction");
    engine.recordSnapshot(actionSnapshotKey(action), snapshot);
    QCOMPARE(engine.probeAction(action), Applied);
    action.statusCommand = QStringLiteral("  ");
    QCOMPARE(engine.probeAction(action), Unknown);
}

void TestPlaybookProbe::runnerFailuresReachTheCaller()
{
    EngineProcessLimits limits;
    limits.finishMs = 200;
    setEngineProcessLimits(limits);
    sim::CommandResponse hang;
    hang.program = QStringLiteral("schtasks.exe");
    hang.match = QStringLiteral(".");
    hang.hang = true;
    m_machine->sim().commands().add(hang);
    hang.program = QStringLiteral("cmd.exe");
    m_machine->sim().commands().add(hang);

    PlaybookEngine engine;
    PlaybookAction task;
    task.kind = PlaybookActionKind::ScheduledTask;
    task.taskPath = QStringLiteral("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag");
    PlaybookAction command;
    command.kind = PlaybookActionKind::Command;
    command.statusCommand = QStringLiteral("check");
    for (const PlaybookAction &action : {task, command}) {
        const QString message = PlaybookTestSupport::thrownBy([&] { engine.probeAction(action); });
        QVERIFY2(message.startsWith(QLatin1String("Process timed out after 200 ms: ")), qPrintable(message));
    }
    setEngineProcessLimits({});
}

void TestPlaybookProbe::powerSetting()
{
    sim::SimPower &power = m_machine->sim().simPower();
    PlaybookEngine engine;
    // Balanced puts the machine to sleep after 1800 s on mains.
    QCOMPARE(engine.probeAction(sleepAction(1800)), Applied);
    QCOMPARE(engine.probeAction(sleepAction(0)), Default);

    // A snapshot under the active plan: the recorded value decides between default and modified.
    const PlaybookAction never = sleepAction(0);
    PlaybookSnapshot snapshot = recorded(powerPlanText(kBalanced) + QStringLiteral("|1800"), QStringLiteral("PowerAC"));
    engine.recordSnapshot(activePlanSnapshotKey(never), snapshot);
    QCOMPARE(engine.probeAction(never), Default);
    power.setValues(kBalanced, QUuid(kSleepSubgroup), QUuid(kSleepSetting), 1200, 900);
    QCOMPARE(engine.probeAction(never), Modified);
    power.setValues(kBalanced, QUuid(kSleepSubgroup), QUuid(kSleepSetting), 0, 900);
    QCOMPARE(engine.probeAction(never), Applied);
    // Probing reads only.
    QCOMPARE(power.acValue(kBalanced, QUuid(kSleepSubgroup), QUuid(kSleepSetting)), std::optional<quint32>(0));

    // After switching plans, the snapshot of the other plan does not count.
    power.setActiveSchemeDirect(kHighPerformance);
    QCOMPARE(engine.probeAction(sleepAction(1800)), Default); // High performance holds 0
    power.setActiveSchemeDirect(kBalanced);
    power.setValues(kBalanced, QUuid(kSleepSubgroup), QUuid(kSleepSetting), 1800, 900);
}

void TestPlaybookProbe::powerSettingUnreadable_data()
{
    QTest::addColumn<QString>("condition");
    QTest::newRow("setting absent") << "absent";
    QTest::newRow("library missing") << "library";
    QTest::newRow("read function missing") << "function";
    QTest::newRow("no active plan") << "plan";
    QTest::newRow("read refused") << "fault";
    QTest::newRow("subgroup not a GUID") << "guid";
}

void TestPlaybookProbe::powerSettingUnreadable()
{
    QFETCH(QString, condition);
    sim::SimPower &power = m_machine->sim().simPower();
    PlaybookAction action = sleepAction(1800);
    if (condition == QLatin1String("absent"))
        action.powerSetting = QStringLiteral("11111111-2222-3333-4444-555555555555");
    else if (condition == QLatin1String("library"))
        power.setLibraryPresent(false);
    else if (condition == QLatin1String("function"))
        power.setMissingFunctions({QStringLiteral("PowerReadACValueIndex")});
    else if (condition == QLatin1String("plan"))
        power.setActiveSchemeDirect(QUuid());
    else if (condition == QLatin1String("fault"))
        m_machine->sim().faults().add(fault(QStringLiteral("power"), QStringLiteral("readAcValueIndex"), 5));
    else if (condition == QLatin1String("guid"))
        action.powerSubgroup = QStringLiteral("sleep");

    PlaybookEngine engine;
    QCOMPARE(engine.probeAction(action), Unknown);

    power.setLibraryPresent(true);
    power.setMissingFunctions({});
    power.setActiveSchemeDirect(kBalanced);
}

void TestPlaybookProbe::otherKinds()
{
    PlaybookEngine engine;
    PlaybookAction action;
    action.kind = 9;
    QCOMPARE(engine.probeAction(action), Unknown);
}

void TestPlaybookProbe::tweakStatusRule_data()
{
    QTest::addColumn<QList<int>>("actions");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << QList<int>() << Unknown;
    QTest::newRow("applied, applied") << QList<int>{Applied, Applied} << Applied;
    QTest::newRow("default, default") << QList<int>{Default, Default} << Default;
    QTest::newRow("applied, default") << QList<int>{Applied, Default} << Modified;
    QTest::newRow("default, unknown") << QList<int>{Default, Unknown} << Unknown;
    QTest::newRow("modified, unknown") << QList<int>{Modified, Unknown} << Unknown;
    QTest::newRow("modified, default") << QList<int>{Modified, Default} << Modified;
    QTest::newRow("applied, unknown") << QList<int>{Applied, Unknown} << Unknown;
}

void TestPlaybookProbe::tweakStatusRule()
{
    QFETCH(QList<int>, actions);
    QFETCH(int, expected);
    QCOMPARE(combineTweakStatus(actions), expected);
}

QTEST_GUILESS_MAIN(TestPlaybookProbe)
#include "tst_playbookprobe.moc"
