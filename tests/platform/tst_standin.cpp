#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/WindowsProgram.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace platform;

// The Windows programs on the simulated machine are started for real with QProcess; the
// stand-in answers for them on the same machine.
class TestStandin : public QObject
{
    Q_OBJECT

private slots:
    void cannedAnswer_data();
    void cannedAnswer();
    void faultOverridesEverything();
    void unknownCommandFails();
    void schtasksQueryAndChange();
    void rawCommandLines();
    void systemPrograms_data();
    void systemPrograms();
    void systemProgramsNeedAnAdministrator_data();
    void systemProgramsNeedAnAdministrator();
    void cmdStartsWhatItFinds();
    void cmdletsOfTweaks();
};

namespace {
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run finish(QProcess &process)
{
    Run r;
    if (!process.waitForFinished(kPatienceMs))
        return r;
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

Run run(const QString &windowsProgram, const QStringList &arguments)
{
    QProcess process;
    process.start(WinPath::toLocal(windowsProgram), arguments);
    return finish(process);
}

// Started as the program starts Windows programs: with this process's elevation.
Run runAsChild(const QString &windowsProgram, const QStringList &arguments, const QString &nativeArguments = QString())
{
    QProcess process;
    WindowsProgram::setUp(process, windowsProgram, arguments, nativeArguments);
    process.start();
    return finish(process);
}

const QString kPowerShell = QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
const QString kCmd = QStringLiteral("C:\\Windows\\System32\\cmd.exe");
const QString kSchtasks = QStringLiteral("C:\\Windows\\System32\\schtasks.exe");
} // namespace

void TestStandin::cannedAnswer_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("oem");
    QTest::addColumn<QByteArray>("expected");
    // "Zażółć" in UTF-8, in code page 852 (Polish console) and in code page 437 (English console,
    // where the Polish letters it lacks become "?").
    QTest::newRow("utf-8") << "pl-PL" << false << QByteArray("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87");
    QTest::newRow("oem 852") << "pl-PL" << true << QByteArray("Za\xbe\xa2\x88\x86");
    QTest::newRow("oem 437") << "en-US" << true << QByteArray("Za?\xa2??");
}

void TestStandin::cannedAnswer()
{
    QFETCH(QString, locale);
    QFETCH(bool, oem);
    QFETCH(QByteArray, expected);
    sim::SimMachine::Options options;
    options.locale = locale;
    TestMachine machine(options);
    QVERIFY(machine.isValid());
    sim::CommandResponse response;
    response.program = QStringLiteral("cmd.exe");
    response.match = QStringLiteral("^echo ");
    response.exitCode = 3;
    response.output = QStringLiteral("Zażółć");
    response.oem = oem;
    machine.sim().commands().add(response);

    const Run r = run(kCmd, {QStringLiteral("/c"), QStringLiteral("echo"), QStringLiteral("x")});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, expected);
}

void TestStandin::faultOverridesEverything()
{
    TestMachine machine;
    sim::CommandResponse response;
    response.program = QStringLiteral("powershell.exe");
    response.match = QStringLiteral("Get-Thing");
    response.output = QStringLiteral("thing");
    machine.sim().commands().add(response);
    sim::Fault fault;
    fault.facility = QStringLiteral("process");
    fault.op = QStringLiteral("powershell.exe");
    fault.exitCode = 5;
    fault.errorOutput = QStringLiteral("Access is denied.");
    fault.times = 1;
    machine.sim().faults().add(fault);

    const QStringList args{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
                           QStringLiteral("Get-Thing")};
    Run r = run(kPowerShell, args);
    QCOMPARE(r.exitCode, 5);
    QCOMPARE(r.err, QByteArray("Access is denied."));
    r = run(kPowerShell, args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("thing"));

    // The host keeps eight bits of an exit status; a failure must not arrive as success.
    fault.exitCode = 0x100;
    machine.sim().faults().add(fault);
    QCOMPARE(run(kPowerShell, args).exitCode, 255);
}

