#include "features/booster/ProcessTuningJournal.h"
#include "features/cleaning/OldDownloads.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/optimization/AdvancedSteps.h"
#include "features/quick/QuickPlan.h"
#include "features/windowstools/DisplayJournal.h"
#include "features/windowstools/WindowsTools.h"
#include "features/windowstools/WindowsToolsFiles.h"
#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/PowerSettings.h"
#include "playbook/SnapshotCapture.h"
#include "playbook/SnapshotKeys.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/BoosterTestAccess.h"
#include "tests/support/BoosterTestSupport.h"
#include "tests/support/MachineState.h"
#include "tests/support/Patience.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/QuickTestSupport.h"
#include "tests/support/SnapshotCrashPlan.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <unistd.h>

// The crash campaign: the program's changes (a selective optimization, its undo, a one-click
// optimization, a clean run of old downloads, a removal of game leftovers, a refresh-rate trial,
// a boost session) killed with SIGKILL at random moments, each on a fresh simulated machine.
// After the restart every changed value has its previous value on disk, every journal is
// settled, undo gives back the machine as it was, nothing outside the machine's folder changed,
// and what the clean or the removal moved is in the machine's Recycle Bin.
// PACEFIRE_CRASH_SEED and PACEFIRE_CRASH_KILLS choose another campaign than the suite's sample.
class TestCrashCampaign : public QObject
{
    Q_OBJECT

private slots:
    void campaign();
};

