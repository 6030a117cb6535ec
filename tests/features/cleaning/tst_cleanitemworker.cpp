#include "features/cleaning/CleanItemWorker.h"
#include "features/cleaning/CleanLocations.h"
#include "features/cleaning/OldDownloads.h"
#include "features/cleaning/RecycleBinMover.h"
#include "features/leftovers/RecycleBinRoom.h"
#include "platform/HResult.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/Volumes.h"
#include "platform/Win32Error.h"
#include "tests/support/GioTrash.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <future>
#include <memory>

using namespace platform;

// One item of a clean run on a simulated machine: the gate before any work, the locations with
// their administrator parts, open browsers and links, and each special action's outcomes.
class TestCleanItemWorker : public QObject
{
    Q_OBJECT

private slots:
    void gate();
    void administratorParts();
    void openBrowsers();
    void linkRoots();
    void cancelBetweenLocations();
    void recycleBin();
    void oldDownloads();
    void downloadsPolicies();
    void dnsCache_data();
    void dnsCache();
    void deliveryOptimization();
    void deliveryOptimizationUnfinished_data();
    void deliveryOptimizationUnfinished();
};

namespace {

constexpr double kMb = 1048576.0;
const QString kDeliveryOptimizationCache = QStringLiteral(
    "C:\\Windows\\ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache");

void writeFile(const QString &path, qint64 size = 1000)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

CleanRunContext context(bool elevated = false)
{
    CleanRunContext c;
    c.elevated = elevated;
    c.cancel = std::make_shared<std::atomic<bool>>(false);
    return c;
}

QString local()
{
    return qEnvironmentVariable("LOCALAPPDATA");
}

QString roaming()
{
    return qEnvironmentVariable("APPDATA");
}

// Downloads that count as old: the machine's clock runs 40 days ahead of the files' times.
void ageTheMachine(TestMachine &machine)
{
    machine.sim().simClock().setManual(QDateTime::currentDateTimeUtc().addDays(40).toMSecsSinceEpoch(), 1000);
}

void addFault(TestMachine &machine, const char *facility, const char *op, const QString &target, long error)
{
    sim::Fault fault;
    fault.facility = QLatin1String(facility);
    fault.op = QLatin1String(op);
    fault.target = target;
    fault.error = error;
    machine.sim().faults().add(fault);
}

// The next start of the Windows program waits, before it does anything, while the returned
// gate file exists.
QString holdProgram(TestMachine &machine, const char *program)
{
    const QString gate = machine.root() + QStringLiteral("/gate");
    writeFile(gate, 0);
    sim::Fault fault;
    fault.facility = QStringLiteral("process");
    fault.op = QLatin1String(program);
    fault.gate = gate;
    fault.times = 1;
    machine.sim().faults().add(fault);
    return gate;
}

} // namespace

void TestCleanItemWorker::gate()
{
    TestMachine machine;
    CleanRunContext cancelled = context();
    cancelled.cancel->store(true);
    CleanItemResult r = cleanOneItem(QStringLiteral("Pliki tymczasowe"), cancelled);
    QVERIFY(r.cancelled && r.skipKind.isEmpty() && r.freedMb == 0);

    QCOMPARE(cleanOneItem(QStringLiteral("pliki tymczasowe"), context()).skipKind, QStringLiteral("unsupported"));
    writeFile(local() + QStringLiteral("/D3DSCache/shader.bin"));
    CleanRunContext playing = context();
    playing.gameActive = true;
    QCOMPARE(cleanOneItem(QStringLiteral("Shader Cache DirectX"), playing).skipKind, QStringLiteral("gameRunning"));
    QVERIFY(QFile::exists(local() + QStringLiteral("/D3DSCache/shader.bin")));
    // A game counts only for shader caches; an empty context cancels nothing.
    CleanRunContext noFlag;
    noFlag.gameActive = true;
    writeFile(local() + QStringLiteral("/Battle.net/Cache/x.bin"));
    QVERIFY(cleanOneItem(QStringLiteral("Cache Battle.net"), noFlag).freedMb > 0);

    writeFile(local() + QStringLiteral("/Battle.net/Cache/y.bin"));
    machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Program Files (x86)\\Battle.net\\Battle.net.exe"));
    QCOMPARE(cleanOneItem(QStringLiteral("Cache Battle.net"), context()).skipKind, QStringLiteral("appOpen"));
    QVERIFY(QFile::exists(local() + QStringLiteral("/Battle.net/Cache/y.bin")));
}

