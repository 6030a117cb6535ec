#include "playbook/PlaybookEngine.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PowerSettings.h"
#include "playbook/SnapshotCapture.h"
#include "playbook/SnapshotKeys.h"
#include "platform/Win32Error.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using namespace PlaybookTestSupport;

Q_DECLARE_METATYPE(PlaybookAction)

// Applying a tweak: every target's previous state is stored before its first change, a failure
// takes back what the call changed, newest first, and every failure is an outcome.
class TestPlaybookApply : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rollback_data();
    void rollback();
    void applyingTwiceKeepsTheFirstPreviousStates();
    void tweakWithoutActions();
    void ignoreErrors_data();
    void ignoreErrors();
    void previousStateThatCannotBeSavedStopsTheChange();
    void captureFailureChangesNothing();
    void readFailureIsNotAbsence_data();
    void readFailureIsNotAbsence();
    void registryKeys();
    void powerSettingsFollowThePlan();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kTestKey = QStringLiteral("SOFTWARE\\PacefireTest");

QString valueName(int index)
{
    return QStringLiteral("V%1").arg(index);
}

// Sets V<index> to 100 + index.
PlaybookAction valueAction(int index)
{
    PlaybookAction action;
    action.path = QStringLiteral("HKLM\\") + kTestKey;
    action.valueName = valueName(index);
    action.data = RegValue::fromDword(quint32(100 + index)).data;
    return action;
}

PlaybookAction commandAction(int index, const QString &command, const QString &revert = QString())
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::Command;
    action.commandId = QStringLiteral("test.yml#%1:cmd").arg(index);
    action.command = command;
    action.revertCommand = revert;
    return action;
}

PlaybookAction serviceAction(bool ignoreErrors)
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::Service;
    action.serviceName = QStringLiteral("SysMain");
    action.serviceStartType = 4;
    action.ignoreErrors = ignoreErrors;
    return action;
}

PlaybookTweak tweakOf(const QList<PlaybookAction> &actions)
{
    PlaybookTweak tweak;
    tweak.id = QStringLiteral("test.tweak");
    tweak.actions = actions;
    return tweak;
}

// The value V<index> as text: its number, or "absent".
QString valueNow(int index)
{
    RegValue value;
    if (registry().queryValue(RegHive::LocalMachine, kTestKey, valueName(index), &value) != win32::Success)
        return QStringLiteral("absent");
    return QString::number(value.toDword());
}

// The errors as "<action index>:<message>"; the index found from the outcome's key.
QStringList errorsOf(const PlaybookResult &result, const QList<PlaybookAction> &actions)
{
    QStringList lines;
    for (const ActionOutcome &outcome : result.errors) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actionSnapshotKey(actions.at(i)) == outcome.key)
                index = i;
        }
        // Applying reports nothing but failures.
        const QString status = outcome.status == ActionOutcomeStatus::Failed ? QString() : QStringLiteral(" (status %1)").arg(outcome.status);
        lines.append(QString::number(index) + QLatin1Char(':') + outcome.message + status);
    }
    return lines;
}

} // namespace

void TestPlaybookApply::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
    // V<i> holds i, except V1, which does not exist.
    for (int i = 0; i < 5; ++i) {
        if (i != 1)
            QCOMPARE(registry().createKey(RegHive::LocalMachine, kTestKey, RegAccess::Write), win32::Success);
        if (i != 1)
            QCOMPARE(registry().setValue(RegHive::LocalMachine, kTestKey, valueName(i), RegValue::fromDword(quint32(i))), win32::Success);
    }
    addCanned(m_machine->sim(), QStringLiteral("cmd.exe"), QStringLiteral("tweak on"), 0);
    addCanned(m_machine->sim(), QStringLiteral("cmd.exe"), QStringLiteral("tweak off"), 0);
    addCanned(m_machine->sim(), QStringLiteral("cmd.exe"), QStringLiteral("tweak breaks"), 1, QStringLiteral("broken"));
}

void TestPlaybookApply::cleanup()
{
    m_machine.reset();
}