void TestStandin::unknownCommandFails()
{
    TestMachine machine;
    const Run r = run(QStringLiteral("C:\\Windows\\System32\\schtasks.exe"), {QStringLiteral("/frobnicate")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("does not know"));
}

void TestStandin::schtasksQueryAndChange()
{
    TestMachine machine;
    const QString task = QStringLiteral("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag");
    const QStringList query{QStringLiteral("/query"), QStringLiteral("/tn"), task, QStringLiteral("/xml")};
    Run r = runAsChild(kSchtasks, query);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("<URI>\\Microsoft\\Windows\\Defrag\\ScheduledDefrag</URI>"));
    // An enabled task's definition has no <Enabled> element: Windows leaves out default settings.
    QVERIFY(!r.out.contains("<Enabled>"));

    const QStringList disable{QStringLiteral("/change"), QStringLiteral("/tn"), task, QStringLiteral("/disable")};
    machine.setElevated(false);
    r = runAsChild(kSchtasks, disable);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("ERROR: Access is denied.\r\n"));
    machine.setElevated(true);
    r = runAsChild(kSchtasks, disable);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith("SUCCESS: The parameters of scheduled task"));
    r = runAsChild(kSchtasks, query);
    const qsizetype settings = r.out.indexOf("<Settings>");
    const qsizetype enabled = r.out.indexOf("    <Enabled>false</Enabled>\r\n");
    QVERIFY(settings >= 0 && enabled > settings && enabled < r.out.indexOf("</Settings>"));

    r = runAsChild(kSchtasks, {QStringLiteral("/query"), QStringLiteral("/tn"), QStringLiteral("\\Nope"), QStringLiteral("/xml")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("ERROR: The system cannot find the file specified.\r\n"));

    // A scheduler whose store cannot be read says so, for a query and a change alike, never that
    // the task is not there.
    QFile tasks(machine.root() + QStringLiteral("/tasks.json"));
    QVERIFY(tasks.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tasks.write("{\"tasks\": ");
    tasks.close();
    for (const QStringList &arguments : {query, disable}) {
        r = runAsChild(kSchtasks, arguments);
        QCOMPARE(r.exitCode, 1);
        // (After the stand-in's own warning of the damaged file.)
        QVERIFY2(r.err.endsWith("\nERROR: The task image is corrupt or has been tampered with.\r\n"), r.err.constData());
    }
}

void TestStandin::rawCommandLines()
{
    TestMachine machine;
    sim::CommandResponse response;
    response.program = QStringLiteral("cmd.exe");
    response.match = QStringLiteral("^echo \"a b\" c$");
    response.output = QStringLiteral("seen");
    machine.sim().commands().add(response);
    // cmd.exe /s takes away the outer quotes only.
    Run r = runAsChild(kCmd, {}, QStringLiteral("/d /s /c \"echo \"a b\" c\""));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("seen"));

    // Other programs get their arguments split as Windows splits a command line.
    r = runAsChild(kSchtasks, {}, QStringLiteral("/query /tn \"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag\" /xml"));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("<Task "));
}

namespace {

// What a Windows exit code arrives as: the host keeps its low eight bits only.
int hostExitStatus(int windowsExitCode)
{
    return windowsExitCode & 0xff;
}

// A command as the tweak engine runs it: cmd.exe /d /s /c and the command in quotes.
Run runThroughCmd(const QString &command)
{
    return runAsChild(kCmd, {}, QStringLiteral("/d /s /c \"%1\"").arg(command));
}

// The bytes of a value, in hexadecimal; empty when it cannot be read.
QByteArray valueHex(RegHive hive, const QString &key, const QString &name)
{
    RegValue value;
    if (registry().queryValue(hive, key, name, &value) != 0)
        return QByteArray();
    return value.data.toHex();
}

const QString kBootLoader = QStringLiteral("BCD00000000\\Objects\\{1d4c4b5e-6f3a-11ee-9c2b-8c8caa1f0a11}\\Elements\\");
const QString kBootManager = QStringLiteral("BCD00000000\\Objects\\{9dea862c-5cdd-4e70-acc1-f32b344d4795}\\Elements\\");
const QString kFileSystem = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\FileSystem");
const QString kChannels = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WINEVT\\Channels\\");
const QString kReserveManager = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ReserveManager");

} // namespace

