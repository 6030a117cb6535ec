#include "playbook/PlaybookCatalogue.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/SnapshotKeys.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"
#include "platform/SystemInfo.h"
#include "platform/sim/SimStateFile.h"
#include "tests/support/MachineState.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QTest>

#include <algorithm>

// Every tweak of the catalogue, one row each, on a simulated machine set up as a fresh Windows
// 11 (as an administrator): it reads as not applied, applies cleanly and reads as applied, is
// undone as the program undoes it (from its last action to its first, each from its snapshot),
// reads as not applied again, and leaves the machine as it found it.
class TestCatalogueRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exceptionsAreExactlyTheTweaksTheyDescribe();
    void roundTrip_data();
    void roundTrip();
    void freshWindows10ReadsNotApplied();

private:
    std::unique_ptr<TestMachine> m_machine;
    PlaybookEngine m_engine;
};

namespace {

// The tweaks whose status is "unknown" on every machine, before, after applying and after the
// undo: each has a command action, and a command without a status command cannot be probed (no
// command tag of the tweak documents carries one). Their other actions still probe as usual.
const QStringList kUnknownStatus{
    QStringLiteral("debloat.disable-reserved-storage"), // DISM.exe
    QStringLiteral("misc.config-time"), // w32tm.exe
    QStringLiteral("misc.rebuild-perf-counters"), // lodctr.exe, winmgmt.exe
    QStringLiteral("performance.disable-fth"), // rundll32.exe
    QStringLiteral("performance.disable-sleep-study"), // wevtutil.exe
    QStringLiteral("performance.system.optimize-ntfs"), // fsutil.exe
    QStringLiteral("privacy.disable-win-error-reporting"), // Disable-WindowsErrorReporting
    QStringLiteral("qol.bcdedit-tweaks"), // bcdedit.exe
    QStringLiteral("qol.windows-update.disable-delivery-optimization"), // Delete-DeliveryOptimizationCache
};

// The tweaks that undo cannot take back completely: the undo reports those changes as "use the
// Windows restore point" and leaves them. A deleted registry key is not recorded, so it cannot be
// written back: the key stays deleted and its action still reads as applied. A command without a
// revert command has nothing to run: what it did stays (the simulated machine does not keep the
// effects of these commands, so nothing else differs).
const QStringList kRestorePointOnly{
    QStringLiteral("debloat.config-content-delivery"), // deletes two keys
    QStringLiteral("misc.rebuild-perf-counters"), // lodctr /R, winmgmt /resyncperf
    QStringLiteral("performance.disable-fth"), // rundll32 fthsvc.dll,FthSysprepSpecialize
    QStringLiteral("privacy.disable-win-error-reporting"), // Disable-WindowsErrorReporting
    QStringLiteral("qol.explorer.removable-drives-only-this-pc"), // deletes two keys
    QStringLiteral("qol.explorer.remove-context-menus.include-in-library"), // deletes a key
    QStringLiteral("qol.explorer.remove-context-menus.new-bitmap"), // deletes a key
    QStringLiteral("qol.explorer.remove-context-menus.new-rtf"), // deletes a key
    QStringLiteral("qol.explorer.remove-context-menus.paint-3d"), // deletes eleven keys
    QStringLiteral("qol.explorer.remove-previous-versions"), // deletes four keys
    QStringLiteral("qol.windows-update.disable-delivery-optimization"), // Delete-DeliveryOptimizationCache
};

bool isCommand(const PlaybookAction &action)
{
    return action.kind == PlaybookActionKind::Command;
}

// Every action's status, and the tweak's, as one line per action ("<key> = applied") and a
// last line for the tweak, so that a failure names the action.
QStringList statuses(const PlaybookEngine &engine, const PlaybookTweak &tweak)
{
    QStringList lines;
    QList<int> all;
    for (const PlaybookAction &action : tweak.actions) {
        const int status = engine.probeAction(action);
        all.append(status);
        lines.append(actionSnapshotKey(action) + QStringLiteral(" = ") + tweakStatusName(status));
    }
    lines.append(QStringLiteral("tweak = ") + tweakStatusName(combineTweakStatus(all)));
    return lines;
}

// The same lines as they must read: each action's status by its kind (commands are unknown),
// and the tweak's.
QStringList expectedStatuses(const PlaybookTweak &tweak, int status, const QSet<QString> &leftApplied = {})
{
    QStringList lines;
    QList<int> all;
    for (const PlaybookAction &action : tweak.actions) {
        const QString key = actionSnapshotKey(action);
        const int actionStatus = isCommand(action) ? int(TweakStatus::Unknown) : leftApplied.contains(key) ? int(TweakStatus::Applied) : status;
        all.append(actionStatus);
        lines.append(key + QStringLiteral(" = ") + tweakStatusName(actionStatus));
    }
    lines.append(QStringLiteral("tweak = ") + tweakStatusName(combineTweakStatus(all)));
    return lines;
}

QStringList describe(const QList<ActionOutcome> &outcomes)
{
    QStringList lines;
    for (const ActionOutcome &outcome : outcomes)
        lines.append(QStringLiteral("%1 [%2] %3").arg(outcome.key).arg(outcome.status).arg(outcome.message));
    return lines;
}

} // namespace

