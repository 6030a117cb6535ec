#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/updates/FeedbackState.h"
#include "features/updates/UpdateFiles.h"
#include "features/updates/UpdatesController.h"
#include "features/updates/UsageAnalytics.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"
#include "tests/support/VendorTestServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The vendor services as the facade runs them, against the vendor's service on 127.0.0.1: the
// session's analytics at start, the check after an update (before the first update check, and a
// version whose installation failed not installed again unasked), the automatic download and the
// installation it holds while the system is being changed, the feedback prompt's rules, and the
// headers each request to the service carries.
class TestUpdatesController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sessionSendsStoredEvents();
    void previousUpdate_data();
    void previousUpdate();
    void failedVersionWaitsForTheUser();
    void automaticDownload_data();
    void automaticDownload();
    void userInstallWaitsForSystemChange();
    void feedbackPrompt_data();
    void feedbackPrompt();
    void quitWaitsForTheReview_data();
    void quitWaitsForTheReview();
    void vendorRequestHeaders_data();
    void vendorRequestHeaders();
    void unnamedServiceIsRefused_data();
    void unnamedServiceIsRefused();

private:
    void preset(const QVariantMap &values);
    void serveUpdate(const QByteArray &package, const QString &version = QStringLiteral("1.2.0"));
    void refuseAnalytics();
    // The installer's error log, in a folder the elevated installer made (Administrators own it),
    // or in one the user made.
    void leaveErrorLog(const QByteArray &content, bool installersFolder);
    UpdatesController &updates() { return BackendTestAccess::updates(*m_backend); }

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<VendorTestServer> m_server;
    std::unique_ptr<Backend> m_backend;
};

namespace {

constexpr qint64 kNow = 1800000000000;
constexpr qint64 kDay = 86400000;

QStringList eventsOf(const QList<VendorTestServer::Request> &batches)
{
    QStringList events;
    for (const VendorTestServer::Request &batch : batches) {
        for (const QJsonValue &e : QJsonDocument::fromJson(batch.body).object().value(QStringLiteral("events")).toArray())
            events << e[QStringLiteral("event")].toString() + QLatin1Char(':') + e[QStringLiteral("item")].toString();
    }
    return events;
}

} // namespace

void TestUpdatesController::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->sim().simClock().setManual(kNow, 1000);
    m_server = std::make_unique<VendorTestServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    for (const QByteArray &path : {QByteArray("/api/v1/analytics/events"), QByteArray("/api/v1/feedback")})
        m_server->route(path, [](const VendorTestServer::Request &) { return VendorTestServer::Response{200, "{}", {}}; });
    preset({{QStringLiteral("vendorBaseUrl"), m_server->baseUrl().toString()}, {QStringLiteral("appLanguage"), QStringLiteral("en")}});
}

void TestUpdatesController::cleanup()
{
    m_backend.reset();
    m_server.reset();
    m_machine.reset();
}

void TestUpdatesController::preset(const QVariantMap &values)
{
    SettingsFile settings(QDir(appDataDir()).filePath(QStringLiteral("settings.ini")));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

void TestUpdatesController::serveUpdate(const QByteArray &package, const QString &version)
{
    QUrl url = m_server->baseUrl();
    url.setPath(QStringLiteral("/Pacefire-%1.zip").arg(version));
    const QByteArray manifest =
        QJsonDocument(QJsonObject{{"version", version},
                                  {"url", url.toString()},
                                  {"sha256", QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex())},
                                  {"required", false}})
            .toJson();
    m_server->route("/version.json", [manifest](const VendorTestServer::Request &) { return VendorTestServer::Response{200, manifest, {}}; });
    m_server->route(url.path().toUtf8(), [package](const VendorTestServer::Request &) { return VendorTestServer::Response{200, package, {}}; });
}

// The service refuses every batch, so that the events a test looks for stay queued however long a
// loaded machine takes to reach them.
void TestUpdatesController::refuseAnalytics()
{
    m_server->route("/api/v1/analytics/events", [](const VendorTestServer::Request &) { return VendorTestServer::Response{503, "{}", {}}; });
}