void TestStandin::systemPrograms_data()
{
    // The commands and undo commands of the tweak catalogue as cmd.exe gets them, what they
    // answer, and the value of the machine they leave behind (a key, a value name and its bytes).
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("reserved storage off") << "\"C:\\Windows\\System32\\DISM.exe\" /Online /Set-ReservedStorageState /State:Disabled" << 0
                                          << "Image Version: 10.0.22631.2861\r\n\r\nThe operation completed successfully.\r\n"
                                          << kReserveManager << "ShippedWithReserves" << QByteArray("00000000");
    QTest::newRow("reserved storage on") << "DISM.exe /Online /Set-ReservedStorageState /State:Enabled" << 0
                                         << "The operation completed successfully." << kReserveManager << "ShippedWithReserves"
                                         << QByteArray("01000000");
    QTest::newRow("reserved storage read") << "dism /online /get-reservedstoragestate" << 0 << "Reserved storage is enabled." << QString()
                                           << QString() << QByteArray();
    QTest::newRow("boot menu legacy") << "\"C:\\Windows\\System32\\bcdedit.exe\" /set {current} bootmenupolicy Legacy" << 0
                                      << "The operation completed successfully.\r\n" << kBootLoader + "250000c2" << "Element"
                                      << QByteArray("0000000000000000");
    QTest::newRow("boot menu standard") << "bcdedit.exe /set {default} bootmenupolicy Standard" << 0
                                        << "The operation completed successfully." << kBootLoader + "250000c2" << "Element"
                                        << QByteArray("0100000000000000");
    QTest::newRow("boot menu time-out") << "\"C:\\Windows\\System32\\bcdedit.exe\" /timeout 10" << 0
                                        << "The operation completed successfully." << kBootManager + "25000004" << "Element"
                                        << QByteArray("0a00000000000000");
    QTest::newRow("boot menu word unknown") << "bcdedit.exe /set {current} bootmenupolicy Fancy" << 1 << "The integer data is not valid"
                                            << kBootLoader + "250000c2" << "Element" << QByteArray("0100000000000000");
    QTest::newRow("boot menu value deleted") << "bcdedit /deletevalue bootmenupolicy" << 0 << "The operation completed successfully."
                                             << kBootLoader + "250000c2" << "Element" << QByteArray();
    QTest::newRow("no boot object") << "bcdedit.exe /set {00000000-0000-0000-0000-000000000001} bootmenupolicy Legacy" << 1
                                    << "The parameter is incorrect." << QString() << QString() << QByteArray();
    QTest::newRow("last access off") << "\"C:\\Windows\\System32\\fsutil.exe\" behavior set disablelastaccess 1" << 0
                                     << "DisableLastAccess = 1  (User Managed, Disabled)\r\n" << kFileSystem << "NtfsDisableLastAccessUpdate"
                                     << QByteArray("01000080");
    QTest::newRow("last access by the system") << "fsutil.exe behavior set disablelastaccess 2" << 0
                                               << "DisableLastAccess = 2  (System Managed, Enabled)" << kFileSystem
                                               << "NtfsDisableLastAccessUpdate" << QByteArray("02000080");
    QTest::newRow("last access read") << "fsutil behavior query DisableLastAccess" << 0 << "DisableLastAccess = 2  (System Managed, Enabled)"
                                      << QString() << QString() << QByteArray();
    QTest::newRow("short names off") << "\"C:\\Windows\\System32\\fsutil.exe\" behavior set disable8dot3 1" << 0
                                     << "Successfully disabled 8dot3name generation on all volumes\r\n" << kFileSystem
                                     << "NtfsDisable8dot3NameCreation" << QByteArray("01000000");
    QTest::newRow("short names per volume") << "fsutil.exe behavior set disable8dot3 2" << 0 << "Successfully set 8dot3name behavior."
                                            << kFileSystem << "NtfsDisable8dot3NameCreation" << QByteArray("02000000");
    QTest::newRow("channel off") << "\"C:\\Windows\\System32\\wevtutil.exe\" sl Microsoft-Windows-SleepStudy/Diagnostic /e:false" << 0
                                 << QString() << kChannels + "Microsoft-Windows-SleepStudy/Diagnostic" << "Enabled" << QByteArray("00000000");
    QTest::newRow("channel on") << "wevtutil.exe sl Microsoft-Windows-Kernel-Processor-Power/Diagnostic /enabled:true" << 0 << QString()
                                << kChannels + "Microsoft-Windows-Kernel-Processor-Power/Diagnostic" << "Enabled" << QByteArray("01000000");
    QTest::newRow("channel read") << "wevtutil gl Microsoft-Windows-UserModePowerService/Diagnostic" << 0
                                  << "name: Microsoft-Windows-UserModePowerService/Diagnostic\r\nenabled: true\r\n" << QString() << QString()
                                  << QByteArray();
    QTest::newRow("no such channel") << "wevtutil.exe sl Microsoft-Windows-Nothing/Diagnostic /e:false" << 15007
                                     << "Failed to read configuration for log Microsoft-Windows-Nothing/Diagnostic. The specified channel could not be found.\r\n"
                                     << QString() << QString() << QByteArray();
    QTest::newRow("time service") << "\"C:\\Windows\\System32\\w32tm.exe\" /config /update" << 0 << "The command completed successfully.\r\n"
                                  << QString() << QString() << QByteArray();
    QTest::newRow("performance counters") << "\"C:\\Windows\\System32\\lodctr.exe\" /R" << 0
                                          << "Info: Successfully rebuilt performance counter setting from system backup store"
                                          << QString() << QString() << QByteArray();
    QTest::newRow("performance classes") << "\"C:\\Windows\\System32\\wbem\\winmgmt.exe\" /resyncperf" << 0 << QString() << QString()
                                         << QString() << QByteArray();
    // Found where cmd.exe looks for a bare name: System32\Wbem is on the search path.
    QTest::newRow("performance classes by name") << "winmgmt /resyncperf" << 0 << QString() << QString() << QString() << QByteArray();
}

