#include "platform/HostProcesses.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The restart as administrator, end to end: the program asks the machine's shell to start it
// elevated, the machine's user accepts the prompt, the old instance quits and the new one waits
// for it, takes over and runs elevated on the same machine.
class TestElevation : public QObject
{
    Q_OBJECT

private slots:
    void restartAsAdministrator();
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

QTEST_GUILESS_MAIN(TestElevation)
#include "tst_elevation.moc"
