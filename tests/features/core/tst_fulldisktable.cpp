#include "features/booster/ProcessTuner.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/windowstools/DisplayJournal.h"
#include "features/windowstools/WindowsTools.h"
#include "playbook/PlaybookEngine.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/FullDisk.h"
#include "tests/support/MachineState.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/Patience.h"
#include "tests/support/QuickTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

// The program's folder on a disk that really fills up (a small tmpfs in a namespace of the
// test's own), for every change that writes a record before it changes anything, with the disk
// full before the change, while it runs and after it ended: a change that cannot write its
// record first is refused, with the user told that the disk holding the folder is full (as the
// Windows path they know) and nothing changed; a run under way stops without a word of success;
// once space is freed, undo after a restart gives every value back (the restore-point interval
// among them); no state file is ever replaced by an empty or cut one, kept aside as damaged, or
// left half-written beside its own. The rows run in one child in the namespace.
class TestFullDiskTable : public QObject
{
    Q_OBJECT

private slots:
    void onAFullDisk();
    void rows_data();
    void rows();
};

namespace {

using OptimizationTestSupport::messages;

constexpr qint64 kDiskBytes = 2 * 1024 * 1024;
constexpr qsizetype kRowCount = 12;
const QString kDisplay1 = QStringLiteral("\\\\.\\DISPLAY1");
// A policy tweak: it asks Windows for a restore point first, with the creation interval lowered
// under its journal.
const QString kPolicyTweak = QStringLiteral("privacy.disable-activity-feed");

platform::sim::SimMachine &simMachine()
{
    return static_cast<platform::sim::SimMachine &>(platform::Machine::current());
}

// The program's folder as the user is told of it.
QString shownAppData()
{
    return platform::WinPath::toWindows(appDataDir());
}

bool toldFull(const QStringList &told, const QString &folder)
{
    return !told.filter(QStringLiteral("the disk holding %1 is full").arg(folder)).isEmpty();
}

// Every file the program keeps is whole: none empty, none kept aside as damaged, none left half
// written beside its own. (The audit log is an append-only log opened empty: its lines are lost
// while the disk is full, and nothing else depends on them.)
QStringList harmedStateFiles()
{
    StateFileWriter::instance().flush();
    QStringList harmed;
    QDirIterator it(appDataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.fileName().startsWith(QLatin1String(".full-disk-filler")) || file.fileName() == QLatin1String("audit.log"))
            continue;
        if (file.size() == 0 || file.fileName().endsWith(QLatin1String(".bad")) || file.fileName().endsWith(QLatin1String(".tmp"))
            || file.fileName().startsWith(QLatin1String(".settings-")))
            harmed.append(file.fileName());
    }
    return harmed;
}

std::unique_ptr<Backend> startBackend()
{
    auto b = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*b, QStringLiteral("en"));
    b->setSetting(QStringLiteral("auditLog"), true);
    BackendTestAccess::runStartupRecovery(*b);
    // The start-up's own change (the autostart entry) is made before the machine is looked at.
    BackendTestAccess::syncAutostartAtStart(*b);
    if (!b->playbookLoaded())
        b->reloadPlaybook();
    return b;
}

// A policy tweak and fourteen tweaks of registry values, as a selective run picks them.
QStringList runIds(Backend &b)
{
    QStringList ids{kPolicyTweak};
    for (const PlaybookTweak &tweak : b.engine().tweaks()) {
        const bool registryOnly = !tweak.actions.isEmpty() && std::all_of(tweak.actions.cbegin(), tweak.actions.cend(), [](const PlaybookAction &a) {
            return a.kind == PlaybookActionKind::RegistryValue;
        });
        if (registryOnly && !ids.contains(tweak.id) && ids.size() < 15)
            ids.append(tweak.id);
    }
    return ids;
}

bool runOptimization(Backend &b, const QStringList &ids)
{
    b.startOptimizationChecked(ids);
    return QTest::qWaitFor([&] { return !b.isOptimizing() && !b.optimizationPreflight() && !b.restoreWorking(); }, 8 * kPatienceMs);
}

bool undo(Backend &b)
{
    b.undoLastOptimization();
    return QTest::qWaitFor([&] { return !b.undoWorking(); }, 8 * kPatienceMs);
}

