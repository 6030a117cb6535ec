#include "playbook/PlaybookEngine.h"
#include "playbook/PlaybookNoRollback.h"
#include "playbook/PowerSettings.h"
#include "playbook/SnapshotKeys.h"
#include "playbook/SnapshotRestore.h"
#include "platform/Win32Error.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using namespace PlaybookTestSupport;

Q_DECLARE_METATYPE(PlaybookAction)
Q_DECLARE_METATYPE(PlaybookSnapshot)

// Taking changes back: the restore of each kind from its snapshot, the outcome of reverting one
// action, and the questions undo asks of the store.
class TestPlaybookUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restoreRegistryValues_data();
    void restoreRegistryValues();
    void exactValuesComeBack_data();
    void exactValuesComeBack();
    void valuesAlreadyInPlaceAreNotChanged();
    void createdKeysGoWithTheUndo_data();
    void createdKeysGoWithTheUndo();
    void restoredChangesAreForgotten();
    void restoreKeysServicesAndTasks();
    void restoreCommands();
    void restorePower_data();
    void restorePower();
    void revertOutcomes_data();
    void revertOutcomes();
    void snapshotCoverage();
    void tweaksNewestFirst();
    void undoCandidatesAndOrphans();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kKey = QStringLiteral("SOFTWARE\\PacefireTest");
const QString kTask = QStringLiteral("\\Microsoft\\Windows\\Customer Experience Improvement Program\\Consolidator");
const QString kDeletedKeyMessage = QStringLiteral(
    "A deleted registry key cannot be restored automatically; use the Windows restore point made before this change.");
const QString kCommandMessage = QStringLiteral("Command has no automatic rollback; use the Windows restore point made before this change.");

PlaybookSnapshot recorded(const QString &value, const QString &kind = QString())
{
    PlaybookSnapshot s;
    s.originalValue = value;
    s.hasOriginalValue = true;
    s.originalKind = kind;
    return s;
}

const PlaybookSnapshot kNoOriginal;

PlaybookAction valueAction(int kind = RegistryValueKind::DWord)
{
    PlaybookAction action;
    action.path = QStringLiteral("HKLM\\") + kKey;
    action.valueName = QStringLiteral("V");
    action.valueType = kind;
    return action;
}

PlaybookAction keyAction(bool deleting, const QString &subKey = QStringLiteral("SOFTWARE\\PacefireTest\\Made"))
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::RegistryKey;
    action.path = QStringLiteral("HKLM\\") + subKey;
    action.deleteValue = deleting;
    return action;
}

PlaybookAction serviceAction()
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::Service;
    action.serviceName = QStringLiteral("SysMain");
    return action;
}

PlaybookAction taskAction()
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::ScheduledTask;
    action.taskPath = kTask;
    return action;
}

PlaybookAction commandAction(const QString &revert, bool ignoreErrors = false)
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::Command;
    action.commandId = QStringLiteral("test.yml#0:cmd");
    action.command = QStringLiteral("tweak on");
    action.revertCommand = revert;
    action.ignoreErrors = ignoreErrors;
    return action;
}

QString valueNow()
{
    RegValue value;
    if (registry().queryValue(RegHive::LocalMachine, kKey, QStringLiteral("V"), &value) != win32::Success)
        return QStringLiteral("absent");
    return QStringLiteral("%1:%2").arg(value.type).arg(QString::fromLatin1(value.data.toHex()));
}

bool keyExists(const QString &subKey)
{
    return registry().openKey(RegHive::LocalMachine, subKey, RegAccess::Read) == win32::Success;
}

// The message a restore throws, as "noRollback: <message>" for PlaybookNoRollback.
QString restoreFailure(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    try {
        restoreActionFromSnapshot(action, snapshot);
    } catch (const QString &message) {
        return message;
    } catch (const PlaybookNoRollback &failure) {
        return QStringLiteral("noRollback: ") + failure.message;
    }
    return QString();
}

std::optional<quint32> sleepIn(sim::SimMachine &machine, const QUuid &plan)
{
    return machine.simPower().acValue(plan, QUuid(kSleepSubgroup), QUuid(kSleepSetting));
}

