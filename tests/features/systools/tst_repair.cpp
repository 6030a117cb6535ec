#include "features/core/AppPaths.h"
#include "features/core/ProcessRunner.h"
#include "features/systools/RepairActions.h"
#include "features/systools/RepairSession.h"
#include "features/systools/SystemRepair.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/sim/SimFaults.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace platform;

// The system repair and the repair actions: their result rows, one repair at a time, the backup
// folder of the registry policies, and their scripts acted out by the machine's tools, whose exit
// codes decide the outcome.
class TestRepair : public QObject
{
    Q_OBJECT

private slots:
    void repairRows_data();
    void repairRows();
    void actionRows_data();
    void actionRows();
    void oneRepairAtATime();
    void backupFolderIsUnique();
    void systemRepairOnMachine_data();
    void systemRepairOnMachine();
    void timeoutShowsUnfinishedStep();
    void actionsOnMachine_data();
    void actionsOnMachine();
    void registryPoliciesWithApostrophePath();
};

namespace {

QString rowsText(const QVariantList &rows)
{
    QStringList lines;
    for (const QVariant &r : rows) {
        const QVariantMap row = r.toMap();
        QString line = QStringLiteral("%1 | %2 | %3")
                           .arg(row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("status")).toString(),
                                row.value(QStringLiteral("message")).toString());
        if (row.contains(QStringLiteral("backup")))
            line += QStringLiteral(" | backup");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

const QString kPolicies = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\");

} // namespace

void TestRepair::repairRows_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three steps")
        << "START|Obraz Windows (DISM)\nRESULT|Obraz Windows (DISM)|ok|Kod zakończenia: 0\nSTART|Pliki systemowe (SFC)\n"
           "RESULT|Pliki systemowe (SFC)|warning|Kod zakończenia: 1\nSTART|System plików (CHKDSK)\nRESULT|System plików (CHKDSK)|ok|Kod zakończenia: 0"
        << ""
        << "Obraz Windows (DISM) | ok | Kod zakończenia: 0\nPliki systemowe (SFC) | warning | Kod zakończenia: 1\n"
           "System plików (CHKDSK) | ok | Kod zakończenia: 0";
    QTest::newRow("extra fields stay in the message") << "RESULT|X|warning|a|b" << "" << "X | warning | a|b";
    QTest::newRow("three fields dropped") << "RESULT|X|ok" << "" << "Narzędzia naprawcze Windows | error | Nie udało się zakończyć skanowania. Uruchom aplikację jako administrator.";
    QTest::newRow("leading blanks accepted, lower case not") << "   RESULT|X|ok|m\r\nresult|Y|ok|m" << "" << "X | ok | m";
    QTest::newRow("empty output, error text") << "" << "  Access is denied.  " << "Narzędzia naprawcze Windows | error | Access is denied.";
    // What the script prints is kept as a page can show it, however long the line.
    QTest::newRow("long message cut to 300") << "RESULT|X|warning|" + QString(5000, QLatin1Char('m')) << ""
                                             << "X | warning | " + QString(300, QLatin1Char('m'));
    QTest::newRow("long name cut to 600") << "RESULT|" + QString(100000, QLatin1Char('n')) + "|ok|m" << ""
                                          << QString(600, QLatin1Char('n')) + " | ok | m";
    QTest::newRow("long error cut to 300") << "" << QString(500, QLatin1Char('e')) << "Narzędzia naprawcze Windows | error | " + QString(300, QLatin1Char('e'));
    // Killed at the time-out while SFC ran: the finished step and the unfinished one, marked.
    QTest::newRow("time-out during a step")
        << "START|Obraz Windows (DISM)\nRESULT|Obraz Windows (DISM)|ok|Kod zakończenia: 0\nSTART|Pliki systemowe (SFC)" << "Process crashed"
        << "Obraz Windows (DISM) | ok | Kod zakończenia: 0\nPliki systemowe (SFC) | warning | timeout";
    QTest::newRow("time-out during the first step") << "START|Obraz Windows (DISM)" << "" << "Obraz Windows (DISM) | warning | timeout";
}

void TestRepair::repairRows()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QString, expected);
    QCOMPARE(rowsText(parseSystemRepairOutput(output, error)), expected);
}