// After the disk is freed: a new start, no damage told, and undo gives back the machine as it was.
void restartAndUndo(const MachineState &before, const QString &root)
{
    const auto b = startBackend();
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    QCoreApplication::processEvents();
    QVERIFY(b->canUndo());
    QVERIFY(undo(*b));
    const QStringList told = messages(posted);
    QVERIFY2(told.filter(QStringLiteral("damaged")).isEmpty() && told.filter(QStringLiteral("could not be read")).isEmpty(),
             qPrintable(told.join(QLatin1Char('\n'))));
    QVERIFY2(!told.filter(QStringLiteral("Pacefire changes reverted")).isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    const QStringList differences = before.differencesTo(MachineState::read(root));
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

} // namespace

void TestFullDiskTable::onAFullDisk()
{
    if (const QString why = FullDisk::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QString output;
    const int status = FullDisk::runTestFunction(QStringLiteral("rows"), &output, 40 * kPatienceMs);
    // Every row of the table ran in the child, and passed.
    const qsizetype passed = output.count(QLatin1String("PASS   : TestFullDiskTable::rows("));
    QVERIFY2(status == 0 && !output.contains(QLatin1String("SKIP   : TestFullDiskTable::rows(")) && passed == kRowCount, qPrintable(output));
}

void TestFullDiskTable::rows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("full");
    for (const char *full : {"before", "during", "after"})
        QTest::addRow("optimization, full %s", full) << "optimization" << full;
    for (const char *full : {"before", "during"})
        QTest::addRow("undo, full %s", full) << "undo" << full;
    for (const char *full : {"before", "during"})
        QTest::addRow("one-click, full %s", full) << "one-click" << full;
    QTest::newRow("Windows restore point, full before") << "restore point" << "before";
    QTest::newRow("booster tuning, full before") << "tuning" << "before";
    QTest::newRow("refresh-rate trial, full before") << "refresh trial" << "before";
    QTest::newRow("Windows tools backup, full before") << "tool backup" << "before";
    QTest::newRow("start, full before") << "start" << "before";
}

void TestFullDiskTable::rows()
{
    QFETCH(QString, change);
    QFETCH(QString, full);
    if (!FullDisk::isolated())
        QSKIP("runs in the namespace child of onAFullDisk");
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setElevated(true);
    OptimizationTestSupport::allowRestorePoints(machine);
    FullDisk disk(appDataDir(), kDiskBytes);
    QVERIFY(disk.isValid());
    const QString root = machine.root();
    const QString folder = shownAppData();

    if (change == QLatin1String("optimization") || change == QLatin1String("undo")) {
        auto b = startBackend();
        const QStringList ids = runIds(*b);
        QCOMPARE(ids.size(), 15);
        const MachineState before = MachineState::read(root);
        QSignalSpy posted(b.get(), &Backend::notificationReady);
        if (change == QLatin1String("optimization") && full == QLatin1String("before")) {
            QVERIFY(disk.fill());
            QVERIFY(runOptimization(*b, ids));
            const QStringList told = messages(posted);
            QVERIFY2(toldFull(told, folder) && !told.filter(QStringLiteral("Nothing was changed")).isEmpty(), qPrintable(told.join('\n')));
            QVERIFY(!told.contains(QStringLiteral("optimization_done")));
            const QStringList differences = before.differencesTo(MachineState::read(root));
            QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
            QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
            return;
        }
        if (change == QLatin1String("optimization") && full == QLatin1String("during")) {
            // The disk fills once three of the fifteen are done.
            connect(b.get(), &Backend::optimizationStep, b.get(), [&disk](int index, const QString &status) {
                if (index == 2 && status == QLatin1String("done"))
                    disk.fill();
            });
            QVERIFY(runOptimization(*b, ids));
            const QStringList told = messages(posted);
            QVERIFY2(toldFull(told, folder) && !told.filter(QStringLiteral("Stopped")).isEmpty(), qPrintable(told.join('\n')));
            QVERIFY(!told.contains(QStringLiteral("optimization_done")));
            QVERIFY(!b->optimizationDone());
            QVERIFY(before.differencesTo(MachineState::read(root)).size() > 0);
        } else {
            QVERIFY(runOptimization(*b, ids));
            QVERIFY(messages(posted).contains(QStringLiteral("optimization_done")));
            QVERIFY(disk.fill());
            if (change == QLatin1String("undo")) {
                const MachineState optimized = MachineState::read(root);
                if (full == QLatin1String("before")) {
                    QVERIFY(undo(*b));
                    const QStringList told = messages(posted);
                    QVERIFY2(toldFull(told, folder) && !told.filter(QStringLiteral("Nothing was changed")).isEmpty(), qPrintable(told.join('\n')));
                    QCOMPARE(optimized.differencesTo(MachineState::read(root)), QStringList());
                } else {
                    // Each revert of the undo takes a while; the disk fills once the first is
                    // done.
                    disk.free();
                    for (const char *op : {"setValue", "deleteValue"})
                        simMachine().faults().add({QStringLiteral("registry"), QLatin1String(op), QString(), 0, 300, 0, {}, {}, -1});
                    const qsizetype recorded = b->engine().snapshotKeys().size();
                    b->undoLastOptimization();
                    // An undo refused at its start ends at once, and says why.
                    QTRY_VERIFY_WITH_TIMEOUT(b->engine().snapshotKeys().size() < recorded || !b->undoWorking(), 4 * kPatienceMs);
                    QVERIFY2(b->engine().snapshotKeys().size() < recorded, qPrintable(messages(posted).join('\n')));
                    QVERIFY(disk.fill());
                    simMachine().faults().clear();
                    QTRY_VERIFY_WITH_TIMEOUT(!b->undoWorking(), 8 * kPatienceMs);
                    const QStringList told = messages(posted);
                    QVERIFY2(toldFull(told, folder) && !told.filter(QStringLiteral("Undo stopped")).isEmpty(), qPrintable(told.join('\n')));
                    QVERIFY(told.filter(QStringLiteral("Pacefire changes reverted")).isEmpty());
                }
            }
        }
        // The program ends on the full disk; the space is freed; it starts again.
        b.reset();
        QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
        disk.free();
        restartAndUndo(before, root);
        QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
        return;
    }

    if (change == QLatin1String("one-click")) {
        auto b = QuickTestSupport::readyBackend();
        QVERIFY(b);
        BackendTestAccess::syncAutostartAtStart(*b);
        const MachineState before = MachineState::read(root);
        QSignalSpy posted(b.get(), &Backend::notificationReady);
        QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
        if (full == QLatin1String("before")) {
            QVERIFY(disk.fill());
            b->startQuickOptimization(QuickTestSupport::kRunIds);
            QTRY_VERIFY_WITH_TIMEOUT(toldFull(messages(posted), folder), 4 * kPatienceMs);
            QVERIFY(!messages(posted).filter(QStringLiteral("Nothing was changed")).isEmpty());
            QVERIFY(!b->quickOptimizing());
            QCOMPARE(before.differencesTo(MachineState::read(root)), QStringList());
            QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
            return;
        }
        connect(b.get(), &Backend::optimizationStep, b.get(), [&disk](int index, const QString &status) {
            if (index == 1 && status == QLatin1String("done"))
                disk.fill();
        });
        b->startQuickOptimization(QuickTestSupport::kRunIds);
        QVERIFY(finished.wait(8 * kPatienceMs));
        const QStringList told = messages(posted);
        QVERIFY2(toldFull(told, folder) && !told.filter(QStringLiteral("Stopped")).isEmpty(), qPrintable(told.join('\n')));
        const QVariantMap result = b->quickOptimization().value(QStringLiteral("result")).toMap();
        QVERIFY2(result.value(QStringLiteral("reason")).toString() != QLatin1String("done"), qPrintable(result.value("reason").toString()));
        b.reset();
        QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
        disk.free();
        restartAndUndo(before, root);
        return;
    }

    if (change == QLatin1String("restore point")) {
        const auto b = startBackend();
        const MachineState before = MachineState::read(root);
        QSignalSpy posted(b.get(), &Backend::notificationReady);
        QSignalSpy made(b.get(), &Backend::restorePointFinished);
        QVERIFY(disk.fill());
        b->createHardRestorePoint(QStringLiteral("Before the tweaks"));
        QVERIFY(made.wait(4 * kPatienceMs));
        QCOMPARE(made.first().first().toBool(), false);
        QVERIFY2(toldFull(messages(posted), folder), qPrintable(messages(posted).join('\n')));
        // The interval was never lowered: SystemRestorePointCreationFrequency is as it was.
        QCOMPARE(before.differencesTo(MachineState::read(root)), QStringList());
        QVERIFY(!QFile::exists(QDir(appDataDir()).filePath(QStringLiteral("restore_frequency_journal.json"))));
        QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
        return;
    }

    if (change == QLatin1String("tuning")) {
        auto &processes = simMachine().simProcesses();
        const quint32 pid = processes.startProcess(QStringLiteral("C:\\Games\\steamwebhelper.exe"));
        QList<StateFileProblem> problems;
        ProcessTuner tuner(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json")));
        tuner.setStateFileReporter([&problems](const StateFileProblem &problem) { problems.append(problem); });
        QVERIFY(disk.fill());
        ProcessTuningRequest lowered;
        lowered.pid = pid;
        lowered.priorityClass = platform::PriorityClass::BelowNormal;
        lowered.qos = 2;
        lowered.lowMemoryPriority = true;
        tuner.applyRequests({lowered});
        const platform::sim::SimProcessFacts facts = *processes.process(pid);
        QCOMPARE(facts.priorityClass, quint32(platform::PriorityClass::Normal));
        QCOMPARE(facts.throttleControl, 0u);
        QCOMPARE(facts.memoryPriority, quint32(platform::MemoryPriority::Normal));
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().kind == StateFileProblem::SaveFailed && problems.first().diskFull);
        QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
        return;
    }

    if (change == QLatin1String("refresh trial") || change == QLatin1String("tool backup")) {
        const MachineState before = MachineState::read(root);
        WindowsTools tools([] { return false; });
        QVERIFY(disk.fill());
        if (change == QLatin1String("refresh trial")) {
            tools.applyBestRefresh(kDisplay1, true);
            QCOMPARE(tools.statusCode(), QStringLiteral("display.diskFull"));
            QCOMPARE(tools.statusDetail(), folder);
            QVERIFY(!tools.refreshPending());
            QCOMPARE(simMachine().simGraphics().display(kDisplay1)->current.frequency, 60u);
        } else {
            QVERIFY(tools.run(QStringLiteral("taskbarLeft"), true));
            QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), 4 * kPatienceMs);
            QCOMPARE(tools.statusCode(), QStringLiteral("diskFull"));
            QCOMPARE(tools.statusDetail(), folder + QStringLiteral("\\WindowsTools"));
            QCOMPARE(before.differencesTo(MachineState::read(root)), QStringList());
        }
        QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
        return;
    }

    // A start on a full disk: the intact settings are read, never taken for damaged.
    {
        Backend first;
        first.setSetting(QStringLiteral("usageAnalytics"), false);
        first.setAppLanguage(QStringLiteral("en"));
        first.settings().flush();
    }
    QVERIFY(disk.fill());
    Backend b;
    QSignalSpy posted(&b, &Backend::notificationReady);
    QCOMPARE(b.settings().value(QStringLiteral("usageAnalytics")).toBool(), false);
    QCOMPARE(b.settings().value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
    QVERIFY(!b.settings().damagedAtLoad());
    b.setSetting(QStringLiteral("autoUpdate"), false);
    QTRY_VERIFY_WITH_TIMEOUT(toldFull(messages(posted), folder), 4 * kPatienceMs);
    QVERIFY(messages(posted).filter(QStringLiteral("damaged")).isEmpty());
    QVERIFY2(harmedStateFiles().isEmpty(), qPrintable(harmedStateFiles().join(QStringLiteral(", "))));
    // With room again the change reaches the disk.
    disk.free();
    b.setSetting(QStringLiteral("uiAnimations"), false);
    b.settings().flush();
    QCOMPARE(b.settings().status(), SettingsFile::NoError);
    QSettings written(QDir(appDataDir()).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("autoUpdate")).toString(), QStringLiteral("false"));
    QCOMPARE(written.value(QStringLiteral("usageAnalytics")).toString(), QStringLiteral("false"));
}

int main(int argc, char **argv)
{
    // The table's child runs every row: more than the default five minutes on a loaded machine.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
    QCoreApplication app(argc, argv);
    TestFullDiskTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisktable.moc"
