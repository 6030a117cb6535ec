#include "features/updates/FeedbackSender.h"
#include "features/updates/UpdateChecker.h"
#include "features/updates/UpdateDownload.h"
#include "features/updates/UpdateFiles.h"
#include "features/updates/UsageAnalytics.h"
#include "features/updates/VendorEndpoint.h"
#include "features/updates/VendorReply.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/Patience.h"
#include "tests/support/RefusingVendor.h"
#include "tests/support/TestMachine.h"
#include "tests/support/VendorTestServer.h"

#include <QCryptographicHash>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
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
        QUrl url;
        QByteArray path;
        QPointer<QNetworkReply> reply; // null once the reply is gone
        qint64 received = 0; // bytes of the body when the reply ended
        bool finished = false;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        // The program let go of the reply before it finished, which ends its transfer: how the
        // program cuts a reply off.
        bool letGo = false;
    };

    QList<std::shared_ptr<Seen>> seen;
    // Called as a reply reports its error, before its finished signal.
    std::function<void()> onError;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        auto record = std::make_shared<Seen>();
        record->url = request.url();
        record->path = request.url().path().toUtf8();
        record->reply = reply;
        seen.append(record);
        auto progress = std::make_shared<qint64>(0);
        connect(reply, &QNetworkReply::downloadProgress, reply, [progress](qint64 received, qint64) {
            *progress = qMax(*progress, received);
        });
        connect(reply, &QNetworkReply::errorOccurred, reply, [this] {
            if (onError)
                onError();
        });
        // What had come in when the reply ended; progress the network layer still reports for
        // the connection it is closing reached nobody.
        connect(reply, &QNetworkReply::finished, reply, [record, reply, progress] {
            record->finished = true;
            record->error = reply->error();
            record->received = *progress;
        });
        connect(reply, &QObject::destroyed, this, [record, progress] {
            if (record->finished)
                return;
            record->letGo = true;
            record->received = *progress;
        });
        return reply;
    }
};

enum class Request { Analytics, Feedback, Manifest, Download };

const QHash<Request, QByteArray> kPaths{
    {Request::Analytics, "/api/v1/analytics/events"},
    {Request::Feedback, "/api/v1/feedback"},
    {Request::Manifest, "/version.json"},
    {Request::Download, "/downloads/Pacefire-1.2.0-update.zip"},
};

const QByteArray kPackage(20000, 'p');

// What each request answers with when its service takes it.
VendorTestServer::Response acceptedAnswer(const QByteArray &path)
{
    if (path.endsWith(kPaths.value(Request::Manifest)))
        return {200, R"({"version":"1.2.0"})", {{"Content-Type", "application/json"}}};
    if (path.endsWith(kPaths.value(Request::Download)))
        return {200, kPackage, {{"Content-Type", "application/zip"}}};
    return {200, "{}", {{"Content-Type", "application/json"}}};
}

} // namespace

Q_DECLARE_METATYPE(Request)

// Every request to the vendor's service reads its reply within bounds that fit what it carries,
// whatever the service sends: a body without end, a Content-Length of gigabytes, a reply that
// trickles in a byte at a time or never comes. Each such reply is cut off by the program, having
// taken no more of the body than its bound and a few network buffers; a request whose answer is
// its status alone is judged by the status the service gave. No request follows a redirect out
// of the origin it was sent to.
class TestVendorReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endlessBodies_data();
    void endlessBodies();
    void slowRepliesEndAtTheirDeadline();
    void redirects_data();
    void redirects();
    void failedReplyIsNotAbortedAgain_data();
    void failedReplyIsNotAbortedAgain();
    void builtInAddressAsksNoResolver_data();
    void builtInAddressAsksNoResolver();

private:
    // One request of the kind under way; told() says, once it has finished, how it ended.
    struct Sent
    {
        std::unique_ptr<SettingsFile> settings; // the batch's own store
        std::unique_ptr<QObject> sender;
        std::unique_ptr<QSignalSpy> finished;
        std::function<QString()> told;
    };
    Sent send(Request kind, const QUrl &base);

    TestMachine m_machine;
    VendorTestServer m_server;
    // Another origin: the same host on another port.
    VendorTestServer m_other;
    // A service that never answers.
    VendorTestServer m_silent;
    WatchedNetwork m_network;
    std::function<VendorTestServer::Response(const VendorTestServer::Request &)> m_answer;
};