void TestRepair::actionRows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ok") << "network" << "" << "" << "Sieć i DNS | ok | Operacja została zakończona.";
    QTest::newRow("blanks only are ok") << "search" << " \r\n \n" << "" << "Wyszukiwanie Windows | ok | Operacja została zakończona.";
    QTest::newRow("error text") << "spooler" << "Start-Service : failed" << "" << "Bufor drukowania | warning | Start-Service : failed";
    QTest::newRow("400 characters cut to 300") << "update" << QString(400, QLatin1Char('x')) << "" << "Windows Update | warning | " + QString(300, QLatin1Char('x'));
    QTest::newRow("backup on ok") << "registryDefaults" << "" << "C:\\b" << "Podstawowe zasady rejestru | ok | Operacja została zakończona. | backup";
    QTest::newRow("no backup on warning") << "registryDefaults" << "reg export failed: System" << "C:\\b"
                                          << "Podstawowe zasady rejestru | warning | reg export failed: System";
}

void TestRepair::actionRows()
{
    QFETCH(QString, action);
    QFETCH(QString, error);
    QFETCH(QString, backup);
    QFETCH(QString, expected);
    QCOMPARE(rowsText({repairActionRow(action, error, backup)}), expected);
}

void TestRepair::oneRepairAtATime()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    const QDateTime now = QDateTime::currentDateTime();
    RepairSession session;
    // Without elevation: the full repair is counted and asks for rights; nothing else changes.
    RepairSession::Start start = session.startSystemRepair(true, false);
    QVERIFY(start.trackEvent && start.adminRequired && !start.started);
    start = session.startSystemRepair(false, false);
    QVERIFY(!start.trackEvent && start.adminRequired);
    QVERIFY(session.startRepairAction(QStringLiteral("nonsense"), false, appDataDir(), now).adminRequired);

    start = session.startSystemRepair(false, true);
    QVERIFY(start.started && !start.trackEvent);
    QCOMPARE(start.timeoutMs, 1800000);
    QVERIFY(start.script.contains(QLatin1String("/CheckHealth")) && start.script.contains(QLatin1String("/verifyonly")));
    QVERIFY(session.isRunning());
    // While it runs, neither kind starts; a full repair is still counted.
    start = session.startSystemRepair(true, true);
    QVERIFY(start.trackEvent && !start.started && !start.adminRequired);
    QVERIFY(!session.startRepairAction(QStringLiteral("network"), true, appDataDir(), now).started);
    session.finishSystemRepair(QStringLiteral("RESULT|A|ok|Kod zakończenia: 0"), QString());
    QVERIFY(!session.isRunning());

    // Actions put their rows in front, newest first; unknown names and other letter cases do nothing.
    QVERIFY(!session.startRepairAction(QStringLiteral("Network"), true, appDataDir(), now).started);
    start = session.startRepairAction(QStringLiteral("network"), true, appDataDir(), now);
    QVERIFY(start.started);
    QCOMPARE(start.timeoutMs, 180000);
    session.finishRepairAction(QString());
    QVERIFY(session.startRepairAction(QStringLiteral("search"), true, appDataDir(), now).started);
    session.finishRepairAction(QStringLiteral("Start-Service : nope"));
    QCOMPARE(rowsText(session.results()), QStringLiteral("Wyszukiwanie Windows | warning | Start-Service : nope\n"
                                                         "Sieć i DNS | ok | Operacja została zakończona.\nA | ok | Kod zakończenia: 0"));
    // A new system repair clears them.
    QVERIFY(session.startSystemRepair(true, true).started);
    QVERIFY(session.results().isEmpty());
}