namespace {

const QStringList kOperations{"selective", "undo", "quick", "clean", "leftovers", "trial", "boost"};
const QStringList kQuickItems{"qol.disable-mouse-accel", "qol.do-not-reduce-sounds", "advanced.netthrottle"};
const QString kDisplay = QStringLiteral("\\\\.\\DISPLAY1");
constexpr int kDaysLater = 40;

// A game and two background apps run; the booster lowers and raises them.
QList<quint32> startGame(TestMachine &machine)
{
    const QString folder = machine.sim().driveRoot(QLatin1Char('C')) + QStringLiteral("/Games/CS2");
    QDir().mkpath(folder);
    QFile exe(folder + QStringLiteral("/cs2.exe"));
    if (!exe.open(QIODevice::WriteOnly) || exe.write("MZ") != 2)
        return {};
    exe.close();
    QList<quint32> pids;
    for (const char *path : {"C:\\Program Files (x86)\\Steam\\bin\\cef\\steamwebhelper.exe",
                             "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", "C:\\Games\\CS2\\cs2.exe"})
        pids.append(BoosterTestSupport::startWith(machine, QLatin1String(path)));
    return pids;
}

QString processStates(TestMachine &machine, const QList<quint32> &pids)
{
    QStringList states;
    for (const quint32 pid : pids) {
        const platform::sim::SimProcessFacts facts = BoosterTestSupport::facts(machine, pid);
        states.append(QStringLiteral("%1: %2 %3 %4").arg(pid).arg(facts.priorityClass).arg(facts.throttleControl).arg(facts.memoryPriority));
    }
    return states.join(QLatin1Char('\n'));
}

// The catalogue tweaks the selective optimization applies: the first of those the snapshot crash
// test takes back completely.
QStringList selectiveItems(const PlaybookEngine &engine)
{
    QStringList ids;
    for (const PlaybookTweak &tweak : SnapshotCrashPlan::tweaks(engine)) {
        if (engine.findTweak(tweak.id) && ids.size() < 10)
            ids.append(tweak.id);
    }
    return ids;
}

void loadEngine(PlaybookEngine &engine)
{
    engine.setSnapshotsPath(QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.json")));
    engine.loadSnapshots();
    engine.loadCatalogue();
}

QList<PlaybookTweak> tweaksOf(const PlaybookEngine &engine, const QStringList &ids)
{
    QList<PlaybookTweak> tweaks;
    for (const QString &id : ids) {
        const int step = quickStepIndex(id);
        if (step >= 0)
            tweaks.append(advancedStepTweaks().at(step));
        else if (const PlaybookTweak *tweak = engine.findTweak(id))
            tweaks.append(*tweak);
    }
    return tweaks;
}

bool sameState(const PlaybookSnapshot &a, const PlaybookSnapshot &b)
{
    return a.hasOriginalValue == b.hasOriginalValue && a.originalValue == b.originalValue && a.originalKind == b.originalKind;
}

// Every file below the folders, with its size and time, but the machine's folder.
QStringList filesOutside(const QString &machineRoot)
{
    QStringList lines;
    for (const QString &top : {QDir::homePath(), QDir::tempPath()}) {
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == machineRoot || path.startsWith(machineRoot + QLatin1Char('/')))
                continue;
            const QFileInfo info = it.fileInfo();
            lines.append(QStringLiteral("%1 %2 %3").arg(path).arg(info.isDir() ? -1 : info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
        }
    }
    lines.sort();
    return lines;
}

// The original places of what is in the machine's Recycle Bin, and the bytes there.
QHash<QString, QByteArray> recycleBin()
{
    QHash<QString, QByteArray> items;
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    for (const QFileInfo &info : QDir(trash + QStringLiteral("/info")).entryInfoList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
        QSettings entry(info.filePath(), QSettings::IniFormat);
        const QString original = QUrl::fromPercentEncoding(entry.value(QStringLiteral("Trash Info/Path")).toByteArray());
        const QString place = trash + QStringLiteral("/files/") + info.completeBaseName();
        if (QFileInfo(place).isDir()) {
            QDirIterator it(place, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                items.insert(original + path.mid(place.size()), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
            }
            continue;
        }
        QFile file(place);
        items.insert(original, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not in files>"));
    }
    return items;
}

QHash<QString, QByteArray> writeOldDownloads()
{
    QHash<QString, QByteArray> files;
    const QString folder = downloadsDir();
    QDir().mkpath(folder);
    for (int i = 0; i < 24; ++i) {
        const QString path = folder + QStringLiteral("/setup-%1.exe").arg(i);
        const QByteArray bytes = QByteArray::number(i).repeated(20000 + i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        files.insert(path, bytes);
    }
    return files;
}

QString journalState(const QString &path)
{
    // The journal as on disk once every save the program asked for is done.
    StateFileWriter::instance().flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("state")).toString() : QString();
}

// The journal a file holds, read as the program reads it but left where it is, whatever it holds.
bool journalIn(const QString &path, DisplayJournal *journal)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && parseJournal(file.read(4096), journal);
}

QStringList pendingDisplayJournals()
{
    QStringList pending;
    for (const QFileInfo &file : QDir(toolsAppDataDir()).entryInfoList({QStringLiteral("display-journal*.json")}, QDir::Files)) {
        DisplayJournal journal;
        if (journalIn(file.filePath(), &journal) && journal.pending)
            pending.append(file.fileName());
    }
    return pending;
}

// A Steam library with a shader cache, a download left over and the folder of an uninstalled
// game, whose files are returned.
QHash<QString, QByteArray> writeSteamLeftovers(TestMachine &machine)
{
    SteamFixture::writeFile(machine, "C:\\Steam\\steamapps\\libraryfolders.vdf", SteamFixture::libraryFolders({{"C:\\Steam", {}}}));
    SteamFixture::writeFile(machine, "C:\\Steam\\steamapps\\shadercache\\730\\a.bin", QByteArray(100, 'x'));
    SteamFixture::writeFile(machine, "C:\\Steam\\steamapps\\downloading\\state_733_1.patch", QByteArray(9, 'x'));
    QHash<QString, QByteArray> files;
    for (int i = 0; i < 12; ++i) {
        const QString path = QStringLiteral("C:\\Steam\\steamapps\\common\\Old Game\\data\\pack%1.bin").arg(i);
        const QByteArray bytes = QByteArray::number(i).repeated(5000 + i);
        SteamFixture::writeFile(machine, path, bytes);
        files.insert(machine.local(path), bytes);
    }
    const QString key = QStringLiteral("Software\\Valve\\Steam");
    platform::registry().createKey(platform::RegHive::CurrentUser, key, platform::RegAccess::AllAccess);
    platform::registry().setValue(platform::RegHive::CurrentUser, key, QStringLiteral("SteamPath"), platform::RegValue::fromString(QStringLiteral("c:/steam")));
    return files;
}

struct Run
{
    bool started = false;
    bool finished = false;
    bool killed = false;
    bool groupGone = false;
    qint64 ranMs = 0;
};

// Runs the helper; once it says the change started, waits killAfterMs (never, when negative) and
// kills it with every program it started.
Run runHelper(TestMachine &machine, const QString &operation, const QStringList &items, int killAfterMs)
{
    Run run;
    QProcess helper;
    // The downloads are old on a machine whose clock runs weeks ahead.
    const QStringList arguments{QStringLiteral("--machine-root=") + machine.root(), QStringLiteral("--operation=") + operation,
                                QStringLiteral("--items=") + items.join(QLatin1Char(',')),
                                QStringLiteral("--days-later=%1").arg(operation == QLatin1String("clean") ? kDaysLater : 0)};
    if (!ProcessGroup::start(helper, QStringLiteral("crash_campaign_helper"), arguments, machine.sim().childProcessEnvironment()))
        return run;
    const pid_t group = pid_t(helper.processId());
    QElapsedTimer clock;
    QDeadlineTimer patience(kPatienceMs);
    while (helper.state() != QProcess::NotRunning && !patience.hasExpired()) {
        helper.waitForReadyRead(run.started ? 1 : 20);
        while (helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            if (line == "started") {
                run.started = true;
                clock.start();
            } else if (line == "done") {
                run.finished = true;
                run.ranMs = clock.elapsed();
            }
        }
        if (run.started && !run.finished && killAfterMs >= 0 && clock.elapsed() >= killAfterMs) {
            ::kill(-group, SIGKILL);
            run.killed = true;
            break;
        }
    }
    if (!helper.waitForFinished(kPatienceMs)) {
        ::kill(-group, SIGKILL);
        helper.waitForFinished(kPatienceMs);
    }
    // The programs it started are gone too before the machine is looked at.
    run.groupGone = QTest::qWaitFor([&] { return !ProcessGroup::isAlive(group); }, kPatienceMs);
    return run;
}

} // namespace

void TestCrashCampaign::campaign()
{
    bool seedGiven = false;
    const quint32 seed = qEnvironmentVariable("PACEFIRE_CRASH_SEED").toUInt(&seedGiven);
    const int kills = qEnvironmentVariableIsSet("PACEFIRE_CRASH_KILLS") ? qEnvironmentVariableIntValue("PACEFIRE_CRASH_KILLS") : 24;
    QRandomGenerator random(seedGiven ? seed : 41u);
    qInfo("crash campaign: seed %u, %d kills", seedGiven ? seed : 41u, kills);

    // How long each change runs unkilled, measured by the first round, where the kills fall.
    QHash<QString, qint64> duration;
    QHash<QString, int> killed;
    for (int round = 0; round < kOperations.size() + kills; ++round) {
        const bool calibrating = round < kOperations.size();
        const QString operation = calibrating ? kOperations.at(round) : kOperations.at(random.bounded(int(kOperations.size())));
        const int killAfterMs = calibrating ? -1 : int(random.bounded(qMax<qint64>(1, duration.value(operation) + 1)));
        const QString what = QStringLiteral("round %1: %2 killed after %3 ms").arg(round).arg(operation).arg(killAfterMs);

        TestMachine machine;
        QVERIFY(machine.isValid());
        machine.setSessionElevated(true);
        {
            Backend settings;
            settings.setSetting(QStringLiteral("restoreBeforeChanges"), false);
        }
        QStringList items;
        QList<PlaybookTweak> tweaks;
        QHash<QString, PlaybookSnapshot> targetsBefore;
        {
            PlaybookEngine engine;
            loadEngine(engine);
            items = operation == QLatin1String("quick") ? kQuickItems : selectiveItems(engine);
            tweaks = tweaksOf(engine, items);
            for (const PlaybookTweak &tweak : std::as_const(tweaks)) {
                for (const PlaybookAction &action : tweak.actions)
                    targetsBefore.insert(activePlanSnapshotKey(action), captureActionSnapshot(action));
            }
        }
        const QList<quint32> processes = operation == QLatin1String("boost") ? startGame(machine) : QList<quint32>();
        const QString processesBefore = processStates(machine, processes);
        // The files the change may move only to the Recycle Bin.
        QHash<QString, QByteArray> recyclable;
        if (operation == QLatin1String("clean"))
            recyclable = writeOldDownloads();
        else if (operation == QLatin1String("leftovers"))
            recyclable = writeSteamLeftovers(machine);
        QCOMPARE(recyclable.isEmpty(), operation != QLatin1String("clean") && operation != QLatin1String("leftovers"));
        const MachineState before = MachineState::read(machine.root());
        // The optimization the undo takes back, run to its end.
        if (operation == QLatin1String("undo")) {
            Backend applied;
            applied.reloadPlaybook();
            applied.startOptimizationChecked(items);
            QVERIFY(QTest::qWaitFor([&] { return !applied.isOptimizing() && !applied.optimizationPreflight(); }, kPatienceMs));
            QVERIFY(applied.canUndo());
        }
        const QStringList outside = filesOutside(machine.root());

        const Run run = runHelper(machine, operation, items, killAfterMs);
        QVERIFY2(run.started, qPrintable(what));
        QVERIFY2(run.killed || run.finished, qPrintable(what));
        QVERIFY2(run.groupGone, qPrintable(what));
        if (calibrating)
            duration.insert(operation, run.ranMs);
        if (run.killed)
            ++killed[operation];

        // The restart.
        {
            Backend b;
            BackendTestAccess::setLanguage(b, QStringLiteral("en"));
            BackendTestAccess::runStartupRecovery(b);
            // The tuner gives back what the killed run left on its own thread, first of all.
            BoosterTestAccess::settle(b);
            WindowsTools tools([] { return false; });
            QVERIFY2(QTest::qWaitFor([] { return pendingDisplayJournals().isEmpty(); }, kPatienceMs), qPrintable(what));

            // Settled journals.
            QVERIFY2(journalState(optimizationJournalPath()) != QLatin1String("running"), qPrintable(what));
            QVERIFY2(QuickTestSupport::storedQuickState().value(QStringLiteral("state")).toString() != QLatin1String("running"), qPrintable(what));
            QFile tuning(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json")));
            if (tuning.open(QIODevice::ReadOnly))
                QVERIFY2(parseTuningJournal(tuning.readAll()).records.isEmpty(), qPrintable(what));

            // What the booster lowered and raised is given back.
            QCOMPARE(processStates(machine, processes), processesBefore);

            // Every changed value has its previous value on disk.
            for (const PlaybookTweak &tweak : std::as_const(tweaks)) {
                for (const PlaybookAction &action : tweak.actions) {
                    const QString key = activePlanSnapshotKey(action);
                    if (sameState(captureActionSnapshot(action), targetsBefore.value(key)))
                        continue;
                    bool found = false;
                    const PlaybookSnapshot recorded = b.engine().snapshotFor(key, &found);
                    QVERIFY2(found, qPrintable(what + QStringLiteral(": changed without a snapshot: ") + key));
                    QVERIFY2(sameState(recorded, targetsBefore.value(key)), qPrintable(what + QStringLiteral(": wrong previous state: ") + key));
                }
            }

            // Undo gives the machine back.
            if (b.canUndoQuick()) {
                b.undoQuickOptimization();
                QVERIFY2(QTest::qWaitFor([&] { return !b.undoWorking(); }, kPatienceMs), qPrintable(what));
            }
            if (b.canUndo()) {
                b.undoLastOptimization();
                QVERIFY2(QTest::qWaitFor([&] { return !b.undoWorking(); }, kPatienceMs), qPrintable(what));
            }
            QVERIFY2(b.engine().snapshotKeys().isEmpty(), qPrintable(what + QStringLiteral(": left ") + b.engine().snapshotKeys().join(QLatin1Char(' '))));
            DisplayJournal kept;
            if (journalIn(journalPath(kDisplay), &kept)) {
                tools.restoreRefresh(kDisplay);
                QVERIFY2(QTest::qWaitFor([] { return !QFile::exists(journalPath(kDisplay)); }, kPatienceMs), qPrintable(what));
            }
            QCOMPARE(machine.sim().simGraphics().display(kDisplay)->current.frequency, 60u);
            // The start-up entry names the program that started last: the helper, then this test.
            const QString run = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
            const QString sid = machine.sim().simSystem().userSid();
            const QStringList differences =
                before.withoutRegistryKey(run, sid).differencesTo(MachineState::read(machine.root()).withoutRegistryKey(run, sid));
            QVERIFY2(differences.isEmpty(), qPrintable(what + QLatin1Char('\n') + differences.join(QLatin1Char('\n'))));
        }

        // What the clean or the removal moved is in the Recycle Bin, whole.
        const QHash<QString, QByteArray> bin = recycleBin();
        for (auto file = recyclable.cbegin(); file != recyclable.cend(); ++file) {
            QFile left(file.key());
            const QByteArray bytes = left.open(QIODevice::ReadOnly) ? left.readAll() : bin.value(file.key(), QByteArray("<lost>"));
            QVERIFY2(bytes == file.value(), qPrintable(what + QStringLiteral(": ") + file.key()));
        }
        if (run.finished)
            QCOMPARE(bin.size(), recyclable.size());

        const QStringList outsideAfter = filesOutside(machine.root());
        QVERIFY2(outsideAfter == outside, qPrintable(what + QLatin1Char('\n') + outsideAfter.join(QLatin1Char('\n'))));
    }
    for (const QString &operation : kOperations)
        qInfo("%s: ran %lld ms unkilled, killed %d times", qPrintable(operation), duration.value(operation), killed.value(operation));
}

QTEST_GUILESS_MAIN(TestCrashCampaign)
#include "tst_crashcampaign.moc"