void TestVendorReplies::initTestCase()
{
    QVERIFY(m_machine.isValid());
    QString error;
    for (VendorTestServer *server : {&m_server, &m_other, &m_silent})
        QVERIFY2(server->start(&error), qPrintable(error));
    for (const QByteArray &path : kPaths) {
        for (const QByteArray &route : {path, "/moved" + path}) {
            m_server.route(route, [this](const VendorTestServer::Request &request) { return m_answer(request); });
            m_other.route(route, [](const VendorTestServer::Request &request) { return acceptedAnswer(request.path); });
            m_silent.route(route, [](const VendorTestServer::Request &) {
                VendorTestServer::Response response;
                response.silent = true;
                return response;
            });
        }
    }
}

TestVendorReplies::Sent TestVendorReplies::send(Request kind, const QUrl &base)
{
    Sent sent;
    switch (kind) {
    case Request::Analytics: {
        static int stores = 0;
        sent.settings = std::make_unique<SettingsFile>(m_machine.root() + QStringLiteral("/settings-%1.ini").arg(++stores));
        sent.settings->setValue(QStringLiteral("vendorBaseUrl"), base.toString());
        auto analytics = std::make_unique<UsageAnalytics>(*sent.settings, &m_network);
        analytics->track(QStringLiteral("session_started"), QString());
        sent.finished = std::make_unique<QSignalSpy>(analytics.get(), &UsageAnalytics::batchFinished);
        analytics->sendBatch();
        QSignalSpy *spy = sent.finished.get();
        const UsageAnalytics *queue = analytics.get();
        sent.told = [spy, queue] {
            const bool ok = spy->first().first().toBool();
            // The queue goes with the verdict: a batch the service took leaves it.
            return ok == (queue->queuedCount() == 0) ? QString(ok ? "sent" : "kept") : QString("queue mismatch");
        };
        sent.sender = std::move(analytics);
        break;
    }
    case Request::Feedback: {
        auto feedback = std::make_unique<FeedbackSender>(&m_network);
        sent.finished = std::make_unique<QSignalSpy>(feedback.get(), &FeedbackSender::finished);
        feedback->send(base, 4, QStringLiteral("Fine"), QString(), true);
        QSignalSpy *spy = sent.finished.get();
        sent.told = [spy] { return spy->first().at(0).toBool() ? QStringLiteral("sent") : spy->first().at(1).toString(); };
        sent.sender = std::move(feedback);
        break;
    }
    case Request::Manifest: {
        auto checker = std::make_unique<UpdateChecker>(&m_network);
        sent.finished = std::make_unique<QSignalSpy>(checker.get(), &UpdateChecker::finished);
        checker->start(base);
        QSignalSpy *spy = sent.finished.get();
        sent.told = [spy] {
            switch (spy->first().first().value<UpdateCheckResult>().outcome) {
            case UpdateCheckResult::Outcome::Valid: return QStringLiteral("valid");
            case UpdateCheckResult::Outcome::RequestFailed: return QStringLiteral("request failed");
            case UpdateCheckResult::Outcome::InvalidManifest: return QStringLiteral("invalid");
            case UpdateCheckResult::Outcome::NoVersion: return QStringLiteral("no version");
            }
            return QString();
        };
        sent.sender = std::move(checker);
        break;
    }
    case Request::Download: {
        auto download = std::make_unique<UpdateDownload>(&m_network);
        sent.finished = std::make_unique<QSignalSpy>(download.get(), &UpdateDownload::finished);
        QUrl url = base;
        url.setPath(QString::fromLatin1(kPaths.value(Request::Download)));
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(kPackage, QCryptographicHash::Sha256).toHex());
        download->start({url.toString(), digest, QStringLiteral("1.2.0")}, base, updatePackageFolder());
        QSignalSpy *spy = sent.finished.get();
        sent.told = [spy] {
            const UpdateDownloadFailure failure = spy->first().first().value<UpdateDownloadResult>().failure;
            return failure == UpdateDownloadFailure::None ? QStringLiteral("verified") : updateDownloadFailureNotice(failure).reason;
        };
        sent.sender = std::move(download);
        break;
    }
    }
    return sent;
}

void TestVendorReplies::endlessBodies_data()
{
    QTest::addColumn<Request>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("declaresGigabytes");
    QTest::addColumn<qint64>("bound"); // the most of the body the request takes
    QTest::addColumn<QString>("told");

    const qint64 statusOnly = VendorReply::kStatusOnlyBodyBytes;
    QTest::newRow("analytics batch") << Request::Analytics << 200 << false << statusOnly << "sent";
    QTest::newRow("analytics batch, 4 GB declared") << Request::Analytics << 200 << true << statusOnly << "sent";
    QTest::newRow("analytics batch refused") << Request::Analytics << 500 << false << statusOnly << "kept";
    QTest::newRow("feedback") << Request::Feedback << 200 << false << statusOnly << "sent";
    QTest::newRow("feedback, 4 GB declared") << Request::Feedback << 200 << true << statusOnly << "sent";
    QTest::newRow("feedback unavailable") << Request::Feedback << 503 << false << statusOnly << "unavailable";
    QTest::newRow("manifest") << Request::Manifest << 200 << false << kMaxManifestBytes << "invalid";
    QTest::newRow("manifest, 4 GB declared") << Request::Manifest << 200 << true << kMaxManifestBytes << "invalid";
}