void TestRepair::backupFolderIsUnique()
{
    QTemporaryDir dir;
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 30, 5));
    const QString first = createRepairBackupFolder(dir.path(), now);
    const QString second = createRepairBackupFolder(dir.path(), now);
    QCOMPARE(QDir::fromNativeSeparators(first), dir.path() + QStringLiteral("/repair-backup/20250301-123005"));
    QCOMPARE(QDir::fromNativeSeparators(second), dir.path() + QStringLiteral("/repair-backup/20250301-123005-2"));
    QVERIFY(QDir(first).exists() && QDir(second).exists());
    // Two repairs in the same second through the session get two folders too.
    TestMachine machine;
    QVERIFY(machine.isValid());
    RepairSession session;
    const RepairSession::Start a = session.startRepairAction(QStringLiteral("registryDefaults"), true, dir.path(), now);
    session.finishRepairAction(QString());
    const RepairSession::Start b = session.startRepairAction(QStringLiteral("registryDefaults"), true, dir.path(), now);
    session.finishRepairAction(QString());
    QVERIFY(a.started && b.started);
    QVERIFY(a.script != b.script);
    const QVariantList rows = session.results();
    QVERIFY(rows[0].toMap().value(QStringLiteral("backup")) != rows[1].toMap().value(QStringLiteral("backup")));
    // A folder that cannot be made stops the action before anything runs.
    QFile blocker(dir.path() + QStringLiteral("/blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const RepairSession::Start c = session.startRepairAction(QStringLiteral("registryDefaults"), true, blocker.fileName(), now);
    QVERIFY(!c.started && c.resultsChanged);
    QCOMPARE(session.results().first().toMap().value(QStringLiteral("status")).toString(), QStringLiteral("warning"));
}

void TestRepair::systemRepairOnMachine_data()
{
    QTest::addColumn<bool>("applyRepairs");
    QTest::addColumn<QString>("failingTool");
    QTest::addColumn<QString>("expected");
    QTest::newRow("check, all well") << false << ""
                                     << "Obraz Windows (DISM) | ok | Kod zakończenia: 0\nPliki systemowe (SFC) | ok | Kod zakończenia: 0\n"
                                        "System plików (CHKDSK) | ok | Kod zakończenia: 0";
    QTest::newRow("full repair, SFC fails by exit code") << true << "sfc.exe"
                                                         << "Obraz Windows (DISM) | ok | Kod zakończenia: 0\nPliki systemowe (SFC) | warning | Kod zakończenia: 1\n"
                                                            "System plików (CHKDSK) | ok | Kod zakończenia: 0";
    QTest::newRow("DISM fails, the later steps still run") << false << "dism.exe"
                                                           << "Obraz Windows (DISM) | warning | Kod zakończenia: 87\nPliki systemowe (SFC) | ok | Kod zakończenia: 0\n"
                                                              "System plików (CHKDSK) | ok | Kod zakończenia: 0";
}

void TestRepair::systemRepairOnMachine()
{
    QFETCH(bool, applyRepairs);
    QFETCH(QString, failingTool);
    QFETCH(QString, expected);
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    if (!failingTool.isEmpty()) {
        machine.sim().faults().add(sim::Fault::programExit(failingTool, applyRepairs ? QStringLiteral("/scannow") : QStringLiteral("/Online"),
                                                 failingTool == QLatin1String("sfc.exe") ? 1 : 87));
    }
    const PowerShellResult result = runPowerShellBlocking(systemRepairScript(applyRepairs), 60000, nullptr);
    QVERIFY2(result.normalExit, qPrintable(result.errorOutput));
    QCOMPARE(rowsText(parseSystemRepairOutput(result.output, result.errorOutput)), expected);
}

void TestRepair::timeoutShowsUnfinishedStep()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    sim::CommandResponse hang;
    hang.program = QStringLiteral("sfc.exe");
    hang.match = QStringLiteral(".*");
    hang.hang = true;
    machine.sim().commands().add(hang);
    // The script is killed while SFC hangs, as the runner's time-out kills it.
    QProcess process;
    process.setProcessEnvironment(machine.sim().childProcessEnvironment());
    process.start(powerShellPath(), powerShellArgs(systemRepairScript(true)));
    QString output;
    QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromUtf8(process.readAllStandardOutput())).contains(QLatin1String("START|Pliki systemowe (SFC)")), 60000);
    process.kill();
    QVERIFY(process.waitForFinished(30000));
    output += QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(rowsText(parseSystemRepairOutput(output.trimmed(), process.errorString())),
             QStringLiteral("Obraz Windows (DISM) | ok | Kod zakończenia: 0\nPliki systemowe (SFC) | warning | timeout"));
}

void TestRepair::actionsOnMachine_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("faultProgram"); // a tool that fails by exit code only, silently
    QTest::addColumn<QString>("expectedError"); // empty: no standard error
    QTest::newRow("network") << "network" << true << "" << "";
    QTest::newRow("network: netsh fails by exit code") << "network" << true << "netsh.exe" << "netsh winsock reset: exit code 1";
    QTest::newRow("network without elevation") << "network" << false << "" << "netsh winsock reset: exit code 1";
    QTest::newRow("counters") << "counters" << true << "" << "";
    QTest::newRow("counters: lodctr fails by exit code") << "counters" << true << "lodctr.exe" << "lodctr.exe /R: exit code 5";
    QTest::newRow("spooler") << "spooler" << true << "" << "";
    QTest::newRow("spooler without elevation") << "spooler" << false << "" << "Start-Service : Service 'Spooler' cannot be started";
    QTest::newRow("update") << "update" << true << "" << "";
    QTest::newRow("search") << "search" << true << "" << "";
}