void TestPlaybookApply::rollback_data()
{
    // Five actions: v sets V<i> (new to the store), p the same but its previous state was stored
    // by an earlier application, c a command without a revert command, r one with a revert.
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("failAt"); // the action that fails; -1: none
    QTest::addColumn<int>("okCount");
    QTest::addColumn<int>("newCount");
    QTest::addColumn<QStringList>("errors");
    // Per action, afterwards: o the value it had, n the new value, - a command; and whether its
    // snapshot is stored (s) or not (-).
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("stored");

    const QString setFailed = QStringLiteral(":Failed to set registry value: HKLM\\SOFTWARE\\PacefireTest\\V%1 (error 5)");
    QTest::newRow("all applied") << "vvvvv" << -1 << 5 << 5 << QStringList() << "nnnnn" << "sssss";
    QTest::newRow("the first fails") << "vvvvv" << 0 << 0 << 0 << QStringList{"0" + setFailed.arg(0)} << "ooooo" << "-----";
    QTest::newRow("the third fails") << "vvvvv" << 2 << 0 << 0 << QStringList{"2" + setFailed.arg(2)} << "ooooo" << "-----";
    QTest::newRow("the last fails") << "vvvvv" << 4 << 0 << 0 << QStringList{"4" + setFailed.arg(4)} << "ooooo" << "-----";
    QTest::newRow("a change applied before stays") << "pvvvv" << 2 << 1 << 0 << QStringList{"2" + setFailed.arg(2)} << "noooo" << "s----";
    QTest::newRow("a command without revert stays")
        << "vcvvv" << 3 << 1 << 1 << QStringList{"3" + setFailed.arg(3), "1:Automatic rollback failed"} << "o-ooo" << "-s---";
    QTest::newRow("a command with revert goes") << "vrvvv" << 3 << 0 << 0 << QStringList{"3" + setFailed.arg(3)} << "o-ooo" << "-----";
    QTest::newRow("the failing command keeps its snapshot")
        << "vvcvv" << 2 << 0 << 0 << QStringList{"2:Command failed (exit 1): broken"} << "oo-oo" << "--s--";
}

void TestPlaybookApply::rollback()
{
    QFETCH(QString, plan);
    QFETCH(int, failAt);
    QFETCH(int, okCount);
    QFETCH(int, newCount);
    QFETCH(QStringList, errors);
    QFETCH(QString, values);
    QFETCH(QString, stored);

    PlaybookEngine engine;
    QList<PlaybookAction> actions;
    for (int i = 0; i < plan.size(); ++i) {
        const QChar kind = plan.at(i);
        const bool fails = i == failAt;
        if (kind == QLatin1Char('c') || kind == QLatin1Char('r')) {
            actions.append(commandAction(i, fails ? QStringLiteral("tweak breaks") : QStringLiteral("tweak on"),
                                         kind == QLatin1Char('r') ? QStringLiteral("tweak off") : QString()));
            continue;
        }
        actions.append(valueAction(i));
        if (kind == QLatin1Char('p')) {
            QVERIFY(engine.recordSnapshot(actionSnapshotKey(actions.last()), captureActionSnapshot(actions.last())));
        }
        if (fails)
            m_machine->sim().faults().add(fault(QStringLiteral("registry"), QStringLiteral("setValue"), win32::AccessDenied,
                                                QStringLiteral("HKLM\\") + kTestKey + QLatin1Char('\\') + valueName(i)));
    }
    QStringList progress;
    const PlaybookResult result = engine.applyTweak(tweakOf(actions), [&progress](const QString &m) { progress.append(m); });

    QCOMPARE(result.tweakId, QStringLiteral("test.tweak"));
    QCOMPARE(result.okCount, okCount);
    QCOMPARE(result.newCount, newCount);
    QCOMPARE(errorsOf(result, actions), errors);
    QCOMPARE(progress.size(), failAt < 0 ? plan.size() : failAt + 1); // nothing after the failure is attempted
    QCOMPARE(progress.constFirst(), QStringLiteral("Applying: ") + actionTargetText(actions.constFirst()));
    for (int i = 0; i < plan.size(); ++i) {
        if (values.at(i) == QLatin1Char('o'))
            QCOMPARE(valueNow(i), i == 1 ? QStringLiteral("absent") : QString::number(i));
        else if (values.at(i) == QLatin1Char('n'))
            QCOMPARE(valueNow(i), QString::number(100 + i));
        QCOMPARE(engine.hasSnapshot(actionSnapshotKey(actions.at(i))), stored.at(i) == QLatin1Char('s'));
    }
}