void TestUpdatesController::leaveErrorLog(const QByteArray &content, bool installersFolder)
{
    const QString folder = QFileInfo(updateErrorLogPath()).path();
    QVERIFY(QDir().mkpath(folder));
    if (installersFolder)
        QVERIFY(m_machine->sim().simFiles().setOwner(folder, QStringLiteral("S-1-5-32-544")));
    QFile log(updateErrorLogPath());
    QVERIFY(log.open(QIODevice::WriteOnly));
    QCOMPARE(log.write(content), content.size());
}

void TestUpdatesController::sessionSendsStoredEvents()
{
    // An earlier run left an event unsent; the start sends it with the new session about 1.5 s later.
    preset({{QStringLiteral("analyticsQueue"),
             QByteArray(R"([{"event":"screen_cleaning","at":"2026-01-01T00:00:00Z","client_id":"c","app_version":"1.1.0"}])")}});
    m_backend = std::make_unique<Backend>();
    QVERIFY(updates().analytics().flushRemainingMs() > 0);
    QVERIFY(updates().analytics().flushRemainingMs() <= UsageAnalytics::kStartupFlushMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requestsTo("/api/v1/analytics/events").isEmpty(), kPatienceMs);
    QCOMPARE(eventsOf(m_server->requestsTo("/api/v1/analytics/events")), (QStringList{"screen_cleaning:", "session_started:"}));
    QTRY_COMPARE_WITH_TIMEOUT(BackendTestAccess::queuedUsageEvents(*m_backend), QStringList(), kPatienceMs);

    // The window's screen events go through the same allow-list: page 6 has none.
    m_backend->trackScreenView(6);
    m_backend->trackScreenView(8);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(*m_backend), QStringList{"screen_repair:"});
}

void TestUpdatesController::previousUpdate_data()
{
    QTest::addColumn<QString>("lastRun");
    QTest::addColumn<QByteArray>("errorLog"); // empty for none
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("installersFolder"); // the log lies where only the installer writes
    const QByteArray failed = "\xEF\xBB\xBFversion: 1.2.0\r\nattempt: 6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f\r\nUpdate package hash mismatch\r\n";
    QTest::newRow("first start ever") << QString() << QByteArray() << QStringList() << false << true;
    QTest::newRow("same version again") << "1.1.0" << QByteArray() << QStringList() << false << true;
    QTest::newRow("after 1.0.5") << "1.0.5" << QByteArray() << QStringList{"app_updated:1.0.5"} << false << true;
    QTest::newRow("rolled back") << "1.1.0" << failed << QStringList{"update_failed:install"} << true << true;
    QTest::newRow("a log of another form") << "1.1.0" << QByteArray("Update package hash mismatch") << QStringList{"update_failed:install"}
                                           << true << true;
    // A log that anyone else left, in a folder of the same name made by the user: no install was
    // tried, so nothing is told and no version is held back.
    QTest::newRow("a log in the user's own folder") << "1.1.0" << failed << QStringList() << false << false;
}

void TestUpdatesController::previousUpdate()
{
    QFETCH(QString, lastRun);
    QFETCH(QByteArray, errorLog);
    QFETCH(QStringList, events);
    QFETCH(bool, warned);
    QFETCH(bool, installersFolder);
    // No service: the events stay queued, for the second start to be looked at.
    preset({{QStringLiteral("vendorBaseUrl"), QStringLiteral("https://127.0.0.1:1")}});
    if (!lastRun.isEmpty())
        preset({{QStringLiteral("lastRunVersion"), lastRun}});
    if (!errorLog.isEmpty())
        leaveErrorLog(errorLog, installersFolder);
    // The package the installer was given last.
    const QString leftover = updatePackagePath(updatePackageFolder(), QStringLiteral("1.2.0"));
    QFile package(leftover);
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.close();

    // Made as the program starts; what it tells the user reaches the window once that is there.
    m_backend = std::make_unique<Backend>();
    QSignalSpy notices(m_backend.get(), &Backend::notificationReady);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(*m_backend).mid(1), events);
    QCOMPARE(m_backend->settings().value(QStringLiteral("lastRunVersion")).toString(), QStringLiteral("1.1.0"));
    QVERIFY2(!QFile::exists(leftover), "the program removes the package in its own folder");
    QCoreApplication::processEvents();
    QCOMPARE(notices.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(notices.first().at(0).toString(),
                 QStringLiteral("The previous update failed and was rolled back. Pacefire will not install that version again by itself."));
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("warning"));
    }

    // The log stays where only administrators write; the next start tells it no more.
    QCOMPARE(QFile::exists(updateErrorLogPath()), !errorLog.isEmpty());
    m_backend.reset();
    m_backend = std::make_unique<Backend>();
    QSignalSpy again(m_backend.get(), &Backend::notificationReady);
    QCoreApplication::processEvents();
    QCOMPARE(again.size(), 0);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(*m_backend).count(QStringLiteral("update_failed:install")), warned ? 1 : 0);
}

