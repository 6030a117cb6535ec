#include "features/updates/FeedbackSender.h"
#include "features/updates/UpdateChecker.h"
#include "features/updates/UsageAnalytics.h"
#include "features/updates/VendorReply.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"
#include "tests/support/VendorTestServer.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The network access of the program, watched: how much of each reply's body reached the program
// and how each reply ended.
class WatchedNetwork : public QNetworkAccessManager
{
public:
    struct Seen
    {
        QByteArray path;
        qint64 received = 0; // bytes of the body when the reply ended
        bool finished = false;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
    };

    QList<std::shared_ptr<Seen>> seen;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        auto record = std::make_shared<Seen>();
        record->path = request.url().path().toUtf8();
        seen.append(record);
        auto progress = std::make_shared<qint64>(0);
        connect(reply, &QNetworkReply::downloadProgress, reply, [progress](qint64 received, qint64) {
            *progress = qMax(*progress, received);
        });
        // What had come in when the reply ended; progress the network layer still reports for
        // the connection it is closing reached nobody.
        connect(reply, &QNetworkReply::finished, reply, [record, reply, progress] {
            record->finished = true;
            record->error = reply->error();
            record->received = *progress;
        });
        return reply;
    }
};

enum class Request { Analytics, Feedback, Manifest };

} // namespace

Q_DECLARE_METATYPE(Request)

// Every request to the vendor's service reads its reply within bounds that fit what it carries,
// whatever the service sends: a body without end, a Content-Length of gigabytes, a reply that
// trickles in a byte at a time. Each such reply is cut off by the program, which reports the
// request as failed, having taken no more of the body than its bound and a few network buffers.
class TestVendorReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endlessBodies_data();
    void endlessBodies();
    void tricklingRepliesEndAtTheirDeadline();

private:
    // One request of the kind under way; failed() tells, once it has finished, whether it
    // reported a failure.
    struct Sent
    {
        std::unique_ptr<QObject> sender;
        std::unique_ptr<QSignalSpy> finished;
        std::function<bool()> failed;
    };
    Sent send(Request kind);

    TestMachine m_machine;
    VendorTestServer m_server;
    WatchedNetwork m_network;
    std::unique_ptr<SettingsFile> m_settings;
    VendorTestServer::Response m_response;
};