QString planKey(const QUuid &plan)
{
    return powerValueKey(powerPlanText(plan), sleepAction(0));
}

} // namespace

void TestPlaybookUndo::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
    QCOMPARE(registry().createKey(RegHive::LocalMachine, kKey, RegAccess::Write), win32::Success);
    QCOMPARE(registry().setValue(RegHive::LocalMachine, kKey, QStringLiteral("V"), RegValue::fromDword(9)), win32::Success);
    m_machine->sim().tasks().add(kTask, true);
    addCanned(m_machine->sim(), QStringLiteral("cmd.exe"), QStringLiteral("tweak off"), 0);
    addCanned(m_machine->sim(), QStringLiteral("cmd.exe"), QStringLiteral("tweak off badly"), 1, QStringLiteral("no"));
}

void TestPlaybookUndo::cleanup()
{
    m_machine.reset();
}

void TestPlaybookUndo::restoreRegistryValues_data()
{
    QTest::addColumn<PlaybookAction>("action");
    QTest::addColumn<PlaybookSnapshot>("snapshot");
    QTest::addColumn<QString>("after"); // "<type>:<hex>" or "absent"

    QTest::newRow("no original: deleted") << valueAction() << kNoOriginal << "absent";
    QTest::newRow("DWord 1") << valueAction() << recorded(QStringLiteral("1"), QStringLiteral("DWord")) << "4:01000000";
    QTest::newRow("no kind: the action's") << valueAction(RegistryValueKind::String) << recorded(QStringLiteral(" a ")) << "1:2000610020000000";
    QTest::newRow("Binary") << valueAction() << recorded(QStringLiteral("3q2+7w=="), QStringLiteral("Binary")) << "3:deadbeef";
    QTest::newRow("MultiString") << valueAction() << recorded(QStringLiteral("a\nb"), QStringLiteral("MultiString")) << "7:61000000620000000000";
}

void TestPlaybookUndo::restoreRegistryValues()
{
    QFETCH(PlaybookAction, action);
    QFETCH(PlaybookSnapshot, snapshot);
    QFETCH(QString, after);
    QCOMPARE(restoreFailure(action, snapshot), QString());
    QCOMPARE(valueNow(), after);
}

void TestPlaybookUndo::exactValuesComeBack_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("REG_NONE") << uint(RegType::None) << QByteArray::fromHex("010203");
    QTest::newRow("REG_DWORD_BIG_ENDIAN") << uint(RegType::DwordBigEndian) << QByteArray::fromHex("00000005");
    QTest::newRow("multi-string with an empty item") << uint(RegType::MultiSz) << QByteArray::fromHex("610000000000620000000000");
    QTest::newRow("DWORD of 8 bytes") << uint(RegType::Dword) << QByteArray::fromHex("0500000000000000");
    QTest::newRow("string without its NUL") << uint(RegType::Sz) << QByteArray::fromHex("61006200");
    QTest::newRow("empty multi-string") << uint(RegType::MultiSz) << QByteArray::fromHex("0000");
    QTest::newRow("REG_LINK") << uint(RegType::Link) << QByteArray::fromHex("5c0052006500670069007300740072007900");
    QTest::newRow("string") << uint(RegType::Sz) << QByteArray::fromHex("2000610020000000");
    QTest::newRow("expandable string") << uint(RegType::ExpandSz) << QByteArray::fromHex("250061002500000000");
    QTest::newRow("binary") << uint(RegType::Binary) << QByteArray::fromHex("deadbeef");
    QTest::newRow("empty binary") << uint(RegType::Binary) << QByteArray();
    QTest::newRow("DWORD") << uint(RegType::Dword) << QByteArray::fromHex("05000000");
    QTest::newRow("QWORD") << uint(RegType::Qword) << QByteArray::fromHex("0500000000000000");
    QTest::newRow("multi-string") << uint(RegType::MultiSz) << QByteArray::fromHex("61000000620000000000");
}

