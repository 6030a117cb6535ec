#include "features/updates/UpdateFiles.h"
#include "features/updates/UpdateInstaller.h"
#include "features/updates/UpdateScript.h"
#include "platform/WinPath.h"
#include "platform/sim/SimFaults.h"
#include "platform/standin/ZipArchive.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The installation of a verified package: the script's steps acted out by the stand-in for
// PowerShell on a program folder of the simulated machine (success, a package one folder deep,
// every failure and its rollback, its log in the administrators' folder and never through a
// link the user planted, the user's package left alone), and its start through the simulated
// elevation prompt, which accepts, declines or fails.
class TestUpdateInstall : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scriptSteps_data();
    void scriptSteps();
    void elevationPrompt_data();
    void elevationPrompt();

private:
    void write(const QString &windowsPath, const QByteArray &content);
    QByteArray read(const QString &windowsPath) const;
    QString makePackage(const QList<ZipArchive::Entry> &entries);
    QStringList restartedPrograms() const;
    QStringList workFolders() const;

    std::unique_ptr<TestMachine> m_machine;
    QString m_target;
    QString m_log;
};

namespace {

const QString kTarget = QString::fromUtf8("C:\\Games\\O’Brien's Pacefire");

QByteArray contentOf(const QString &localPath)
{
    QFile file(localPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

platform::sim::Fault powershellFault(const QString &op, const QString &target, long error)
{
    platform::sim::Fault f;
    f.facility = QStringLiteral("powershell");
    f.op = op;
    f.target = target;
    f.error = error;
    return f;
}

// A process of the host that has ended, for the script not to wait for.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    process.waitForFinished(kPatienceMs);
    return process.processId() ? process.processId() : 999999;
}

} // namespace

void TestUpdateInstall::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_target = m_machine->local(kTarget);
    QVERIFY(QDir().mkpath(m_target));
    write(kTarget + "\\Pacefire.exe", "old program");
    write(kTarget + "\\data\\catalogue.json", "old catalogue");
    write(kTarget + "\\user-notes.txt", "kept");
    m_log = m_machine->local("C:\\ProgramData\\Pacefire\\Pacefire-update-error.log");
    // Where the program looks at its next start is where the script writes.
    QCOMPARE(QFileInfo(updateErrorLogPath()).absoluteFilePath(), QFileInfo(m_log).absoluteFilePath());
}

void TestUpdateInstall::cleanup()
{
    m_machine.reset();
}