void TestRepair::actionsOnMachine()
{
    QFETCH(QString, action);
    QFETCH(bool, elevated);
    QFETCH(QString, faultProgram);
    QFETCH(QString, expectedError);
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(elevated);
    if (!faultProgram.isEmpty()) {
        machine.sim().faults().add(sim::Fault::programExit(faultProgram, QString(), faultProgram == QLatin1String("lodctr.exe") ? 5 : 1));
    }
    const QString printers = machine.local(QStringLiteral("C:\\Windows\\System32\\spool\\PRINTERS\\job.spl"));
    const QString download = machine.local(QStringLiteral("C:\\Windows\\SoftwareDistribution\\Download\\pkg\\a.cab"));
    QVERIFY(QDir().mkpath(QFileInfo(download).path()));
    for (const QString &path : {printers, download}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const PowerShellResult result = runPowerShellBlocking(repairActionScript(action, QString()), 60000, nullptr);
    QVERIFY(result.normalExit);
    if (expectedError.isEmpty())
        QVERIFY2(result.errorOutput.isEmpty(), qPrintable(result.errorOutput));
    else
        QVERIFY2(result.errorOutput.startsWith(expectedError), qPrintable(result.errorOutput));
    const QVariantMap row = repairActionRow(action, result.errorOutput, QString());
    QCOMPARE(row.value(QStringLiteral("status")).toString(), expectedError.isEmpty() ? QStringLiteral("ok") : QStringLiteral("warning"));
    if (action == QLatin1String("spooler") && elevated)
        QVERIFY(!QFile::exists(printers));
    if (action == QLatin1String("update"))
        QVERIFY(!QFile::exists(download) && !QDir(QFileInfo(download).path()).exists());
}

void TestRepair::registryPoliciesWithApostrophePath()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setSessionElevated(true);
    Registry &reg = registry();
    reg.createKey(RegHive::CurrentUser, kPolicies + QStringLiteral("System"), RegAccess::AllAccess);
    reg.setValue(RegHive::CurrentUser, kPolicies + QStringLiteral("System"), QStringLiteral("DisableTaskMgr"), RegValue::fromDword(1));
    reg.setValue(RegHive::CurrentUser, kPolicies + QStringLiteral("System"), QStringLiteral("Wallpaper"), RegValue::fromString(QStringLiteral("x")));
    // An application data folder whose name holds an apostrophe and a typographic quote.
    const QString appData = machine.root() + QStringLiteral("/C/Users/Player/AppData/Roaming/O'Brien’s Pacefire");
    RepairSession session;
    const RepairSession::Start start = session.startRepairAction(QStringLiteral("registryDefaults"), true, appData, QDateTime::currentDateTime());
    QVERIFY(start.started);
    const PowerShellResult result = runPowerShellBlocking(start.script, 60000, nullptr);
    QVERIFY(result.normalExit);
    session.finishRepairAction(result.errorOutput);
    const QVariantMap row = session.results().first().toMap();
    QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    // The row names the backup as Windows does, never by the folder that stands for it here.
    const QString shown = row.value(QStringLiteral("backup")).toString();
    QVERIFY2(shown.startsWith(QStringLiteral("C:\\Users\\Player\\AppData\\Roaming\\O'Brien’s Pacefire\\repair-backup\\")), qPrintable(shown));
    const QString backup = machine.local(shown);
    QVERIFY2(backup.startsWith(appData + QStringLiteral("/repair-backup/")), qPrintable(backup));
    // Only the key that exists is exported; the lock-out value is gone, others stay.
    QVERIFY(QFile::exists(backup + QStringLiteral("/System.reg")));
    QVERIFY(!QFile::exists(backup + QStringLiteral("/Explorer.reg")));
    RegValue value;
    QCOMPARE(reg.queryValue(RegHive::CurrentUser, kPolicies + QStringLiteral("System"), QStringLiteral("DisableTaskMgr"), &value), 2L);
    QCOMPARE(reg.queryValue(RegHive::CurrentUser, kPolicies + QStringLiteral("System"), QStringLiteral("Wallpaper"), &value), 0L);

    // A failed export stops the script before anything is deleted.
    reg.setValue(RegHive::CurrentUser, kPolicies + QStringLiteral("System"), QStringLiteral("DisableCMD"), RegValue::fromDword(1));
    machine.sim().faults().add(sim::Fault::programExit(QStringLiteral("reg.exe"), QString(), 1));
    const RepairSession::Start again = session.startRepairAction(QStringLiteral("registryDefaults"), true, appData, QDateTime::currentDateTime());
    const PowerShellResult failed = runPowerShellBlocking(again.script, 60000, nullptr);
    session.finishRepairAction(failed.errorOutput);
    QCOMPARE(rowsText({session.results().first()}), QStringLiteral("Podstawowe zasady rejestru | warning | reg export failed: System"));
    QCOMPARE(reg.queryValue(RegHive::CurrentUser, kPolicies + QStringLiteral("System"), QStringLiteral("DisableCMD"), &value), 0L);
}

QTEST_GUILESS_MAIN(TestRepair)
#include "tst_repair.moc"
