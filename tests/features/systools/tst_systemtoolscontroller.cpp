#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "features/core/StartupApproved.h"
#include "features/systools/SystemToolsController.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimHardware.h"
#include "platform/sim/SimIcmp.h"
#include "platform/sim/SimNetworkConfiguration.h"
#include "platform/sim/SimPower.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/Patience.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <utility>

using namespace platform;

// The system tools through the facade: each member starts its job once, publishes in the order
// the interface expects and keeps its busy state; the startup toggle, the repairs, the network
// diagnostics, the readiness check and the support bundle as the user reaches them, on a
// simulated machine whose stand-in answers the scripts.
class TestSystemToolsController : public QObject
{
    Q_OBJECT

private slots:
    void systemInfoScanPublishesOnce();
    void diskScanPublishesEntriesAndDrives();
    void answersTooLargeToReadAreTold();
    void startupScansFoldIntoOneFollowUp();
    void startupToggles();
    void repairsAskForRightsAndRunOneAtATime();
    void repairHeldByOutsideWork();
    void networkDiagnosticsRunOnce();
    void quitDoesNotWaitForSlowLookup();
    void readinessRows_data();
    void readinessRows();
    void supportBundleOnDesktop();
    void supportBundleMasksWhatTheMachineHolds();
    void supportBundleHoldsNoPieceOfACutTweakError_data();
    void supportBundleHoldsNoPieceOfACutTweakError();
};

namespace {

constexpr int kJobMs = 120000;
const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// Appends name to the log each time the facade emits signal.
void record(Backend &backend, QStringList &log, void (Backend::*signal)(), const QString &name)
{
    QObject::connect(&backend, signal, &backend, [&log, name] { log << name; });
}

QStringList column(const QVariantList &rows, const QString &key)
{
    QStringList values;
    for (const QVariant &row : rows)
        values << row.toMap().value(key).toString();
    return values;
}

QVariantMap startupEntry(const Backend &backend, const QString &name)
{
    for (const QVariant &item : backend.startupItems()) {
        if (item.toMap().value(QStringLiteral("name")) == name)
            return item.toMap();
    }
    return {};
}

void setRun(RegHive hive, const QString &name, const QString &command)
{
    registry().createKey(hive, kRun, RegAccess::AllAccess);
    QCOMPARE(registry().setValue(hive, kRun, name, RegValue::fromString(command)), 0L);
}

QStringList auditLines(const QString &contains)
{
    QStringList found;
    for (const QString &line : BackendTestAccess::auditLogLines()) {
        if (line.contains(contains))
            found << line;
    }
    return found;
}

// Every string of a JSON value, keys included, one per line.
QString allStrings(const QJsonValue &value)
{
    QStringList out;
    if (value.isString())
        out << value.toString();
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            out << allStrings(item);
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out << it.key() << allStrings(it.value());
    }
    return out.join(QLatin1Char('\n'));
}