void TestCleanItemWorker::administratorParts()
{
    TestMachine machine;
    const QString wer = local() + QStringLiteral("/Microsoft/Windows/WER/report.wer");
    writeFile(wer, 3 * 1048576);
    const QString archive = machine.local(QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\WER\\ReportArchive\\a.wer"));
    writeFile(archive);
    // One location for the user, three for an administrator.
    CleanItemResult r = cleanOneItem(QStringLiteral("Raporty błędów"), context(false));
    QCOMPARE(r.adminPart, 3);
    QCOMPARE(r.skipKind, QString());
    QCOMPARE(r.freedMb, 3.0);
    QVERIFY(!QFile::exists(wer));
    QVERIFY(QFile::exists(archive));

    // Every location needs an administrator: the reason replaces the count.
    const QString temp = machine.local(QStringLiteral("C:\\Windows\\Temp\\old.tmp"));
    writeFile(temp);
    ageTheMachine(machine);
    r = cleanOneItem(QStringLiteral("Stare pliki tymczasowe Windows"), context(false));
    QCOMPARE(r.skipKind, QStringLiteral("admin"));
    QCOMPARE(r.adminPart, 0);
    QVERIFY(QFile::exists(temp));
    r = cleanOneItem(QStringLiteral("Stare pliki tymczasowe Windows"), context(true));
    QCOMPARE(r.skipKind, QString());
    QVERIFY(!QFile::exists(temp));
}

void TestCleanItemWorker::openBrowsers()
{
    TestMachine machine;
    const QString chrome = local() + QStringLiteral("/Google/Chrome/User Data/Default/Cache/data_1");
    const QString edge = local() + QStringLiteral("/Microsoft/Edge/User Data/Default/Cache/data_1");
    writeFile(chrome);
    writeFile(edge);
    const quint32 edgeProcess = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"));
    CleanItemResult r = cleanOneItem(QStringLiteral("Cache przeglądarek"), context());
    QCOMPARE(r.browserOpen, 1);
    QCOMPARE(r.skipKind, QString());
    QVERIFY(!QFile::exists(chrome));
    QVERIFY(QFile::exists(edge));

    // Every browser the item has folders for runs (Opera's are always among them).
    writeFile(chrome);
    machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"));
    machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Users\\Player\\AppData\\Local\\Programs\\Opera\\opera.exe"));
    r = cleanOneItem(QStringLiteral("Cache przeglądarek"), context());
    QCOMPARE(r.skipKind, QStringLiteral("appOpen"));
    QCOMPARE(r.browserOpen, 0);
    QVERIFY(QFile::exists(chrome));
    machine.sim().simProcesses().endProcess(edgeProcess);
}

void TestCleanItemWorker::linkRoots()
{
    TestMachine machine;
    const QString elsewhere = machine.root() + QStringLiteral("/C/Elsewhere");
    writeFile(elsewhere + QStringLiteral("/keep.bin"));
    for (const char *folder : {"/discord/Cache", "/discord/Code Cache", "/discord/GPUCache"}) {
        QDir().mkpath(QFileInfo(roaming() + QLatin1String(folder)).path());
        QVERIFY(QFile::link(elsewhere, roaming() + QLatin1String(folder)));
    }
    CleanItemResult r = cleanOneItem(QStringLiteral("Cache Discord"), context());
    QCOMPARE(r.skipKind, QStringLiteral("rootLink"));
    QCOMPARE(r.links, 0);
    QVERIFY(QFile::exists(elsewhere + QStringLiteral("/keep.bin")));

    // One real folder among the links: the item is cleaned, the links counted.
    QVERIFY(QFile::remove(roaming() + QStringLiteral("/discord/GPUCache")));
    writeFile(roaming() + QStringLiteral("/discord/GPUCache/data_0"));
    r = cleanOneItem(QStringLiteral("Cache Discord"), context());
    QCOMPARE(r.skipKind, QString());
    QCOMPARE(r.links, 2);
    QVERIFY(!QFile::exists(roaming() + QStringLiteral("/discord/GPUCache/data_0")));
    QVERIFY(QFile::exists(elsewhere + QStringLiteral("/keep.bin")));
}

void TestCleanItemWorker::cancelBetweenLocations()
{
    TestMachine machine;
    const QList<CleanLocation> locations = cleanLocationsFor(QStringLiteral("Cache OBS Studio"));
    QCOMPARE(locations.size(), 4);
    for (const CleanLocation &location : locations)
        writeFile(location.path + QStringLiteral("/data"), 1048576);
    // The walk of the second location waits at the opening of its folder while the run is
    // cancelled.
    const QString gate = machine.root() + QStringLiteral("/gate");
    writeFile(gate);
    sim::Fault fault;
    fault.facility = QStringLiteral("file");
    fault.op = QStringLiteral("open");
    fault.target = locations[1].path;
    fault.gate = gate;
    fault.times = 1;
    machine.sim().faults().add(fault);
    const CleanRunContext run = context();
    std::future<CleanItemResult> item = std::async(std::launch::async, [run] { return cleanOneItem(QStringLiteral("Cache OBS Studio"), run); });
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(locations[0].path + QStringLiteral("/data")), kPatienceMs);
    run.cancel->store(true);
    QVERIFY(QFile::remove(gate));
    const CleanItemResult r = item.get();
    QVERIFY(r.cancelled);
    QCOMPARE(r.freedMb, 1.0);
    QVERIFY(QFile::exists(locations[1].path + QStringLiteral("/data")));
    QVERIFY(QFile::exists(locations[2].path + QStringLiteral("/data")));
    QVERIFY(QFile::exists(locations[3].path + QStringLiteral("/data")));
}

