#include "features/core/ProcessRunner.h"
#include "features/systools/DiskHealth.h"
#include "platform/sim/SimFaults.h"
#include "tests/support/TestMachine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The disk health scan: its lines read into disk and drive entries, and its script answered by
// the machine's storage, with and without administrator rights, through both fallbacks and with
// answers that miss fields.
class TestDiskHealth : public QObject
{
    Q_OBJECT

private slots:
    void diskLines_data();
    void diskLines();
    void driveLines_data();
    void driveLines();
    void scanOnMachine_data();
    void scanOnMachine();
    void fallbacks();
    void brokenStorageAnswers();
    void namesReadBackExactly();
};

namespace {

const QStringList kDiskKeys = {"name", "sizeGb", "health", "temp", "smart", "mediaType", "busType", "wear",
                               "driveLetters", "readErrors", "writeErrors", "powerOnHours", "detailsNeedAdmin"};

QString diskText(const QVariantMap &disk)
{
    QStringList parts;
    for (const QString &key : kDiskKeys)
        parts << disk.value(key).toString();
    return parts.join(QLatin1Char('|'));
}

QString driveText(const QVariantMap &drive)
{
    QStringList parts;
    for (const char *key : {"letter", "totalGb", "usedGb", "freeGb", "usedPct"})
        parts << drive.value(QLatin1String(key)).toString();
    return parts.join(QLatin1Char('|'));
}

DiskHealthResult scan()
{
    const PowerShellResult result = runPowerShellBlocking(diskHealthScript(), 60000, nullptr);
    if (!result.normalExit || result.exitCode != 0)
        qWarning("disk health script: %s", qPrintable(result.errorOutput));
    return parseDiskHealthOutput(result.output, platform::systemInfo().isElevated());
}

} // namespace

void TestDiskHealth::diskLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("expected"); // empty: no entry

    QTest::newRow("healthy with counters")
        << "Samsung 980 PRO|1000204886016|Healthy|41|Good|SSD|NVMe|2|C,D|0|0|1873|ok" << false
        << "Samsung 980 PRO|932|Healthy|41|Good|SSD|NVMe|2|C,D|0|0|1873|false";
    QTest::newRow("931.51 GiB rounds to 932") << "D|1000194400000|Healthy|N/A|Good|SSD|SATA|N/A||N/A|N/A|N/A|failed" << true
                                               << "D|932|Healthy|N/A|Good|SSD|SATA|N/A||N/A|N/A|N/A|false";
    QTest::newRow("counters refused without elevation") << "D|1|Healthy|N/A|Good|SSD|SATA|N/A||N/A|N/A|N/A|failed" << false
                                                         << "D|0|Healthy|N/A|Good|SSD|SATA|N/A||N/A|N/A|N/A|true";
    QTest::newRow("fallback state none never needs admin") << "HDD|1|Unknown|N/A|Unknown|Fixed|SCSI|N/A||N/A|N/A|N/A|none" << false
                                                           << "HDD|0|Unknown|N/A|Unknown|Fixed|SCSI|N/A||N/A|N/A|N/A|false";
    QTest::newRow("five fields") << "D|1073741824|Warning|N/A|Warning" << false << "D|1|Warning|N/A|Warning|Unknown|Unknown|N/A||N/A|N/A|N/A|false";
    QTest::newRow("a long name kept to 600 characters") << QString(50000, QLatin1Char('n')) + "|1|Healthy|N/A|Good" << false
                                                        << QString(600, QLatin1Char('n')) + "|0|Healthy|N/A|Good|Unknown|Unknown|N/A||N/A|N/A|N/A|false";
    QTest::newRow("four fields") << "D|1|Healthy|N/A" << false << "";
    QTest::newRow("verdict outside the table") << "D|1|Degraded|N/A|Maybe|SSD|NVMe|N/A||N/A|N/A|N/A|ok" << false
                                               << "D|0|Degraded|N/A|Unknown|SSD|NVMe|N/A||N/A|N/A|N/A|false";
    QTest::newRow("empty size is unknown") << "D||Healthy|N/A|Good" << false << "D|N/A|Healthy|N/A|Good|Unknown|Unknown|N/A||N/A|N/A|N/A|false";
    QTest::newRow("size not a number is unknown") << "D|1.2 TB|Healthy|N/A|Good" << false
                                                  << "D|N/A|Healthy|N/A|Good|Unknown|Unknown|N/A||N/A|N/A|N/A|false";
    QTest::newRow("negative size is unknown") << "D|-5|Healthy|N/A|Good" << false << "D|N/A|Healthy|N/A|Good|Unknown|Unknown|N/A||N/A|N/A|N/A|false";
}

