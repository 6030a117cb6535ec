#include "features/core/ProcessRunner.h"
#include "platform/Registry.h"
#include "platform/Volumes.h"
#include "platform/Win32Error.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <sys/stat.h>

using namespace platform;
using sim::SimRestorePoints;

// System Restore on the simulated machine: volume names, Windows' rules for making a point, the
// scripts the stand-in answers, and a restore that takes effect at the restart.
class TestSimSystemRestore : public QObject
{
    Q_OBJECT

private slots:
    void volumeNames_data();
    void volumeNames();
    void creationRules();
    void protectionFollowsRegistryAndPolicy();
    void restoreTakesStateBackAtRestart();
    void unreadableCopyLeavesTheMachineAsItIs_data();
    void unreadableCopyLeavesTheMachineAsItIs();
    void listQuery_data();
    void listQuery();
    void quotesInLiterals();
};

namespace {

const QString kSystemRestore = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore");
const QString kPolicy = QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows NT\\SystemRestore");

long setMachineDword(const QString &key, const QString &name, quint32 value)
{
    registry().createKey(RegHive::LocalMachine, key, RegAccess::Write);
    return registry().setValue(RegHive::LocalMachine, key, name, RegValue::fromDword(value));
}

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace

void TestSimSystemRestore::volumeNames_data()
{
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<int>("bufferChars");
    QTest::addColumn<long>("error");
    QTest::newRow("system drive") << "C:\\" << 64 << win32::Success;
    QTest::newRow("letter case ignored") << "c:\\" << 64 << win32::Success;
    QTest::newRow("no trailing backslash") << "C:" << 64 << win32::InvalidName;
    QTest::newRow("no such drive") << "D:\\" << 64 << win32::FileNotFound;
    QTest::newRow("no room for the NUL") << "C:\\" << 49 << win32::FilenameExcedRange;
}

void TestSimSystemRestore::volumeNames()
{
    QFETCH(QString, mountPoint);
    QFETCH(int, bufferChars);
    QFETCH(long, error);
    TestMachine machine;
    QString name;
    QCOMPARE(volumes().volumeNameForMountPoint(mountPoint, bufferChars, &name), error);
    if (error == win32::Success) {
        QCOMPARE(name, machine.sim().simVolumes().volumeOfDrive(QLatin1Char('C')));
        QVERIFY(QRegularExpression(QStringLiteral("^\\\\\\\\\\?\\\\Volume\\{[0-9a-f-]{36}\\}\\\\$")).match(name).hasMatch());
    }
    machine.sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("volume"), QStringLiteral("GetVolumeNameForVolumeMountPoint"),
                                                          win32::NotReady, QStringLiteral("C:\\")));
    QCOMPARE(volumes().volumeNameForMountPoint(QStringLiteral("C:\\"), 64, &name), win32::NotReady);
}

void TestSimSystemRestore::creationRules()
{
    TestMachine machine;
    machine.setElevated(true);
    SimRestorePoints &points = machine.sim().restorePoints();
    int sequence = 0;
    QCOMPARE(points.create(QStringLiteral("first"), 12, 100, now(), &sequence), SimRestorePoints::Creation::Created);
    QCOMPARE(sequence, 1);
    // Windows' interval (1440 minutes without the value) holds off a second point…
    QCOMPARE(points.create(QStringLiteral("second"), 12, 100, now()), SimRestorePoints::Creation::SkippedRecent);
    QCOMPARE(points.create(QStringLiteral("a day later"), 12, 100, now().addSecs(1441 * 60)), SimRestorePoints::Creation::Created);
    // …as long as the value asks for one; 0 keeps no interval.
    QCOMPARE(setMachineDword(kSystemRestore, QStringLiteral("SystemRestorePointCreationFrequency"), 0), win32::Success);
    QCOMPARE(points.create(QStringLiteral("third"), 12, 100, now(), &sequence), SimRestorePoints::Creation::Created);
    QCOMPARE(sequence, 3);
    QCOMPARE(setMachineDword(kSystemRestore, QStringLiteral("SystemRestorePointCreationFrequency"), 10), win32::Success);
    QCOMPARE(points.create(QStringLiteral("fourth"), 12, 100, now().addSecs(1441 * 60 + 9 * 60)), SimRestorePoints::Creation::SkippedRecent);
    QCOMPARE(points.create(QStringLiteral("fourth"), 12, 100, now().addSecs(1441 * 60 + 11 * 60)), SimRestorePoints::Creation::Created);

    const QList<SimRestorePoints::Point> list = points.points();
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.first().description, QStringLiteral("first"));
    QCOMPARE(list.last().sequence, 4);
}