void TestCleanItemWorker::recycleBin()
{
    TestMachine machine;
    const QString bin = qEnvironmentVariable("XDG_DATA_HOME");
    // Emptying an empty bin frees nothing and fails nowhere.
    CleanItemResult r = cleanOneItem(QStringLiteral("Kosz"), context());
    QVERIFY(!r.failed);
    QCOMPARE(r.freedMb, 0.0);

    writeFile(local() + QStringLiteral("/old.iso"), 2 * 1048576);
    QVERIFY(sendToRecycleBin(local() + QStringLiteral("/old.iso")));
    r = cleanOneItem(QStringLiteral("Kosz"), context());
    QVERIFY(!r.failed);
    QCOMPARE(r.freedMb, 2.0);
    QCOMPARE(gioTrashList(bin), QStringList());

    writeFile(local() + QStringLiteral("/stuck.iso"), 2 * 1048576);
    QVERIFY(sendToRecycleBin(local() + QStringLiteral("/stuck.iso")));
    addFault(machine, "recycleBin", "remove", bin + QStringLiteral("/Trash/files/stuck.iso"), long(hresult::fromWin32(win32::SharingViolation)));
    r = cleanOneItem(QStringLiteral("Kosz"), context());
    QVERIFY(r.failed);
    QCOMPARE(r.freedMb, 0.0);
    QCOMPARE(r.detail, QStringLiteral("SHEmptyRecycleBin 0x80070020"));
    QCOMPARE(gioTrashList(bin).size(), 1);
}

