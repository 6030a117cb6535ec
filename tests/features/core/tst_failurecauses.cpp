#include "features/cleaning/OldDownloads.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "features/windowstools/WindowsTools.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/SoftRestore.h"
#include "platform/Machine.h"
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
#include "tests/support/UnprivilegedRun.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

// Every failure is told for its cause, once: one message per cause in an action, in words, with
// the folder or disk it concerns. On a disk that really fills up (a tmpfs, or an ext4 disk whose
// folders and files take room of their own, in a namespace of the test's own), either the
// program's folder alone or the whole machine (so Windows' own records, the registry and the
// Recycle Bin among them, meet it too), and in a folder the program may not write in (a child
// where file permissions bite): the Windows restore point, the one-click optimization, a soft
// restore, a Windows tools action and a clean run each say what stopped them, and the files the
// action wrote on the way add nothing. Outside an action a cause is told again each time it
// comes back.
class TestFailureCauses : public QObject
{
    Q_OBJECT

private slots:
    void onAFullDisk();
    void fullDisk_data();
    void fullDisk();
    void inAFolderThatMayNotBeWritten();
    void deniedFolder_data();
    void deniedFolder();
    void ext4DiskWithoutItsProgramNamesThePackage();
};

namespace {

using OptimizationTestSupport::messages;

const char kDeniedChild[] = "PACEFIRE_TEST_DENIED_FOLDER";
// A policy tweak: the optimization asks Windows for a restore point before it.
const QString kPolicyTweak = QStringLiteral("privacy.disable-activity-feed");

QString shownAppData()
{
    return platform::WinPath::toWindows(appDataDir());
}

// What was asked of the disk is on it, and what its keepers reported of it, and the notices
// the reports became, have reached the GUI thread; with a program, the causes it told are
// forgotten once those writes are done, so that one that comes back is told.
void settle(const Backend *b = nullptr)
{
    for (int round = 0; round < 4; ++round) {
        StateFileWriter::instance().flush();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    if (b) {
        QVERIFY(QTest::qWaitFor([&] {
            StateFileWriter::instance().flush();
            return !BackendTestAccess::causesSettling(*b);
        }, kPatienceMs));
    }
}

std::unique_ptr<Backend> startBackend()
{
    auto b = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*b, QStringLiteral("en"));
    BackendTestAccess::runStartupRecovery(*b);
    if (!b->playbookLoaded())
        b->reloadPlaybook();
    settle();
    return b;
}

const char *const kDownloads[] = {"a.zip", "b.iso", "c.pdf"};

// Three downloads the clean run takes for old (the machine's clock runs 40 days ahead): their
// folder, empty when they could not be written.
QString writeOldDownloads(TestMachine &machine)
{
    const QString downloads = downloadsDir();
    for (const char *name : kDownloads) {
        QFile file(QDir(downloads).filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1000, 'x')) != 1000)
            return {};
    }
    machine.sim().simClock().setManual(QDateTime::currentDateTimeUtc().addDays(40).toMSecsSinceEpoch(), 1000);
    return downloads;
}

// A clean run of the Downloads folder as the user starts it, the move to the Recycle Bin
// confirmed, until it ended and what it told has been posted.
void cleanDownloads(Backend &b)
{
    QSignalSpy confirm(&b, &Backend::confirmCleanDownloadsRequested);
    b.cleanSystemChecked({QStringLiteral("Folder Pobrane")}, {true});
    QCOMPARE(confirm.count(), 1);
    b.startClean();
    QVERIFY(QTest::qWaitFor([&] { return !b.cleanWorking(); }, 8 * kPatienceMs));
    settle();
}

// Every download is where it was, and the page's one note on the item counts them all as kind.
void checkDownloadsKept(const Backend &b, const QString &downloads, const QString &kind)
{
    for (const char *name : kDownloads)
        QVERIFY(QFile::exists(QDir(downloads).filePath(QLatin1String(name))));
    const QVariantList notes = b.cleanNotes();
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().toMap().value(QStringLiteral("kind")).toString(), kind);
    QCOMPARE(notes.first().toMap().value(QStringLiteral("count")).toInt(), 3);
}