void TestUpdatesController::failedVersionWaitsForTheUser()
{
    // The start after the installer of 1.2.0 failed and rolled back; the service still offers
    // 1.2.0, and the window checks as soon as it has loaded.
    m_machine->setMachineValue("session", "elevationPrompt", "decline");
    serveUpdate("package");
    refuseAnalytics();
    leaveErrorLog("version: 1.2.0\r\nattempt: 6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f\r\nAccess to the path is denied.\r\n", true);
    m_backend = std::make_unique<Backend>();
    QSignalSpy finished(m_backend.get(), &Backend::updateCheckFinished);
    QSignalSpy notices(m_backend.get(), &Backend::notificationReady);
    m_backend->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);

    // The warning comes first, and nothing is downloaded or installed by itself.
    QVERIFY(m_backend->updateAvailable());
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first().at(0).toString().startsWith(QStringLiteral("The previous update failed")));
    QVERIFY(!updates().automaticDownloadTimer()->isActive());
    QVERIFY(!updates().updateActionPending());
    QVERIFY(BackendTestAccess::queuedUsageEvents(*m_backend).contains(QStringLiteral("update_failed:install")));

    // The user can still ask for it.
    m_backend->downloadUpdateAndQuit();
    QTRY_VERIFY_WITH_TIMEOUT(notices.size() >= 3, kPatienceMs);
    QCOMPARE(notices.at(1).at(0).toString(), QStringLiteral("Downloading the update…"));
    QCOMPARE(notices.at(2).at(0).toString(), QStringLiteral("The update was cancelled."));
    QCOMPARE(m_server->requestsTo("/Pacefire-1.2.0.zip").size(), 1);

    // A newer version comes by itself again.
    serveUpdate("package 1.2.1", QStringLiteral("1.2.1"));
    m_backend->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kPatienceMs);
    QVERIFY(updates().automaticDownloadTimer()->isActive());
    QVERIFY(updates().updateActionPending());
}

void TestUpdatesController::automaticDownload_data()
{
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("automatic updates on") << true;
    QTest::newRow("automatic updates off") << false;
}