void TestStandin::systemPrograms()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, answer);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, bytes);
    TestMachine machine;
    machine.setElevated(true);
    const Run r = runThroughCmd(command);
    QCOMPARE(r.exitCode, hostExitStatus(exitCode));
    QVERIFY2(QString::fromUtf8(exitCode == 0 ? r.out : r.err).contains(answer), r.out + r.err);
    if (exitCode == 0 && answer.isEmpty())
        QCOMPARE(r.out + r.err, QByteArray());
    if (!key.isEmpty())
        QCOMPARE(valueHex(RegHive::LocalMachine, key, value), bytes);
}

void TestStandin::systemProgramsNeedAnAdministrator_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("answer");
    QTest::newRow("bcdedit") << "bcdedit.exe /timeout 10" << 1 << "The boot configuration data store could not be opened.\r\nAccess is denied.\r\n";
    QTest::newRow("fsutil") << "fsutil.exe behavior set disable8dot3 1" << 1 << "The FSUTIL utility requires that you have administrative privileges.";
    QTest::newRow("DISM") << "DISM.exe /Online /Set-ReservedStorageState /State:Enabled" << 740 << "Elevated permissions are required to run DISM.";
    QTest::newRow("wevtutil") << "wevtutil.exe sl Microsoft-Windows-SleepStudy/Diagnostic /e:false" << 5
                              << "Failed to save configuration or activate log Microsoft-Windows-SleepStudy/Diagnostic. Access is denied.";
    QTest::newRow("w32tm") << "w32tm.exe /config /update" << int(0x80070005u) << "Access is denied. (0x80070005)";
    QTest::newRow("lodctr") << "lodctr.exe /R" << 5 << "error code is 5";
}