void TestCleanItemWorker::oldDownloads()
{
    TestMachine machine;
    const QString bin = qEnvironmentVariable("XDG_DATA_HOME");
    ageTheMachine(machine);
    machine.sim().simVolumes().setDiskSpace(QLatin1Char('C'), qint64(100) * 1073741824, qint64(40) * 1073741824);
    const QString downloads = downloadsDir();
    writeFile(downloads + QStringLiteral("/setup.exe"), 3 * 1048576);
    writeFile(downloads + QStringLiteral("/movie.mkv"), 60 * 1048576);
    writeFile(downloads + QStringLiteral("/notes.pdf"), 1048576);
    writeFile(downloads + QStringLiteral("/busy.zip"), 1048576);
    writeFile(downloads + QStringLiteral("/private.zip"), 1048576);
    // Room for 10 MB: the film does not fit; a file the shell cannot move stays, counted for the
    // shell's cause: in use, or no access.
    QString volumeName;
    QCOMPARE(volumes().volumeNameForMountPoint(QStringLiteral("C:\\"), 50, &volumeName), 0L);
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\")
                        + volumeGuidOf(volumeName);
    registry().createKey(RegHive::CurrentUser, key, RegAccess::AllAccess);
    registry().setValue(RegHive::CurrentUser, key, QStringLiteral("MaxCapacity"), RegValue::fromDword(10));
    addFault(machine, "shell", "recycle", downloads + QStringLiteral("/busy.zip"), 32);
    addFault(machine, "shell", "recycle", downloads + QStringLiteral("/private.zip"), 5);

    const CleanItemResult r = cleanOneItem(QStringLiteral("Folder Pobrane"), context());
    QCOMPARE(r.skipKind, QString());
    QCOMPARE(r.trashedMb, 4.0);
    QCOMPARE(r.freedMb, 0.0);
    QCOMPARE(r.tooBigForBin, 1);
    QCOMPARE(r.locked, 1);
    QCOMPARE(r.denied, 1);
    QVERIFY(!r.failed);
    QVERIFY(QFile::exists(downloads + QStringLiteral("/movie.mkv")));
    QVERIFY(QFile::exists(downloads + QStringLiteral("/busy.zip")));
    QVERIFY(QFile::exists(downloads + QStringLiteral("/private.zip")));
    QCOMPARE(gioTrashList(bin).size(), 2);

    // Only a move that reached the bin counts as one: a shell that deleted the download instead,
    // with success but no place in the bin or with an error, has lost it, which is a failure the
    // item names; its space is freed all the same.
    for (const long error : {0L, 5L}) {
        const QString gone = downloads + QStringLiteral("/gone.iso");
        writeFile(gone, 2 * 1048576);
        sim::Fault fault;
        fault.facility = QStringLiteral("shell");
        fault.op = QStringLiteral("recycle");
        fault.target = gone;
        fault.error = error;
        fault.output = QStringLiteral("deleteForGood");
        fault.times = 1;
        machine.sim().faults().add(fault);
        const CleanItemResult lost = cleanOneItem(QStringLiteral("Folder Pobrane"), context());
        QVERIFY(lost.failed);
        QCOMPARE(lost.detail, QStringLiteral("not in the Recycle Bin after the move: gone.iso"));
        QCOMPARE(lost.trashedMb, 0.0);
        QCOMPARE(lost.freedMb, 2.0);
        QCOMPARE(lost.locked, 1);
        QCOMPARE(lost.denied, 1);
        QVERIFY(!QFile::exists(gone));
        QCOMPARE(gioTrashList(bin).size(), 2);
    }

    // A move refused for a cause of no count of its own is a failure the item names, with the
    // shell's code, never a file in use.
    writeFile(downloads + QStringLiteral("/odd.zip"), 1048576);
    addFault(machine, "shell", "recycle", downloads + QStringLiteral("/odd.zip"), long(win32::NotSupported));
    const CleanItemResult odd = cleanOneItem(QStringLiteral("Folder Pobrane"), context());
    QVERIFY(odd.failed);
    QCOMPARE(odd.detail, QStringLiteral("not moved to the Recycle Bin: odd.zip (error 50)"));
    QCOMPARE(odd.locked, 1);
    QCOMPARE(odd.denied, 1);
    QCOMPARE(odd.freedMb + odd.trashedMb, 0.0);
    QVERIFY(QFile::exists(downloads + QStringLiteral("/odd.zip")));
}