void TestUpdatesController::automaticDownload()
{
    QFETCH(bool, autoUpdate);
    preset({{QStringLiteral("autoUpdate"), autoUpdate}});
    m_machine->setMachineValue("session", "elevationPrompt", "decline");
    serveUpdate("package");
    refuseAnalytics();
    m_backend = std::make_unique<Backend>();
    QSignalSpy finished(m_backend.get(), &Backend::updateCheckFinished);
    QSignalSpy notices(m_backend.get(), &Backend::notificationReady);
    m_backend->checkForUpdates();
    m_backend->checkForUpdates(); // one request at a time
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    QCOMPARE(m_server->requestsTo("/version.json").size(), 1);
    QVERIFY(m_backend->updateAvailable());
    QVERIFY(!m_backend->updateRequired());
    QCOMPARE(m_backend->settings().value(QStringLiteral("lastReportedUpdate")).toString(), QStringLiteral("1.2.0"));
    QCOMPARE(updates().automaticDownloadTimer()->isActive(), autoUpdate);
    QCOMPARE(updates().updateActionPending(), autoUpdate);
    if (!autoUpdate)
        return;

    // 750 ms later the package comes, is verified and goes to the installer, which the user declines.
    QTRY_VERIFY_WITH_TIMEOUT(notices.size() >= 2, kPatienceMs);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Downloading the update…"));
    QCOMPARE(notices.at(0).at(1).toString(), QStringLiteral("info"));
    QCOMPARE(notices.at(1).at(0).toString(), QStringLiteral("The update was cancelled."));
    QCOMPARE(m_server->requestsTo("/Pacefire-1.2.0.zip").size(), 1);
    QCOMPARE(QDir(updatePackageFolder()).entryList(QDir::Files), QStringList());
    QVERIFY(BackendTestAccess::queuedUsageEvents(*m_backend).contains("update_failed:elevation_cancelled"));

    // A second check of the same version reports it no more.
    m_backend->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kPatienceMs);
    // The failure's batch goes a second after it, maybe while the check runs on a loaded
    // machine: an event counts whether it is still queued or already sent.
    QTRY_VERIFY_WITH_TIMEOUT(!updates().analytics().batchInFlight(), kPatienceMs);
    const QStringList tracked = BackendTestAccess::queuedUsageEvents(*m_backend) + eventsOf(m_server->requestsTo("/api/v1/analytics/events"));
    QCOMPARE(tracked.count("update_available:1.2.0"), 1);

    // The declined prompt was the user's answer: the next start finds the version again and
    // neither downloads it nor asks again by itself.
    m_backend.reset();
    m_backend = std::make_unique<Backend>();
    QSignalSpy restarted(m_backend.get(), &Backend::updateCheckFinished);
    m_backend->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(restarted.size(), 1, kPatienceMs);
    QVERIFY(m_backend->updateAvailable());
    QVERIFY(!updates().automaticDownloadTimer()->isActive());
    QVERIFY(!updates().updateActionPending());
    QCOMPARE(m_server->requestsTo("/Pacefire-1.2.0.zip").size(), 1);
}

void TestUpdatesController::userInstallWaitsForSystemChange()
{
    m_machine->setMachineValue("session", "elevationPrompt", "decline");
    preset({{QStringLiteral("autoUpdate"), false}});
    serveUpdate("package");
    m_backend = std::make_unique<Backend>();
    QSignalSpy finished(m_backend.get(), &Backend::updateCheckFinished);
    QSignalSpy notices(m_backend.get(), &Backend::notificationReady);
    m_backend->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);

    // The user asks; a restore starts while the package downloads: the installation waits quietly.
    m_backend->downloadUpdateAndQuit();
    QVERIFY(updates().updateDownloading());
    *BackendTestAccess::flag(*m_backend, QStringLiteral("restoreWorking")) = true;
    QTRY_VERIFY_WITH_TIMEOUT(!updates().updateDownloading(), kPatienceMs);
    QVERIFY(updates().deferredInstallTimer()->isActive());
    QVERIFY(updates().updateActionPending());
    QCOMPARE(notices.size(), 1); // only "Downloading the update…"
    QCOMPARE(notices.first().at(1).toString(), QStringLiteral("notice"));
    const QString package = updates().downloadedPackage().path;
    QVERIFY(QFile::exists(package));

    // Switching automatic updates off keeps what the user asked for.
    m_backend->setSetting(QStringLiteral("autoUpdate"), false);
    QVERIFY(QFile::exists(package));

    // Once the restore has ended, the retry installs it.
    *BackendTestAccess::flag(*m_backend, QStringLiteral("restoreWorking")) = false;
    updates().retryDeferredUpdateInstall();
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices.last().at(0).toString(), QStringLiteral("The update was cancelled."));
    QVERIFY(!QFile::exists(package));
    QVERIFY(!updates().updateUserRequested());
    QVERIFY(updates().downloadedPackage().path.isEmpty());
}