// A machine whose drives and state all lie on one small disk, as Windows' registry and the
// user's files share the system drive.
struct MachineOnADisk
{
    MachineOnADisk(qint64 bytes, FullDisk::FileSystem fileSystem)
        : disk(QDir::tempPath() + QStringLiteral("/machine-disk"), bytes, fileSystem)
    {
        if (disk.isValid())
            machine.emplace(platform::sim::SimMachine::Options{}, TestMachine::Reach::Direct, disk.folder());
    }
    bool isValid() const { return machine && machine->isValid(); }

    FullDisk disk;
    std::optional<TestMachine> machine;
};

} // namespace

void TestFailureCauses::onAFullDisk()
{
    if (const QString why = FullDisk::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QString output;
    const int status = FullDisk::runTestFunction(QStringLiteral("fullDisk"), &output, 30 * kPatienceMs);
    QVERIFY2(status == 0 && !output.contains(QLatin1String("SKIP   : TestFailureCauses::fullDisk(")), qPrintable(output));
}

void TestFailureCauses::fullDisk_data()
{
    using FileSystem = FullDisk::FileSystem;
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("wholeMachine");
    QTest::addColumn<FileSystem>("fileSystem");
    QTest::addColumn<int>("diskMb");
    QTest::addColumn<qint64>("leftFree");
    QTest::addColumn<QString>("language");
    QTest::newRow("Windows restore point, its record's disk full") << "restore point" << false << FileSystem::Tmpfs << 2 << qint64(0) << "en";
    QTest::newRow("optimization, 16 KB left on the system drive") << "optimization" << true << FileSystem::Tmpfs << 64 << qint64(16 * 1024)
                                                                   << "en";
    QTest::newRow("one-click, disk full") << "one-click" << false << FileSystem::Tmpfs << 2 << qint64(0) << "en";
    QTest::newRow("one-click, 16 KB left") << "one-click" << false << FileSystem::Tmpfs << 2 << qint64(16 * 1024) << "en";
    QTest::newRow("soft restore, system drive full") << "soft restore" << true << FileSystem::Tmpfs << 64 << qint64(0) << "en";
    QTest::newRow("Windows tools action, 16 KB left on the system drive") << "tools" << true << FileSystem::Tmpfs << 64 << qint64(16 * 1024)
                                                                          << "en";
    QTest::newRow("clean run, 64 MB disk full") << "clean" << true << FileSystem::Tmpfs << 64 << qint64(0) << "en";
    QTest::newRow("clean run, 64 MB disk full, Polish") << "clean" << true << FileSystem::Tmpfs << 64 << qint64(0) << "pl";
    // A full disk whose folders take room refuses the Recycle Bin's folders of a bin never used.
    QTest::newRow("clean run, 64 MB ext4 disk full, no Recycle Bin yet") << "clean" << true << FileSystem::Ext4 << 64 << qint64(0) << "en";
    QTest::newRow("clean run, 64 MB ext4 disk full, no Recycle Bin yet, Polish") << "clean" << true << FileSystem::Ext4 << 64 << qint64(0)
                                                                                 << "pl";
    // A disk under 20 MB has a bin of 0 MB, which takes no download: the full disk is told first.
    QTest::newRow("clean run, 16 MB disk full, a bin of 0 MB") << "clean" << true << FileSystem::Tmpfs << 16 << qint64(0) << "en";
    QTest::newRow("clean run, 16 MB disk full, a bin of 0 MB, Polish") << "clean" << true << FileSystem::Tmpfs << 16 << qint64(0) << "pl";
    QTest::newRow("at rest, the program's disk full, freed, full again") << "at rest" << false << FileSystem::Tmpfs << 2 << qint64(0) << "en";
}

void TestFailureCauses::fullDisk()
{
    QFETCH(QString, action);
    QFETCH(bool, wholeMachine);
    QFETCH(FullDisk::FileSystem, fileSystem);
    QFETCH(int, diskMb);
    QFETCH(qint64, leftFree);
    QFETCH(QString, language);
    if (!FullDisk::isolated())
        QSKIP("runs in the namespace child of onAFullDisk");
    std::optional<MachineOnADisk> onDisk;
    std::optional<TestMachine> own;
    if (wholeMachine) {
        onDisk.emplace(qint64(diskMb) * 1024 * 1024, fileSystem);
        QVERIFY2(onDisk->disk.isValid(), qPrintable(onDisk->disk.problem()));
        QVERIFY(onDisk->isValid());
    } else {
        own.emplace();
        QVERIFY(own->isValid());
    }
    TestMachine &machine = wholeMachine ? *onDisk->machine : *own;
    machine.setSessionElevated(true);
    std::optional<FullDisk> folderDisk;
    if (!wholeMachine) {
        folderDisk.emplace(appDataDir(), qint64(diskMb) * 1024 * 1024, fileSystem);
        QVERIFY2(folderDisk->isValid(), qPrintable(folderDisk->problem()));
    }
    FullDisk &disk = wholeMachine ? onDisk->disk : *folderDisk;

    if (action == QLatin1String("tools")) {
        WindowsTools tools([] { return false; });
        QVERIFY(disk.fill(leftFree));
        QVERIFY(tools.run(QStringLiteral("taskbarLeft"), true));
        QTRY_VERIFY_WITH_TIMEOUT(!tools.busy(), 4 * kPatienceMs);
        // Windows could not write its registry for want of room: not access refused.
        QCOMPARE(tools.statusCode(), QStringLiteral("registryFull"));
        QCOMPARE(tools.statusDetail(), QStringLiteral("C:\\"));
        return;
    }

    std::unique_ptr<Backend> b = action == QLatin1String("one-click") ? QuickTestSupport::readyBackend() : startBackend();
    QVERIFY(b);
    BackendTestAccess::setLanguage(*b, language);
    // The start-with-Windows entry a start writes a second in, written now: on a slow machine the
    // start's own timer landed inside the action, and its entry was taken for the action's change.
    BackendTestAccess::syncAutostartAtStart(*b);
    settle();
    QString softKey;
    if (action == QLatin1String("soft restore")) {
        QSignalSpy made(b.get(), &Backend::restorePointFinished);
        QVERIFY(BackendTestAccess::beginSoftRestorePoint(*b, QStringLiteral("Before"), QString()));
        QVERIFY(made.wait(kPatienceMs));
        QVERIFY(made.first().first().toBool());
        // Then settings the point holds change: putting them back has something to write.
        int changed = 0;
        for (const PlaybookTweak &tweak : b->engine().tweaks()) {
            const bool registryOnly = !tweak.actions.isEmpty() && std::all_of(tweak.actions.cbegin(), tweak.actions.cend(), [](const PlaybookAction &a) {
                return a.kind == PlaybookActionKind::RegistryValue;
            });
            if (registryOnly && changed < 5 && b->engine().applyTweak(tweak).isClean())
                ++changed;
        }
        QCOMPARE(changed, 5);
        softKey = QStringLiteral("soft:") + QDir(softRestoreDir()).entryInfoList({QStringLiteral("*.json")}, QDir::Files).value(0).absoluteFilePath();
        QSignalSpy listed(b.get(), &Backend::restorePointsChanged);
        b->refreshRestorePoints();
        QVERIFY(listed.wait(kPatienceMs));
    }
    QString downloads;
    if (action == QLatin1String("clean")) {
        downloads = writeOldDownloads(machine);
        QVERIFY(!downloads.isEmpty());
        // A Recycle Bin never used: the user's folders in it are made by the first move.
        QVERIFY(!QFileInfo::exists(machine.sim().simRecycleBin().trashFolder()));
    }
    const MachineState before = MachineState::read(machine.root());
    QVERIFY(disk.fill(leftFree));
    QSignalSpy posted(b.get(), &Backend::notificationReady);

    if (action == QLatin1String("at rest")) {
        // Outside an action a cause is told each time it comes back: the settings file once it
        // was saved in between, another file of the disk when it meets it later; two files that
        // meet it at the same moment are one message.
        const auto toggleSetting = [&] {
            b->setSetting(QStringLiteral("minimizeToTray"), !b->settingsMap().value(QStringLiteral("minimizeToTray")).toBool());
        };
        const auto clearLog = [&] { b->clearOptimizationLog(); };
        const auto both = [&] {
            toggleSetting();
            clearLog();
        };
        enum class Disk { AsItIs, Freed, Filled };
        // What becomes of the disk, what the user does, and whether one message then tells the
        // full disk, for which file (any, when none is named).
        struct Step
        {
            Disk disk;
            std::function<void()> act;
            bool told;
            const char *file;
        };
        const Step steps[] = {
            {Disk::AsItIs, toggleSetting, true, "settings.ini"}, {Disk::Freed, both, false, nullptr},
            {Disk::Filled, clearLog, true, "optimization_log.json"}, {Disk::AsItIs, toggleSetting, true, "settings.ini"},
            {Disk::Freed, both, false, nullptr}, {Disk::Filled, both, true, nullptr},
        };
        const QString full = QStringLiteral("could not be saved: the disk holding %1 is full.").arg(shownAppData());
        for (const Step &step : steps) {
            if (step.disk == Disk::Freed)
                disk.free();
            else if (step.disk == Disk::Filled)
                QVERIFY(disk.fill(leftFree));
            const qsizetype before = posted.size();
            step.act();
            // Once the writes it asked for are done.
            settle(b.get());
            const QStringList told = messages(posted).mid(before);
            const bool named = !step.file || (!told.isEmpty() && told.first().startsWith(QStringLiteral("The file %1 (").arg(QLatin1String(step.file))));
            QVERIFY2(step.told ? told.size() == 1 && told.first().contains(full) && named : told.isEmpty(),
                     qPrintable(QStringLiteral("step %1: ").arg(&step - steps + 1) + told.join('\n')));
        }
        return;
    }

    if (action == QLatin1String("restore point")) {
        QSignalSpy made(b.get(), &Backend::restorePointFinished);
        b->createHardRestorePoint(QStringLiteral("Before the tweaks"));
        QVERIFY(made.wait(4 * kPatienceMs));
        settle();
        // Once, as what it is: not the code of a failed point, nor the settings file saved meanwhile.
        QCOMPARE(messages(posted),
                 QStringList{QStringLiteral("Nothing was changed: the disk holding %1 is full, so Pacefire could not save the record of the "
                                            "restore-point interval it lowers while the point is made. Free some space on the disk and try again.")
                                 .arg(shownAppData())});
        QCOMPARE(b->lastNotification(), messages(posted).constLast());
        return;
    }
    if (action == QLatin1String("optimization")) {
        b->startOptimizationChecked({kPolicyTweak});
        QVERIFY(QTest::qWaitFor([&] { return !b->isOptimizing() && !b->optimizationPreflight() && !b->restoreWorking(); }, 8 * kPatienceMs));
        settle();
        // System Protection is on: Windows made no point for want of room on the system drive,
        // and that is what the user is told, once.
        const QStringList told = messages(posted);
        QVERIFY2(told.size() == 1, qPrintable(told.join('\n')));
        QVERIFY2(told.first().startsWith(QStringLiteral("Nothing was changed: Windows did not create a restore point because the disk C:\\ has "
                                                         "less than the 300 MB of free space System Restore needs.")),
                 qPrintable(told.first()));
        QCOMPARE(before.differencesTo(MachineState::read(machine.root())), QStringList());
        return;
    }
    if (action == QLatin1String("one-click")) {
        QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
        b->startQuickOptimization(QuickTestSupport::kRunIds);
        if (leftFree > 0)
            QVERIFY(finished.wait(8 * kPatienceMs));
        QVERIFY(QTest::qWaitFor([&] { return !b->quickOptimizing() && !b->systemChangeRunning(); }, 8 * kPatienceMs));
        settle();
        // One message tells the full disk and that nothing changed; none of the files the run
        // wrote on the way, and no second word of the run's end.
        const QStringList told = messages(posted);
        const QStringList full = told.filter(QStringLiteral("the disk holding %1 is full").arg(shownAppData()));
        QVERIFY2(full.size() == 1 && full.first().startsWith(QStringLiteral("Nothing was changed: ")), qPrintable(told.join('\n')));
        QVERIFY2(told.filter(QStringLiteral("could not be saved")).isEmpty() && told.filter(QStringLiteral("stopped")).isEmpty(),
                 qPrintable(told.join('\n')));
        QVERIFY2(told.size() == 1 || (told.size() == 2 && told.first() == QLatin1String("hard_restore_created")), qPrintable(told.join('\n')));
        const QStringList changed = before.differencesTo(MachineState::read(machine.root()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n') + QStringLiteral("\ntold: ") + told.join('\n')));
        return;
    }
    if (action == QLatin1String("soft restore")) {
        QSignalSpy finished(b.get(), &Backend::restorePointFinished);
        b->restoreToPointByKey(softKey);
        QVERIFY(finished.wait(4 * kPatienceMs));
        settle();
        // Windows could not save what was put back: the disk is named.
        const QStringList told = messages(posted);
        QVERIFY2(told.size() == 1, qPrintable(told.join('\n')));
        QVERIFY2(told.first().contains(QStringLiteral("the disk C:\\ is full, so Windows could not save them. Free some space on the disk")),
                 qPrintable(told.first()));
        return;
    }

    // The clean run: the downloads were neither in use nor moved, and the run is no success.
    cleanDownloads(*b);
    const QList<QVariantList> notices(posted.cbegin(), posted.cend());
    QVERIFY2(notices.size() == 1, qPrintable(messages(posted).join('\n')));
    const QString summary = notices.first().at(0).toString();
    QVERIFY2(notices.first().at(1).toString() == QLatin1String("warning"), qPrintable(summary));
    // Nothing was cleaned, and the run says why first, never "complete – 0 MB freed".
    const QString shownDownloads = platform::WinPath::toWindows(downloads);
    const QString expected = language == QLatin1String("pl")
        ? QStringLiteral("Niczego nie wyczyszczono: dysk z folderem %1 jest pełny – pliki pozostały na miejscu: 3. Zwolnij miejsce na dysku "
                         "i wyczyść ponownie.")
              .arg(shownDownloads)
        : QStringLiteral("Nothing was cleaned: the disk holding %1 is full – files left where they were: 3. Free some space on the disk and "
                         "clean again.")
              .arg(shownDownloads);
    QCOMPARE(summary, expected);
    // The page's notes say the same of the item.
    checkDownloadsKept(*b, downloads, QStringLiteral("diskFull"));
}

void TestFailureCauses::inAFolderThatMayNotBeWritten()
{
    if (const QString why = UnprivilegedRun::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString folder = UnprivilegedRun::makeFolder(QStringLiteral("denied-folder"));
    QVERIFY(!folder.isEmpty());
    QProcessEnvironment environment = UnprivilegedRun::environmentIn(folder);
    environment.insert(QLatin1String(kDeniedChild), QStringLiteral("1"));
    QString output;
    const int status = UnprivilegedRun::run(QCoreApplication::applicationFilePath(), {QStringLiteral("deniedFolder")}, environment, &output,
                                            20 * kPatienceMs);
    const bool passed = status == 0 && !output.contains(QLatin1String("SKIP   : TestFailureCauses::deniedFolder("));
    // The failure quotes the child's output cut to the test library's message length.
    if (!passed)
        std::fprintf(stderr, "The child ended with %d; all it wrote:\n%s\n", status, qPrintable(output));
    QVERIFY2(passed, qPrintable(output));
}

void TestFailureCauses::deniedFolder_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Windows restore point") << "restore point";
    QTest::newRow("optimization's restore point") << "optimization";
    QTest::newRow("clean run, the Recycle Bin's folder may not be written") << "clean";
    QTest::newRow("audit log, at rest") << "audit log";
    QTest::newRow("settings, at rest") << "settings";
}

void TestFailureCauses::deniedFolder()
{
    QFETCH(QString, action);
    if (!qEnvironmentVariableIsSet(kDeniedChild))
        QSKIP("runs in the child of inAFolderThatMayNotBeWritten");
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    OptimizationTestSupport::allowRestorePoints(machine);
    auto b = startBackend();
    QSignalSpy posted(b.get(), &Backend::notificationReady);

    if (action == QLatin1String("clean")) {
        // Three old downloads, and a Recycle Bin whose folder of moved files takes none of them:
        // the shell refuses each move for want of access, which is neither a file in use nor a
        // full disk.
        const QString downloads = writeOldDownloads(machine);
        QVERIFY(!downloads.isEmpty());
        const QString binFiles = machine.sim().simRecycleBin().trashFolder() + QStringLiteral("/files");
        QVERIFY(QDir().mkpath(binFiles) && QDir().mkpath(machine.sim().simRecycleBin().trashFolder() + QStringLiteral("/info")));
        QVERIFY(QFile::setPermissions(binFiles, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        cleanDownloads(*b);
        QFile::setPermissions(binFiles, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(messages(posted), QStringList{QStringLiteral("Cleaning complete – 0 MB freed. Files skipped: no access 3.")});
        checkDownloadsKept(*b, downloads, QStringLiteral("denied"));
        // No record of a move that never was stays in the bin.
        QVERIFY(QDir(machine.sim().simRecycleBin().trashFolder() + QStringLiteral("/info")).isEmpty());
        return;
    }

    const QFileDevice::Permissions kept = QFile::permissions(appDataDir());
    if (action == QLatin1String("settings") || action == QLatin1String("audit log")) {
        // At rest, a change whose file cannot be saved, and the audit log's record of it, which
        // goes there whether or not the log is on, meet one cause: told once, for what it is.
        // A setting's file is refused its writer's temporary file; the optimization log, cleared,
        // its new file, and the record cannot make the log.
        QFile log(QDir(appDataDir()).filePath(QStringLiteral("audit.log")));
        if (action == QLatin1String("audit log"))
            QVERIFY2(!log.exists(), log.open(QIODevice::ReadOnly) ? log.readAll().constData() : "");
        QVERIFY(QFile::setPermissions(appDataDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (action == QLatin1String("settings"))
            b->setSetting(QStringLiteral("minimizeToTray"), !b->settingsMap().value(QStringLiteral("minimizeToTray")).toBool());
        else
            b->clearOptimizationLog();
        settle(b.get());
        QFile::setPermissions(appDataDir(), kept);
        const QStringList told = messages(posted);
        QVERIFY2(told.size() == 1 && told.first().contains(QStringLiteral("Pacefire is not allowed to write in %1").arg(shownAppData())),
                 qPrintable(told.join('\n')));
        return;
    }
    // The program's folder takes no new file from here on (System Protection stays on).
    QVERIFY(QFile::setPermissions(appDataDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QSignalSpy made(b.get(), &Backend::restorePointFinished);
    if (action == QLatin1String("optimization"))
        b->startOptimizationChecked({kPolicyTweak});
    else
        b->createHardRestorePoint(QStringLiteral("Before the tweaks"));
    QVERIFY(made.wait(4 * kPatienceMs));
    QVERIFY(QTest::qWaitFor([&] { return !b->isOptimizing() && !b->optimizationPreflight() && !b->restoreWorking(); }, 4 * kPatienceMs));
    settle();
    QFile::setPermissions(appDataDir(), kept);
    QCOMPARE(messages(posted),
             QStringList{QStringLiteral("Nothing was changed: Pacefire is not allowed to write in %1, so it could not save the record of the "
                                        "restore-point interval it lowers while the point is made. Allow writing to that folder and try again.")
                             .arg(shownAppData())});
    QVERIFY(!QFile::exists(restoreFrequencyJournalPath()));
}

// A host without fuse2fs fails a test on an ext4 disk by the package to install, never by a skip.
void TestFailureCauses::ext4DiskWithoutItsProgramNamesThePackage()
{
    QTemporaryDir bare;
    QVERIFY(bare.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bare.path()));
    const FullDisk disk(bare.filePath(QStringLiteral("disk")), 16 * 1024 * 1024, FullDisk::FileSystem::Ext4);
    qputenv("PATH", path);
    QVERIFY(!disk.isValid());
    QCOMPARE(disk.problem(), QStringLiteral("fuse2fs is missing: install the Debian package fuse2fs"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestFailureCauses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_failurecauses.moc"