void TestPlaybookApply::applyingTwiceKeepsTheFirstPreviousStates()
{
    PlaybookEngine engine;
    const PlaybookTweak tweak = tweakOf({valueAction(0), valueAction(1)});
    QCOMPARE(engine.applyTweak(tweak).newCount, 2);
    QCOMPARE(registry().setValue(RegHive::LocalMachine, kTestKey, valueName(0), RegValue::fromDword(7)), win32::Success);
    const PlaybookResult again = engine.applyTweak(tweak);
    QCOMPARE(again.okCount, 2);
    QCOMPARE(again.newCount, 0);
    QVERIFY(again.isClean());
    QCOMPARE(valueNow(0), QStringLiteral("100"));
    bool found = false;
    QCOMPARE(engine.snapshotFor(actionSnapshotKey(valueAction(0)), &found).originalValue, QStringLiteral("0"));
    QVERIFY(!engine.snapshotFor(actionSnapshotKey(valueAction(1)), &found).hasOriginalValue);
}

void TestPlaybookApply::tweakWithoutActions()
{
    PlaybookEngine engine;
    const PlaybookResult result = engine.applyTweak(tweakOf({}));
    QCOMPARE(result.tweakId, QStringLiteral("test.tweak"));
    QCOMPARE(result.okCount + result.newCount, 0);
    QVERIFY(result.isClean());
    QVERIFY(engine.snapshotKeys().isEmpty());
}

void TestPlaybookApply::ignoreErrors_data()
{
    QTest::addColumn<PlaybookAction>("action");
    QTest::addColumn<bool>("applied");
    PlaybookAction value = valueAction(0);
    value.ignoreErrors = true;
    QTest::newRow("service, errors ignored") << serviceAction(true) << true;
    QTest::newRow("service") << serviceAction(false) << false;
    QTest::newRow("registry value, errors ignored all the same") << value << false;
}

void TestPlaybookApply::ignoreErrors()
{
    QFETCH(PlaybookAction, action);
    QFETCH(bool, applied);
    m_machine->sim().faults().add(fault(QStringLiteral("scm"), QStringLiteral("changeConfig"), win32::AccessDenied));
    m_machine->sim().faults().add(fault(QStringLiteral("registry"), QStringLiteral("setValue"), win32::AccessDenied));
    PlaybookEngine engine;
    const PlaybookResult result = engine.applyTweak(tweakOf({action}));
    QCOMPARE(result.isClean(), applied);
    QCOMPARE(result.okCount, applied ? 1 : 0);
    QCOMPARE(result.newCount, applied ? 1 : 0);
    QCOMPARE(engine.hasSnapshot(actionSnapshotKey(action)), applied);
}

void TestPlaybookApply::previousStateThatCannotBeSavedStopsTheChange()
{
    QTemporaryDir storeDir;
    PlaybookEngine engine;
    engine.setSnapshotsPath(storeDir.filePath(QStringLiteral("playbook_snapshots.json")));
    engine.loadSnapshots();
    m_machine->sim().faults().add(fault(QStringLiteral("dpapi"), QStringLiteral("protect"), win32::AccessDenied));
    const QList<PlaybookAction> actions{valueAction(0), valueAction(2)};
    const PlaybookResult result = engine.applyTweak(tweakOf(actions));
    QCOMPARE(errorsOf(result, actions),
             QStringList{QStringLiteral("0:The previous state of HKLM\\SOFTWARE\\PacefireTest\\V0 could not be saved in the snapshot "
                                        "store; nothing was changed")});
    QCOMPARE(valueNow(0), QStringLiteral("0"));
    QCOMPARE(valueNow(2), QStringLiteral("2"));
    QVERIFY(engine.snapshotKeys().isEmpty());
}