void TestUpdatesController::feedbackPrompt_data()
{
    QTest::addColumn<qint64>("firstSeenDaysAgo");
    QTest::addColumn<int>("launches");
    QTest::addColumn<QString>("busyFlag");
    QTest::addColumn<bool>("asked");
    QTest::newRow("in use long enough") << qint64(4) << 5 << QString() << true;
    QTest::newRow("too new") << qint64(2) << 9 << QString() << false;
    QTest::newRow("too few launches") << qint64(30) << 3 << QString() << false;
    QTest::newRow("a cleaning runs") << qint64(4) << 5 << QStringLiteral("cleanWorking") << false;
    QTest::newRow("a benchmark runs") << qint64(4) << 5 << QStringLiteral("benchmarkRunning") << false;
}

void TestUpdatesController::feedbackPrompt()
{
    QFETCH(qint64, firstSeenDaysAgo);
    QFETCH(int, launches);
    QFETCH(QString, busyFlag);
    QFETCH(bool, asked);
    // The start counts one more launch.
    preset({{QStringLiteral("feedback/firstSeen"), kNow - firstSeenDaysAgo * kDay}, {QStringLiteral("feedback/launches"), launches - 1}});
    m_backend = std::make_unique<Backend>();
    QCOMPARE(readFeedbackState(m_backend->settings()).launches, launches);
    if (!busyFlag.isEmpty())
        *BackendTestAccess::flag(*m_backend, busyFlag) = true;
    QSignalSpy requested(m_backend.get(), &Backend::feedbackPromptRequested);
    updates().startFeedbackCheck();
    QVERIFY(updates().feedbackTimer()->isActive());
    QCOMPARE(updates().feedbackTimer()->interval(), UpdatesController::kFeedbackCheckMs);
    QTRY_VERIFY_WITH_TIMEOUT(!updates().feedbackTimer()->isActive(), kPatienceMs);
    QCOMPARE(requested.size(), asked ? 1 : 0);
}

void TestUpdatesController::quitWaitsForTheReview_data()
{
    QTest::addColumn<bool>("byTheWindow");
    QTest::addColumn<int>("status");
    // The window's and the tray's quit pass the busy gates; the restart as administrator, the
    // update's installation and the desktop session's end quit the program straight away.
    QTest::newRow("the window's quit, the review accepted") << true << 200;
    QTest::newRow("the session's end, the review accepted") << false << 200;
    QTest::newRow("the window's quit, the service unavailable") << true << 503;
}

void TestUpdatesController::quitWaitsForTheReview()
{
    QFETCH(bool, byTheWindow);
    QFETCH(int, status);
    m_server->route("/api/v1/feedback", [status](const VendorTestServer::Request &) { return VendorTestServer::Response{status, "{}", {}}; });
    m_backend = std::make_unique<Backend>();
    Backend &backend = *m_backend;
    QSignalSpy deferred(&backend, &Backend::quitDeferred);
    QSignalSpy finished(&backend, &Backend::feedbackFinished);
    QElapsedTimer sinceAnswer;
    connect(&backend, &Backend::feedbackFinished, &backend, [&] { sinceAnswer.start(); });
    // What the program was doing when its event loop ended.
    bool sendingAtTheEnd = true;
    qint64 endAfterAnswerMs = -1;
    connect(qApp, &QCoreApplication::aboutToQuit, &backend, [&] {
        sendingAtTheEnd = backend.feedbackSending();
        endAfterAnswerMs = sinceAnswer.isValid() ? sinceAnswer.elapsed() : -1;
    });
    // A slow network: the review's connection is not set up yet when the quit is asked for.
    m_server->holdConnections(true);
    bool waited = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(42); });
    QTimer::singleShot(0, &backend, [&] {
        backend.sendFeedback(4, QStringLiteral("Świetny program"), QString());
        QVERIFY(backend.feedbackSending());
        if (byTheWindow)
            QVERIFY(backend.requestQuit());
        else
            backend.quitProgram();
        // The loop goes on: the program is out of sight and starts nothing of its own.
        QTimer::singleShot(0, &backend, [&] {
            waited = backend.quitDeferredNow() && backend.shouldDeferAutomaticTasks() && backend.feedbackSending()
                && m_server->requestsTo("/api/v1/feedback").isEmpty();
            m_server->holdConnections(false);
        });
        fallback.start(kPatienceMs);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(waited);
    QCOMPARE(deferred.size(), 1);
    // The send ended by its answer, which the service had received, and then the program did:
    // not at the limit of the wait.
    QCOMPARE(m_server->requestsTo("/api/v1/feedback").size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), status == 200);
    QVERIFY(!sendingAtTheEnd);
    QVERIFY2(endAfterAnswerMs >= 0 && endAfterAnswerMs < Backend::kQuitHoldLimitMs / 2, qPrintable(QString::number(endAfterAnswerMs)));
    // Recorded as when the window stays: sent only when the service took it.
    QCOMPARE(readFeedbackState(backend.settings()).sent, status == 200);
}