void TestUpdateInstall::write(const QString &windowsPath, const QByteArray &content)
{
    const QString local = m_machine->local(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray TestUpdateInstall::read(const QString &windowsPath) const
{
    return contentOf(m_machine->local(windowsPath));
}

QString TestUpdateInstall::makePackage(const QList<ZipArchive::Entry> &entries)
{
    const QString path = updatePackagePath(updatePackageFolder(), "1.2.0");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(ZipArchive::writeStored(entries));
    return path;
}

QStringList TestUpdateInstall::restartedPrograms() const
{
    QFile file(m_machine->root() + "/processes.json");
    QStringList images;
    if (!file.open(QIODevice::ReadOnly))
        return images;
    for (const QJsonValue &process : QJsonDocument::fromJson(file.readAll()).object().value("processes").toArray())
        images.append(process.toObject().value("image").toString());
    return images;
}

QStringList TestUpdateInstall::workFolders() const
{
    return QDir(m_machine->local("C:\\ProgramData")).entryList({"Pacefire-update-*"}, QDir::AllEntries | QDir::Hidden);
}

void TestUpdateInstall::scriptSteps_data()
{
    QTest::addColumn<QString>("layout"); // "root", "nested", "noProgram", "escape", "notZip"
    // "", "swapped", "running", "copy", "notElevated", "logFolderLink" (a link the user made in
    // the log folder's place, to a folder of the user's), "userLogFolder" (a folder the user made
    // in its place)
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("logged"); // the error log's text; empty when there is no log
    QTest::addColumn<QByteArray>("program"); // Pacefire.exe afterwards
    QTest::addColumn<bool>("restarted");

    QTest::newRow("success") << "root" << "" << "" << QByteArray("new program") << true;
    QTest::newRow("program one folder deep") << "nested" << "" << "" << QByteArray("new program") << true;
    QTest::newRow("package swapped while the prompt was open") << "root" << "swapped" << "Update package hash mismatch"
                                                              << QByteArray("old program") << true;
    QTest::newRow("no program in the package") << "noProgram" << "" << "Pacefire.exe not found in update package"
                                               << QByteArray("old program") << true;
    QTest::newRow("entry outside the folder") << "escape" << "" << "outside the destination folder" << QByteArray("old program") << true;
    QTest::newRow("not an archive") << "notZip" << "" << "not a ZIP archive" << QByteArray("old program") << true;
    QTest::newRow("old program still running") << "root" << "running" << "Pacefire is still running" << QByteArray("old program")
                                               << false;
    QTest::newRow("a copy fails: rolled back") << "root" << "copy" << "is denied" << QByteArray("old program") << true;
    // Without elevation the script cannot make the administrators' folder: nothing is logged.
    QTest::newRow("not elevated") << "root" << "notElevated" << "" << QByteArray("old program") << true;
    QTest::newRow("a link in the log folder's place: nothing deleted through it") << "root" << "logFolderLink" << ""
                                                                                 << QByteArray("new program") << true;
    QTest::newRow("a link in the log folder's place: nothing written through it") << "root" << "swapped logFolderLink" << ""
                                                                                 << QByteArray("old program") << true;
    QTest::newRow("a folder the user made in the log folder's place: nothing written into it")
        << "root" << "swapped userLogFolder" << "" << QByteArray("old program") << true;
}

void TestUpdateInstall::scriptSteps()
{
    QFETCH(QString, layout);
    QFETCH(QString, fault);
    QFETCH(QString, logged);
    QFETCH(QByteArray, program);
    QFETCH(bool, restarted);

    const QString prefix = layout == "nested" ? QStringLiteral("Pacefire-1.2.0/") : QString();
    QList<ZipArchive::Entry> entries{{prefix + "data/", {}}, {prefix + "data/catalogue.json", "new catalogue"}, {prefix + "new.dll", "new library"}};
    if (layout != "noProgram")
        entries.prepend(ZipArchive::Entry{prefix + "Pacefire.exe", "new program"});
    if (layout == "escape")
        entries.append(ZipArchive::Entry{"../../escaped.txt", "outside"});
    QString package = makePackage(entries);
    QVERIFY(!package.isEmpty());
    if (layout == "notZip") {
        QFile file(package);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("MZ not an archive");
    }
    const QString digest = sha256Of(package);
    if (fault.contains("swapped")) {
        QFile file(package);
        QVERIFY(file.open(QIODevice::Append));
        file.write("tampered");
    }
    // The log of an earlier attempt, in the folder an earlier run of the script made; or, where
    // the user planted a link in that folder's place, in the user's folder it leads to.
    const QString planted = m_machine->local("C:\\Users\\Player\\Documents\\planted");
    QVERIFY(QDir().mkpath(planted));
    const bool linked = fault.contains("logFolderLink");
    const bool usersFolder = fault.contains("userLogFolder");
    if (linked) {
        QVERIFY(QFile::link(planted, QFileInfo(m_log).path()));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(m_log).path()));
        if (!usersFolder)
            QVERIFY(m_machine->sim().simFiles().setOwner(QFileInfo(m_log).path(), "S-1-5-32-544"));
    }
    {
        QFile earlier(m_log);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("from an earlier attempt");
    }
    // Where the log used to go: the user's temporary folder, where the user can put a link to a
    // file only administrators may change.
    const QString guarded = m_machine->local("C:\\Windows\\System32\\drivers\\etc\\hosts");
    QVERIFY(QDir().mkpath(QFileInfo(guarded).path()));
    {
        QFile file(guarded);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("guarded");
    }
    const QString temporaryLog = QDir(qEnvironmentVariable("TEMP")).filePath("Pacefire-update-error.log");
    QVERIFY(QFile::link(guarded, temporaryLog));

    qint64 pid = endedProcessId();
    if (fault == "running") {
        // This test's own process never ends in time; the wait's 90 seconds pass at once.
        pid = QCoreApplication::applicationPid();
        m_machine->sim().faults().add(powershellFault("Wait-Process", QString::number(pid), 0));
    }
    if (fault == "copy")
        m_machine->sim().faults().add(powershellFault("Copy-Item", kTarget + "\\new.dll", 5));

    UpdateScriptInputs inputs;
    inputs.packagePath = platform::WinPath::toWindows(package);
    inputs.programFolder = kTarget;
    inputs.executable = kTarget + "\\Pacefire.exe";
    inputs.sha256 = digest;
    inputs.version = QStringLiteral("1.2.0");
    inputs.processId = pid;
    QProcess powershell;
    QProcessEnvironment environment = m_machine->sim().childProcessEnvironment();
    environment.insert("PACEFIRE_SIM_ELEVATED", fault == "notElevated" ? "0" : "1");
    powershell.setProcessEnvironment(environment);
    powershell.start(TestMachine::standinPath(), QStringList{"--as=powershell.exe"} + updateScriptArguments(buildUpdateScript(inputs)));
    QVERIFY(powershell.waitForFinished(kPatienceMs));
    QCOMPARE(powershell.exitCode(), 0);
    QCOMPARE(powershell.readAllStandardError(), QByteArray());

    QCOMPARE(read(kTarget + "\\Pacefire.exe"), program);
    QCOMPARE(read(kTarget + "\\user-notes.txt"), QByteArray("kept"));
    QFile log(m_log);
    const bool installed = program == "new program";
    if (installed) {
        QVERIFY2(linked || !log.exists(), "a successful installation removes an earlier error log");
        QCOMPARE(read(kTarget + "\\data\\catalogue.json"), QByteArray("new catalogue"));
        QCOMPARE(read(kTarget + "\\new.dll"), QByteArray("new library"));
    } else {
        QCOMPARE(read(kTarget + "\\data\\catalogue.json"), QByteArray("old catalogue"));
        // A rollback puts back what was there; what the new version added may stay.
        if (fault != "copy")
            QCOMPARE(read(kTarget + "\\new.dll"), QByteArray("<missing>"));
    }
    if (!logged.isEmpty()) {
        // The version tried and the attempt first, for the program; then the error.
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), "Out-File's UTF-8 begins with a byte-order mark");
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join('|')));
        QCOMPARE(lines.at(0), "version: 1.2.0");
        QVERIFY2(QRegularExpression("^attempt: [0-9a-f-]{36}$").match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
        QVERIFY2(lines.mid(2).join('\n').contains(logged), qPrintable(lines.join('|')));
        QVERIFY2(!(QFile::permissions(QFileInfo(m_log).path()) & QFile::WriteOther), "only administrators write the log's folder");
    } else if (!installed && !linked) {
        QCOMPARE(contentOf(m_log), QByteArray("from an earlier attempt"));
    }
    // The program reads the log only where the installer alone can have written it.
    QCOMPARE(readUpdateErrorLog(m_log).has_value(), !linked && !usersFolder && log.exists());
    // Through a link the user planted the script neither writes nor deletes.
    QCOMPARE(contentOf(planted + "/Pacefire-update-error.log"), QByteArray(linked ? "from an earlier attempt" : "<missing>"));
    QCOMPARE(contentOf(guarded), QByteArray("guarded"));
    QVERIFY(QFileInfo(temporaryLog).isSymLink());
    QVERIFY(!QFile::exists(m_machine->local("C:\\ProgramData\\escaped.txt")));
    QVERIFY2(QFile::exists(package), "the script leaves the package in the user's folder to the program");
    QCOMPARE(workFolders(), QStringList());
    QCOMPARE(restartedPrograms().contains(inputs.executable), restarted);
}

