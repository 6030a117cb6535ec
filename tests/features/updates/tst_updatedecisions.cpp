#include "features/updates/UpdateDecisions.h"

#include <QCryptographicHash>
#include <QTest>

// The update's decisions, row by row: what a valid manifest changes, the automatic download, the
// installation's hold, the deferred retry, the check at the start after an update and what it
// reads of the installer's error log.
class TestUpdateDecisions : public QObject
{
    Q_OBJECT

private slots:
    void manifestTakeOver_data();
    void manifestTakeOver();
    void automaticDownload_data();
    void automaticDownload();
    void install_data();
    void install();
    void deferredRetry_data();
    void deferredRetry();
    void postUpdateCheck_data();
    void postUpdateCheck();
    void errorLog_data();
    void errorLog();
    void recordedPackage();
};

void TestUpdateDecisions::manifestTakeOver_data()
{
    // Inputs: n newer, r required, p package recorded, v recorded package valid, a autoUpdate,
    // w action pending, d downloading; "seen" when lastReportedUpdate is the version, "failed"
    // when its installation failed, "older failed" when an earlier version's did, "declined" and
    // "older declined" the same for the elevation prompt the user declined.
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out"); // A available, R required, X discard, E report, S schedule
    QTest::newRow("newer, first seen") << "nra" << "AR ES";
    QTest::newRow("newer, not required") << "na" << "A ES";
    QTest::newRow("newer, seen before") << "na seen" << "A S";
    QTest::newRow("newer, autoUpdate off") << "n" << "A E";
    QTest::newRow("newer, download pending") << "naw" << "A E";
    QTest::newRow("newer, downloading") << "nad" << "A E";
    QTest::newRow("newer, stale package discarded") << "napw" << "A X ES";
    QTest::newRow("newer, valid package kept") << "napvw" << "A E";
    QTest::newRow("newer, its installation failed") << "na failed" << "A E";
    QTest::newRow("newer, an older one's installation failed") << "na older failed" << "A ES";
    QTest::newRow("newer, the user declined its installation") << "na declined" << "A E";
    QTest::newRow("newer, the user declined an older one's") << "na older declined" << "A ES";
    QTest::newRow("same version, required") << "ra" << "";
    QTest::newRow("same version, stale package") << "pa" << "X";
}

void TestUpdateDecisions::manifestTakeOver()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    ManifestTakeOverInputs inputs;
    const QString flags = in.section(' ', 0, 0);
    inputs.newer = flags.contains('n');
    inputs.required = flags.contains('r');
    inputs.packageRecorded = flags.contains('p');
    inputs.recordedPackageValid = flags.contains('v');
    inputs.autoUpdate = flags.contains('a');
    inputs.actionPending = flags.contains('w');
    inputs.downloading = flags.contains('d');
    inputs.version = "1.2.0";
    inputs.lastReportedUpdate = in.contains("seen") ? "1.2.0" : "1.1.5";
    if (in.contains("failed"))
        inputs.failedVersion = in.contains("older") ? "1.1.5" : "1.2.0";
    if (in.contains("declined"))
        inputs.declinedVersion = in.contains("older") ? "1.1.5" : "1.2.0";
    const ManifestTakeOver d = decideManifestTakeOver(inputs);
    QString got;
    got += d.updateAvailable ? "A" : "";
    got += d.updateRequired ? "R" : "";
    got += d.discardPackage ? " X" : "";
    got += d.reportAvailable || d.scheduleAutomaticDownload ? " " : "";
    got += d.reportAvailable ? "E" : "";
    got += d.scheduleAutomaticDownload ? "S" : "";
    QCOMPARE(got.trimmed(), out);
}

void TestUpdateDecisions::automaticDownload_data()
{
    QTest::addColumn<QString>("in"); // i install timer, d downloading, v available, u user asked, a autoUpdate, g game in front
    QTest::addColumn<int>("step");
    using S = AutomaticDownloadStep;
    QTest::newRow("ready") << "va" << int(S::Download);
    QTest::newRow("installation held") << "iva" << int(S::KeepPending);
    QTest::newRow("already downloading") << "dva" << int(S::KeepPending);
    QTest::newRow("nothing newer") << "a" << int(S::Stop);
    QTest::newRow("the user's download runs") << "vua" << int(S::Stop);
    QTest::newRow("autoUpdate switched off") << "v" << int(S::Stop);
    QTest::newRow("a game in front") << "vag" << int(S::Hold);
}

void TestUpdateDecisions::automaticDownload()
{
    QFETCH(QString, in);
    QFETCH(int, step);
    const AutomaticDownloadInputs inputs{in.contains('i'), in.contains('d'), in.contains('v'),
                                         in.contains('u'), in.contains('a'), in.contains('g')};
    QCOMPARE(int(decideAutomaticDownload(inputs)), step);
    QCOMPARE(automaticDownloadDelayMs(true), 300000);
    QCOMPARE(automaticDownloadDelayMs(false), 750);
}

void TestUpdateDecisions::install_data()
{
    QTest::addColumn<QString>("in"); // u user asked, s system change, x other component, g tasks held, p package recorded
    QTest::addColumn<int>("step");
    using S = InstallStep;
    QTest::newRow("user's, nothing runs") << "up" << int(S::Run);
    QTest::newRow("user's, optimization runs") << "usp" << int(S::HoldQuietly);
    QTest::newRow("user's, other component changes the system") << "uxp" << int(S::HoldQuietly);
    QTest::newRow("user's, game in front does not hold it") << "ugp" << int(S::Run);
    QTest::newRow("automatic, game in front") << "gp" << int(S::HoldWithWarning);
    QTest::newRow("automatic, nothing runs") << "p" << int(S::Run);
    QTest::newRow("another path") << "u" << int(S::Discard);
}