void TestUpdatesController::vendorRequestHeaders_data()
{
    // Each request as the service receives it: the headers its purpose names, the ones HTTP/1.1
    // frames a request with, and, since Qt's HTTP layer always writes them, a language and an
    // encoding that tell nothing of the machine.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("expected");
    const QStringList common{"accept-encoding: identity", "accept-language: *", "connection", "host",
                             "user-agent: Pacefire/1.1.0"};
    const QStringList withBody = common + QStringList{"content-length", "content-type: application/json"};
    QTest::newRow("update check") << QByteArray("/version.json") << common;
    QTest::newRow("package download") << QByteArray("/Pacefire-1.2.0.zip") << common;
    QTest::newRow("analytics batch") << QByteArray("/api/v1/analytics/events") << withBody;
    QTest::newRow("feedback") << QByteArray("/api/v1/feedback") << withBody;
}

void TestUpdatesController::vendorRequestHeaders()
{
    QFETCH(QByteArray, path);
    QFETCH(QStringList, expected);
    preset({{QStringLiteral("autoUpdate"), false}});
    m_machine->setMachineValue("session", "elevationPrompt", "decline");
    serveUpdate("package");
    m_backend = std::make_unique<Backend>();
    QSignalSpy finished(m_backend.get(), &Backend::updateCheckFinished);
    if (path == "/version.json" || path == "/Pacefire-1.2.0.zip") {
        m_backend->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
        if (path != "/version.json")
            m_backend->downloadUpdateAndQuit();
    } else if (path == "/api/v1/feedback") {
        m_backend->sendFeedback(4, QStringLiteral("Dobry program"), QString());
    } else {
        m_backend->scheduleAnalyticsFlush(0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requestsTo(path).isEmpty(), kPatienceMs);

    // Values only where the program chooses them; the framing headers by name.
    const VendorTestServer::Request request = m_server->requestsTo(path).first();
    QStringList headers;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        const bool framing = it.key() == "host" || it.key() == "connection" || it.key() == "content-length";
        headers << (framing ? QString::fromLatin1(it.key()) : QString::fromLatin1(it.key() + ": " + it.value()));
    }
    headers.sort();
    expected.sort();
    QCOMPARE(headers, expected);
}

void TestUpdatesController::unnamedServiceIsRefused_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::newRow("not set") << QVariant();
    QTest::newRow("not an HTTPS origin") << QVariant(QStringLiteral("http://vendor.example"));
}

// Where the settings name no usable service, the program's requests go to the test machine's
// local origin, which refuses them at once: the host's resolver is never asked for the built-in
// name (a lookup that took up to ten seconds, and failed near the check's deadline).
void TestUpdatesController::unnamedServiceIsRefused()
{
    QFETCH(QVariant, setting);
    SettingsFile settings(QDir(appDataDir()).filePath(QStringLiteral("settings.ini")));
    settings.remove(QStringLiteral("vendorBaseUrl"));
    if (setting.isValid())
        settings.setValue(QStringLiteral("vendorBaseUrl"), setting);
    m_backend = std::make_unique<Backend>();
    QSignalSpy finished(m_backend.get(), &Backend::updateCheckFinished);
    m_backend->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    QVERIFY2(m_backend->updateError().endsWith(QStringLiteral("Connection refused")), qPrintable(m_backend->updateError()));
}

QTEST_MAIN(TestUpdatesController)
#include "tst_updatescontroller.moc"
