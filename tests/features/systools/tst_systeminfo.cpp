#include "features/core/ProcessRunner.h"
#include "features/systools/GpuInventory.h"
#include "features/systools/SystemInfoRows.h"
#include "features/systools/SystemInfoScan.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemCounters.h"
#include "platform/sim/HostHardware.h"
#include "tests/support/TestMachine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using platform::sim::SimGraphics;
using platform::sim::SimHardware;

// The detailed system information: the script's lines as rows, the merge of the script and
// hardware halves, the GPU and display rows, and the inventory script answered by the machine.
class TestSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void parsesLines_data();
    void parsesLines();
    void pluralForms_data();
    void pluralForms();
    void mergesHalves_data();
    void mergesHalves();
    void videoMemory_data();
    void videoMemory();
    void choosesMainAdapter();
    void gpuRowFromMachine();
    void displayRows_data();
    void displayRows();
    void inventoryScriptOnMachine();
    void newMachineHasTheHostsMemoryAndProcessor();
    void inventoryWithBrokenAnswers();
    void namesReadBackExactly();
};

namespace {

QVariantMap row(const QString &category, const QString &value, const QString &pl, const QString &en)
{
    return makeSystemInfoRow(category, value, pl, en);
}

QString text(const QVariantMap &r)
{
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(r.value(QStringLiteral("category")).toString(), r.value(QStringLiteral("value")).toString(),
             r.value(QStringLiteral("detailPl")).toString(), r.value(QStringLiteral("detailEn")).toString());
}

QStringList categories(const QVariantList &rows)
{
    QStringList list;
    for (const QVariant &r : rows)
        list << r.toMap().value(QStringLiteral("category")).toString();
    return list;
}

DisplayInfo display(const QString &name, int width, int height, int hz, int bestHz, bool primary = false)
{
    DisplayInfo d;
    d.device = QStringLiteral("\\\\.\\DISPLAY1");
    d.name = name;
    d.primary = primary;
    d.current = {width, height, 32, hz, false};
    d.best = {width, height, 32, std::max(hz, bestHz), false};
    return d;
}

} // namespace

void TestSystemInfo::parsesLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected"); // empty: no row

    QTest::newRow("ram with a decimal comma, equal speeds")
        << "RAM|15,9|DDR5|4800|4800|2" << "RAM | 15.9 GB | DDR5 · 4800 MHz (skonfigurowana) · 2 moduły | DDR5 · 4800 MHz configured · 2 modules";
    QTest::newRow("ram configured below rated")
        << "RAM|32|DDR4|3200|3600|4"
        << "RAM | 32 GB | DDR4 · 3200 MHz (skonfigurowana) · znamionowa 3600 MHz · 4 moduły | DDR4 · 3200 MHz configured · rated 3600 MHz · 4 modules";
    QTest::newRow("ram rated only") << "RAM|8||0|2666|1" << "RAM | 8 GB | 2666 MHz (znamionowa) · 1 moduł | 2666 MHz rated · 1 module";
    QTest::newRow("ram modules only") << "RAM|40||0|0|5" << "RAM | 40 GB | 5 modułów | 5 modules";
    QTest::newRow("ram 12 modules") << "RAM|96||||12" << "RAM | 96 GB | 12 modułów | 12 modules";
    QTest::newRow("ram 22 modules") << "RAM|96||||22" << "RAM | 96 GB | 22 moduły | 22 modules";
    QTest::newRow("ram total unknown") << "RAM|N/A|||| " << "RAM | N/A |  | ";
    QTest::newRow("ram speeds not numbers") << "RAM|16|DDR4|fast|99999999999|x" << "RAM | 16 GB | DDR4 | DDR4";
    QTest::newRow("disk two volumes") << "DISK|120.5GB / 476.3GB|2" << "DISK | 120.5GB / 476.3GB | zajęte · 2 woluminy | used · 2 volumes";
    QTest::newRow("disk one volume") << "DISK|1GB / 2GB|1" << "DISK | 1GB / 2GB | zajęte · 1 wolumin | used · 1 volume";
    QTest::newRow("disk no volume") << "DISK|0GB / 0GB|0" << "DISK | 0GB / 0GB | zajęte · 0 woluminów | used · 0 volumes";
    QTest::newRow("sound name only") << "SOUND|Realtek Audio" << "SOUND | Realtek Audio |  | ";
    QTest::newRow("install estimate in both languages")
        << "INSTALL|14.03.2024 18:42|Windows install/reset estimate"
        << "INSTALL | 14.03.2024 18:42 | Windows install/reset estimate | Windows install/reset estimate";
    QTest::newRow("carriage return trimmed") << "OS|Windows 11 Pro (Build 22631)|64-bit\r" << "OS | Windows 11 Pro (Build 22631) | 64-bit | 64-bit";
    QTest::newRow("long parts kept to 600 characters")
        << "CPU|" + QString(100000, QLatin1Char('c')) + "|" + QString(100000, QLatin1Char('d'))
        << "CPU | " + QString(600, QLatin1Char('c')) + " | " + QString(600, QLatin1Char('d')) + " | " + QString(600, QLatin1Char('d'));
    QTest::newRow("no bar") << "garbage" << "";
    QTest::newRow("bar first") << "|RAM|16" << "";
    QTest::newRow("lower-case tag takes the generic rule") << "ram|16|DDR4" << "ram | 16 | DDR4 | DDR4";
}

