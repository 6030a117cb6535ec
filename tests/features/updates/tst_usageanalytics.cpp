#include "features/updates/AnalyticsQueue.h"
#include "features/updates/UsageAnalytics.h"
#include "features/updates/UsageEvents.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"
#include "tests/support/VendorTestServer.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Usage analytics: which events may be queued and how their items read, the queue kept in the
// settings store within its limit, and batches sent to a real HTTPS service whose answer decides
// what leaves the queue.
class TestUsageAnalytics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sanitizedItems_data();
    void sanitizedItems();
    void allowList();
    void screenEvents();
    void trackedEventFields();
    void refusedEvents();
    void queueLimit();
    void storedQueue_data();
    void storedQueue();
    void switchingOffAndOn();
    void flushIsNeverPostponed();
    void batchSent();
    void failedBatchKeepsQueue_data();
    void failedBatchKeepsQueue();
    void sentEventsRemovedByIdentity();

private:
    SettingsFile &settings();
    void answerWith(int status);

    TestMachine m_machine;
    VendorTestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<SettingsFile> m_settings;
    int m_status = 200;
};

SettingsFile &TestUsageAnalytics::settings()
{
    // A fresh store for each use.
    static int count = 0;
    const QString path = m_machine.root() + QStringLiteral("/settings-%1.ini").arg(++count);
    m_settings = std::make_unique<SettingsFile>(path);
    m_settings->setValue(QStringLiteral("vendorBaseUrl"), m_server.baseUrl().toString());
    return *m_settings;
}

void TestUsageAnalytics::initTestCase()
{
    QVERIFY(m_machine.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_server.route("/api/v1/analytics/events", [this](const VendorTestServer::Request &) {
        VendorTestServer::Response response;
        response.status = m_status;
        response.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("visitor=42; Path=/")));
        return response;
    });
}

void TestUsageAnalytics::sanitizedItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sent");
    QTest::newRow("Polish words") << QStringLiteral("  Zażółć gęślą jaźń!  ") << "zazolc_gesla_jazn";
    QTest::newRow("upper-case Polish") << QStringLiteral("ŁÓDŹ") << "lodz";
    QTest::newRow("Windows path") << QStringLiteral("C:\\Games\\My Game") << "c_games_my_game";
    QTest::newRow("underscores around") << "__a b__" << "a_b";
    QTest::newRow("punctuation only") << " !?* " << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("setting key") << "minimizeToTray_on" << "minimizetotray_on";
    QTest::newRow("leading dash and dot") << "-.x" << "x";
    QTest::newRow("trailing dash and dot stay") << "v1.0-" << "v1.0-";
    QTest::newRow("100 letters") << QString(100, QLatin1Char('a')) << QString(64, QLatin1Char('a'));
    QTest::newRow("cut before a trailing run") << QString(63, QLatin1Char('b')) + QStringLiteral("!!x") << QString(63, QLatin1Char('b'));
}

void TestUsageAnalytics::sanitizedItems()
{
    QFETCH(QString, item);
    QFETCH(QString, sent);
    QCOMPARE(sanitizeUsageItem(item), sent);
}

void TestUsageAnalytics::allowList()
{
    // One of each area, those the first version lacked included.
    for (const char *name : {"session_started", "screen_repair", "tweak_guard_restore", "undo_started", "cleaning_started",
                             "cleaning_finished", "cleaning_cancelled", "cleaning_item", "game_leftovers_cleaned",
                             "game_scan_started", "game_optimized", "game_mode_on", "game_mode_off", "ram_boost_started",
                             "fps_measure_started", "benchmark_started", "repair_started", "network_diagnostics_started",
                             "bufferbloat_test_started", "feedback_sent", "update_available", "update_download_started",
                             "update_failed", "app_updated"}) {
        QVERIFY2(isAllowedUsageEvent(QLatin1String(name)), name);
    }
    for (const char *name : {"Session_Started", "session_started ", "", "screen_", "screen_tools", "crash"})
        QVERIFY2(!isAllowedUsageEvent(QLatin1String(name)), name);
}

void TestUsageAnalytics::screenEvents()
{
    const QStringList expected{"screen_dashboard", "screen_optimization", "screen_game_booster", "screen_cleaning", "screen_advanced",
                               "screen_recovery", "", "screen_settings", "screen_repair", ""};
    for (int page = 0; page < expected.size(); ++page) {
        QCOMPARE(screenEventForPage(page), expected.at(page));
        QVERIFY(expected.at(page).isEmpty() || isAllowedUsageEvent(expected.at(page)));
    }
    QCOMPARE(screenEventForPage(-1), QString());
}