void TestUpdateInstall::elevationPrompt_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("outcome");
    QTest::newRow("accepted") << "accept" << int(UpdateInstallStart::Started);
    QTest::newRow("declined") << "decline" << int(UpdateInstallStart::Declined);
    QTest::newRow("failed") << "fail" << int(UpdateInstallStart::Cancelled);
}

void TestUpdateInstall::elevationPrompt()
{
    QFETCH(QString, answer);
    QFETCH(int, outcome);
    m_machine->setMachineValue("session", "elevationPrompt", answer);
    const QString package = makePackage({{"Pacefire.exe", "new program"}});
    QVERIFY(!package.isEmpty());

    // The old program still runs when the installer starts, and ends a moment later.
    QProcess oldProgram;
    oldProgram.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(oldProgram.waitForStarted(kPatienceMs));
    UpdateInstallInputs inputs{package, sha256Of(package), oldProgram.processId(), kTarget + "\\Pacefire.exe", "1.2.0"};
    const UpdateInstallStart started = startUpdateInstaller(inputs);
    QCOMPARE(int(started), outcome);
    oldProgram.kill();
    QVERIFY(oldProgram.waitForFinished(kPatienceMs));

    if (started == UpdateInstallStart::Started) {
        QTRY_COMPARE_WITH_TIMEOUT(read(kTarget + "\\Pacefire.exe"), QByteArray("new program"), kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(restartedPrograms().contains(inputs.programImage), kPatienceMs);
        QCOMPARE(updateInstallNotice(started).type, "success");
        return;
    }
    QVERIFY2(!QFile::exists(package), "a refused installation leaves no package");
    QCOMPARE(read(kTarget + "\\Pacefire.exe"), QByteArray("old program"));
    QCOMPARE(updateInstallNotice(started).en, "The update was cancelled.");
    QCOMPARE(updateInstallNotice(started).reason, "elevation_cancelled");
}

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