void TestUpdateDecisions::install()
{
    QFETCH(QString, in);
    QFETCH(int, step);
    const InstallInputs inputs{in.contains('u'), in.contains('s'), in.contains('x'), in.contains('g'), in.contains('p')};
    QCOMPARE(int(decideInstall(inputs)), step);
}

void TestUpdateDecisions::deferredRetry_data()
{
    QTest::addColumn<QString>("in"); // d downloading, v valid, u user asked, a autoUpdate
    QTest::addColumn<int>("step");
    using S = DeferredRetryStep;
    QTest::newRow("download in flight") << "dva" << int(S::Nothing);
    QTest::newRow("valid, automatic") << "va" << int(S::Install);
    QTest::newRow("valid, user's with autoUpdate off") << "vu" << int(S::Install);
    QTest::newRow("valid, no longer wanted") << "v" << int(S::Discard);
    QTest::newRow("package gone") << "ua" << int(S::Discard);
}

void TestUpdateDecisions::deferredRetry()
{
    QFETCH(QString, in);
    QFETCH(int, step);
    const DeferredRetryInputs inputs{in.contains('d'), in.contains('v'), in.contains('u'), in.contains('a')};
    QCOMPARE(int(decideDeferredRetry(inputs)), step);
}

void TestUpdateDecisions::postUpdateCheck_data()
{
    QTest::addColumn<QString>("lastRun");
    QTest::addColumn<QString>("logAttempt"); // empty: no error log
    QTest::addColumn<QString>("reported"); // lastReportedUpdateFailure
    QTest::addColumn<QString>("updatedFrom"); // empty: no "app_updated"
    QTest::addColumn<bool>("warned");
    QTest::newRow("first start ever") << "" << "" << "" << "" << false;
    QTest::newRow("after 1.0.5") << "1.0.5" << "" << "" << "1.0.5" << false;
    QTest::newRow("same version again") << "1.1.0" << "" << "" << "" << false;
    QTest::newRow("failed update rolled back") << "1.1.0" << "a1" << "" << "" << true;
    QTest::newRow("the same failure at a later start") << "1.1.0" << "a1" << "a1" << "" << false;
    QTest::newRow("the next attempt failed too") << "1.1.0" << "a2" << "a1" << "" << true;
}

void TestUpdateDecisions::postUpdateCheck()
{
    QFETCH(QString, lastRun);
    QFETCH(QString, logAttempt);
    QFETCH(QString, reported);
    QFETCH(QString, updatedFrom);
    QFETCH(bool, warned);
    std::optional<FailedInstall> failure;
    if (!logAttempt.isEmpty())
        failure = FailedInstall{"1.2.0", logAttempt};
    const PostUpdateCheck check = decidePostUpdateCheck(lastRun, "1.1.0", failure, reported);
    QCOMPARE(check.reportUpdated, !updatedFrom.isEmpty());
    QCOMPARE(check.previousVersion, updatedFrom);
    QCOMPARE(check.reportFailedInstall, warned);
    // The failed version waits for the user as long as the log names it, told or not.
    QCOMPARE(check.failedVersion, logAttempt.isEmpty() ? QString() : QStringLiteral("1.2.0"));
    if (warned)
        QCOMPARE(check.failureId, logAttempt);
    QCOMPARE(check.storeLastRunVersion, "1.1.0");
    QCOMPARE(failedInstallNotice().reason, "install");
    QCOMPARE(failedInstallNotice().type, "warning");
}

void TestUpdateDecisions::errorLog_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("attempt"); // "digest" for the content's SHA-256
    QTest::newRow("as the installer writes it") << QByteArray("\xEF\xBB\xBFversion: 1.2.0\r\nattempt: 6f1c-2d3e\r\nAccess denied\r\n")
                                                << "1.2.0" << "6f1c-2d3e";
    QTest::newRow("fields after the error are not read") << QByteArray("Access denied\r\nversion: 9.9.9\r\nattempt: x\r\n") << ""
                                                         << "digest";
    QTest::newRow("a version too long to be one") << QByteArray("version: " + QByteArray(65, '1') + "\nattempt: a\n") << "" << "a";
    QTest::newRow("empty") << QByteArray() << "" << "digest";
}

void TestUpdateDecisions::errorLog()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, version);
    QFETCH(QString, attempt);
    const FailedInstall failure = parseUpdateErrorLog(content);
    QCOMPARE(failure.version, version);
    QCOMPARE(failure.attempt,
             attempt == "digest" ? QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()) : attempt);
}

void TestUpdateDecisions::recordedPackage()
{
    const UpdatePackageRecord record{"/u/Pacefire-1.2.0-update.zip", "ab", "1.2.0"};
    QVERIFY(isRecordedPackageValid(record, "1.2.0", "ab", true));
    QVERIFY(!isRecordedPackageValid(record, "1.2.0", "ab", false));
    QVERIFY(!isRecordedPackageValid(record, "1.3.0", "ab", true));
    QVERIFY(!isRecordedPackageValid(record, "1.2.0", "cd", true));
    QVERIFY(!isRecordedPackageValid({}, "", "", true));
}

QTEST_APPLESS_MAIN(TestUpdateDecisions)
#include "tst_updatedecisions.moc"