void TestUsageAnalytics::trackedEventFields()
{
    SettingsFile &store = settings();
    UsageAnalytics analytics(store, &m_network);
    analytics.track("language_changed", "EN");
    analytics.track("cleaning_started", "");

    const QJsonArray stored = QJsonDocument::fromJson(store.value("analyticsQueue").toByteArray()).array();
    QCOMPARE(stored.size(), 2);
    const QJsonObject first = stored.at(0).toObject();
    QCOMPARE(first.keys(), QStringList({"app_version", "at", "client_id", "event", "item"}));
    QCOMPARE(first.value("event").toString(), "language_changed");
    QCOMPARE(first.value("item").toString(), "en");
    QCOMPARE(first.value("app_version").toString(), "1.1.0");
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(first.value("at").toString()).hasMatch());
    const QString client = first.value("client_id").toString();
    QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$").match(client).hasMatch(),
             qPrintable(client));
    QCOMPARE(store.value("analyticsClientId").toString(), client);
    QVERIFY(!stored.at(1).toObject().contains("item"));
    QCOMPARE(stored.at(1).toObject().value("client_id").toString(), client);
    QVERIFY(analytics.flushRemainingMs() > 0 && analytics.flushRemainingMs() <= UsageAnalytics::kTrackFlushMs);
}

void TestUsageAnalytics::refusedEvents()
{
    SettingsFile &store = settings();
    UsageAnalytics analytics(store, &m_network);
    analytics.track("Session_Started", "");
    analytics.track("not_an_event", "x");
    QCOMPARE(analytics.queuedCount(), 0);
    QCOMPARE(analytics.flushRemainingMs(), -1);
    QVERIFY(!store.contains("analyticsQueue"));

    store.setValue("usageAnalytics", false);
    analytics.track("session_started", "");
    QCOMPARE(analytics.queuedCount(), 0);
    QCOMPARE(analytics.flushRemainingMs(), -1);
    QVERIFY(!store.contains("analyticsQueue"));
    QVERIFY(!store.contains("analyticsClientId"));
}

void TestUsageAnalytics::queueLimit()
{
    SettingsFile &store = settings();
    UsageAnalytics analytics(store, &m_network);
    for (int i = 1; i <= AnalyticsQueue::kMaxEvents + 1; ++i)
        analytics.track("tweak_applied", QString::number(i));
    const QJsonArray stored = QJsonDocument::fromJson(store.value("analyticsQueue").toByteArray()).array();
    QCOMPARE(stored.size(), 500);
    QCOMPARE(stored.first().toObject().value("item").toString(), "2");
    QCOMPARE(stored.last().toObject().value("item").toString(), "501");
}

void TestUsageAnalytics::storedQueue_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("loaded");
    QJsonArray many;
    for (int i = 0; i < 700; ++i)
        many.append(QJsonObject{{"event", "tweak_applied"}, {"item", QString::number(i)}});
    QTest::newRow("not JSON") << QByteArray("{[") << 0;
    QTest::newRow("an object") << QByteArray("{\"events\":[]}") << 0;
    QTest::newRow("entries that are not events") << QByteArray("[1,\"x\",{\"event\":\"session_started\"},null]") << 1;
    QTest::newRow("more than the limit") << QJsonDocument(many).toJson(QJsonDocument::Compact) << 500;
}

void TestUsageAnalytics::storedQueue()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, loaded);
    SettingsFile &store = settings();
    store.setValue("analyticsQueue", stored);
    UsageAnalytics analytics(store, &m_network);
    analytics.load();
    QCOMPARE(analytics.queuedCount(), loaded);
    if (loaded == 500)
        QCOMPARE(analytics.queuedEvents().first().toObject().value("item").toString(), "200");
}

void TestUsageAnalytics::switchingOffAndOn()
{
    SettingsFile &store = settings();
    UsageAnalytics analytics(store, &m_network);
    analytics.track("session_started", "");
    const QString firstClient = store.value("analyticsClientId").toString();

    analytics.setEnabled(false);
    QCOMPARE(store.value("usageAnalytics").toBool(), false);
    QVERIFY(!store.contains("analyticsQueue"));
    QVERIFY(!store.contains("analyticsClientId"));
    QCOMPARE(analytics.queuedCount(), 0);

    analytics.setEnabled(true);
    QCOMPARE(analytics.queuedCount(), 1);
    const QJsonObject event = analytics.queuedEvents().first().toObject();
    QCOMPARE(event.value("event").toString(), "analytics_enabled");
    QVERIFY(event.value("client_id").toString() != firstClient);
    QVERIFY(analytics.flushRemainingMs() <= UsageAnalytics::kSwitchedOnFlushMs);
}