// The one support bundle the user exported onto the Desktop.
QJsonObject exportedBundle(Backend &backend)
{
    QDir desktop(systemInfo().knownFolder(KnownFolder::Desktop));
    if (!QDir().mkpath(desktop.path()))
        return {};
    backend.exportSupportBundle();
    const QStringList files = desktop.entryList({QStringLiteral("Pacefire_Support_*.json")}, QDir::Files);
    if (files.size() != 1)
        return {};
    QFile file(desktop.filePath(files.first()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

int usageEvents(Backend &backend, const QString &name)
{
    return int(BackendTestAccess::queuedUsageEvents(backend).count(name + QLatin1Char(':')));
}

} // namespace

void TestSystemToolsController::systemInfoScanPublishesOnce()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QStringList log;
    record(backend, log, &Backend::systemInfoLoadingChanged, QStringLiteral("loading"));
    record(backend, log, &Backend::systemInfoDetailedChanged, QStringLiteral("rows"));

    backend.scanDetailedSystemInfo();
    backend.scanDetailedSystemInfo();
    QCOMPARE(log, QStringList{QStringLiteral("loading")});
    QVERIFY(backend.systemInfoLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!backend.systemInfoLoading(), kJobMs);
    QCOMPARE(log, (QStringList{QStringLiteral("loading"), QStringLiteral("rows"), QStringLiteral("loading")}));

    // The script's rows with the GPU row after the CPU and the displays after the BIOS.
    const QVariantList rows = backend.systemInfoDetailed();
    QCOMPARE(column(rows, QStringLiteral("category")),
             (QStringList{"OS", "CPU", "GPU", "RAM", "BIOS", "DISPLAY", "SOUND", "NETWORK", "UPTIME", "INSTALL", "DISK"}));
    // The processor the machine reports (a new machine has the host's).
    const QString processor = machine.sim().hardware().cimInstances(QStringLiteral("Win32_Processor")).first()[QStringLiteral("Name")].toString();
    QCOMPARE(rows[1].toMap().value(QStringLiteral("value")).toString(), processor.simplified());
    for (const QVariant &row : rows)
        QCOMPARE(row.toMap().value(QStringLiteral("detail")), row.toMap().value(QStringLiteral("detailEn")));
}

void TestSystemToolsController::diskScanPublishesEntriesAndDrives()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    Backend backend;
    QStringList log;
    record(backend, log, &Backend::scanningDisksChanged, QStringLiteral("scanning"));
    record(backend, log, &Backend::diskHealthDataChanged, QStringLiteral("disks"));
    record(backend, log, &Backend::diskDriveLettersChanged, QStringLiteral("drives"));

    backend.scanDiskHealth();
    backend.scanDiskHealth();
    QVERIFY(backend.scanningDisks());
    QTRY_VERIFY_WITH_TIMEOUT(!backend.scanningDisks(), kJobMs);
    QCOMPARE(log, (QStringList{"scanning", "disks", "drives", "scanning"}));
    QCOMPARE(backend.diskHealthData().size(), 1);
    const QVariantMap disk = backend.diskHealthData().first().toMap();
    QCOMPARE(disk.value(QStringLiteral("name")).toString(), QStringLiteral("Samsung SSD 980 PRO 1TB"));
    QCOMPARE(disk.value(QStringLiteral("smart")).toString(), QStringLiteral("Good"));
    QCOMPARE(disk.value(QStringLiteral("temp")).toString(), QStringLiteral("41"));
    QCOMPARE(disk.value(QStringLiteral("detailsNeedAdmin")).toBool(), false);
    QCOMPARE(column(backend.diskDriveLetters(), QStringLiteral("letter")), QStringList{QStringLiteral("C:")});
    QVERIFY(BackendTestAccess::systemTools(backend).diskScanClock.isValid());
}

// A scan whose script prints without end is stopped once it has written more than the program
// reads; the facade says why the cards have nothing of it, and the next scan that answers
// clears that.
void TestSystemToolsController::answersTooLargeToReadAreTold()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    for (const char *match : {"Get-PhysicalDisk", "Win32_OperatingSystem"}) {
        sim::CommandResponse flood;
        flood.program = QStringLiteral("powershell.exe");
        flood.match = QLatin1String(match);
        flood.output = QStringLiteral("OS|Windows 11|x\r\nDISK|C:|x\r\n");
        flood.endless = true;
        machine.sim().commands().add(flood);
    }
    Backend backend;
    backend.scanDiskHealth();
    backend.scanDetailedSystemInfo();
    QTRY_VERIFY_WITH_TIMEOUT(!backend.scanningDisks() && !backend.systemInfoLoading(), kJobMs);
    QCOMPARE(backend.diskHealthError(), QStringLiteral("answerTooLarge"));
    QVERIFY(backend.diskHealthData().isEmpty());
    QVERIFY(backend.diskDriveLetters().isEmpty());
    QCOMPARE(backend.systemInfoError(), QStringLiteral("answerTooLarge"));
    // Only the rows of the hardware half.
    QVERIFY(!column(backend.systemInfoDetailed(), QStringLiteral("category")).contains(QStringLiteral("OS")));
    QVERIFY(column(backend.systemInfoDetailed(), QStringLiteral("category")).contains(QStringLiteral("DISPLAY")));

    machine.sim().commands().clear();
    backend.scanDiskHealth();
    backend.scanDetailedSystemInfo();
    QTRY_VERIFY_WITH_TIMEOUT(!backend.scanningDisks() && !backend.systemInfoLoading(), kJobMs);
    QCOMPARE(backend.diskHealthError(), QString());
    QCOMPARE(backend.diskHealthData().size(), 1);
    QCOMPARE(backend.systemInfoError(), QString());
    QVERIFY(column(backend.systemInfoDetailed(), QStringLiteral("category")).contains(QStringLiteral("OS")));
}

void TestSystemToolsController::startupScansFoldIntoOneFollowUp()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    setRun(RegHive::CurrentUser, QStringLiteral("Discord"), QStringLiteral("\"C:\\Discord\\Update.exe\" --start"));
    Backend backend;
    QSignalSpy items(&backend, &Backend::startupItemsChanged);
    QSignalSpy scanning(&backend, &Backend::scanningStartupChanged);
    for (int i = 0; i < 3; ++i)
        backend.scanStartupItems();
    QVERIFY(backend.scanningStartup());
    QTRY_VERIFY_WITH_TIMEOUT(!backend.scanningStartup(), kJobMs);
    // The scan, one follow-up for the two requests during it, one announcement at the end.
    QCOMPARE(items.count(), 1);
    QCOMPARE(scanning.count(), 3);
    QVERIFY(!BackendTestAccess::systemTools(backend).startupScanRunning());
    QCOMPARE(startupEntry(backend, QStringLiteral("Discord")).value(QStringLiteral("enabled")).toBool(), true);
}