void TestPlaybookApply::captureFailureChangesNothing()
{
    PlaybookEngine engine;
    const PlaybookAction missing = powerAction(kSleepSubgroup, QStringLiteral("0d7dbae2-4294-402a-ba8e-26777e8488cd"));
    const QList<PlaybookAction> actions{valueAction(0), missing};
    const PlaybookResult result = engine.applyTweak(tweakOf(actions));
    QCOMPARE(errorsOf(result, actions),
             QStringList{QStringLiteral("1:This power setting is not available on this PC: 0d7dbae2-4294-402a-ba8e-26777e8488cd")});
    QCOMPARE(valueNow(0), QStringLiteral("0"));
    QVERIFY(engine.snapshotKeys().isEmpty());
}

void TestPlaybookApply::readFailureIsNotAbsence_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    QTest::newRow("registry value") << "value" << "Cannot read the previous value of HKLM\\SOFTWARE\\PacefireTest\\V2 (error 5)";
    QTest::newRow("registry key") << "key" << "Cannot tell whether the registry key HKLM\\SOFTWARE\\PacefireTest\\Sub exists (error 5)";
    QTest::newRow("service") << "service" << "Cannot read the start type of service 'SysMain' (error 5)";
    QTest::newRow("scheduled task") << "task" << "Cannot read the state of the scheduled task '\\T': ERROR: Access is denied.";
}

// One read of a target that fails for any reason but "not there" fails its action before anything
// changes: recording "absent" would have the undo delete the value, or leave the service changed.
void TestPlaybookApply::readFailureIsNotAbsence()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    PlaybookAction action;
    QString before;
    const auto state = [&]() -> QString {
        if (target == QLatin1String("value"))
            return valueNow(2);
        if (target == QLatin1String("key"))
            return registry().openKey(RegHive::LocalMachine, kTestKey + QStringLiteral("\\Sub"), RegAccess::Read) == win32::Success
                ? QStringLiteral("key")
                : QStringLiteral("no key");
        if (target == QLatin1String("service"))
            return QString::number(*m_machine->sim().simServices().startType(QStringLiteral("SysMain")));
        return m_machine->sim().tasks().task(QStringLiteral("\\T"))->enabled ? QStringLiteral("enabled") : QStringLiteral("disabled");
    };
    sim::Fault injected;
    if (target == QLatin1String("value")) {
        action = valueAction(2);
        injected = fault(QStringLiteral("registry"), QStringLiteral("queryValue"), win32::AccessDenied,
                         QStringLiteral("HKLM\\SOFTWARE\\PacefireTest\\V2"), 1);
    } else if (target == QLatin1String("key")) {
        QCOMPARE(registry().createKey(RegHive::LocalMachine, kTestKey + QStringLiteral("\\Sub"), RegAccess::Write), win32::Success);
        action.kind = PlaybookActionKind::RegistryKey;
        action.path = QStringLiteral("HKLM\\SOFTWARE\\PacefireTest\\Sub");
        injected = fault(QStringLiteral("registry"), QStringLiteral("openKey"), win32::AccessDenied,
                         QStringLiteral("HKLM\\SOFTWARE\\PacefireTest\\Sub"), 1);
    } else if (target == QLatin1String("service")) {
        action = serviceAction(false);
        injected = fault(QStringLiteral("scm"), QStringLiteral("queryConfig"), win32::AccessDenied, QString(), 1);
    } else {
        m_machine->sim().tasks().add(QStringLiteral("\\T"), true);
        action.kind = PlaybookActionKind::ScheduledTask;
        action.taskPath = QStringLiteral("\\T");
        action.taskEnable = false;
        injected = fault(QStringLiteral("process"), QStringLiteral("schtasks.exe"), 0, QStringLiteral("/query"), 1);
        injected.exitCode = 1;
        injected.errorOutput = QStringLiteral("ERROR: Access is denied.\r\n");
    }
    before = state();
    m_machine->sim().faults().add(injected);

    PlaybookEngine engine;
    const QList<PlaybookAction> actions{valueAction(0), action};
    const PlaybookResult result = engine.applyTweak(tweakOf(actions));
    QCOMPARE(errorsOf(result, actions), QStringList{QStringLiteral("1:%1; nothing was changed").arg(message)});
    QCOMPARE(state(), before);
    QCOMPARE(valueNow(0), QStringLiteral("0")); // the change before it was taken back
    QVERIFY(engine.snapshotKeys().isEmpty());

    // Read again without the fault, the target's state is recorded and the undo restores it.
    const PlaybookResult again = engine.applyTweak(tweakOf({action}));
    QVERIFY(again.isClean());
    PlaybookResult undone;
    engine.revertAction(action, activePlanSnapshotKey(action), undone);
    QVERIFY(undone.isClean());
    QCOMPARE(state(), before);
}

