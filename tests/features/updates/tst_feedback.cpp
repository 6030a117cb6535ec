#include "features/updates/FeedbackPrompt.h"
#include "features/updates/FeedbackSender.h"
#include "features/updates/UsageAnalytics.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"
#include "tests/support/VendorTestServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(FeedbackState)

// Feedback: the prompt's rules over its stored state, the texts as they are sent, and the send
// against a real HTTPS service, whose status decides the result.
class TestFeedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void promptDue_data();
    void promptDue();
    void startupBookkeeping();
    void answers();
    void sentTexts_data();
    void sentTexts();
    void statuses_data();
    void statuses();
    void refusedSends();
    void anonymousAfterAnalytics();

private:
    TestMachine m_machine;
    VendorTestServer m_server;
    QNetworkAccessManager m_network;
    int m_status = 200;
};

namespace {
constexpr qint64 kDay = 86400000;
constexpr qint64 kNow = 1750000000000;
} // namespace

void TestFeedback::initTestCase()
{
    QVERIFY(m_machine.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_server.route("/api/v1/feedback", [this](const VendorTestServer::Request &) {
        return VendorTestServer::Response{m_status, "{}", {}, true, -1};
    });
    m_server.route("/api/v1/analytics/events", [](const VendorTestServer::Request &) {
        return VendorTestServer::Response{200, "", {{"Set-Cookie", "session=abc; Path=/"}}, true, -1};
    });
}

void TestFeedback::promptDue_data()
{
    QTest::addColumn<FeedbackState>("state");
    QTest::addColumn<bool>("fromStartup");
    QTest::addColumn<bool>("due");
    const FeedbackState ready{kNow - 4 * kDay, 5, 0, 0, 0, false, false};
    const auto with = [&](auto change) {
        FeedbackState s = ready;
        change(s);
        return s;
    };
    QTest::newRow("4 days, 5 launches") << ready << false << true;
    QTest::newRow("after start needs 7 days") << ready << true << false;
    QTest::newRow("after start, 8 days and 10 launches") << with([](FeedbackState &s) {
        s.firstSeen = kNow - 8 * kDay;
        s.launches = 10;
    }) << true << true;
    QTest::newRow("under 3 days") << with([](FeedbackState &s) { s.firstSeen = kNow - 2 * kDay; }) << false << false;
    QTest::newRow("first seen in the future") << with([](FeedbackState &s) { s.firstSeen = kNow + 10 * kDay; }) << false << false;
    QTest::newRow("never seen") << with([](FeedbackState &s) { s.firstSeen = 0; }) << false << false;
    QTest::newRow("4 launches") << with([](FeedbackState &s) { s.launches = 4; }) << false << false;
    QTest::newRow("refused") << with([](FeedbackState &s) { s.never = true; }) << false << false;
    QTest::newRow("already sent") << with([](FeedbackState &s) { s.sent = true; }) << false << false;
    QTest::newRow("two shown") << with([](FeedbackState &s) { s.promptsShown = 2; }) << false << true;
    QTest::newRow("three shown") << with([](FeedbackState &s) { s.promptsShown = 3; }) << false << false;
    QTest::newRow("prompt 20 days ago") << with([](FeedbackState &s) { s.lastPrompt = kNow - 20 * kDay; }) << false << false;
    QTest::newRow("prompt 21 days ago") << with([](FeedbackState &s) { s.lastPrompt = kNow - 21 * kDay; }) << false << true;
    QTest::newRow("snoozed") << with([](FeedbackState &s) { s.snoozeUntil = kNow + kDay; }) << false << false;
    QTest::newRow("snooze a year ahead counts as 21 days") << with([](FeedbackState &s) { s.snoozeUntil = kNow + 365 * kDay; })
                                                           << false << false;
    QTest::newRow("snooze over") << with([](FeedbackState &s) { s.snoozeUntil = kNow - 1; }) << false << true;
}

void TestFeedback::promptDue()
{
    QFETCH(FeedbackState, state);
    QFETCH(bool, fromStartup);
    QFETCH(bool, due);
    QCOMPARE(FeedbackPrompt::due(state, kNow, fromStartup), due);
}

void TestFeedback::startupBookkeeping()
{
    FeedbackState first = FeedbackPrompt::atStartup({}, kNow);
    QCOMPARE(first.firstSeen, kNow);
    QCOMPARE(first.launches, 1);
    QVERIFY(!FeedbackPrompt::due(first, kNow + 3 * kDay, false));

    // A clock set back: the future first start becomes now, so the waiting starts over.
    const FeedbackState odd{kNow + 5 * kDay, 2000000, 9, kNow + kDay, kNow + 365 * kDay, false, false};
    const FeedbackState fixed = FeedbackPrompt::atStartup(odd, kNow);
    QCOMPARE(fixed.firstSeen, kNow);
    QCOMPARE(fixed.lastPrompt, kNow);
    QCOMPARE(fixed.snoozeUntil, kNow + FeedbackPrompt::kSnoozeMs);
    QCOMPARE(fixed.launches, 1000000);
    QCOMPARE(fixed.promptsShown, 3);
}

void TestFeedback::answers()
{
    const FeedbackState start{kNow - 10 * kDay, 12, 1, 0, 0, false, false};
    const FeedbackState shown = *FeedbackPrompt::answered(start, "shown", kNow);
    QCOMPARE(shown.promptsShown, 2);
    QCOMPARE(shown.lastPrompt, kNow);
    QVERIFY(!FeedbackPrompt::due(shown, kNow + 20 * kDay, false));
    QVERIFY(FeedbackPrompt::due(shown, kNow + 21 * kDay, false));
    const FeedbackState third = *FeedbackPrompt::answered(shown, "shown", kNow + 30 * kDay);
    QVERIFY(!FeedbackPrompt::due(third, kNow + 300 * kDay, false));
    QCOMPARE(FeedbackPrompt::answered(shown, "shown", kNow)->promptsShown, 3);

    QCOMPARE(FeedbackPrompt::answered(start, "later", kNow)->snoozeUntil, kNow + FeedbackPrompt::kSnoozeMs);
    QVERIFY(FeedbackPrompt::answered(start, "never", kNow)->never);
    QVERIFY(!FeedbackPrompt::answered(start, "Shown", kNow));
    QVERIFY(!FeedbackPrompt::answered(start, "", kNow));
}

void TestFeedback::sentTexts_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QJsonObject>("body");
    const QJsonObject base{{"rating", 4}, {"app_version", "1.1.0"}, {"lang", "en"}};
    const auto plus = [&](const QJsonObject &more) {
        QJsonObject o = base;
        for (auto it = more.begin(); it != more.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    QTest::newRow("both") << " Great tool \n" << "  Jan \t  Kowalski " << plus({{"message", "Great tool"}, {"signature", "Jan Kowalski"}});
    QTest::newRow("blanks only") << " \n\t " << "   " << base;
    QTest::newRow("1500 characters") << QString(1500, 'm') << "" << plus({{"message", QString(1000, 'm')}});
    QTest::newRow("a pair at the limit") << QString(999, 'm') + QString::fromUtf8("😀") << ""
                                         << plus({{"message", QString(999, 'm')}});
    QTest::newRow("40-character signature") << "" << QString(40, 's') << plus({{"signature", QString(32, 's')}});
    QTest::newRow("cut signature loses a trailing blank") << "" << QString(31, 's') + " x" << plus({{"signature", QString(31, 's')}});
}

void TestFeedback::sentTexts()
{
    QFETCH(QString, message);
    QFETCH(QString, signature);
    QFETCH(QJsonObject, body);
    QCOMPARE(QJsonDocument::fromJson(feedbackBody(4, message, signature, true)).object(), body);
    QCOMPARE(QJsonDocument::fromJson(feedbackBody(4, message, signature, false)).object().value("lang").toString(), "pl");
}

void TestFeedback::statuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::newRow("200") << 200 << "";
    QTest::newRow("201 is not 200") << 201 << "network";
    QTest::newRow("204") << 204 << "network";
    QTest::newRow("429") << 429 << "tooMany";
    QTest::newRow("503") << 503 << "unavailable";
    QTest::newRow("500") << 500 << "network";
    QTest::newRow("no connection") << 0 << "network";
}

void TestFeedback::statuses()
{
    QFETCH(int, status);
    QFETCH(QString, key);
    m_status = status;
    const QUrl base = status == 0 ? QUrl("https://127.0.0.1:1") : m_server.baseUrl();
    FeedbackSender sender(&m_network);
    QSignalSpy sending(&sender, &FeedbackSender::sendingChanged);
    QSignalSpy finished(&sender, &FeedbackSender::finished);
    QVERIFY(sender.send(base, 5, "ok", "", true));
    QVERIFY(sender.sending());
    QCOMPARE(sending.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    QCOMPARE(sending.size(), 2);
    QVERIFY(!sender.sending());
    QCOMPARE(finished.first().at(0).toBool(), key.isEmpty());
    QCOMPARE(finished.first().at(1).toString(), key);
    QCOMPARE(finished.first().at(2).toInt(), 5);
    QCOMPARE(feedbackErrorKey(status, false), key);
}

void TestFeedback::refusedSends()
{
    m_status = 200;
    const qsizetype before = m_server.requestsTo("/api/v1/feedback").size();
    FeedbackSender sender(&m_network);
    QSignalSpy finished(&sender, &FeedbackSender::finished);
    for (int rating : {0, 6}) {
        QVERIFY(sender.send(m_server.baseUrl(), rating, "x", "", true));
        QCOMPARE(finished.last().at(1).toString(), "network");
        QVERIFY(!sender.sending());
    }
    QVERIFY(sender.send(m_server.baseUrl(), 3, "x", "", true));
    QVERIFY(!sender.send(m_server.baseUrl(), 4, "y", "", true)); // one at a time, silently
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, kPatienceMs);
    QCOMPARE(m_server.requestsTo("/api/v1/feedback").size(), before + 1);
}

void TestFeedback::anonymousAfterAnalytics()
{
    // The analytics service sets a cookie; the feedback sent afterwards on the same network
    // access carries nothing that links the two.
    SettingsFile settings(m_machine.root() + "/settings.ini");
    settings.setValue("vendorBaseUrl", m_server.baseUrl().toString());
    UsageAnalytics analytics(settings, &m_network);
    analytics.track("session_started", "");
    QSignalSpy batch(&analytics, &UsageAnalytics::batchFinished);
    analytics.sendBatch();
    QTRY_COMPARE_WITH_TIMEOUT(batch.size(), 1, kPatienceMs);

    m_status = 200;
    FeedbackSender sender(&m_network);
    QSignalSpy finished(&sender, &FeedbackSender::finished);
    QVERIFY(sender.send(m_server.baseUrl(), 5, "Nice", "Ola", false));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    const VendorTestServer::Request request = m_server.requestsTo("/api/v1/feedback").last();
    QVERIFY(!request.headers.contains("cookie"));
    QCOMPARE(request.headers.value("content-type"), "application/json");
    QCOMPARE(request.headers.value("user-agent"), "Pacefire/1.1.0");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.keys(), QStringList({"app_version", "lang", "message", "rating", "signature"}));
    QVERIFY(!request.body.contains(settings.value("analyticsClientId").toString().toUtf8()));
}

QTEST_GUILESS_MAIN(TestFeedback)
#include "tst_feedback.moc"