// Apply, then undo after a restart: the value comes back with its type and bytes exactly, and
// the undo counts it as changed back.
void TestPlaybookUndo::exactValuesComeBack()
{
    QFETCH(uint, type);
    QFETCH(QByteArray, bytes);
    const RegValue before{quint32(type), bytes};
    QCOMPARE(registry().setValue(RegHive::LocalMachine, kKey, QStringLiteral("V"), before), win32::Success);
    PlaybookAction action = valueAction();
    action.data = RegValue::fromDword(1).data;
    PlaybookTweak tweak;
    tweak.id = QStringLiteral("test.exact");
    tweak.actions = {action};
    const QString store = QDir(m_machine->root()).filePath(QStringLiteral("store.json"));
    {
        PlaybookEngine engine;
        engine.setSnapshotsPath(store);
        QVERIFY(engine.applyTweak(tweak).isClean());
    }
    QCOMPARE(valueNow(), QStringLiteral("4:01000000"));

    PlaybookEngine restarted;
    restarted.setSnapshotsPath(store);
    restarted.loadSnapshots();
    PlaybookResult result;
    restarted.revertAction(action, actionSnapshotKey(action), result);
    QVERIFY(result.isClean());
    QCOMPARE(result.changedCount, 1);
    RegValue after;
    QCOMPARE(registry().queryValue(RegHive::LocalMachine, kKey, QStringLiteral("V"), &after), win32::Success);
    QCOMPARE(after.type, before.type);
    QCOMPARE(after.data.toHex(), before.data.toHex());
}

void TestPlaybookUndo::createdKeysGoWithTheUndo_data()
{
    QTest::addColumn<bool>("createsKey"); // the change creates the key itself, not a value in it
    QTest::addColumn<QStringList>("before"); // keys below kKey that exist before the change
    QTest::addColumn<QString>("writtenMeanwhile"); // "value" or "subkey" written below a key, after the change
    QTest::addColumn<bool>("olderRecord"); // a record made before created keys were kept
    QTest::addColumn<QStringList>("after"); // keys of Made and Made\Deep left after the undo
    const QStringList both{QStringLiteral("Made"), QStringLiteral("Made\\Deep")};
    QTest::newRow("every key the change made goes") << false << QStringList() << QString() << false << QStringList();
    QTest::newRow("a key that was there stays") << false << QStringList{QStringLiteral("Made")} << QString() << false
                                                << QStringList{QStringLiteral("Made")};
    QTest::newRow("a key that holds a value now stays, and so do those above it")
        << false << QStringList() << QStringLiteral("Made=value") << false << QStringList{QStringLiteral("Made")};
    QTest::newRow("a key with a subkey now stays") << false << QStringList() << QStringLiteral("Made\\Deep=subkey") << false << both;
    QTest::newRow("a record of an older version deletes no key") << false << QStringList() << QString() << true << both;
    QTest::newRow("a key the action created goes with the keys above it") << true << QStringList() << QString() << false
                                                                          << QStringList();
}