void TestCatalogueRoundTrip::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
    // The snapshot store lives in memory here: what is on disk is the crash test's concern.
    QCOMPARE(m_engine.loadCatalogue(), 149);
}

void TestCatalogueRoundTrip::exceptionsAreExactlyTheTweaksTheyDescribe()
{
    QStringList withCommands;
    QStringList notReversible;
    for (const PlaybookTweak &tweak : m_engine.tweaks()) {
        if (std::any_of(tweak.actions.cbegin(), tweak.actions.cend(), isCommand))
            withCommands.append(tweak.id);
        if (!tweakIsReversible(tweak))
            notReversible.append(tweak.id);
    }
    QCOMPARE(withCommands, kUnknownStatus);
    QCOMPARE(notReversible, kRestorePointOnly);
}

void TestCatalogueRoundTrip::roundTrip_data()
{
    QTest::addColumn<QString>("id");
    for (const PlaybookTweak &tweak : m_engine.tweaks())
        QTest::newRow(qPrintable(tweak.id)) << tweak.id;
}

void TestCatalogueRoundTrip::roundTrip()
{
    QFETCH(QString, id);
    const PlaybookTweak *found = m_engine.findTweak(id);
    QVERIFY(found);
    const PlaybookTweak tweak = *found;
    const QString root = m_machine->root();
    const QString registryFile = QDir(root).filePath(QStringLiteral("registry.json"));
    const std::optional<QByteArray> registryBefore = platform::sim::SimStateFile::readBytes(registryFile);
    QVERIFY(registryBefore);
    const MachineState before = MachineState::read(root);

    QCOMPARE(statuses(m_engine, tweak), expectedStatuses(tweak, TweakStatus::Default));

    const PlaybookResult applied = m_engine.applyTweak(tweak);
    QCOMPARE(describe(applied.errors), QStringList());
    QCOMPARE(applied.okCount, qint32(tweak.actions.size()));
    QCOMPARE(statuses(m_engine, tweak), expectedStatuses(tweak, TweakStatus::Applied));

    // The undo of the program: changes no catalogue action claims first (there are none), then
    // the tweak's actions from the last to the first, each from every snapshot it has.
    QCOMPARE(m_engine.undoCandidates({}), QStringList());
    PlaybookResult undone;
    for (auto action = tweak.actions.crbegin(); action != tweak.actions.crend(); ++action) {
        for (const QString &key : m_engine.actionSnapshotKeys(*action))
            m_engine.revertAction(*action, key, undone);
    }
    QCOMPARE(m_engine.snapshotKeys(), QStringList());

    // What undo cannot take back is reported as such, and only that.
    QSet<QString> deletedKeys;
    QStringList expectedOutcomes;
    MachineState expected = before;
    for (auto action = tweak.actions.crbegin(); action != tweak.actions.crend(); ++action) {
        const bool deletesKey = action->kind == PlaybookActionKind::RegistryKey && action->deleteValue;
        const bool cannotRevert = isCommand(*action) && action->revertCommand.trimmed().isEmpty();
        if (!deletesKey && !cannotRevert)
            continue;
        const QString key = actionSnapshotKey(*action);
        expectedOutcomes.append(QStringLiteral("%1 [%2] ").arg(key).arg(ActionOutcomeStatus::RestorePointOnly));
        if (deletesKey) {
            deletedKeys.insert(key);
            expected = expected.withoutRegistryKey(action->path, platform::systemInfo().userSid());
        }
    }
    QStringList outcomes = describe(undone.errors);
    for (QString &outcome : outcomes)
        outcome = outcome.left(outcome.indexOf(QLatin1String("] ")) + 2);
    QCOMPARE(outcomes, expectedOutcomes);
    QCOMPARE(undone.okCount, qint32(tweak.actions.size() - expectedOutcomes.size()));
    QCOMPARE(kRestorePointOnly.contains(id), !expectedOutcomes.isEmpty());

    QCOMPARE(statuses(m_engine, tweak), expectedStatuses(tweak, TweakStatus::Default, deletedKeys));
    const QStringList differences = expected.differencesTo(MachineState::read(root));
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));

    // The next tweak finds the machine as it was made, deleted keys included.
    if (!deletedKeys.isEmpty())
        QVERIFY(platform::sim::SimStateFile::writeBytes(registryFile, *registryBefore, nullptr));
}

void TestCatalogueRoundTrip::freshWindows10ReadsNotApplied()
{
    // A machine of its own, made as Windows 10 22H2, for the values only that build's documents
    // and items change.
    platform::sim::SimMachine::Options options;
    options.build = 19045;
    TestMachine windows10(options);
    QVERIFY(windows10.isValid());
    PlaybookEngine engine;
    QCOMPARE(engine.loadCatalogue(), 138);
    for (const PlaybookTweak &tweak : engine.tweaks())
        QCOMPARE(statuses(engine, tweak), expectedStatuses(tweak, TweakStatus::Default));
    // Back to the machine of the other tests.
    platform::useMachine(m_machine->shared());
}

QTEST_GUILESS_MAIN(TestCatalogueRoundTrip)
#include "tst_catalogueroundtrip.moc"