void TestSystemInfo::parsesLines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    const QVariantList rows = parseSystemInfoOutput(line);
    if (expected.isEmpty()) {
        QVERIFY(rows.isEmpty());
        return;
    }
    QCOMPARE(rows.size(), 1);
    QCOMPARE(text(rows.first().toMap()), expected);
    QCOMPARE(rows.first().toMap().size(), 4);
}

void TestSystemInfo::pluralForms_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    for (const auto &[n, form] : QList<QPair<int, const char *>>{{0, "many"}, {1, "one"}, {2, "few"}, {4, "few"}, {5, "many"},
                                                                 {12, "many"}, {14, "many"}, {21, "many"}, {22, "few"}, {104, "few"},
                                                                 {112, "many"}})
        QTest::addRow("%d", n) << n << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(form));
}

void TestSystemInfo::pluralForms()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(formatCountPl(n, QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("many")), expected);
}

void TestSystemInfo::mergesHalves_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("gpu");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"OS", "CPU", "RAM", "BIOS", "SOUND", "NETWORK", "UPTIME", "INSTALL", "DISK"};
    QTest::newRow("full") << all << true
                          << QStringList{"OS", "CPU", "GPU", "RAM", "BIOS", "DISPLAY", "SOUND", "NETWORK", "UPTIME", "INSTALL", "DISK"};
    QTest::newRow("script timed out") << QStringList() << true << QStringList{"GPU", "DISPLAY"};
    QTest::newRow("script timed out, no adapter") << QStringList() << false << QStringList{"DISPLAY"};
    QTest::newRow("no CPU line") << QStringList{"OS", "BIOS"} << true << QStringList{"OS", "BIOS", "DISPLAY"};
    QTest::newRow("no BIOS line") << QStringList{"OS", "CPU"} << true << QStringList{"OS", "CPU", "GPU"};
}