// An undo after a restart deletes the empty keys the change created on the way, and nothing else.
void TestPlaybookUndo::createdKeysGoWithTheUndo()
{
    QFETCH(bool, createsKey);
    QFETCH(QStringList, before);
    QFETCH(QString, writtenMeanwhile);
    QFETCH(bool, olderRecord);
    QFETCH(QStringList, after);
    const QString made = kKey + QStringLiteral("\\Made");
    const QString deep = made + QStringLiteral("\\Deep");
    for (const QString &key : before)
        QCOMPARE(registry().createKey(RegHive::LocalMachine, kKey + QLatin1Char('\\') + key, RegAccess::Write), win32::Success);
    PlaybookAction action = createsKey ? keyAction(false, deep) : valueAction();
    if (!createsKey) {
        action.path = QStringLiteral("HKLM\\") + deep;
        action.data = RegValue::fromDword(1).data;
    }
    PlaybookTweak tweak;
    tweak.id = QStringLiteral("test.created");
    tweak.actions = {action};
    const QString store = QDir(m_machine->root()).filePath(QStringLiteral("store.json"));
    {
        PlaybookEngine engine;
        engine.setSnapshotsPath(store);
        QVERIFY(engine.applyTweak(tweak).isClean());
    }
    QVERIFY(keyExists(deep));
    if (!writtenMeanwhile.isEmpty()) {
        const QString where = kKey + QLatin1Char('\\') + writtenMeanwhile.section(QLatin1Char('='), 0, 0);
        if (writtenMeanwhile.endsWith(QLatin1String("=value")))
            QCOMPARE(registry().setValue(RegHive::LocalMachine, where, QStringLiteral("Other"), RegValue::fromDword(2)), win32::Success);
        else
            QCOMPARE(registry().createKey(RegHive::LocalMachine, where + QStringLiteral("\\Child"), RegAccess::Write), win32::Success);
    }

    PlaybookEngine restarted;
    restarted.setSnapshotsPath(store);
    restarted.loadSnapshots();
    const QString key = actionSnapshotKey(action);
    if (olderRecord) {
        bool found = false;
        PlaybookSnapshot snapshot = restarted.snapshotFor(key, &found);
        QVERIFY(found && !snapshot.createdKey.isEmpty());
        snapshot.createdKey.clear();
        QVERIFY(restarted.recordSnapshot(key, snapshot));
    }
    PlaybookResult result;
    restarted.revertAction(action, key, result);
    QVERIFY(result.isClean());
    QCOMPARE(result.changedCount, 1);
    QStringList left;
    for (const QString &name : {QStringLiteral("Made"), QStringLiteral("Made\\Deep")}) {
        if (keyExists(kKey + QLatin1Char('\\') + name))
            left.append(name);
    }
    QCOMPARE(left, after);
    // The key above the change's keys was there before and stays, whatever happened below it.
    QVERIFY(keyExists(kKey));
    QCOMPARE(valueNow(), QStringLiteral("4:09000000"));
}

// After a restore put targets back: the records of what is back in its previous state end, with
// the empty keys the change made; a change whose value was there before keeps its record.
void TestPlaybookUndo::restoredChangesAreForgotten()
{
    QCOMPARE(registry().setValue(RegHive::LocalMachine, kKey, QStringLiteral("Same"), RegValue::fromDword(5)), win32::Success);
    PlaybookAction changed = valueAction();
    changed.data = RegValue::fromDword(1).data;
    PlaybookAction alreadyThere = valueAction();
    alreadyThere.valueName = QStringLiteral("Same");
    alreadyThere.data = RegValue::fromDword(5).data;
    PlaybookAction deep = valueAction();
    deep.path = QStringLiteral("HKLM\\") + kKey + QStringLiteral("\\Made\\Deep");
    deep.data = RegValue::fromDword(1).data;
    PlaybookAction stillChanged = valueAction();
    stillChanged.valueName = QStringLiteral("Kept");
    stillChanged.data = RegValue::fromDword(1).data;
    PlaybookTweak tweak;
    tweak.id = QStringLiteral("test.restored");
    tweak.actions = {changed, alreadyThere, deep, stillChanged};
    PlaybookEngine engine;
    QVERIFY(engine.applyTweak(tweak).isClean());

    // The restore wrote the first value back and removed the deep one; the last stays changed.
    QCOMPARE(registry().setValue(RegHive::LocalMachine, kKey, QStringLiteral("V"), RegValue::fromDword(9)), win32::Success);
    QCOMPARE(registry().deleteValue(RegHive::LocalMachine, kKey + QStringLiteral("\\Made\\Deep"), QStringLiteral("V")), win32::Success);
    QStringList forgotten = engine.forgetRestoredChanges({tweak});
    forgotten.sort();
    QStringList expected{actionSnapshotKey(changed), actionSnapshotKey(deep)};
    expected.sort();
    QCOMPARE(forgotten, expected);
    QVERIFY(engine.hasSnapshot(actionSnapshotKey(alreadyThere)));
    QVERIFY(engine.hasSnapshot(actionSnapshotKey(stillChanged)));
    QVERIFY(!keyExists(kKey + QStringLiteral("\\Made")));
}