void TestUsageAnalytics::flushIsNeverPostponed()
{
    SettingsFile &store = settings();
    UsageAnalytics analytics(store, &m_network);
    analytics.scheduleFlush(UsageAnalytics::kLeftoverFlushMs);
    analytics.track("session_started", "");
    QVERIFY(analytics.flushRemainingMs() <= UsageAnalytics::kLeftoverFlushMs);
    analytics.scheduleFlush(UsageAnalytics::kSwitchedOnFlushMs);
    QVERIFY(analytics.flushRemainingMs() <= UsageAnalytics::kSwitchedOnFlushMs);
}

void TestUsageAnalytics::answerWith(int status)
{
    m_status = status;
}

void TestUsageAnalytics::batchSent()
{
    answerWith(204); // every 2xx is success
    SettingsFile &store = settings();
    UsageAnalytics analytics(store, &m_network);
    // A cookie the jar holds for the service's host is never sent either.
    m_network.cookieJar()->setCookiesFromUrl({QNetworkCookie("tracker", "1")}, m_server.baseUrl());
    analytics.track("session_started", "");
    analytics.track("cleaning_item", "Browser cache");
    const qsizetype before = m_server.requestsTo("/api/v1/analytics/events").size();
    QSignalSpy finished(&analytics, &UsageAnalytics::batchFinished);
    analytics.sendBatch();
    QVERIFY(analytics.batchInFlight());
    analytics.sendBatch(); // one batch at a time
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(analytics.queuedCount(), 0);
    QCOMPARE(QJsonDocument::fromJson(store.value("analyticsQueue").toByteArray()).array().size(), 0);

    const QList<VendorTestServer::Request> requests = m_server.requestsTo("/api/v1/analytics/events");
    QCOMPARE(requests.size(), before + 1);
    const VendorTestServer::Request &request = requests.last();
    QCOMPARE(request.method, "POST");
    QCOMPARE(request.headers.value("content-type"), "application/json");
    QCOMPARE(request.headers.value("user-agent"), "Pacefire/1.1.0");
    QVERIFY(!request.headers.contains("cookie"));
    QVERIFY(!request.headers.contains("authorization"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.keys(), QStringList{"events"});
    QCOMPARE(body.value("events").toArray().at(1).toObject().value("item").toString(), "browser_cache");
    // The service's cookie was not kept.
    QCOMPARE(m_network.cookieJar()->cookiesForUrl(m_server.baseUrl()).size(), 1);
}

void TestUsageAnalytics::failedBatchKeepsQueue_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("500") << 500;
    QTest::newRow("404") << 404;
    QTest::newRow("no connection") << 0;
}

void TestUsageAnalytics::failedBatchKeepsQueue()
{
    QFETCH(int, status);
    answerWith(status);
    SettingsFile &store = settings();
    if (status == 0)
        store.setValue("vendorBaseUrl", "https://127.0.0.1:1"); // nothing listens there
    UsageAnalytics analytics(store, &m_network);
    analytics.track("session_started", "");
    analytics.track("undo_started", "");
    const QByteArray stored = store.value("analyticsQueue").toByteArray();
    QSignalSpy finished(&analytics, &UsageAnalytics::batchFinished);
    analytics.sendBatch();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(analytics.queuedCount(), 2);
    QCOMPARE(store.value("analyticsQueue").toByteArray(), stored);
    QVERIFY(!analytics.batchInFlight());
}

void TestUsageAnalytics::sentEventsRemovedByIdentity()
{
    answerWith(200);
    SettingsFile &store = settings();
    UsageAnalytics analytics(store, &m_network);
    for (int i = 0; i < AnalyticsQueue::kMaxEvents; ++i)
        analytics.track("tweak_applied", QString::number(i));
    QSignalSpy finished(&analytics, &UsageAnalytics::batchFinished);
    analytics.sendBatch();
    // Tracked while the batch is out: the full queue drops three of the batch's events to take
    // them in.
    for (const char *item : {"late-1", "late-2", "late-3"})
        analytics.track("undo_started", QLatin1String(item));
    QCOMPARE(analytics.queuedCount(), 500);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    QCOMPARE(finished.first().first().toBool(), true);

    const QJsonArray left = QJsonDocument::fromJson(store.value("analyticsQueue").toByteArray()).array();
    QCOMPARE(left.size(), 3);
    QCOMPARE(left.at(0).toObject().value("item").toString(), "late-1");
    QCOMPARE(left.at(2).toObject().value("item").toString(), "late-3");
    QVERIFY(analytics.flushRemainingMs() > 0 && analytics.flushRemainingMs() <= UsageAnalytics::kLeftoverFlushMs);
}

QTEST_GUILESS_MAIN(TestUsageAnalytics)
#include "tst_usageanalytics.moc"