void TestSystemToolsController::startupToggles()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setElevated(true); // setting the machine up writes below HKLM
    setRun(RegHive::CurrentUser, QStringLiteral("Discord"), QStringLiteral("\"C:\\Discord\\Update.exe\" --start"));
    setRun(RegHive::CurrentUser, QStringLiteral("Pacefire"), QStringLiteral("C:\\Program Files\\Pacefire\\Pacefire.exe"));
    setRun(RegHive::LocalMachine, QStringLiteral("SecurityHealth"), QStringLiteral("%windir%\\system32\\SecurityHealthSystray.exe"));
    setRun(RegHive::LocalMachine, QStringLiteral("Steam"), QStringLiteral("C:\\Steam\\steam.exe -silent"));
    machine.setElevated(false);

    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    backend.setSetting(QStringLiteral("auditLog"), true);
    backend.scanStartupItems();
    QVERIFY(QTest::qWaitFor([&] { return !backend.scanningStartup(); }, kJobMs));
    QSignalSpy notices(&backend, &Backend::notificationReady);
    QSignalSpy admin(&backend, &Backend::adminRequired);
    QSignalSpy rescans(&backend, &Backend::scanningStartupChanged);
    QSignalSpy settingsChanged(&backend, &Backend::settingsChanged);
    const auto id = [&](const QString &name) { return startupEntry(backend, name).value(QStringLiteral("id")).toString(); };
    const auto lastNotice = [&] { return notices.isEmpty() ? QString() : notices.last().at(0).toString(); };

    // Security software is never turned off, elevated or not: a warning, nothing written, no rescan.
    for (const bool elevated : {false, true}) {
        machine.setElevated(elevated);
        backend.toggleStartupItem(id(QStringLiteral("SecurityHealth")), false);
        QCOMPARE(lastNotice(), QStringLiteral("\"SecurityHealth\" is security software. Pacefire does not turn it off at startup."));
        QVERIFY(readStartupApproved(RegHive::LocalMachine, QStringLiteral("Run"), QStringLiteral("SecurityHealth")).isEmpty());
    }
    QCOMPARE(rescans.count(), 0);

    // A machine-wide entry without elevation asks for rights and writes, logs and rescans nothing.
    machine.setElevated(false);
    notices.clear();
    backend.toggleStartupItem(id(QStringLiteral("Steam")), false);
    QCOMPARE(admin.count(), 1);
    QCOMPARE(admin.first().at(0).toString(), QStringLiteral("startupItem"));
    QVERIFY(notices.isEmpty());
    QVERIFY(readStartupApproved(RegHive::LocalMachine, QStringLiteral("Run"), QStringLiteral("Steam")).isEmpty());
    QVERIFY(auditLines(QStringLiteral("startup disable")).isEmpty());
    QCOMPARE(rescans.count(), 0);

    // An id that is not in the list: the warning and a rescan, nothing written.
    backend.toggleStartupItem(QStringLiteral("registry\x1FHKCU\\Run\x1FNobody"), false);
    QCOMPARE(lastNotice(), QStringLiteral("This startup entry no longer exists. The list was refreshed."));
    QVERIFY(readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Nobody")).isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !backend.scanningStartup(); }, kJobMs));

    // A user entry goes off through its StartupApproved value: logged, told, rescanned.
    backend.toggleStartupItem(id(QStringLiteral("Discord")), false);
    QCOMPARE(lastNotice(), QStringLiteral("\"Discord\" will no longer start with Windows. You can undo this here or in Task Manager."));
    QCOMPARE(readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Discord")).left(1), QByteArray::fromHex("03"));
    QCOMPARE(auditLines(QStringLiteral("startup disable: Discord (HKCU\\Run, Discord) | ok")).size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !backend.scanningStartup(); }, kJobMs));
    QCOMPARE(startupEntry(backend, QStringLiteral("Discord")).value(QStringLiteral("enabled")).toBool(), false);
    QCOMPARE(settingsChanged.count(), 0);

    // The program's own entry keeps the autostart setting in step.
    backend.toggleStartupItem(id(QStringLiteral("Pacefire")), false);
    QCOMPARE(settingsChanged.count(), 1);
    QCOMPARE(backend.settingsMap().value(QStringLiteral("autostart")).toBool(), false);
    QVERIFY(QTest::qWaitFor([&] { return !backend.scanningStartup(); }, kJobMs));
}