void TestCleanItemWorker::downloadsPolicies()
{
    TestMachine machine;
    ageTheMachine(machine);
    const QString downloads = downloadsDir();
    writeFile(downloads + QStringLiteral("/setup.exe"));
    // Files of a drive whose bin is off are never deleted instead.
    machine.setElevated(true);
    const QString policies = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
    registry().createKey(RegHive::LocalMachine, policies, RegAccess::AllAccess);
    registry().setValue(RegHive::LocalMachine, policies, QStringLiteral("NoRecycleFiles"), RegValue::fromDword(1));
    CleanItemResult r = cleanOneItem(QStringLiteral("Folder Pobrane"), context());
    QCOMPARE(r.skipKind, QStringLiteral("noRecycleBin"));
    QCOMPARE(r.trashedMb + r.freedMb, 0.0);
    QVERIFY(QFile::exists(downloads + QStringLiteral("/setup.exe")));
    registry().setValue(RegHive::LocalMachine, policies, QStringLiteral("NoRecycleFiles"), RegValue::fromDword(0));
    // Nor are those of a drive whose own bin deletes, or of one that is not fixed.
    QString volumeName;
    QCOMPARE(volumes().volumeNameForMountPoint(QStringLiteral("C:\\"), 50, &volumeName), 0L);
    const QString bitBucket = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\")
                              + volumeGuidOf(volumeName);
    registry().createKey(RegHive::CurrentUser, bitBucket, RegAccess::AllAccess);
    registry().setValue(RegHive::CurrentUser, bitBucket, QStringLiteral("NukeOnDelete"), RegValue::fromDword(1));
    r = cleanOneItem(QStringLiteral("Folder Pobrane"), context());
    QCOMPARE(r.skipKind, QStringLiteral("noRecycleBin"));
    registry().setValue(RegHive::CurrentUser, bitBucket, QStringLiteral("NukeOnDelete"), RegValue::fromDword(0));
    machine.sim().simVolumes().setDriveType(QLatin1Char('C'), DriveType::Removable);
    r = cleanOneItem(QStringLiteral("Folder Pobrane"), context());
    QCOMPARE(r.skipKind, QStringLiteral("noRecycleBin"));
    QCOMPARE(r.trashedMb + r.freedMb, 0.0);
    QVERIFY(QFile::exists(downloads + QStringLiteral("/setup.exe")));
    QCOMPARE(gioTrashList(qEnvironmentVariable("XDG_DATA_HOME")), QStringList());
    machine.sim().simVolumes().setDriveType(QLatin1Char('C'), DriveType::Fixed);

    // A Downloads folder that is a link is not followed.
    const QString elsewhere = machine.root() + QStringLiteral("/C/Elsewhere");
    QVERIFY(QDir().rename(downloads, elsewhere));
    QVERIFY(QFile::link(elsewhere, downloads));
    r = cleanOneItem(QStringLiteral("Folder Pobrane"), context());
    QCOMPARE(r.skipKind, QStringLiteral("rootLink"));
    QVERIFY(QFile::exists(elsewhere + QStringLiteral("/setup.exe")));

    // A missing Downloads folder: nothing to do.
    QVERIFY(QFile::remove(downloads));
    r = cleanOneItem(QStringLiteral("Folder Pobrane"), context());
    QVERIFY(r.skipKind.isEmpty() && !r.failed && r.trashedMb == 0);
}

void TestCleanItemWorker::dnsCache_data()
{
    QTest::addColumn<QString>("machineState");
    QTest::addColumn<QString>("detail"); // empty: flushed
    QTest::newRow("flushed") << "" << "";
    QTest::newRow("DNS Client disabled") << "disabled" << "ipconfig /flushdns exit 1";
    QTest::newRow("ipconfig cannot start") << "missing" << "ipconfig /flushdns exit -1";
    QTest::newRow("ipconfig over time") << "held" << "ipconfig /flushdns exit -1";
}

void TestCleanItemWorker::dnsCache()
{
    QFETCH(QString, machineState);
    QFETCH(QString, detail);
    TestMachine machine;
    CleanRunContext run = context();
    QString gate;
    if (machineState == QLatin1String("disabled")) {
        machine.setElevated(true);
        machine.sim().simServices().add(QStringLiteral("Dnscache"), QStringLiteral("DNS Client"), ServiceStartType::Disabled);
    } else if (machineState == QLatin1String("missing")) {
        QVERIFY(QFile::remove(machine.local(QStringLiteral("C:\\Windows\\System32\\ipconfig.exe"))));
    } else if (machineState == QLatin1String("held")) {
        gate = holdProgram(machine, "ipconfig.exe");
        run.dnsFlushTimeoutMs = 200;
    }
    const CleanItemResult r = cleanOneItem(QStringLiteral("Cache DNS"), run);
    if (!gate.isEmpty())
        QFile::remove(gate);
    QCOMPARE(r.failed, !detail.isEmpty());
    QCOMPARE(r.detail, detail);
}