// A restore that finds the recorded state in place writes nothing and does not count as a change.
void TestPlaybookUndo::valuesAlreadyInPlaceAreNotChanged()
{
    PlaybookEngine engine;
    const PlaybookAction action = valueAction();
    PlaybookSnapshot nine = recorded(QStringLiteral("9"), QStringLiteral("DWord"));
    QVERIFY(engine.recordSnapshot(actionSnapshotKey(action), nine));
    PlaybookResult result;
    engine.revertAction(action, actionSnapshotKey(action), result);
    QVERIFY(result.isClean());
    QCOMPARE(result.okCount, 1);
    QCOMPARE(result.changedCount, 0);
    QVERIFY(!engine.hasSnapshot(actionSnapshotKey(action)));
    QCOMPARE(valueNow(), QStringLiteral("4:09000000"));
    // Nor does deleting a value that is not there, or a service already of its start type.
    QVERIFY(restoreActionFromSnapshot(valueAction(), kNoOriginal) == RestoreEffect::Changed);
    QVERIFY(restoreActionFromSnapshot(valueAction(), kNoOriginal) == RestoreEffect::Unchanged);
    QVERIFY(restoreActionFromSnapshot(serviceAction(), recorded(QString::number(*m_machine->sim().simServices().startType(QStringLiteral("SysMain")))))
            == RestoreEffect::Unchanged);
}

void TestPlaybookUndo::restoreKeysServicesAndTasks()
{
    // A key the action made where none existed goes, with everything below it.
    QCOMPARE(registry().createKey(RegHive::LocalMachine, kKey + QStringLiteral("\\Made\\Below"), RegAccess::Write), win32::Success);
    QCOMPARE(restoreFailure(keyAction(false), recorded(QStringLiteral("1"))), QString());
    QVERIFY(keyExists(kKey + QStringLiteral("\\Made\\Below")));
    QCOMPARE(restoreFailure(keyAction(false), recorded(QStringLiteral("0"))), QString());
    QVERIFY(!keyExists(kKey + QStringLiteral("\\Made")));
    QCOMPARE(restoreFailure(keyAction(true), recorded(QStringLiteral("0"))), QString());
    QCOMPARE(restoreFailure(keyAction(true), recorded(QStringLiteral("1"))), QStringLiteral("noRollback: ") + kDeletedKeyMessage);
    // Never a whole hive, whatever the snapshot says.
    QCOMPARE(restoreFailure(keyAction(false, QString()), recorded(QStringLiteral("0"))),
             QStringLiteral("Refusing to change a whole registry hive: HKLM\\"));
    QVERIFY(keyExists(kKey));

    QCOMPARE(restoreFailure(serviceAction(), kNoOriginal), QString());
    QCOMPARE(*m_machine->sim().simServices().startType(QStringLiteral("SysMain")), 2u);
    QCOMPARE(restoreFailure(serviceAction(), recorded(QStringLiteral("3"))), QString());
    QCOMPARE(*m_machine->sim().simServices().startType(QStringLiteral("SysMain")), 3u);

    const auto taskEnabled = [this] { return m_machine->sim().tasks().task(kTask)->enabled; };
    QCOMPARE(restoreFailure(taskAction(), recorded(QStringLiteral("false"))), QString());
    QVERIFY(!taskEnabled());
    QCOMPARE(restoreFailure(taskAction(), recorded(QStringLiteral("TRUE"))), QString());
    QVERIFY(taskEnabled());
    m_machine->sim().tasks().setEnabled(kTask, false);
    QCOMPARE(restoreFailure(taskAction(), recorded(QStringLiteral("1"))), QString());
    QVERIFY(taskEnabled());
    m_machine->sim().tasks().setEnabled(kTask, false);
    QCOMPARE(restoreFailure(taskAction(), kNoOriginal), QString());
    QVERIFY(!taskEnabled());
}

void TestPlaybookUndo::restoreCommands()
{
    QCOMPARE(restoreFailure(commandAction(QStringLiteral("  ")), kNoOriginal), QStringLiteral("noRollback: ") + kCommandMessage);
    QCOMPARE(restoreFailure(commandAction(QStringLiteral("tweak off")), kNoOriginal), QString());
    // The revert's own exit code counts, whatever the action says about its errors.
    QCOMPARE(restoreFailure(commandAction(QStringLiteral("tweak off badly"), true), kNoOriginal), QStringLiteral("Command failed (exit 1): no"));
}