void TestSystemToolsController::repairsAskForRightsAndRunOneAtATime()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(false);
    Backend backend;
    QSignalSpy admin(&backend, &Backend::adminRequired);
    QSignalSpy running(&backend, &Backend::repairRunningChanged);

    // Without elevation: the full repair is counted and asks for rights, as does any action.
    backend.runSystemRepair(true);
    backend.runSystemRepair();
    backend.runRepairAction(QStringLiteral("nonsense"));
    QCOMPARE(admin.count(), 3);
    QCOMPARE(admin.first().at(0).toString(), QStringLiteral("systemRepair"));
    QCOMPARE(usageEvents(backend, QStringLiteral("repair_started")), 1);
    QCOMPARE(running.count(), 0);
    QVERIFY(backend.repairResults().isEmpty());

    machine.setSessionElevated(true);
    machine.sim().faults().add(sim::Fault::programExit(QStringLiteral("sfc.exe"), QStringLiteral("/scannow"), 1));
    QStringList log;
    record(backend, log, &Backend::repairRunningChanged, QStringLiteral("running"));
    record(backend, log, &Backend::repairResultsChanged, QStringLiteral("rows"));
    backend.runSystemRepair(true);
    QVERIFY(backend.repairRunning());
    QVERIFY(backend.systemChangeRunning());
    QVERIFY(backend.busyRegistry().activeWork(BusyGate::SystemChange).contains(QStringLiteral("repair")));
    QCOMPARE(log, (QStringList{"running", "rows"}));
    // While it runs no second repair of either kind starts; a full one is still counted.
    backend.runSystemRepair(true);
    backend.runRepairAction(QStringLiteral("network"));
    QCOMPARE(log.size(), 2);
    QCOMPARE(usageEvents(backend, QStringLiteral("repair_started")), 3);
    QVERIFY(QTest::qWaitFor([&] { return !backend.repairRunning(); }, kJobMs));
    QCOMPARE(log, (QStringList{"running", "rows", "rows", "running"}));
    QVERIFY(!backend.systemChangeRunning());
    QCOMPARE(column(backend.repairResults(), QStringLiteral("status")), (QStringList{"ok", "warning", "ok"}));
    QCOMPARE(backend.repairResults()[1].toMap().value(QStringLiteral("message")).toString(), QStringLiteral("Kod zakończenia: 1"));

    // Actions put their rows in front of the repair's; a name in another letter case does nothing.
    backend.runRepairAction(QStringLiteral("Network"));
    QVERIFY(!backend.repairRunning());
    backend.runRepairAction(QStringLiteral("network"));
    QVERIFY(backend.repairRunning());
    QVERIFY(QTest::qWaitFor([&] { return !backend.repairRunning(); }, kJobMs));
    backend.runRepairAction(QStringLiteral("registryDefaults"));
    QVERIFY(QTest::qWaitFor([&] { return !backend.repairRunning(); }, kJobMs));
    const QVariantList rows = backend.repairResults();
    QCOMPARE(column(rows, QStringLiteral("name")),
             (QStringList{"Podstawowe zasady rejestru", "Sieć i DNS", "Obraz Windows (DISM)", "Pliki systemowe (SFC)", "System plików (CHKDSK)"}));
    QCOMPARE(column(rows, QStringLiteral("status")).mid(0, 2), (QStringList{"ok", "ok"}));
    // The row names the backup as Windows does.
    const QString shown = rows[0].toMap().value(QStringLiteral("backup")).toString();
    QVERIFY2(shown.startsWith(QStringLiteral("C:\\Users\\Player\\AppData\\Roaming\\Pacefire\\repair-backup\\")), qPrintable(shown));
    const QString backup = platform::WinPath::toLocal(shown);
    QVERIFY2(backup.startsWith(QDir(appDataDir()).filePath(QStringLiteral("repair-backup/"))), qPrintable(backup));
    QVERIFY(QDir(backup).exists());

    // A new system repair starts a new list.
    backend.runSystemRepair(false);
    QVERIFY(backend.repairResults().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !backend.repairRunning(); }, kJobMs));
    QCOMPARE(backend.repairResults().size(), 3);
}

void TestSystemToolsController::repairHeldByOutsideWork()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    Backend backend;
    QSignalSpy notices(&backend, &Backend::notificationReady);
    backend.setExternalWork(true, QStringLiteral("windowsTools"));
    backend.runSystemRepair(true);
    backend.runRepairAction(QStringLiteral("network"));
    QCOMPARE(notices.count(), 2);
    QCOMPARE(notices.first().at(1).toString(), QStringLiteral("warning"));
    QVERIFY(!backend.repairRunning());
    QCOMPARE(usageEvents(backend, QStringLiteral("repair_started")), 0);
}