void TestVendorReplies::initTestCase()
{
    QVERIFY(m_machine.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    for (const char *path : {"/api/v1/analytics/events", "/api/v1/feedback", "/version.json"})
        m_server.route(path, [this](const VendorTestServer::Request &) { return m_response; });
    m_settings = std::make_unique<SettingsFile>(m_machine.root() + QStringLiteral("/settings.ini"));
    m_settings->setValue(QStringLiteral("vendorBaseUrl"), m_server.baseUrl().toString());
}

TestVendorReplies::Sent TestVendorReplies::send(Request kind)
{
    Sent sent;
    switch (kind) {
    case Request::Analytics: {
        auto analytics = std::make_unique<UsageAnalytics>(*m_settings, &m_network);
        analytics->track(QStringLiteral("session_started"), QString());
        sent.finished = std::make_unique<QSignalSpy>(analytics.get(), &UsageAnalytics::batchFinished);
        analytics->sendBatch();
        QSignalSpy *spy = sent.finished.get();
        sent.failed = [spy] { return !spy->first().first().toBool(); };
        sent.sender = std::move(analytics);
        break;
    }
    case Request::Feedback: {
        auto feedback = std::make_unique<FeedbackSender>(&m_network);
        sent.finished = std::make_unique<QSignalSpy>(feedback.get(), &FeedbackSender::finished);
        feedback->send(m_server.baseUrl(), 4, QStringLiteral("Fine"), QString(), true);
        QSignalSpy *spy = sent.finished.get();
        sent.failed = [spy] { return spy->first().at(1).toString() == QLatin1String("network"); };
        sent.sender = std::move(feedback);
        break;
    }
    case Request::Manifest: {
        auto checker = std::make_unique<UpdateChecker>(&m_network);
        sent.finished = std::make_unique<QSignalSpy>(checker.get(), &UpdateChecker::finished);
        checker->start(m_server.baseUrl());
        QSignalSpy *spy = sent.finished.get();
        sent.failed = [spy] {
            return spy->first().first().value<UpdateCheckResult>().outcome != UpdateCheckResult::Outcome::Valid;
        };
        sent.sender = std::move(checker);
        break;
    }
    }
    return sent;
}

void TestVendorReplies::endlessBodies_data()
{
    QTest::addColumn<Request>("kind");
    QTest::addColumn<bool>("declaresGigabytes");
    QTest::addColumn<qint64>("bound"); // the most of the body the request takes

    const qint64 statusOnly = VendorReply::kStatusOnlyBodyBytes;
    QTest::newRow("analytics batch") << Request::Analytics << false << statusOnly;
    QTest::newRow("analytics batch, 4 GB declared") << Request::Analytics << true << statusOnly;
    QTest::newRow("feedback") << Request::Feedback << false << statusOnly;
    QTest::newRow("feedback, 4 GB declared") << Request::Feedback << true << statusOnly;
    QTest::newRow("manifest") << Request::Manifest << false << kMaxManifestBytes;
    QTest::newRow("manifest, 4 GB declared") << Request::Manifest << true << kMaxManifestBytes;
}

// A status the request takes as success, then a body that never ends: the program reads what
// fits, cuts the reply off and reports a failure (the analytics events stay queued).
void TestVendorReplies::endlessBodies()
{
    QFETCH(Request, kind);
    QFETCH(bool, declaresGigabytes);
    QFETCH(qint64, bound);
    m_response = {200, R"({"version":"1.2.0","notes_en":")", {{"Content-Type", "application/json"}}, false, -1};
    m_response.endless = true;
    if (declaresGigabytes)
        m_response.declaredLength = 4LL * 1024 * 1024 * 1024;

    const qsizetype before = m_network.seen.size();
    const Sent sent = send(kind);
    QTRY_COMPARE_WITH_TIMEOUT(sent.finished->size(), 1, kPatienceMs);
    QVERIFY(sent.failed());
    QCOMPARE(m_network.seen.size(), before + 1);
    const WatchedNetwork::Seen &reply = *m_network.seen.last();
    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::OperationCanceledError);
    // Within the bound and what the network layer holds between the socket and the reply (its
    // own thread reads ahead of the reply's buffer): a few of those buffers, not the gigabytes
    // the service would send.
    const qint64 buffers = 4 * VendorReply::kReadBufferBytes;
    QVERIFY2(reply.received <= bound + buffers, qPrintable(QString::number(reply.received)));
    if (declaresGigabytes)
        QVERIFY2(reply.received <= buffers, qPrintable(QString::number(reply.received)));
    // The program closed the connection: the service is sending no more.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.endlessSending(), 0, kPatienceMs);
}

// Replies that trickle in a byte every 200 ms never let the transfer's own time-out (10 s or
// 15 s without data) pass: each request still ends at its deadline from the send, as failed.
// The three run side by side, so the test lasts as long as the longest deadline.
void TestVendorReplies::tricklingRepliesEndAtTheirDeadline()
{
    QCOMPARE(UsageAnalytics::kBatchTimeoutMs, 10000);
    QCOMPARE(FeedbackSender::kTimeoutMs, 15000);
    QCOMPARE(UpdateChecker::kTimeoutMs, 10000);
    m_response = {200, "{", {{"Content-Type", "application/json"}}, false, -1};
    m_response.endless = true;
    m_response.trickleMs = 200;

    const qsizetype before = m_network.seen.size();
    const Sent analytics = send(Request::Analytics);
    const Sent feedback = send(Request::Feedback);
    const Sent manifest = send(Request::Manifest);
    for (const Sent *sent : {&analytics, &feedback, &manifest}) {
        QTRY_COMPARE_WITH_TIMEOUT(sent->finished->size(), 1, kPatienceMs);
        QVERIFY(sent->failed());
    }
    QCOMPARE(m_network.seen.size(), before + 3);
    for (qsizetype i = before; i < m_network.seen.size(); ++i) {
        const WatchedNetwork::Seen &reply = *m_network.seen.at(i);
        QVERIFY2(reply.finished && reply.error == QNetworkReply::OperationCanceledError, reply.path.constData());
        // Bytes were still arriving: no pause let the transfer time-out pass.
        QVERIFY2(reply.received > 5, reply.path.constData());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server.endlessSending(), 0, kPatienceMs);
}

QTEST_GUILESS_MAIN(TestVendorReplies)
#include "tst_vendorreplies.moc"