void TestCleanItemWorker::deliveryOptimization()
{
    {
        TestMachine machine;
        const QString piece = machine.local(kDeliveryOptimizationCache) + QStringLiteral("/part/piece.bin");
        writeFile(piece, 5 * 1048576);
        QCOMPARE(cleanOneItem(QStringLiteral("Cache Delivery Optimization"), context(false)).skipKind, QStringLiteral("admin"));
        machine.setSessionElevated(true);
        CleanItemResult r = cleanOneItem(QStringLiteral("Cache Delivery Optimization"), context(true));
        QVERIFY(!r.failed);
        QCOMPARE(r.skipKind, QString());
        QCOMPARE(r.freedMb, 5.0);
        QVERIFY(!QFile::exists(piece));

        // PowerShell gave none of the script's answers.
        writeFile(piece, 1048576);
        sim::Fault fault;
        fault.facility = QStringLiteral("process");
        fault.op = QStringLiteral("powershell.exe");
        fault.output = QStringLiteral("x").repeated(500);
        fault.errorOutput = QStringLiteral("broken");
        machine.sim().faults().add(fault);
        r = cleanOneItem(QStringLiteral("Cache Delivery Optimization"), context(true));
        QVERIFY(r.failed);
        QCOMPARE(r.detail, QStringLiteral("x").repeated(300));
        QCOMPARE(r.freedMb, 0.0);
    }
    {
        // Windows without the cmdlet, and a user the cmdlet refuses.
        sim::SimMachine::Options options;
        options.build = 17134;
        TestMachine machine(options);
        machine.setSessionElevated(true);
        CleanItemResult r = cleanOneItem(QStringLiteral("Cache Delivery Optimization"), context(true));
        QCOMPARE(r.skipKind, QStringLiteral("unsupported"));
        QVERIFY(!r.failed);
        machine.setSessionElevated(false);
        r = cleanOneItem(QStringLiteral("Cache Delivery Optimization"), context(true));
        QCOMPARE(r.skipKind, QStringLiteral("unsupported"));
    }
    {
        TestMachine machine;
        machine.setSessionElevated(false);
        const CleanItemResult r = cleanOneItem(QStringLiteral("Cache Delivery Optimization"), context(true));
        QCOMPARE(r.denied, 1);
        QVERIFY(!r.failed && r.skipKind.isEmpty());
    }
}

void TestCleanItemWorker::deliveryOptimizationUnfinished_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("over time") << false;
    QTest::newRow("cancelled") << true;
}

void TestCleanItemWorker::deliveryOptimizationUnfinished()
{
    QFETCH(bool, cancel);
    TestMachine machine;
    machine.setSessionElevated(true);
    const QString cache = machine.local(kDeliveryOptimizationCache);
    writeFile(cache + QStringLiteral("/part/a.bin"), 3 * 1048576);
    writeFile(cache + QStringLiteral("/part/b.bin"), 1048576);
    const QString gate = holdProgram(machine, "powershell.exe");
    CleanRunContext run = context(true);
    if (!cancel)
        run.deliveryOptimizationTimeoutMs = 300;
    std::future<CleanItemResult> item =
        std::async(std::launch::async, [run] { return cleanOneItem(QStringLiteral("Cache Delivery Optimization"), run); });
    if (cancel) {
        // The script is held at its start; part of the cache goes meanwhile, as if the cmdlet
        // had removed it before it was stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!machine.sim().faults().has(QStringLiteral("process")), kPatienceMs);
        QVERIFY(QFile::remove(cache + QStringLiteral("/part/b.bin")));
        run.cancel->store(true);
    }
    const CleanItemResult r = item.get();
    QFile::remove(gate);
    QCOMPARE(r.cancelled, cancel);
    QCOMPARE(r.failed, !cancel);
    QCOMPARE(r.detail, cancel ? QString() : QStringLiteral("timeout"));
    QCOMPARE(r.freedMb, cancel ? 1.0 : 0.0);
    QCOMPARE(r.skipKind, QString());
    QVERIFY(QFile::exists(cache + QStringLiteral("/part/a.bin")));
}

QTEST_GUILESS_MAIN(TestCleanItemWorker)
#include "tst_cleanitemworker.moc"