void TestDiskHealth::diskLines()
{
    QFETCH(QString, line);
    QFETCH(bool, elevated);
    QFETCH(QString, expected);
    const DiskHealthResult result = parseDiskHealthOutput(line, elevated);
    QVERIFY(result.drives.isEmpty());
    if (expected.isEmpty()) {
        QVERIFY(result.disks.isEmpty());
        return;
    }
    QCOMPARE(result.disks.size(), 1);
    QCOMPARE(diskText(result.disks.first().toMap()), expected);
    QCOMPARE(result.disks.first().toMap().value(QStringLiteral("detailsNeedAdmin")).typeId(), QMetaType::Bool);
}

void TestDiskHealth::driveLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drive C") << "DRIVELETTER:C|476.3|273.9|202.4" << "C:|476.3|273.9|202.4|58";
    QTest::newRow("decimal commas") << "DRIVELETTER:D|100,0|25,0|75,0" << "D:|100,0|25,0|75,0|25";
    QTest::newRow("total zero") << "DRIVELETTER:E|0.0|0.0|0.0" << "E:|0.0|0.0|0.0|0";
    QTest::newRow("total not a number") << "DRIVELETTER:F|lots|1.0|2.0" << "F:|lots|1.0|2.0|N/A";
    QTest::newRow("three fields") << "DRIVELETTER:G|1.0|1.0" << "";
    QTest::newRow("prefix in lower case is a disk line of too few fields") << "driveletter:H|1|1|1" << "";
}

void TestDiskHealth::driveLines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    const DiskHealthResult result = parseDiskHealthOutput(line, false);
    QVERIFY(result.disks.isEmpty());
    if (expected.isEmpty()) {
        QVERIFY(result.drives.isEmpty());
        return;
    }
    QCOMPARE(result.drives.size(), 1);
    QCOMPARE(driveText(result.drives.first().toMap()), expected);
}

void TestDiskHealth::scanOnMachine_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<int>("readErrors");
    QTest::addColumn<QString>("expected");
    QTest::newRow("elevated, healthy") << true << 0 << "Samsung SSD 980 PRO 1TB|932|Healthy|41|Good|SSD|NVMe|2|C|0|0|1873|false";
    QTest::newRow("elevated, an uncorrected read error") << true << 1
                                                         << "Samsung SSD 980 PRO 1TB|932|Healthy|41|Warning|SSD|NVMe|2|C|1|0|1873|false";
    QTest::newRow("not elevated: counters need admin") << false << 0
                                                       << "Samsung SSD 980 PRO 1TB|932|Healthy|N/A|Good|SSD|NVMe|N/A|C|N/A|N/A|N/A|true";
}

void TestDiskHealth::scanOnMachine()
{
    QFETCH(bool, elevated);
    QFETCH(int, readErrors);
    QFETCH(QString, expected);
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(elevated);
    if (readErrors > 0) {
        QJsonArray disks = machine.sim().hardware().physicalDisks();
        QJsonObject disk = disks.first().toObject();
        QJsonObject counter = disk.value(QStringLiteral("reliability")).toObject();
        counter.insert(QStringLiteral("ReadErrorsUncorrected"), readErrors);
        disk.insert(QStringLiteral("reliability"), counter);
        disks.replace(0, disk);
        machine.sim().hardware().setPhysicalDisks(disks);
    }
    const DiskHealthResult result = scan();
    QCOMPARE(result.disks.size(), 1);
    QCOMPARE(diskText(result.disks.first().toMap()), expected);
    QCOMPARE(result.drives.size(), 1);
    QCOMPARE(driveText(result.drives.first().toMap()), QStringLiteral("C:|931.5|361.5|570.0|39"));
}