// A status, then a body that never ends: the program reads what fits and cuts the reply off. A
// batch or a review is what its status says, a manifest too large to read is refused.
void TestVendorReplies::endlessBodies()
{
    QFETCH(Request, kind);
    QFETCH(int, status);
    QFETCH(bool, declaresGigabytes);
    QFETCH(qint64, bound);
    QFETCH(QString, told);
    VendorTestServer::Response response{status, R"({"version":"1.2.0","notes_en":")", {{"Content-Type", "application/json"}}, false};
    response.endless = true;
    if (declaresGigabytes)
        response.declaredLength = 4LL * 1024 * 1024 * 1024;
    m_answer = [response](const VendorTestServer::Request &) { return response; };

    const qsizetype before = m_network.seen.size();
    const Sent sent = send(kind, m_server.baseUrl());
    QTRY_COMPARE_WITH_TIMEOUT(sent.finished->size(), 1, kPatienceMs);
    QCOMPARE(sent.told(), told);
    QCOMPARE(m_network.seen.size(), before + 1);
    const WatchedNetwork::Seen &reply = *m_network.seen.last();
    QTRY_VERIFY_WITH_TIMEOUT(reply.letGo, kPatienceMs);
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
// 15 s without data) pass, and a service that never answers holds the request for all of it:
// each request still ends at its deadline from the send. A batch or a review the service
// answered with 200 was taken, whatever its body does; one never answered is told as such. The
// requests run side by side, so the test lasts as long as the longest deadline.
void TestVendorReplies::slowRepliesEndAtTheirDeadline()
{
    QCOMPARE(UsageAnalytics::kBatchTimeoutMs, 10000);
    QCOMPARE(FeedbackSender::kTimeoutMs, 15000);
    QCOMPARE(UpdateChecker::kTimeoutMs, 10000);
    VendorTestServer::Response trickle{200, "{", {{"Content-Type", "application/json"}}, false};
    trickle.endless = true;
    trickle.trickleMs = 200;
    m_answer = [trickle](const VendorTestServer::Request &) { return trickle; };

    const struct
    {
        Request kind;
        bool silent;
        QString told;
    } cases[] = {
        {Request::Analytics, false, "sent"},   {Request::Feedback, false, "sent"}, {Request::Manifest, false, "request failed"},
        {Request::Analytics, true, "kept"}, {Request::Feedback, true, "timeout"},
    };
    const qsizetype before = m_network.seen.size();
    std::vector<Sent> sent;
    for (const auto &c : cases)
        sent.push_back(send(c.kind, (c.silent ? m_silent : m_server).baseUrl()));
    for (size_t i = 0; i < sent.size(); ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(sent[i].finished->size(), 1, kPatienceMs);
        QCOMPARE(sent[i].told(), cases[i].told);
    }
    QCOMPARE(m_network.seen.size(), before + qsizetype(sent.size()));
    for (qsizetype i = before; i < m_network.seen.size(); ++i) {
        const WatchedNetwork::Seen &reply = *m_network.seen.at(i);
        QTRY_VERIFY2_WITH_TIMEOUT(reply.letGo, reply.path.constData(), kPatienceMs);
        // Bytes were still arriving from the trickling service: no pause let the transfer
        // time-out pass.
        if (reply.url.port() == m_server.baseUrl().port())
            QVERIFY2(reply.received > 5, reply.path.constData());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server.endlessSending(), 0, kPatienceMs);
}

void TestVendorReplies::redirects_data()
{
    QTest::addColumn<Request>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("told");

    const struct
    {
        Request kind;
        const char *name;
        const char *refused; // how the request tells a failure
        const char *followed;
    } kinds[] = {
        {Request::Analytics, "analytics batch", "kept", "sent"},
        {Request::Feedback, "feedback", "network", "sent"},
        {Request::Manifest, "manifest", "request failed", "valid"},
        {Request::Download, "package", "download", "verified"},
    };
    for (const auto &k : kinds) {
        QTest::addRow("%s, to another port", k.name) << k.kind << "other port" << k.refused;
        QTest::addRow("%s, to another host", k.name) << k.kind << "other host" << k.refused;
        QTest::addRow("%s, within its origin", k.name) << k.kind << "same origin" << k.followed;
    }
}

// The service answers 307 to /moved/<path>: on the same host at another port, on another host
// (the same server under the name localhost, which its certificate also names), or on its own
// origin. Only the last is followed; the others are refused before anything goes there, and the
// request fails as it fails otherwise: the batch stays queued, the review is not sent.
void TestVendorReplies::redirects()
{
    QFETCH(Request, kind);
    QFETCH(QString, target);
    QFETCH(QString, told);
    VendorTestServer &destination = target == QLatin1String("other port") ? m_other : m_server;
    const QString host = target == QLatin1String("other host") ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1");
    const QByteArray moved = "/moved" + kPaths.value(kind);
    m_answer = [&destination, host, moved](const VendorTestServer::Request &request) -> VendorTestServer::Response {
        if (request.path.startsWith("/moved"))
            return acceptedAnswer(request.path);
        return {307, "", {{"Location", destination.urlOn(host, QString::fromLatin1(moved)).toEncoded()}}};
    };

    const qsizetype before = m_server.requestsTo(kPaths.value(kind)).size();
    const qsizetype arrivedBefore = destination.requestsTo(moved).size();
    const Sent sent = send(kind, m_server.baseUrl());
    QTRY_COMPARE_WITH_TIMEOUT(sent.finished->size(), 1, kPatienceMs);
    QCOMPARE(sent.told(), told);
    QCOMPARE(m_server.requestsTo(kPaths.value(kind)).size(), before + 1);
    const QList<VendorTestServer::Request> arrived = destination.requestsTo(moved).mid(arrivedBefore);
    if (target != QLatin1String("same origin")) {
        QCOMPARE(arrived.size(), 0);
        return;
    }
    // Followed with what was sent: a POST as a POST with its body.
    QCOMPARE(arrived.size(), 1);
    const VendorTestServer::Request first = m_server.requestsTo(kPaths.value(kind)).last();
    QCOMPARE(arrived.first().method, first.method);
    QCOMPARE(arrived.first().body, first.body);
}

void TestVendorReplies::failedReplyIsNotAbortedAgain_data()
{
    QTest::addColumn<Request>("kind");
    QTest::newRow("feedback") << Request::Feedback;
    QTest::newRow("manifest") << Request::Manifest;
    QTest::newRow("package") << Request::Download;
}

// A request whose sender goes (the program quits) after its reply failed and before the reply's
// finished signal came: the reply is left to finish with its own error, not aborted on top of it,
// which the network layer reports as an internal problem.
void TestVendorReplies::failedReplyIsNotAbortedAgain()
{
    QFETCH(Request, kind);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once")));
    Sent sent;
    bool gone = false;
    m_network.onError = [&sent, &gone] {
        sent.sender.reset();
        gone = true;
    };
    sent = send(kind, refusingVendorOrigin());
    QTRY_VERIFY_WITH_TIMEOUT(gone, kPatienceMs);
    m_network.onError = nullptr;
    // The reply goes with its sender, having reported the one error it had.
    const std::shared_ptr<WatchedNetwork::Seen> reply = m_network.seen.last();
    QTRY_VERIFY_WITH_TIMEOUT(reply->reply.isNull(), kPatienceMs);
    QVERIFY(!reply->finished || reply->error == QNetworkReply::ConnectionRefusedError);
}

void TestVendorReplies::builtInAddressAsksNoResolver_data()
{
    QTest::addColumn<Request>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("batch") << Request::Analytics << QStringLiteral("kept");
    QTest::newRow("review") << Request::Feedback << QString();
    QTest::newRow("manifest") << Request::Manifest << QStringLiteral("request failed");
    QTest::newRow("package") << Request::Download << QString();
}

// A build nobody pointed at a service uses the built-in address, a name that never resolves:
// each request fails as a failed lookup does, told as its failure, and none reaches the network,
// so the host's resolver (which may take seconds to say the name does not exist) never hears it.
void TestVendorReplies::builtInAddressAsksNoResolver()
{
    QFETCH(Request, kind);
    QFETCH(QString, told);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const qsizetype before = m_network.seen.size();
    const Sent sent = send(kind, defaultVendorBaseUrl());
    QTRY_COMPARE_WITH_TIMEOUT(sent.finished->size(), 1, kPatienceMs);
    const QString result = sent.told();
    if (told.isEmpty())
        QVERIFY2(result != QLatin1String("sent") && result != QLatin1String("verified") && !result.isEmpty(), qPrintable(result));
    else
        QCOMPARE(result, told);
    QCOMPARE(m_network.seen.size(), before);
}

QTEST_GUILESS_MAIN(TestVendorReplies)
#include "tst_vendorreplies.moc"
