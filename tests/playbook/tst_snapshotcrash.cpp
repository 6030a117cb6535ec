#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PowerSettings.h"
#include "playbook/SnapshotCapture.h"
#include "playbook/SnapshotKeys.h"
#include "tests/support/MachineState.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/SnapshotCrashPlan.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

// A process that applies tweaks is killed at chosen points. After the restart, every target it
// changed has its previous state in the snapshot store on disk, and undo gives back the machine
// as it was before.
class TestSnapshotCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runToTheEnd();
    void killedAfterAStep_data();
    void killedAfterAStep();
    void killedBetweenRecordAndChange();

private:
    struct Run
    {
        int steps = 0;
        bool finished = false;
    };
    // Runs the helper until it has announced killAtStep steps (0: to its end), then kills it
    // with all the programs it started.
    Run runHelper(int killAtStep, const std::function<bool()> &killWhen = {});
    // After a "restart": checks that every changed target is covered on disk, undoes
    // everything and compares the machine with its state before the first run.
    void checkCoveredAndUndo();

    std::unique_ptr<TestMachine> m_machine;
    MachineState m_stateBefore;
    QHash<QString, PlaybookSnapshot> m_targetsBefore;
    int m_totalSteps = 0;
};

namespace {

QString storePath()
{
    return QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.json"));
}

bool sameState(const PlaybookSnapshot &a, const PlaybookSnapshot &b)
{
    return a.hasOriginalValue == b.hasOriginalValue && a.originalValue == b.originalValue && a.originalKind == b.originalKind;
}

void loadEngine(PlaybookEngine &engine)
{
    engine.setSnapshotsPath(storePath());
    engine.loadSnapshots();
    engine.loadCatalogue();
}

} // namespace

void TestSnapshotCrash::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
    m_stateBefore = MachineState::read(m_machine->root());

    PlaybookEngine engine;
    loadEngine(engine);
    for (const PlaybookTweak &tweak : SnapshotCrashPlan::tweaks(engine)) {
        for (const PlaybookAction &action : tweak.actions) {
            m_targetsBefore.insert(activePlanSnapshotKey(action), captureActionSnapshot(action));
            ++m_totalSteps;
        }
    }
    QVERIFY(m_totalSteps > 300);
}

TestSnapshotCrash::Run TestSnapshotCrash::runHelper(int killAtStep, const std::function<bool()> &killWhen)
{
    Run run;
    QProcess helper;
    // A group of its own, so that the Windows programs it runs die with it.
    if (!ProcessGroup::start(helper, QStringLiteral("snapshot_crash_helper"), {QStringLiteral("--machine-root=") + m_machine->root()},
                             m_machine->sim().childProcessEnvironment()))
        return run;
    const pid_t group = pid_t(helper.processId());
    bool killed = false;
    const auto kill = [&] {
        ::kill(-group, SIGKILL);
        killed = true;
        helper.waitForFinished(kPatienceMs);
        // The programs it started are gone too before the machine is looked at.
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessGroup::isAlive(group), kPatienceMs);
    };
    // Lines are taken one by one, so that the kill comes right after the chosen step's line.
    const auto readLines = [&] {
        while (!killed && helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            if (line.startsWith("step "))
                run.steps = line.split(' ').value(1).toInt();
            else if (line == "done")
                run.finished = true;
            if (killAtStep > 0 && run.steps >= killAtStep)
                kill();
        }
    };
    while (!killed && helper.state() != QProcess::NotRunning) {
        helper.waitForReadyRead(50);
        readLines();
        if (!killed && killWhen && killWhen())
            kill();
    }
    if (!killed) {
        helper.waitForFinished(kPatienceMs);
        readLines();
    }
    return run;
}