void TestSystemToolsController::networkDiagnosticsRunOnce()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    sim::SimIcmp &icmp = machine.sim().simIcmp();
    icmp.setAddressEcho(QStringLiteral("8.8.8.8"), {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}, 0});
    icmp.setAddressEcho(QStringLiteral("1.1.1.1"), {{-1}, {}, 0});
    machine.sim().simNetwork().setHost(QStringLiteral("login.live.com"), {QStringLiteral("127.0.0.1")});
    icmp.setAddressEcho(QStringLiteral("127.0.0.1"), {{1}, {}, 0});
    Backend backend;
    QStringList log;
    record(backend, log, &Backend::netDiagRunningChanged, QStringLiteral("running"));
    record(backend, log, &Backend::netDiagResultsChanged, QStringLiteral("results"));

    backend.runNetworkDiagnostics();
    backend.runNetworkDiagnostics();
    QVERIFY(backend.netDiagRunning());
    QCOMPARE(log, QStringList{QStringLiteral("running")});
    QCOMPARE(usageEvents(backend, QStringLiteral("network_diagnostics_started")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!backend.netDiagRunning(), kJobMs);
    QCOMPARE(log, (QStringList{"running", "results", "running"}));

    const QVariantList entries = backend.netDiagResults();
    QCOMPARE(column(entries, QStringLiteral("server")), (QStringList{"Google DNS", "Cloudflare", "Microsoft"}));
    QCOMPARE(entries[0].toMap().value(QStringLiteral("ping")).toDouble(), 14.5);
    QCOMPARE(entries[0].toMap().value(QStringLiteral("jitter")).toDouble(), 1.0);
    QCOMPARE(entries[1].toMap().value(QStringLiteral("sent")).toInt(), 4);
    QCOMPARE(entries[1].toMap().value(QStringLiteral("ping")).toDouble(), -1.0);
    QCOMPARE(entries[2].toMap().value(QStringLiteral("received")).toInt(), 10);
    QVERIFY(!BackendTestAccess::systemTools(backend).netDiagJobRunning());
}

void TestSystemToolsController::quitDoesNotWaitForSlowLookup()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    // A name lookup that would take ten minutes is under way when the program ends.
    machine.sim().simNetwork().setHost(QStringLiteral("login.live.com"), {QStringLiteral("20.190.160.20")}, 600000);
    auto backend = std::make_unique<Backend>();
    backend->runNetworkDiagnostics();
    QTRY_VERIFY_WITH_TIMEOUT(machine.sim().simIcmp().requestCount(QStringLiteral("1.1.1.1")) == 10, kJobMs);
    QElapsedTimer clock;
    clock.start();
    backend.reset();
    // The lookup is cut short by the shut-down flag, well before its own 3 s time-out.
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
}

void TestSystemToolsController::readinessRows_data()
{
    // A machine state; the readiness rows it must give (id:severity:args) and must not give.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("as installed") << "" << QStringList{}
                                  << QStringList{"energySaver", "diskHealth", "startup", "gameMode", "powerSaver"};
    QTest::newRow("energy saver on") << "energySaver" << QStringList{"energySaver:warning:"} << QStringList{"efficiency"};
    QTest::newRow("power saver plan") << "powerSaver" << QStringList{"powerSaver:warning:"} << QStringList{};
    QTest::newRow("disk reports a warning") << "diskWarning" << QStringList{"diskHealth:warning:Samsung SSD 980 PRO 1TB"}
                                            << QStringList{"ok"};
    QTest::newRow("twelve startup programs") << "startup12" << QStringList{"startup:info:12"} << QStringList{};
    QTest::newRow("eleven startup programs") << "startup11" << QStringList{} << QStringList{"startup"};
    QTest::newRow("game mode off") << "gameModeOff" << QStringList{"gameMode:info:"} << QStringList{};
}