void TestSystemInfo::mergesHalves()
{
    QFETCH(QStringList, script);
    QFETCH(bool, gpu);
    QFETCH(QStringList, expected);
    QVariantList rows;
    for (const QString &category : script)
        rows << row(category, QStringLiteral("v"), QStringLiteral("pl"), QStringLiteral("en"));
    // Either half may finish first.
    for (const bool hardwareFirst : {false, true}) {
        SystemInfoScan scan;
        const QVariantMap gpuRow = gpu ? row(QStringLiteral("GPU"), QStringLiteral("RTX"), QStringLiteral("pl"), QStringLiteral("en")) : QVariantMap();
        const QVariantMap displayRow = row(QStringLiteral("DISPLAY"), QStringLiteral("N/A"), QString(), QString());
        if (hardwareFirst) {
            QVERIFY(!scan.addHardwareRows(gpuRow, displayRow));
            QVERIFY(scan.addScriptRows(rows));
        } else {
            QVERIFY(!scan.addScriptRows(rows));
            QVERIFY(scan.addHardwareRows(gpuRow, displayRow));
        }
        const QVariantList published = scan.publishedRows(QStringLiteral("en"));
        QCOMPARE(categories(published), expected);
        for (const QVariant &r : published)
            QCOMPARE(r.toMap().value(QStringLiteral("detail")), r.toMap().value(QStringLiteral("detailEn")));
        for (const QVariant &r : scan.publishedRows(QStringLiteral("EN")))
            QCOMPARE(r.toMap().value(QStringLiteral("detail")), r.toMap().value(QStringLiteral("detailPl")));
    }
}

void TestSystemInfo::videoMemory_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("8 GiB") << (8ULL << 30) << "8 GB";
    QTest::newRow("3.5 GiB") << (7ULL << 29) << "3.5 GB";
    QTest::newRow("1.96 GiB rounds to 2") << quint64(1.96 * 1073741824.0) << "2 GB";
    QTest::newRow("512 MiB") << (512ULL << 20) << "512 MB";
    QTest::newRow("a byte below 1 GiB") << ((1ULL << 30) - 1) << "1024 MB";
}

void TestSystemInfo::videoMemory()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(videoMemoryText(bytes), expected);
}

void TestSystemInfo::choosesMainAdapter()
{
    const GpuAdapterInfo integrated{QStringLiteral("Intel UHD"), 0x8086, 1, 128ULL << 20, 8ULL << 30, false};
    const GpuAdapterInfo discrete{QStringLiteral("RTX"), 0x10de, 2, 8ULL << 30, 8ULL << 30, false};
    const GpuAdapterInfo software{QStringLiteral("Microsoft Basic Render Driver"), 0x1414, 3, 0, 8ULL << 30, true};
    QCOMPARE(mainGpuAdapterIndex({integrated, discrete, software}), 1);
    GpuAdapterInfo moreShared = integrated;
    moreShared.sharedSystemMemory = 16ULL << 30;
    QCOMPARE(mainGpuAdapterIndex({integrated, moreShared}), 1);
    QCOMPARE(mainGpuAdapterIndex({integrated, integrated}), 0);
    QCOMPARE(mainGpuAdapterIndex({software}), -1);
    QCOMPARE(mainGpuAdapterIndex({}), -1);
}