void TestSimSystemRestore::protectionFollowsRegistryAndPolicy()
{
    TestMachine machine;
    machine.setElevated(true);
    SimRestorePoints &points = machine.sim().restorePoints();
    QVERIFY(points.protectionOn(QLatin1Char('C')));
    points.addPoint(QStringLiteral("old"), now().addDays(-3));

    // Turning protection off deletes the drive's points, as Windows does.
    QCOMPARE(points.disableProtection(QLatin1Char('C')), win32::Success);
    QVERIFY(!points.protectionOn(QLatin1Char('C')));
    QVERIFY(points.points().isEmpty());
    QCOMPARE(points.create(QStringLiteral("x"), 12, 100, now()), SimRestorePoints::Creation::ProtectionOff);

    machine.setElevated(false);
    QCOMPARE(points.enableProtection(QLatin1Char('C')), win32::AccessDenied);
    machine.setElevated(true);
    QCOMPARE(points.enableProtection(QLatin1Char('C')), win32::Success);
    QVERIFY(points.protectionOn(QLatin1Char('C')));

    QCOMPARE(setMachineDword(kPolicy, QStringLiteral("DisableSR"), 1), win32::Success);
    QVERIFY(!points.protectionOn(QLatin1Char('C')));
    QCOMPARE(points.create(QStringLiteral("x"), 12, 100, now()), SimRestorePoints::Creation::ProtectionOff);
    QCOMPARE(points.enableProtection(QLatin1Char('C')), win32::ServiceDisabled);
}

void TestSimSystemRestore::restoreTakesStateBackAtRestart()
{
    TestMachine machine;
    machine.setElevated(true);
    const QString key = QStringLiteral("SOFTWARE\\Pacefire Test");
    QCOMPARE(setMachineDword(key, QStringLiteral("v"), 1), win32::Success);
    const int sequence = machine.sim().restorePoints().addPoint(QStringLiteral("before"), now());
    QCOMPARE(setMachineDword(key, QStringLiteral("v"), 2), win32::Success);

    QVERIFY(!machine.sim().restorePoints().requestRestore(sequence + 1));
    QVERIFY(machine.sim().restorePoints().requestRestore(sequence));
    RegValue value;
    QCOMPARE(registry().queryValue(RegHive::LocalMachine, key, QStringLiteral("v"), &value), win32::Success);
    QCOMPARE(value.toDword(), 2u); // nothing happens before the restart

    QCOMPARE(machine.sim().restart(), sequence);
    QCOMPARE(registry().queryValue(RegHive::LocalMachine, key, QStringLiteral("v"), &value), win32::Success);
    QCOMPARE(value.toDword(), 1u);
    QVERIFY(!machine.sim().restorePoints().pendingRestore());
    QCOMPARE(machine.sim().restart(), 0);
}

void TestSimSystemRestore::unreadableCopyLeavesTheMachineAsItIs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << QStringLiteral("pipe");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

// A point whose copy of the registry is no file to read (another program put a pipe or a folder
// in its place) restores what it can and leaves the registry as it stands, never emptied.
void TestSimSystemRestore::unreadableCopyLeavesTheMachineAsItIs()
{
    QFETCH(QString, kind);
    TestMachine machine;
    machine.setElevated(true);
    const QString key = QStringLiteral("SOFTWARE\\Pacefire Test");
    QCOMPARE(setMachineDword(key, QStringLiteral("v"), 1), win32::Success);
    const int sequence = machine.sim().restorePoints().addPoint(QStringLiteral("before"), now());
    QCOMPARE(setMachineDword(key, QStringLiteral("v"), 2), win32::Success);
    const QString copy = machine.root() + QStringLiteral("/restorepoints/%1/registry.json").arg(sequence);
    QVERIFY(QFile::remove(copy));
    if (kind == QLatin1String("pipe"))
        QVERIFY(::mkfifo(QFile::encodeName(copy).constData(), 0600) == 0);
    else
        QVERIFY(QDir().mkpath(copy));

    QVERIFY(machine.sim().restorePoints().requestRestore(sequence));
    QCOMPARE(machine.sim().restart(), sequence);
    RegValue value;
    QCOMPARE(registry().queryValue(RegHive::LocalMachine, key, QStringLiteral("v"), &value), win32::Success);
    QCOMPARE(value.toDword(), 2u);
}