void TestPlaybookUndo::restorePower_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<bool>("planAActive");
    QTest::addColumn<QString>("failure");
    const QString a = powerPlanText(kBalanced);
    QTest::newRow("into plan A while B is active") << a + "|3" << false << "";
    QTest::newRow("into plan A while A is active") << a + "|3" << true << "";
    QTest::newRow("no bar") << a << true << "Invalid power setting snapshot";
    QTest::newRow("negative") << a + "|-3" << true << "Invalid power setting snapshot";
    QTest::newRow("above 32 bits") << a + "|4294967296" << true << "Invalid power setting snapshot";
    QTest::newRow("null plan") << "00000000-0000-0000-0000-000000000000|3" << true << "Invalid power setting snapshot";
    QTest::newRow("three parts") << a + "|3|4" << true << "Invalid power setting snapshot";
    QTest::newRow("no power functions") << a + "|3" << true << "Power management API unavailable";
}

void TestPlaybookUndo::restorePower()
{
    QFETCH(QString, original);
    QFETCH(bool, planAActive);
    QFETCH(QString, failure);
    sim::SimPower &power = m_machine->sim().simPower();
    power.setActiveSchemeDirect(planAActive ? kBalanced : kHighPerformance);
    if (failure == QLatin1String("Power management API unavailable"))
        power.setMissingFunctions({QStringLiteral("PowerSetActiveScheme")});
    QCOMPARE(restoreFailure(sleepAction(0), recorded(original, QStringLiteral("PowerAC"))), failure);
    QCOMPARE(*sleepIn(m_machine->sim(), kBalanced), failure.isEmpty() ? 3u : 1800u);
    QCOMPARE(*sleepIn(m_machine->sim(), kHighPerformance), 0u);
    QUuid active;
    QVERIFY(failure.startsWith(QLatin1String("Power")) || activePowerPlanGuid(&active));
    if (failure.isEmpty())
        QCOMPARE(active, planAActive ? kBalanced : kHighPerformance);
}

void TestPlaybookUndo::revertOutcomes_data()
{
    QTest::addColumn<PlaybookAction>("action");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<PlaybookSnapshot>("snapshot");
    QTest::addColumn<int>("status"); // -1: reverted
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("kept");

    QTest::newRow("value") << valueAction() << true << recorded(QStringLiteral("1"), QStringLiteral("DWord")) << -1 << "" << false;
    QTest::newRow("deleted key that existed") << keyAction(true) << true << recorded(QStringLiteral("1")) << int(ActionOutcomeStatus::RestorePointOnly)
                                              << kDeletedKeyMessage << false;
    QTest::newRow("deleted key that did not exist") << keyAction(true) << true << recorded(QStringLiteral("0")) << -1 << "" << false;
    QTest::newRow("service without an original") << serviceAction() << true << kNoOriginal << -1 << "" << false;
    QTest::newRow("command whose revert fails") << commandAction(QStringLiteral("tweak off badly"), true) << true << kNoOriginal
                                                << int(ActionOutcomeStatus::Failed) << "Command failed (exit 1): no" << true;
    QTest::newRow("command without revert") << commandAction(QString()) << true << kNoOriginal << int(ActionOutcomeStatus::RestorePointOnly)
                                            << kCommandMessage << false;
    QTest::newRow("power snapshot without a plan") << sleepAction(0) << true << recorded(QStringLiteral("3"), QStringLiteral("PowerAC"))
                                                   << int(ActionOutcomeStatus::Failed) << "Invalid power setting snapshot" << true;
    QTest::newRow("nothing stored") << valueAction() << false << kNoOriginal << int(ActionOutcomeStatus::NoSnapshot)
                                    << "No snapshot found; cannot revert" << false;
}