void TestSystemInfo::gpuRowFromMachine()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    // A new machine: the RTX 4060 with its driver key (8 GiB) and its DXGI driver version.
    QCOMPARE(text(buildGpuRow()), QStringLiteral("GPU | NVIDIA GeForce RTX 4060 | VRAM 8 GB · sterownik 32.0.15.6094 | VRAM 8 GB · driver 32.0.15.6094"));

    // No DXGI driver version and no registry match: the DXGI memory, no driver part.
    SimGraphics::Adapter adapter;
    adapter.desc.description = QStringLiteral("  Radeon   RX 7800 XT ");
    adapter.desc.vendorId = 0x1002;
    adapter.desc.deviceId = 0x747e;
    adapter.desc.dedicatedVideoMemory = 16ULL << 30;
    SimGraphics::Adapter softwareAdapter;
    softwareAdapter.desc.description = QStringLiteral("Microsoft Basic Render Driver");
    softwareAdapter.desc.software = true;
    softwareAdapter.desc.dedicatedVideoMemory = 32ULL << 30;
    machine.sim().simGraphics().setAdapters({softwareAdapter, adapter});
    QCOMPARE(text(buildGpuRow()), QStringLiteral("GPU | Radeon RX 7800 XT | VRAM 16 GB | VRAM 16 GB"));

    // Its driver key gives the driver version (trimmed) and the memory size.
    machine.setElevated(true);
    const QString key = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\0001");
    auto &reg = machine.sim().registry();
    QCOMPARE(reg.createKey(platform::RegHive::LocalMachine, key, platform::RegAccess::AllAccess), 0L);
    reg.setValue(platform::RegHive::LocalMachine, key, QStringLiteral("MatchingDeviceId"),
                 platform::RegValue::fromString(QStringLiteral("PCI\\VEN_1002&DEV_747E&SUBSYS_0")));
    reg.setValue(platform::RegHive::LocalMachine, key, QStringLiteral("DriverVersion"), platform::RegValue::fromString(QStringLiteral(" 31.0.24027.1012 ")));
    reg.setValue(platform::RegHive::LocalMachine, key, QStringLiteral("HardwareInformation.qwMemorySize"),
                 platform::RegValue::fromBinary(QByteArray::fromHex("0000000004000000")));
    QCOMPARE(text(buildGpuRow()), QStringLiteral("GPU | Radeon RX 7800 XT | VRAM 16 GB · sterownik 31.0.24027.1012 | VRAM 16 GB · driver 31.0.24027.1012"));

    // Only the software renderer: no GPU row.
    machine.sim().simGraphics().setAdapters({softwareAdapter});
    QVERIFY(buildGpuRow().isEmpty());
    machine.sim().simGraphics().setDxgiAvailable(false);
    QVERIFY(buildGpuRow().isEmpty());
    QCOMPARE(text(buildDisplayRow()), QStringLiteral("DISPLAY | 1920x1080 @ 60 Hz | PF27 Gaming · obsługuje do 144 Hz | PF27 Gaming · supports up to 144 Hz"));
}

void TestSystemInfo::displayRows_data()
{
    QTest::addColumn<QList<DisplayInfo>>("displays");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QList<DisplayInfo>() << "DISPLAY | N/A |  | ";
    QTest::newRow("headroom at the same resolution")
        << QList<DisplayInfo>{display(QStringLiteral("PF27"), 2560, 1440, 144, 165)}
        << "DISPLAY | 2560x1440 @ 144 Hz | PF27 · obsługuje do 165 Hz | PF27 · supports up to 165 Hz";
    QTest::newRow("less than 10 Hz headroom") << QList<DisplayInfo>{display(QString(), 1920, 1080, 60, 65)}
                                             << "DISPLAY | 1920x1080 @ 60 Hz | maksymalne odświeżanie | maximum refresh rate";
    QTest::newRow("default rate") << QList<DisplayInfo>{display(QStringLiteral("Panel"), 1920, 1080, 1, 144)} << "DISPLAY | 1920x1080 | Panel | Panel";
    QTest::newRow("three displays, the second primary")
        << QList<DisplayInfo>{display(QStringLiteral("A"), 1920, 1080, 60, 60), display(QStringLiteral("B"), 3840, 2160, 120, 120, true),
                              display(QStringLiteral("C"), 1280, 1024, 75, 75)}
        << "DISPLAY | 3840x2160 @ 120 Hz | B · maksymalne odświeżanie · monitory: 3 | B · maximum refresh rate · 3 displays";
}

void TestSystemInfo::displayRows()
{
    QFETCH(QList<DisplayInfo>, displays);
    QFETCH(QString, expected);
    QCOMPARE(text(displayRowOf(displays)), expected);
}

