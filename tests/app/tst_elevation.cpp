#include "platform/HostProcesses.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>

// The restart as administrator, end to end: the program asks the machine's shell to start it
// elevated, the machine's user accepts the prompt, the old instance quits and the new one waits
// for it, takes over and runs elevated on the same machine.
class TestElevation : public QObject
{
    Q_OBJECT

private slots:
    void restartAsAdministrator();
    void secondStartReachesTheElevatedInstance();
};

void TestElevation::restartAsAdministrator()
{
    TestMachine machine;
    const QString record = machine.root() + QStringLiteral("/elevated-start.json");
    QProcess program;
    // Files, not pipes: the elevated instance inherits them and outlives this process object.
    program.setStandardOutputFile(machine.root() + QStringLiteral("/out.txt"));
    program.setStandardErrorFile(machine.root() + QStringLiteral("/err.txt"));
    program.start(QStringLiteral(ELEVATION_HELPER), {QStringLiteral("--machine-root=") + machine.root()});
    QVERIFY(program.waitForStarted(kPatienceMs));
    const qint64 firstPid = program.processId();
    QVERIFY(program.waitForFinished(kPatienceMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, kPatienceMs);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject started = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(started.value(QStringLiteral("elevated")).toBool());
    const QStringList arguments = started.value(QStringLiteral("arguments")).toVariant().toStringList();
    QVERIFY(arguments.contains(QStringLiteral("--wait-for-pid=%1").arg(firstPid)));
    QVERIFY(arguments.contains(QStringLiteral("--machine-root=") + machine.root()));
    QVERIFY(platform::HostProcesses::waitForExit(quint32(started.value(QStringLiteral("pid")).toInteger()), 20000));
}

// The elevated instance runs with the machine's Temp folder as its temporary folder; a start of
// the program from the desktop afterwards must still find it and hand over, not open a second
// instance on the same machine. The desktop here has no runtime folder, the case where the
// instance check falls back to a folder of its own.
void TestElevation::secondStartReachesTheElevatedInstance()
{
    TestMachine machine;
    const QString record = machine.root() + QStringLiteral("/elevated-start.json");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("PACEFIRE_MACHINE_ROOT"));
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setStandardOutputFile(machine.root() + QStringLiteral("/out.txt"));
    first.setStandardErrorFile(machine.root() + QStringLiteral("/err.txt"));
    environment.insert(QStringLiteral("PACEFIRE_TEST_STAY_ELEVATED"), QStringLiteral("1"));
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(ELEVATION_HELPER), {QStringLiteral("--machine-root=") + machine.root()});
    QVERIFY(first.waitForStarted());
    QVERIFY(first.waitForFinished(kPatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record) && QFileInfo(record).size() > 0, kPatienceMs);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject started = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(started.value(QStringLiteral("elevated")).toBool());
    const quint32 elevatedPid = quint32(started.value(QStringLiteral("pid")).toInteger());
    QVERIFY(platform::HostProcesses::isRunning(elevatedPid));

    environment.remove(QStringLiteral("PACEFIRE_TEST_STAY_ELEVATED"));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(PACEFIRE_PROGRAM), {QStringLiteral("--machine-root=") + machine.root()});
    QVERIFY(second.waitForStarted());
    const bool handedOver = second.waitForFinished(kPatienceMs);
    if (!handedOver)
        ::kill(pid_t(second.processId()), SIGTERM);
    ::kill(pid_t(elevatedPid), SIGTERM);
    QVERIFY(platform::HostProcesses::waitForExit(elevatedPid, kPatienceMs));
    QVERIFY2(handedOver, "a second instance opened beside the elevated one");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestElevation)
#include "tst_elevation.moc"