void TestPlaybookApply::registryKeys()
{
    PlaybookEngine engine;
    PlaybookAction create;
    create.kind = PlaybookActionKind::RegistryKey;
    create.path = QStringLiteral("HKLM\\SOFTWARE\\PacefireTest\\Made\\Deeper");
    PlaybookAction deleteMissing = create;
    deleteMissing.path = QStringLiteral("HKLM\\SOFTWARE\\PacefireTest\\Missing");
    deleteMissing.deleteValue = true;
    // A key made by the tweak is deleted again when a later action fails.
    const PlaybookResult rolledBack = engine.applyTweak(tweakOf({create, deleteMissing, valueAction(3)}));
    QVERIFY(rolledBack.isClean());
    QCOMPARE(registry().openKey(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\PacefireTest\\Made\\Deeper"), RegAccess::Read), win32::Success);
    bool found = false;
    QCOMPARE(engine.snapshotFor(actionSnapshotKey(deleteMissing), &found).originalValue, QStringLiteral("0"));

    PlaybookEngine second;
    m_machine->sim().faults().add(fault(QStringLiteral("registry"), QStringLiteral("setValue"), win32::AccessDenied));
    create.path = QStringLiteral("HKLM\\SOFTWARE\\PacefireTest\\Other");
    QCOMPARE(second.applyTweak(tweakOf({create, valueAction(4)})).errors.size(), 1);
    QCOMPARE(registry().openKey(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\PacefireTest\\Other"), RegAccess::Read), win32::FileNotFound);

    // A whole hive is never created or deleted, in any spelling.
    for (const QString &root : {QStringLiteral("HKLM\\"), QStringLiteral("HKEY_CURRENT_USER\\\\"), QStringLiteral("HKU/")}) {
        PlaybookAction hive = deleteMissing;
        hive.path = root;
        const PlaybookResult refused = second.applyTweak(tweakOf({hive}));
        QCOMPARE(refused.errors.size(), 1);
        QCOMPARE(refused.errors.constFirst().message, QStringLiteral("Refusing to change a whole registry hive: ") + root);
    }
    QCOMPARE(valueNow(0), QStringLiteral("0"));
}

void TestPlaybookApply::powerSettingsFollowThePlan()
{
    PlaybookEngine engine;
    const PlaybookTweak tweak = tweakOf({sleepAction(0)});
    QVERIFY(engine.applyTweak(tweak).isClean());
    const QString balancedKey = QStringLiteral("power|%1|%2|%3|ac").arg(powerPlanText(kBalanced), kSleepSubgroup, kSleepSetting);
    bool found = false;
    QCOMPARE(engine.snapshotFor(balancedKey, &found).originalValue, powerPlanText(kBalanced) + QStringLiteral("|1800"));
    QCOMPARE(*m_machine->sim().simPower().acValue(kBalanced, QUuid(kSleepSubgroup), QUuid(kSleepSetting)), 0u);

    // Under another plan the same action has a previous state of its own; the first stays.
    m_machine->sim().simPower().setActiveSchemeDirect(kHighPerformance);
    m_machine->sim().simPower().setValues(kHighPerformance, QUuid(kSleepSubgroup), QUuid(kSleepSetting), 60, 60);
    const PlaybookResult result = engine.applyTweak(tweak);
    QCOMPARE(result.newCount, 1);
    QCOMPARE(engine.actionSnapshotKeys(sleepAction(0)).size(), 2);
    QCOMPARE(engine.snapshotFor(balancedKey, &found).originalValue, powerPlanText(kBalanced) + QStringLiteral("|1800"));
}

QTEST_GUILESS_MAIN(TestPlaybookApply)
#include "tst_playbookapply.moc"