void TestSystemInfo::inventoryScriptOnMachine()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    // The gaming PC's own processor and memory in place of the host's.
    const QJsonObject pc = SimHardware::defaultContent().value(QStringLiteral("cim")).toObject();
    for (const char *name : {"Win32_Processor", "Win32_PhysicalMemory"})
        machine.sim().hardware().setCimInstances(QLatin1String(name), pc.value(QLatin1String(name)).toArray());
    const PowerShellResult result = runPowerShellBlocking(systemInfoScript(), 60000, nullptr);
    QVERIFY2(result.normalExit && result.exitCode == 0, qPrintable(result.errorOutput));
    const QVariantList rows = parseSystemInfoOutput(result.output);
    QCOMPARE(categories(rows), (QStringList{"OS", "CPU", "RAM", "BIOS", "SOUND", "NETWORK", "UPTIME", "INSTALL", "DISK"}));
    QCOMPARE(text(rows[0].toMap()), QStringLiteral("OS | Microsoft Windows 11 Pro (Build 22631) | 64-bit | 64-bit"));
    QCOMPARE(text(rows[1].toMap()), QStringLiteral("CPU | AMD Ryzen 7 7800X3D 8-Core Processor | 8C/16T @ 4.2 GHz (x64) | 8C/16T @ 4.2 GHz (x64)"));
    QCOMPARE(text(rows[2].toMap()),
             QStringLiteral("RAM | 32 GB | DDR5 · 6000 MHz (skonfigurowana) · 2 moduły | DDR5 · 6000 MHz configured · 2 modules"));
    QCOMPARE(text(rows[4].toMap()), QStringLiteral("SOUND | Realtek High Definition Audio |  | "));
    // The first adapter with IP enabled.
    QCOMPARE(text(rows[5].toMap()), QStringLiteral("NETWORK | 192.168.1.23 | D8:BB:C1:4A:7E:19 | D8:BB:C1:4A:7E:19"));
    // Started three hours before the machine was made.
    QVERIFY2(rows[6].toMap().value(QStringLiteral("value")).toString().startsWith(QLatin1String("0d 3h")), qPrintable(text(rows[6].toMap())));
    QCOMPARE(text(rows[8].toMap()), QStringLiteral("DISK | 361.5GB / 931.5GB | zajęte · 1 wolumin | used · 1 volume"));
}

// A new machine has the host's memory and processor: the memory the system information reports
// is the total the live statistics measure, so the two figures the window shows agree. A machine
// made before keeps what it reports.
void TestSystemInfo::newMachineHasTheHostsMemoryAndProcessor()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    const platform::sim::HostHardware host = platform::sim::readHostHardware();
    QVERIFY(host.memoryBytes > 0);
    platform::MemoryStatus memory;
    QVERIFY(platform::counters().memoryStatus(&memory));
    QCOMPARE(memory.totalPhys, host.memoryBytes);

    const PowerShellResult result = runPowerShellBlocking(systemInfoScript(), 60000, nullptr);
    QVERIFY2(result.normalExit && result.exitCode == 0, qPrintable(result.errorOutput));
    const QVariantList rows = parseSystemInfoOutput(result.output);
    QCOMPARE(categories(rows).mid(1, 2), (QStringList{"CPU", "RAM"}));
    const QString ram = rows[2].toMap().value(QStringLiteral("value")).toString();
    QVERIFY2(ram.endsWith(QLatin1String(" GB")), qPrintable(ram));
    const double totalGb = double(memory.totalPhys) / 1073741824.0;
    QCOMPARE(ram.chopped(3).toDouble(), std::round(totalGb * 10.0) / 10.0);
    QVERIFY2(rows[2].toMap().value(QStringLiteral("detailEn")).toString().endsWith(QLatin1String("2 modules")), qPrintable(text(rows[2].toMap())));
    if (!host.processorName.isEmpty())
        QCOMPARE(rows[1].toMap().value(QStringLiteral("value")).toString(), host.processorName.simplified());
    if (host.logicalProcessors > 0 && host.cores > 0) {
        const QString threads = QStringLiteral("%1C/%2T @ ").arg(host.cores).arg(host.logicalProcessors);
        QVERIFY2(rows[1].toMap().value(QStringLiteral("detailEn")).toString().startsWith(threads), qPrintable(text(rows[1].toMap())));
    }

    // What a machine reports stays when it is opened again.
    const QJsonArray modules{QJsonObject{{QStringLiteral("Capacity"), 34359738368LL}}};
    machine.sim().hardware().setCimInstances(QStringLiteral("Win32_PhysicalMemory"), modules);
    QString error;
    const auto again = platform::sim::SimMachine::open(machine.root(), QString(), {}, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(again->hardware().cimInstances(QStringLiteral("Win32_PhysicalMemory")), modules);
}