void TestDiskHealth::fallbacks()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    // No physical disk listed: the disk drives stand in, all health unknown.
    platform::sim::Fault noDisks;
    noDisks.facility = QStringLiteral("storage");
    noDisks.op = QStringLiteral("Get-PhysicalDisk");
    machine.sim().faults().add(noDisks);
    DiskHealthResult result = scan();
    QCOMPARE(result.disks.size(), 1);
    QCOMPARE(diskText(result.disks.first().toMap()),
             QStringLiteral("Samsung SSD 980 PRO 1TB|932|Unknown|N/A|Unknown|Fixed hard disk media|SCSI|N/A||N/A|N/A|N/A|false"));
    // Neither: the lettered file-system drives stand in.
    machine.sim().hardware().setCimInstances(QStringLiteral("Win32_DiskDrive"), QJsonArray());
    result = scan();
    QCOMPARE(result.disks.size(), 1);
    QCOMPARE(diskText(result.disks.first().toMap()), QStringLiteral("C:|932|Unknown|N/A|Unknown|Unknown|FileSystem|N/A|C|N/A|N/A|N/A|false"));
    QCOMPARE(result.drives.size(), 1);
}

void TestDiskHealth::brokenStorageAnswers()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    // A disk that reports neither size, health, media, bus nor counters, and a drive whose used
    // space is no number.
    machine.sim().hardware().setPhysicalDisks(
        QJsonArray{QJsonObject{{QStringLiteral("FriendlyName"), QStringLiteral("Mystery")}, {QStringLiteral("DeviceId"), QStringLiteral("1")},
                               {QStringLiteral("Size"), QStringLiteral("big")}, {QStringLiteral("reliability"), QJsonValue()}}});
    machine.sim().hardware().setPsDrives(
        QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("C")}, {QStringLiteral("Used"), QStringLiteral("?")}, {QStringLiteral("Free"), 1}},
                   QJsonObject{{QStringLiteral("Name"), QStringLiteral("D")}, {QStringLiteral("Free"), 1073741824}}});
    const DiskHealthResult result = scan();
    QCOMPARE(result.disks.size(), 1);
    QCOMPARE(diskText(result.disks.first().toMap()), QStringLiteral("Mystery|N/A||N/A|Unknown|Unknown|Other|N/A||N/A|N/A|N/A|false"));
    // The unreadable drive is left out; a drive without used space counts it as 0.
    QCOMPARE(result.drives.size(), 1);
    QCOMPARE(driveText(result.drives.first().toMap()), QStringLiteral("D:|1.0|0.0|1.0|0"));
}

// A disk's name holds whatever its maker or owner gave it: a "|" shifts no field and a line break
// makes up no disk, in the script's lines and back.
void TestDiskHealth::namesReadBackExactly()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    QJsonArray disks = machine.sim().hardware().physicalDisks();
    QJsonObject first = disks.first().toObject();
    first.insert(QStringLiteral("FriendlyName"), QStringLiteral("Data | Backup 100%"));
    first.insert(QStringLiteral("BusType"), QStringLiteral("USB|Hub"));
    QJsonObject second = first;
    second.insert(QStringLiteral("FriendlyName"), QStringLiteral("Line one\r\nSamsung|2|Healthy"));
    second.insert(QStringLiteral("DeviceId"), QStringLiteral("1"));
    second.insert(QStringLiteral("partitions"), QJsonArray());
    machine.sim().hardware().setPhysicalDisks(QJsonArray{first, second});
    const DiskHealthResult result = scan();
    QCOMPARE(result.disks.size(), 2);
    QCOMPARE(diskText(result.disks.at(0).toMap()), QStringLiteral("Data | Backup 100%|932|Healthy|41|Good|SSD|USB|Hub|2|C|0|0|1873|false"));
    QCOMPARE(result.disks.at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Line one\r\nSamsung|2|Healthy"));
    QCOMPARE(result.disks.at(1).toMap().value(QStringLiteral("busType")).toString(), QStringLiteral("USB|Hub"));
    QCOMPARE(result.drives.size(), 1);
}

QTEST_GUILESS_MAIN(TestDiskHealth)
#include "tst_diskhealth.moc"