void TestStandin::systemProgramsNeedAnAdministrator()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, answer);
    TestMachine machine;
    machine.setElevated(false);
    const QByteArray before = machine.sim().simRegistry().serialised();
    const Run r = runThroughCmd(command);
    QCOMPARE(r.exitCode, hostExitStatus(exitCode));
    QVERIFY2(QString::fromUtf8(r.out + r.err).contains(answer), r.out + r.err);
    QCOMPARE(machine.sim().simRegistry().serialised(), before);
}

void TestStandin::cmdStartsWhatItFinds()
{
    TestMachine machine;
    machine.setElevated(true);
    // A program the machine lacks, named by path or as an .exe.
    Run r = runThroughCmd(QStringLiteral("\"C:\\Windows\\System32\\reagentc.exe\" /info"));
    QCOMPARE(r.exitCode, hostExitStatus(9009));
    QCOMPARE(r.err, QByteArray("'C:\\Windows\\System32\\reagentc.exe' is not recognized as an internal or external command,\r\n"
                               "operable program or batch file.\r\n"));
    // cmd.exe's own commands and its syntax are not simulated.
    r = runThroughCmd(QStringLiteral("echo hello"));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("does not know"));
    r = runThroughCmd(QStringLiteral("bcdedit.exe /timeout 10 > nul"));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("does not know"));

    // The program started answers as itself: its faults and canned answers hold.
    sim::Fault fault;
    fault.facility = QStringLiteral("process");
    fault.op = QStringLiteral("bcdedit.exe");
    fault.exitCode = 3;
    fault.errorOutput = QStringLiteral("broken");
    fault.times = 1;
    machine.sim().faults().add(fault);
    r = runThroughCmd(QStringLiteral("bcdedit.exe /timeout 10"));
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, QByteArray("broken"));

    // The Fault Tolerant Heap forgets the programs it watches.
    const QString state = QStringLiteral("SOFTWARE\\Microsoft\\FTH\\State");
    QCOMPARE(registry().setValue(RegHive::LocalMachine, state, QStringLiteral("C:\\Games\\crashy.exe"), RegValue::fromDword(1)), 0L);
    r = runThroughCmd(QStringLiteral("\"C:\\Windows\\System32\\rundll32.exe\" fthsvc.dll,FthSysprepSpecialize"));
    QCOMPARE(r.exitCode, 0);
    QList<RegValueEntry> values;
    QCOMPARE(registry().enumValues(RegHive::LocalMachine, state, &values), 0L);
    QVERIFY(values.isEmpty());
}

void TestStandin::cmdletsOfTweaks()
{
    TestMachine machine;
    const auto powershell = [](const QString &script) {
        return runAsChild(kPowerShell, {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"), script});
    };
    const QString cache = machine.local(QStringLiteral(
        "C:\\Windows\\ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache"));
    QVERIFY(QDir().mkpath(cache + QStringLiteral("/part")));
    QFile piece(cache + QStringLiteral("/part/piece.bin"));
    QVERIFY(piece.open(QIODevice::WriteOnly));
    piece.close();

    machine.setElevated(false);
    Run r = powershell(QStringLiteral("Disable-WindowsErrorReporting | Out-Null"));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("Access is denied."));
    r = powershell(QStringLiteral("Delete-DeliveryOptimizationCache -Force -ErrorAction SilentlyContinue"));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(QFile::exists(piece.fileName()));

    machine.setElevated(true);
    r = powershell(QStringLiteral("Disable-WindowsErrorReporting | Out-Null"));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(powershell(QStringLiteral("Disable-WindowsErrorReporting")).out, QByteArray("True\r\n"));
    r = powershell(QStringLiteral("Delete-DeliveryOptimizationCache -Force -ErrorAction SilentlyContinue"));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(QDir(cache).exists());
    QVERIFY(QDir(cache).isEmpty());
}

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