void TestSystemInfo::inventoryWithBrokenAnswers()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    auto &hardware = machine.sim().hardware();
    // Modules without a size or with a size that is no number, a processor without a clock, no
    // sound device, no network with IP, an operating system without dates.
    hardware.setCimInstances(QStringLiteral("Win32_PhysicalMemory"),
                             QJsonArray{QJsonObject{{QStringLiteral("SMBIOSMemoryType"), 26}},
                                        QJsonObject{{QStringLiteral("Capacity"), QStringLiteral("lots")}}});
    hardware.setCimInstances(QStringLiteral("Win32_Processor"), QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("CPU")}}});
    hardware.setCimInstances(QStringLiteral("Win32_SoundDevice"), QJsonArray());
    hardware.setCimInstances(QStringLiteral("Win32_NetworkAdapterConfiguration"), QJsonArray());
    hardware.setCimInstances(QStringLiteral("Win32_OperatingSystem"),
                             QJsonArray{QJsonObject{{QStringLiteral("Caption"), QStringLiteral("Windows")}, {QStringLiteral("InstallDate"), 12}}});
    const PowerShellResult result = runPowerShellBlocking(systemInfoScript(), 60000, nullptr);
    QVERIFY2(result.normalExit && result.exitCode == 0, qPrintable(result.errorOutput));
    const QVariantList rows = parseSystemInfoOutput(result.output);
    QCOMPARE(rows.size(), 9);
    QCOMPARE(text(rows[1].toMap()), QStringLiteral("CPU | CPU | C/T @ N/A GHz (Unknown) | C/T @ N/A GHz (Unknown)"));
    QCOMPARE(text(rows[2].toMap()), QStringLiteral("RAM | N/A | DDR4 · 2 moduły | DDR4 · 2 modules"));
    QCOMPARE(text(rows[4].toMap()), QStringLiteral("SOUND | N/A |  | "));
    QCOMPARE(text(rows[5].toMap()), QStringLiteral("NETWORK | N/A | N/A | N/A"));
    QCOMPARE(text(rows[6].toMap()), QStringLiteral("UPTIME | N/A |  | "));
    QCOMPARE(rows[7].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("N/A"));
}

// What the machine names may hold a "|" or a line break: the fields of its line stay in place.
void TestSystemInfo::namesReadBackExactly()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    auto &hardware = machine.sim().hardware();
    hardware.setCimInstances(QStringLiteral("Win32_BIOS"),
                             QJsonArray{QJsonObject{{QStringLiteral("SMBIOSBIOSVersion"), QStringLiteral("F8|beta\n2")},
                                                    {QStringLiteral("ReleaseDate"), QStringLiteral("100% new")}}});
    hardware.setCimInstances(QStringLiteral("Win32_SoundDevice"),
                             QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("Speakers | Headset")}}});
    const PowerShellResult result = runPowerShellBlocking(systemInfoScript(), 60000, nullptr);
    QVERIFY2(result.normalExit && result.exitCode == 0, qPrintable(result.errorOutput));
    const QVariantList rows = parseSystemInfoOutput(result.output);
    QCOMPARE(categories(rows), (QStringList{"OS", "CPU", "RAM", "BIOS", "SOUND", "NETWORK", "UPTIME", "INSTALL", "DISK"}));
    QCOMPARE(rows[3].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("F8|beta\n2"));
    QCOMPARE(rows[3].toMap().value(QStringLiteral("detailEn")).toString(), QStringLiteral("100% new"));
    QCOMPARE(text(rows[4].toMap()), QStringLiteral("SOUND | Speakers | Headset |  | "));
}

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