void TestSystemToolsController::readinessRows()
{
    QFETCH(QString, state);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    sim::SimMachine &sim = machine.sim();
    if (state == QLatin1String("energySaver")) {
        sim.simPower().setEnergySaver(true);
    } else if (state == QLatin1String("powerSaver")) {
        sim.simPower().setActiveSchemeDirect(QUuid(QStringLiteral("{a1841308-3334-4df9-a47b-6c7e2f1fbbc4}")));
    } else if (state == QLatin1String("diskWarning")) {
        QJsonArray disks = sim.hardware().physicalDisks();
        QJsonObject disk = disks[0].toObject();
        disk.insert(QStringLiteral("HealthStatus"), QStringLiteral("Warning"));
        disks[0] = disk;
        sim.hardware().setPhysicalDisks(disks);
    } else if (state.startsWith(QLatin1String("startup"))) {
        for (int i = 0; i < state.mid(7).toInt(); ++i)
            setRun(RegHive::CurrentUser, QStringLiteral("App%1").arg(i), QStringLiteral("C:\\Apps\\app%1.exe").arg(i));
    } else if (state == QLatin1String("gameModeOff")) {
        registry().createKey(RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\GameBar"), RegAccess::AllAccess);
        registry().setValue(RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\GameBar"), QStringLiteral("AllowAutoGameMode"),
                            RegValue::fromDword(0));
    }

    Backend backend;
    QSignalSpy published(&backend, &Backend::gameReadinessChanged);
    QSignalSpy scanning(&backend, &Backend::gameReadinessScanningChanged);
    backend.runGameReadinessScan();
    backend.runGameReadinessScan();
    QVERIFY(backend.gameReadinessScanning());
    // Its inputs are refreshed: a disk scan (none has run yet) and a startup scan.
    QVERIFY(backend.scanningDisks());
    QVERIFY(backend.scanningStartup());
    QTRY_VERIFY_WITH_TIMEOUT(!backend.gameReadinessScanning(), kJobMs);
    QCOMPARE(published.count(), 1);
    QCOMPARE(scanning.count(), 2);
    // The evaluation waited for the jobs it started.
    QVERIFY(!backend.diskHealthData().isEmpty());

    QStringList rows;
    for (const QVariant &value : backend.gameReadiness()) {
        const QVariantMap row = value.toMap();
        rows << QStringLiteral("%1:%2:%3").arg(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("severity")).toString(),
                                               row.value(QStringLiteral("args")).toStringList().join(QLatin1Char(',')));
    }
    for (const QString &row : std::as_const(present))
        QVERIFY2(rows.contains(row), qPrintable(rows.join(QLatin1String(" / "))));
    for (const QString &id : std::as_const(absent)) {
        for (const QString &row : std::as_const(rows))
            QVERIFY2(!row.startsWith(id + QLatin1Char(':')), qPrintable(rows.join(QLatin1String(" / "))));
    }
    QVERIFY(backend.gameReadinessChecksTotal() > 0);
    QVERIFY(backend.gameReadinessChecksOk() <= backend.gameReadinessChecksTotal());
}

