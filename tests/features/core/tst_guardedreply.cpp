#include "features/core/GuardedReply.h"
#include "tests/support/Patience.h"
#include "tests/support/RefusingVendor.h"
#include "tests/support/TestMachine.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// The reply every request of the program goes through: ended at any moment, also while the
// failure of its connection is on its way, it finishes once and the network layer never reports
// a second error of one reply; and it keeps the request's transfer time-out itself.
class TestGuardedReply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_machine.isValid()); }
    void endedAtAnyMoment_data();
    void endedAtAnyMoment();
    void silentPeerEndsAtTheTransferTimeOut();

private:
    TestMachine m_machine;
};

namespace {

const QRegularExpression kSecondError(QStringLiteral("must only be called once"));

} // namespace

void TestGuardedReply::endedAtAnyMoment_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<int>("transferTimeoutMs");
    QTest::addColumn<int>("abortAfterMs");
    // Times near that of a refusal on loopback, so that many ends meet a refusal on its way: the
    // network layer's own reply warned for some tens of two thousand ended so.
    QTest::newRow("get, its transfer time-out") << false << 1 << -1;
    QTest::newRow("post, its transfer time-out") << true << 2 << -1;
    QTest::newRow("get, aborted") << false << 0 << 1;
    QTest::newRow("post, aborted") << true << 0 << 0;
}

void TestGuardedReply::endedAtAnyMoment()
{
    QFETCH(bool, post);
    QFETCH(int, transferTimeoutMs);
    QFETCH(int, abortAfterMs);
    QTest::failOnWarning(kSecondError);
    constexpr int kReplies = 2000;
    constexpr int kAtOnce = 8;
    QNetworkAccessManager network;
    int started = 0;
    int ended = 0;
    int endedTwice = 0;
    QStringList odd;
    std::function<void()> start = [&] {
        QNetworkRequest request(refusingVendorOrigin().resolved(QUrl(QStringLiteral("/x"))));
        request.setTransferTimeout(transferTimeoutMs);
        GuardedReply *reply = post ? GuardedReply::post(&network, request, QByteArray(64, 'x')) : GuardedReply::get(&network, request);
        ++started;
        auto seen = std::make_shared<bool>(false);
        connect(reply, &QNetworkReply::finished, reply, [&, reply, seen] {
            endedTwice += *seen ? 1 : 0;
            *seen = true;
            ++ended;
            if (reply->error() != QNetworkReply::ConnectionRefusedError && reply->error() != QNetworkReply::OperationCanceledError)
                odd.append(reply->errorString());
            reply->deleteLater();
            if (started < kReplies)
                start();
        });
        if (abortAfterMs >= 0)
            QTimer::singleShot(abortAfterMs, reply, [reply] { reply->abort(); });
    };
    for (int i = 0; i < kAtOnce; ++i)
        start();
    QTRY_VERIFY_WITH_TIMEOUT(ended == kReplies, 2 * kPatienceMs);
    QCOMPARE(endedTwice, 0);
    QVERIFY2(odd.isEmpty(), qPrintable(odd.join(QLatin1Char('\n'))));
}

// A peer that takes the connection and never says a word: nothing moves, and the reply ends at
// the request's transfer time-out with the cancel, as the network layer's own time-out ends it.
void TestGuardedReply::silentPeerEndsAtTheTransferTimeOut()
{
    QTest::failOnWarning(kSecondError);
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held.emplace_back(socket);
    });
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(silent.serverPort())));
    request.setTransferTimeout(300);
    std::unique_ptr<GuardedReply> reply(GuardedReply::get(&network, request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(kPatienceMs));
    QTRY_VERIFY(!held.empty());
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    QVERIFY(reply->isFinished());
    QVERIFY(!reply->isOpen());
    QCOMPARE(finished.size(), 1);
}

QTEST_GUILESS_MAIN(TestGuardedReply)
#include "tst_guardedreply.moc"