void TestPlaybookUndo::revertOutcomes()
{
    QFETCH(PlaybookAction, action);
    QFETCH(bool, stored);
    QFETCH(PlaybookSnapshot, snapshot);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, kept);
    PlaybookEngine engine;
    // A power action is reverted under its per-plan key: the outcome names that key.
    const QString key = action.kind == PlaybookActionKind::PowerSetting ? planKey(kBalanced) : actionSnapshotKey(action);
    if (stored)
        QVERIFY(engine.recordSnapshot(key, snapshot));
    PlaybookResult result;
    result.okCount = 2;
    QStringList progress;
    engine.revertAction(action, key, result, [&progress](const QString &m) { progress.append(m); });
    QCOMPARE(progress, QStringList{QStringLiteral("Reverting: ") + actionTargetText(action)});
    QCOMPARE(result.okCount, status < 0 ? 3 : 2);
    QCOMPARE(result.errors.size(), status < 0 ? 0 : 1);
    if (status >= 0) {
        const ActionOutcome outcome = result.errors.constFirst();
        QCOMPARE(outcome.key, key);
        QCOMPARE(outcome.target, actionTargetText(action));
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.message, message);
    }
    QCOMPARE(engine.hasSnapshot(key), kept);
}

void TestPlaybookUndo::snapshotCoverage()
{
    PlaybookEngine engine;
    PlaybookTweak tweak;
    QVERIFY(!engine.isFullySnapshotted(tweak));
    QVERIFY(!engine.snapshotCount(tweak));
    tweak.actions = {valueAction(), sleepAction(0)};
    QVERIFY(engine.recordSnapshot(actionSnapshotKey(valueAction()), kNoOriginal));
    QVERIFY(engine.snapshotCount(tweak));
    QVERIFY(!engine.isFullySnapshotted(tweak));
    // A power action is covered by a snapshot in any plan.
    QVERIFY(engine.recordSnapshot(planKey(kHighPerformance), recorded(powerPlanText(kHighPerformance) + QStringLiteral("|0"))));
    QVERIFY(engine.isFullySnapshotted(tweak));
}

void TestPlaybookUndo::tweaksNewestFirst()
{
    QTemporaryDir catalogue;
    const auto document = [](const QString &subKey, const QStringList &values) {
        QByteArray text = "title: Test\nactions:\n";
        for (const QString &value : values)
            text += QStringLiteral("  - !registryValue: {path: 'HKCU\\Software\\%1', value: '%2', data: '1'}\n").arg(subKey, value).toUtf8();
        return text;
    };
    QVERIFY(PlaybookTestSupport::writeFile(catalogue.path(), QStringLiteral("qol/a.yml"), document(QStringLiteral("A"), {QStringLiteral("v")})));
    QVERIFY(PlaybookTestSupport::writeFile(catalogue.path(), QStringLiteral("qol/b.yml"),
                                           document(QStringLiteral("B"), {QStringLiteral("v"), QStringLiteral("w")})));
    QVERIFY(PlaybookTestSupport::writeFile(catalogue.path(), QStringLiteral("qol/c.yml"), document(QStringLiteral("C"), {QStringLiteral("v")})));
    PlaybookEngine engine;
    engine.setCatalogueFolderForTesting(catalogue.path());
    QCOMPARE(engine.loadCatalogue(), 3);

    const qint64 ten = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    m_machine->sim().simClock().setManual(ten, 1000);
    QVERIFY(engine.applyTweak(*engine.findTweak(QStringLiteral("qol.a"))).isClean());
    m_machine->sim().simClock().setManual(ten + 300000, 2000);
    QVERIFY(engine.applyTweak(*engine.findTweak(QStringLiteral("qol.b"))).isClean());
    QCOMPARE(engine.snapshottedTweakIds(), (QStringList{QStringLiteral("qol.b"), QStringLiteral("qol.a")}));

    // Undo of the last optimization: each tweak from its last action to its first.
    const PlaybookTweak b = *engine.findTweak(QStringLiteral("qol.b"));
    PlaybookResult result;
    QStringList order;
    for (auto action = b.actions.crbegin(); action != b.actions.crend(); ++action) {
        for (const QString &key : engine.actionSnapshotKeys(*action))
            engine.revertAction(*action, key, result, [&order](const QString &m) { order.append(m); });
    }
    QCOMPARE(result.okCount, 2);
    QCOMPARE(order, (QStringList{QStringLiteral("Reverting: HKCU\\Software\\B\\w"), QStringLiteral("Reverting: HKCU\\Software\\B\\v")}));
    QCOMPARE(engine.snapshottedTweakIds(), QStringList{QStringLiteral("qol.a")});
}