void TestSimSystemRestore::listQuery_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("elevated");
    QTest::newRow("none") << 0 << true;
    QTest::newRow("one: an object") << 1 << true;
    QTest::newRow("two: an array") << 2 << true;
    QTest::newRow("not elevated: nothing") << 2 << false;
}

void TestSimSystemRestore::listQuery()
{
    QFETCH(int, points);
    QFETCH(bool, elevated);
    TestMachine machine;
    const QDateTime created(QDate(2024, 5, 1), QTime(10, 20, 30, 500), Qt::UTC);
    for (int i = 0; i < points; ++i)
        machine.sim().restorePoints().addPoint(QStringLiteral("it's <%1>").arg(i), created.addSecs(i));
    machine.setSessionElevated(elevated);

    const PowerShellResult run = runPowerShellBlocking(
        QStringLiteral("Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Select-Object SequenceNumber, Description, "
                       "@{n='CreationTime';e={[Management.ManagementDateTimeConverter]::ToDateTime($_.CreationTime).ToUniversalTime()"
                       ".ToString('s')}} | ConvertTo-Json -Compress"),
        15000, nullptr);
    QCOMPARE(run.exitCode, 0);
    if (points == 0 || !elevated) {
        QCOMPARE(run.output, QString());
        return;
    }
    // ConvertTo-Json escapes the apostrophe and the angle brackets.
    QVERIFY(run.output.contains(QLatin1String("it\\u0027s \\u003c0\\u003e")));
    const QJsonDocument document = QJsonDocument::fromJson(run.output.toUtf8());
    QCOMPARE(document.isArray(), points > 1);
    const QJsonObject first = document.isArray() ? document.array().first().toObject() : document.object();
    QCOMPARE(first.keys().size(), 3);
    QCOMPARE(first.value(QStringLiteral("SequenceNumber")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("Description")).toString(), QStringLiteral("it's <0>"));
    QCOMPARE(first.value(QStringLiteral("CreationTime")).toString(), QStringLiteral("2024-05-01T10:20:30"));
}

void TestSimSystemRestore::quotesInLiterals()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    const QString script = QStringLiteral("Checkpoint-Computer -Description '%1' -RestorePointType MODIFY_SETTINGS -ErrorAction Stop "
                                          "-WarningAction SilentlyContinue; Write-Output 'done'");
    // Every quote character doubled stands for itself…
    const QString description = QStringLiteral("a'b\u2018c\u2019d\u201Ae\u201Bf; Write-Output 'x'");
    PowerShellResult run = runPowerShellBlocking(script.arg(escapePowerShellSingleQuoted(description)), 15000, nullptr);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, QStringLiteral("done"));
    QCOMPARE(machine.sim().restorePoints().points().value(0).description, description);

    // …while a single one ends the string, and what follows is script text of its own.
    QVERIFY(registry().setValue(RegHive::LocalMachine, kSystemRestore, QStringLiteral("SystemRestorePointCreationFrequency"),
                                RegValue::fromDword(0))
            == win32::Success);
    for (const QChar quote : {QChar(0x27), QChar(0x2018), QChar(0x2019), QChar(0x201A), QChar(0x201B)}) {
        run = runPowerShellBlocking(script.arg(QStringLiteral("x%1; Write-Output 'injected").arg(quote)), 15000, nullptr);
        QVERIFY(!run.output.contains(QLatin1String("injected")));
        QCOMPARE(machine.sim().restorePoints().points().size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestSimSystemRestore)
#include "tst_simsystemrestore.moc"