void TestSnapshotCrash::checkCoveredAndUndo()
{
    PlaybookEngine engine;
    loadEngine(engine);
    const QList<PlaybookTweak> plan = SnapshotCrashPlan::tweaks(engine);

    for (const PlaybookTweak &tweak : plan) {
        for (const PlaybookAction &action : tweak.actions) {
            const QString key = activePlanSnapshotKey(action);
            const PlaybookSnapshot before = m_targetsBefore.value(key);
            if (sameState(captureActionSnapshot(action), before))
                continue;
            bool found = false;
            const PlaybookSnapshot recorded = engine.snapshotFor(key, &found);
            QVERIFY2(found, qPrintable(QStringLiteral("changed without a snapshot: ") + key));
            QVERIFY2(sameState(recorded, before), qPrintable(QStringLiteral("wrong previous state: ") + key));
        }
    }

    // The undo of the last optimization: orphans first (the tweak the catalogue lacks), then the
    // catalogue tweaks newest first, each from its last action to its first.
    QList<PlaybookResult> results{engine.orphanActions(engine.undoCandidates({}))};
    for (const QString &id : engine.snapshottedTweakIds()) {
        const PlaybookTweak *tweak = engine.findTweak(id);
        QVERIFY(tweak);
        PlaybookResult result;
        for (auto action = tweak->actions.crbegin(); action != tweak->actions.crend(); ++action) {
            for (const QString &key : engine.actionSnapshotKeys(*action))
                engine.revertAction(*action, key, result);
        }
        results.append(result);
    }
    for (const PlaybookResult &result : std::as_const(results)) {
        for (const ActionOutcome &outcome : result.errors)
            QVERIFY2(outcome.status == ActionOutcomeStatus::NoSnapshot, qPrintable(outcome.key + QStringLiteral(": ") + outcome.message));
    }
    QCOMPARE(engine.snapshotKeys(), QStringList());
    const QStringList differences = m_stateBefore.differencesTo(MachineState::read(m_machine->root()));
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));

    // What undo left is on disk too.
    PlaybookEngine restarted;
    loadEngine(restarted);
    QCOMPARE(restarted.snapshotKeys(), QStringList());
}

void TestSnapshotCrash::runToTheEnd()
{
    const Run run = runHelper(0);
    QVERIFY(run.finished);
    QCOMPARE(run.steps, m_totalSteps);
    QVERIFY(!m_stateBefore.differencesTo(MachineState::read(m_machine->root())).isEmpty());
    checkCoveredAndUndo();
}

void TestSnapshotCrash::killedAfterAStep_data()
{
    QTest::addColumn<double>("at");
    QTest::newRow("first action") << 0.0;
    QTest::newRow("a fifth in") << 0.2;
    QTest::newRow("halfway") << 0.5;
    QTest::newRow("four fifths in") << 0.8;
    QTest::newRow("last action") << 1.0;
}

void TestSnapshotCrash::killedAfterAStep()
{
    QFETCH(double, at);
    const int step = std::clamp(int(at * m_totalSteps), 1, m_totalSteps);
    const Run run = runHelper(step);
    QVERIFY(!run.finished);
    QCOMPARE(run.steps, step);
    checkCoveredAndUndo();
}

void TestSnapshotCrash::killedBetweenRecordAndChange()
{
    // The change of one value hangs; the helper is killed while it waits, after the value's
    // previous state was stored and before the value changed.
    PlaybookEngine engine;
    loadEngine(engine);
    // The first value the plan sets that differs from its value now and whose name no earlier
    // change of the plan shares (faults match targets by their beginning).
    PlaybookAction hanging;
    QStringList earlierTargets;
    for (const PlaybookTweak &tweak : SnapshotCrashPlan::tweaks(engine)) {
        for (const PlaybookAction &action : tweak.actions) {
            const QString target = actionTargetText(action);
            const bool sharesAName = std::any_of(earlierTargets.cbegin(), earlierTargets.cend(), [&target](const QString &earlier) {
                return earlier.startsWith(target, Qt::CaseInsensitive);
            });
            const PlaybookSnapshot before = m_targetsBefore.value(actionSnapshotKey(action));
            const bool changes = !before.hasOriginalValue || before.originalValue != registryValueText(action.data, action.valueType);
            if (hanging.path.isEmpty() && earlierTargets.size() > m_totalSteps / 2 && action.kind == PlaybookActionKind::RegistryValue
                && !action.deleteValue && !sharesAName && changes) {
                hanging = action;
            }
            earlierTargets.append(target);
        }
    }
    QVERIFY(!hanging.path.isEmpty());
    platform::sim::Fault fault;
    fault.facility = QStringLiteral("registry");
    fault.op = QStringLiteral("setValue");
    fault.target = actionTargetText(hanging);
    fault.hangMs = 60000;
    fault.times = 1;
    m_machine->sim().faults().add(fault);

    const QString faultsPath = QDir(m_machine->root()).filePath(QStringLiteral("faults.json"));
    const auto hangStarted = [&faultsPath] {
        QFile file(faultsPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonArray rules = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rules")).toArray();
        return !rules.isEmpty() && rules.at(0).toObject().value(QStringLiteral("times")).toInt() == 0;
    };
    const Run run = runHelper(0, hangStarted);
    m_machine->sim().faults().clear();
    QVERIFY(!run.finished);

    PlaybookEngine restarted;
    loadEngine(restarted);
    QVERIFY(restarted.hasSnapshot(actionSnapshotKey(hanging)));
    QVERIFY(sameState(captureActionSnapshot(hanging), m_targetsBefore.value(actionSnapshotKey(hanging))));
    checkCoveredAndUndo();
}

QTEST_GUILESS_MAIN(TestSnapshotCrash)
#include "tst_snapshotcrash.moc"
