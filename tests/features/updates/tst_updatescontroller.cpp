#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/updates/FeedbackState.h"
#include "features/updates/UpdateFiles.h"
#include "features/updates/UpdatesController.h"
#include "features/updates/UsageAnalytics.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"
#include "tests/support/VendorTestServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// The vendor services as the facade runs them, against the vendor's service on 127.0.0.1: the
// session's analytics at start, the check after an update, the automatic download and the
// installation it holds while the system is being changed, and the feedback prompt's rules.
class TestUpdatesController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sessionSendsStoredEvents();
    void previousUpdate_data();
    void previousUpdate();
    void automaticDownload_data();
    void automaticDownload();
    void userInstallWaitsForSystemChange();
    void feedbackPrompt_data();
    void feedbackPrompt();

private:
    void preset(const QVariantMap &values);
    void serveUpdate(const QByteArray &package);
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
    QSettings settings(QDir(appDataDir()).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

void TestUpdatesController::serveUpdate(const QByteArray &package)
{
    QUrl url = m_server->baseUrl();
    url.setPath(QStringLiteral("/Pacefire-1.2.0.zip"));
    const QByteArray manifest =
        QJsonDocument(QJsonObject{{"version", "1.2.0"},
                                  {"url", url.toString()},
                                  {"sha256", QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex())},
                                  {"required", false}})
            .toJson();
    m_server->route("/version.json", [manifest](const VendorTestServer::Request &) { return VendorTestServer::Response{200, manifest, {}}; });
    m_server->route("/Pacefire-1.2.0.zip", [package](const VendorTestServer::Request &) { return VendorTestServer::Response{200, package, {}}; });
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
    QTest::addColumn<bool>("errorLog");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("warned");
    QTest::newRow("first start ever") << QString() << false << QStringList() << false;
    QTest::newRow("same version again") << "1.1.0" << false << QStringList() << false;
    QTest::newRow("after 1.0.5") << "1.0.5" << false << QStringList{"app_updated:1.0.5"} << false;
    QTest::newRow("rolled back") << "1.1.0" << true << QStringList{"update_failed:install"} << true;
}

void TestUpdatesController::previousUpdate()
{
    QFETCH(QString, lastRun);
    QFETCH(bool, errorLog);
    QFETCH(QStringList, events);
    QFETCH(bool, warned);
    if (!lastRun.isEmpty())
        preset({{QStringLiteral("lastRunVersion"), lastRun}});
    if (errorLog) {
        QFile log(updateErrorLogPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("Update package hash mismatch");
    }
    m_backend = std::make_unique<Backend>();
    const qsizetype queued = BackendTestAccess::queuedUsageEvents(*m_backend).size();
    QSignalSpy notices(m_backend.get(), &Backend::notificationReady);
    updates().checkPreviousUpdate();

    QCOMPARE(BackendTestAccess::queuedUsageEvents(*m_backend).mid(queued), events);
    QCOMPARE(m_backend->settings().value(QStringLiteral("lastRunVersion")).toString(), QStringLiteral("1.1.0"));
    QVERIFY(!QFile::exists(updateErrorLogPath()));
    QCOMPARE(notices.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(notices.first().at(0).toString(),
                 QStringLiteral("The previous update failed and was rolled back. Pacefire will try again automatically."));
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
    // The events this test counts stay in the queue: a batch the service accepted (the start's,
    // 1.5 s in, or a later one on a slow machine) would take them out of it.
    m_server->route("/api/v1/analytics/events", [](const VendorTestServer::Request &) { return VendorTestServer::Response{503, "{}", {}}; });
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
    QCOMPARE(BackendTestAccess::queuedUsageEvents(*m_backend).count("update_available:1.2.0"), 1);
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

QTEST_MAIN(TestUpdatesController)
#include "tst_updatescontroller.moc"