void TestSystemToolsController::supportBundleOnDesktop()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    const QString user = systemInfo().userName();
    const QString homeWindows = WinPath::toWindows(systemInfo().knownFolder(KnownFolder::UserProfile));
    QVERIFY(!user.isEmpty() && !homeWindows.isEmpty());
    // A virtual disk named after a file in the user's folder, with a secret in its name.
    QJsonArray disks = machine.sim().hardware().physicalDisks();
    QJsonObject disk = disks[0].toObject();
    disk.insert(QStringLiteral("FriendlyName"), homeWindows + QStringLiteral("\\Disks\\game.vhdx password=hunter2"));
    disks[0] = disk;
    machine.sim().hardware().setPhysicalDisks(disks);

    Backend backend;
    backend.scanDetailedSystemInfo();
    backend.scanDiskHealth();
    QTRY_VERIFY_WITH_TIMEOUT(!backend.systemInfoLoading() && !backend.scanningDisks(), kJobMs);
    QVERIFY(QJsonDocument::fromVariant(backend.systemInfoDetailed()).toJson().contains("D8:BB:C1:4A:7E:19"));
    QVERIFY(backend.diskHealthData().first().toMap().value(QStringLiteral("name")).toString().contains(QLatin1String("hunter2")));

    QSignalSpy notices(&backend, &Backend::notificationReady);
    const QString before = backend.lastNotification();
    QDir desktop(systemInfo().knownFolder(KnownFolder::Desktop));
    QVERIFY(desktop.removeRecursively());
    backend.exportSupportBundle();
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.last(), (QVariantList{QStringLiteral("support_bundle_export_failed"), QStringLiteral("error")}));

    QVERIFY(QDir().mkpath(desktop.path()));
    backend.exportSupportBundle();
    QCOMPARE(notices.last(), (QVariantList{QStringLiteral("support_bundle_exported"), QStringLiteral("success")}));
    QCOMPARE(backend.lastNotification(), before);
    const QStringList files = desktop.entryList({QStringLiteral("Pacefire_Support_*.json")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(desktop.filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonObject bundle = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(bundle.value(QStringLiteral("schemaVersion")), QJsonValue(1));
    const QString name = bundle.value(QStringLiteral("diskHealth")).toArray().first().toObject().value(QStringLiteral("name")).toString();
    QVERIFY2(name.endsWith(QLatin1String("game.vhdx password=[REDACTED]")), qPrintable(name));
    const QString text = allStrings(bundle);
    for (const QString &held : {QStringLiteral("hunter2"), homeWindows, user, QStringLiteral("D8:BB:C1:4A:7E:19"), QStringLiteral("192.168.1.23")})
        QVERIFY2(!text.contains(held, Qt::CaseInsensitive), qPrintable(held));
}

// What a user's machine holds where the bundle copies it from: disks named by one word longer
// than a path (a virtual disk deep in a folder tree), whose cut at 600 characters falls inside
// an item of the user's or the machine's identity, and a tweak whose Windows program fails with
// what it says of the user's classes hive, another account and the tokens in its log.
void TestSystemToolsController::supportBundleMasksWhatTheMachineHolds()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    const QString homeWindows = WinPath::toWindows(systemInfo().knownFolder(KnownFolder::UserProfile));
    const QString sid = systemInfo().userSid();
    QCOMPARE(systemInfo().hostName(), QStringLiteral("GAMING-PC"));
    QCOMPARE(systemInfo().userName(), QStringLiteral("Player"));

    // Each item begins four characters before the cut: what stands before it is all that stays.
    struct AcrossTheCut
    {
        QString lead;
        QString item;
        QString tail;
    };
    const QList<AcrossTheCut> acrossTheCut{
        {QStringLiteral("\\\\"), QStringLiteral("GAMING-PC"), QStringLiteral("\\share\\game.vhdx")},
        {QStringLiteral(";"), homeWindows, QStringLiteral("\\AppData\\game.vhdx")},
        {QStringLiteral("\\\\"), QStringLiteral("192.168.1.23"), QStringLiteral("\\share\\game.vhdx")},
        {QStringLiteral("\\"), sid, QStringLiteral("_Classes\\game.vhdx")},
        {QStringLiteral("\\"), QStringLiteral("Player"), QStringLiteral("\\game.vhdx")},
        {QStringLiteral("="), QStringLiteral("CORP\\jan.kowalski"), QStringLiteral(";game.vhdx")},
        {QStringLiteral("\\"), QStringLiteral("D8-BB-C1-4A-7E-19"), QStringLiteral("\\game.vhdx")},
    };
    QJsonArray disks;
    QStringList kept;
    const QJsonObject model = machine.sim().hardware().physicalDisks().first().toObject();
    for (const AcrossTheCut &name : acrossTheCut) {
        QString head = QStringLiteral("\\\\?\\Volume");
        while (head.size() < 596 - name.lead.size())
            head += QStringLiteral("\\vm");
        head.truncate(596 - name.lead.size());
        kept << head + name.lead;
        QJsonObject disk = model;
        disk.insert(QStringLiteral("FriendlyName"), head + name.lead + name.item + name.tail);
        disk.insert(QStringLiteral("DeviceId"), QString::number(disks.size()));
        disks.append(disk);
    }
    machine.sim().hardware().setPhysicalDisks(disks);

    const QString said = QStringLiteral(
        "ERROR: Access is denied.\n"
        "HKEY_USERS\\%1_Classes\\*\\shellex\\ContextMenuHandlers\n"
        "HKU\\S-1-5-21-1111111111-2222222222-3333333333-1002_Classes is held by CORP\\jan.kowalski (CORP/Player)\n"
        "sync with eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJqYW4ifQ.c2lnbmF0dXJl failed; helper ghp_1A2b3C4d5E6f7G8h9I0j1K2l3M4n5O6p7Q8r\n"
        "notify jan.kowalski%2540example.com").arg(sid);
    OptimizationTestSupport::allowRestorePoints(machine);
    PlaybookTestSupport::addCanned(machine.sim(), QStringLiteral("cmd.exe"), QStringLiteral("\"C:\\Windows\\System32\\lodctr.exe\" /R"), 1,
                                   said);

    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    backend.setSetting(QStringLiteral("restoreBeforeChanges"), false);
    backend.reloadPlaybook();
    backend.startOptimizationChecked({QStringLiteral("misc.rebuild-perf-counters")});
    QTRY_VERIFY_WITH_TIMEOUT(!backend.optimizationPreflight() && !backend.isOptimizing() && !backend.optimizationLog().isEmpty(), kPatienceMs);
    QVERIFY2(backend.lastError().contains(QLatin1String("jan.kowalski")), qPrintable(backend.lastError()));
    backend.scanDiskHealth();
    QTRY_VERIFY_WITH_TIMEOUT(!backend.scanningDisks(), kJobMs);
    QCOMPARE(backend.diskHealthData().size(), acrossTheCut.size());

    const QJsonObject bundle = exportedBundle(backend);
    QVERIFY(!bundle.isEmpty());

    QStringList names;
    for (const QJsonValue &disk : bundle.value(QStringLiteral("diskHealth")).toArray())
        names << disk.toObject().value(QStringLiteral("name")).toString();
    QCOMPARE(names, kept);
    QCOMPARE(bundle.value(QStringLiteral("lastError")).toString(),
             QStringLiteral("Command failed (exit 1): ERROR: Access is denied.\n"
                            "HKEY_USERS\\<SID>_Classes\\*\\shellex\\ContextMenuHandlers\n"
                            "HKU\\<SID>_Classes is held by <domain>\\<account> (<domain>/<user>)\n"
                            "sync with [REDACTED] failed; helper [REDACTED]\n"
                            "notify [EMAIL]"));
}

// A tweak whose program fails with an error text longer than the engine keeps, a secret or an
// item of the user's identity across its 400th character: the bundle made after it holds all
// that stood before the item and no piece of it.
void TestSystemToolsController::supportBundleHoldsNoPieceOfACutTweakError_data()
{
    QTest::addColumn<QString>("tweak");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message"); // the tweak's error, %1 what the engine kept of the text
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("before"); // how many of the item's characters stand before the 400th

    const QString task = QStringLiteral("\\Microsoft\\Windows\\Application Experience\\PcaPatchDbTask");
    struct Failing
    {
        const char *name;
        QString tweak;
        QString program;
        QString command;
        QString message;
    };
    const QList<Failing> failing{
        {"command", QStringLiteral("misc.rebuild-perf-counters"), QStringLiteral("cmd.exe"),
         QStringLiteral("\"C:\\Windows\\System32\\lodctr.exe\" /R"), QStringLiteral("Command failed (exit 1): %1")},
        {"task query", QStringLiteral("debloat.disable-scheduled-tasks"), QStringLiteral("schtasks.exe"),
         QStringLiteral("/query /tn %1 /xml").arg(task),
         QStringLiteral("Cannot read the state of the scheduled task '%1': %2; nothing was changed").arg(task, QStringLiteral("%1"))},
    };
    // What a cut at 400 would have left of each: unrecognised by the bundle's masking.
    const QList<std::pair<const char *, int>> kinds{{"token", 10}, {"home folder", 12}, {"account identifier", 9}};
    for (const Failing &f : failing) {
        for (const auto &[kind, before] : kinds)
            QTest::addRow("%s, %s", f.name, kind) << f.tweak << f.program << f.command << f.message << QString::fromLatin1(kind) << before;
    }
}

void TestSystemToolsController::supportBundleHoldsNoPieceOfACutTweakError()
{
    QFETCH(QString, tweak);
    QFETCH(QString, program);
    QFETCH(QString, command);
    QFETCH(QString, message);
    QFETCH(QString, kind);
    QFETCH(int, before);
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    const QMap<QString, QString> items{
        {QStringLiteral("token"), QStringLiteral("ghp_1A2b3C4d5E6f7G8h9I0j1K2l3M4n5O6p7Q8r")},
        {QStringLiteral("home folder"), WinPath::toWindows(systemInfo().knownFolder(KnownFolder::UserProfile))},
        {QStringLiteral("account identifier"), systemInfo().userSid()},
    };
    const QString item = items.value(kind);
    QVERIFY(item.size() > before);

    // Words with single blanks (schtasks.exe's text is read simplified), the last one before the item.
    QString lead = QStringLiteral("ERROR:");
    while (lead.size() + 18 < 400 - before)
        lead += QStringLiteral(" Access is denied.");
    lead = lead.leftJustified(400 - before - 1, QLatin1Char('.')) + QLatin1Char(' ');
    OptimizationTestSupport::allowRestorePoints(machine);
    PlaybookTestSupport::addCanned(machine.sim(), program, command, 1, lead + item + QStringLiteral("\\AppData\\Local\\perf.log is held"));

    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    backend.setSetting(QStringLiteral("restoreBeforeChanges"), false);
    backend.reloadPlaybook();
    backend.startOptimizationChecked({tweak});
    QTRY_VERIFY_WITH_TIMEOUT(!backend.optimizationPreflight() && !backend.isOptimizing() && !backend.optimizationLog().isEmpty(), kPatienceMs);

    const QJsonObject bundle = exportedBundle(backend);
    QVERIFY(!bundle.isEmpty());
    QVERIFY2(!allStrings(bundle).contains(item.left(before)), qPrintable(bundle.value(QStringLiteral("lastError")).toString().right(40)));
    QCOMPARE(bundle.value(QStringLiteral("lastError")).toString(), message.arg(lead));
}

QTEST_GUILESS_MAIN(TestSystemToolsController)
#include "tst_systemtoolscontroller.moc"