void TestPlaybookUndo::undoCandidatesAndOrphans()
{
    QTemporaryDir catalogue;
    QVERIFY(PlaybookTestSupport::writeFile(catalogue.path(), QStringLiteral("qol/a.yml"),
                                           "actions:\n  - !registryValue: {path: 'HKLM\\SOFTWARE\\PacefireTest', value: 'V', data: '1'}\n"));
    PlaybookEngine engine;
    engine.setCatalogueFolderForTesting(catalogue.path());
    QCOMPARE(engine.loadCatalogue(), 1);
    const QDateTime ten(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    const auto at = [&ten](PlaybookSnapshot s, int minutes) {
        s.capturedAt = ten.addSecs(60 * minutes);
        return s;
    };
    QVERIFY(engine.recordSnapshot(QStringLiteral("reg|HKLM\\SOFTWARE\\PacefireTest|V|set"), at(recorded(QStringLiteral("9"), QStringLiteral("DWord")), 1)));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|SysMain"), at(recorded(QStringLiteral("3")), 2)));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|Excluded"), at(recorded(QStringLiteral("3")), 3)));
    QVERIFY(engine.recordSnapshot(QStringLiteral("cmd|old.yml#0:cmd"), at(kNoOriginal, 4)));
    PlaybookSnapshot unreadable = at(recorded(QStringLiteral("1")), 0);
    unreadable.target = QStringLiteral("HKLM\\SOFTWARE\\X|Y\\Z");
    QVERIFY(engine.recordSnapshot(QStringLiteral("reg|HKLM\\SOFTWARE\\X|Y|Z|set"), unreadable));

    const QStringList candidates = engine.undoCandidates({QStringLiteral("svc|Excluded")});
    QCOMPARE(candidates, (QStringList{QStringLiteral("cmd|old.yml#0:cmd"), QStringLiteral("svc|SysMain"),
                                      QStringLiteral("reg|HKLM\\SOFTWARE\\X|Y|Z|set")}));

    const PlaybookResult result = engine.orphanActions(candidates + QStringList{QStringLiteral("svc|gone")});
    QCOMPARE(result.tweakId, QStringLiteral("orphans"));
    QCOMPARE(result.okCount, 1);
    QCOMPARE(*m_machine->sim().simServices().startType(QStringLiteral("SysMain")), 3u);
    QCOMPARE(result.errors.size(), 3);
    // An orphan command has no revert command any more: the restore point is the way back.
    QCOMPARE(result.errors.at(0).status, ActionOutcomeStatus::RestorePointOnly);
    QVERIFY(!engine.hasSnapshot(QStringLiteral("cmd|old.yml#0:cmd")));
    // A key that does not read back is reported, not skipped, and stays for a later version.
    QCOMPARE(result.errors.at(1).key, QStringLiteral("reg|HKLM\\SOFTWARE\\X|Y|Z|set"));
    QCOMPARE(result.errors.at(1).target, unreadable.target);
    QCOMPARE(result.errors.at(1).status, ActionOutcomeStatus::Failed);
    QCOMPARE(result.errors.at(1).message,
             QStringLiteral("The stored change cannot be read back as an action; it cannot be reverted automatically"));
    QVERIFY(engine.hasSnapshot(QStringLiteral("reg|HKLM\\SOFTWARE\\X|Y|Z|set")));
    QCOMPARE(result.errors.at(2).status, ActionOutcomeStatus::NoSnapshot);

    // The catalogue's own change and the excluded one are left alone.
    QVERIFY(engine.hasSnapshot(QStringLiteral("reg|HKLM\\SOFTWARE\\PacefireTest|V|set")));
    QVERIFY(engine.hasSnapshot(QStringLiteral("svc|Excluded")));
    QVERIFY(engine.orphanActions({}).isClean());
}

QTEST_GUILESS_MAIN(TestPlaybookUndo)
#include "tst_playbookundo.moc"
