// Bufferbloat tests whose load or latency fails: HTTP errors, redirects, short bodies, an
// untrusted certificate, and a line that does not answer echo requests. The machine's clock is
// held while the load runs, so a phase ends when its transfers have failed, never because a
// loaded machine served them too slowly for the phase's length.
#include "BufferbloatFixture.h"

#include <QTest>

namespace {

constexpr int RunMs = 60000;

// New transfers start until the eighth has failed: up to three more may be under way then. With
// atLeastEight false only the upper bound holds: see badAnswers_data().
bool inflightAfterEightFailures(int requests, bool atLeastEight = true)
{
    if (requests >= (atLeastEight ? 8 : 1) && requests <= 11)
        return true;
    qWarning("%d requests", requests);
    return false;
}

} // namespace

class TestBufferbloatFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.prepare(&error), qPrintable(error));
    }

    // Five answers at rest start the load; 404 and 413 count no bytes, and after eight failed
    // transfers a direction starts no more.
    void rejectedTransfers()
    {
        SpeedTestServer::Script script;
        script.download = SpeedTestServer::Script::Download::NotFound;
        script.upload = SpeedTestServer::Script::Upload::Reject413;
        QString error;
        QVERIFY2(m_fixture.start(script, &error), qPrintable(error));
        m_fixture.setEchoes(filledWith(5, 20) + filledWith(300, -1), filledWith(300, -1), filledWith(400, 0));
        NetTools tools(m_fixture.config());
        const QVariantMap done = m_fixture.runOnHeldClock(tools, RunMs).last();
        QVERIFY(!tools.busy());
        QCOMPARE(done.value("state").toString(), QStringLiteral("done"));
        QVERIFY(inflightAfterEightFailures(m_fixture.server().requests("/__down")));
        QVERIFY(inflightAfterEightFailures(m_fixture.server().requests("/__up")));
        QVERIFY(m_fixture.server().uploadBytesRead() > 0);
        const QVariantMap download = done.value("download").toMap();
        QCOMPARE(download.value("error").toString(), QStringLiteral("http"));
        QCOMPARE(download.value("httpStatus").toInt(), 404);
        QCOMPARE(download.value("bytes").toLongLong(), 0);
        QCOMPARE(download.value("status").toString(), QStringLiteral("loadFailed"));
        const QVariantMap upload = done.value("upload").toMap();
        QCOMPARE(upload.value("error").toString(), QStringLiteral("http"));
        QCOMPARE(upload.value("httpStatus").toInt(), 413);
        // What the rejected uploads had sent is taken back.
        QCOMPARE(upload.value("bytes").toLongLong(), 0);
        QCOMPARE(upload.value("status").toString(), QStringLiteral("loadFailed"));
        QCOMPARE(done.value("verdict").toString(), QStringLiteral("notJudged"));
        QCOMPARE(done.value("idleStats").toMap().value("received").toInt(), 5);
    }

    // Four answers at rest: no load at all.
    void noRepliesAtRest()
    {
        QString error;
        QVERIFY2(m_fixture.start({}, &error), qPrintable(error));
        m_fixture.setEchoes(filledWith(4, 20) + filledWith(300, -1), filledWith(300, -1), filledWith(400, 0));
        NetTools tools(m_fixture.config());
        const QList<QVariantMap> maps = m_fixture.runOnHeldClock(tools, RunMs);
        QVERIFY(!tools.busy());
        const QVariantMap done = maps.last();
        QCOMPARE(done.value("state").toString(), QStringLiteral("done"));
        QCOMPARE(done.value("verdict").toString(), QStringLiteral("noReplies"));
        QCOMPARE(done.value("phase").toString(), QStringLiteral("finishing"));
        QCOMPARE(done.value("download").toMap().value("status").toString(), QStringLiteral("notRun"));
        QCOMPARE(done.value("upload").toMap().value("status").toString(), QStringLiteral("notRun"));
        QCOMPARE(m_fixture.server().requests("/__down") + m_fixture.server().requests("/__up"), 0);
        QVERIFY(done.value("elapsedSec").toDouble() < 6.0);
    }

    void badAnswers_data()
    {
        using Script = SpeedTestServer::Script;
        QTest::addColumn<int>("download");
        QTest::addColumn<int>("upload");
        QTest::addColumn<QString>("downloadError");
        QTest::addColumn<QString>("uploadError");
        QTest::addColumn<bool>("bytesDownloaded");
        // Whether every download the test starts reaches the server. Qt may fail a request it
        // queued behind a connection the server cut in the middle of a body before that request
        // is sent (more often on a loaded machine), and it counts as a failed transfer all the
        // same; the server then sees fewer than eight, so only the upper bound is checked there.
        QTest::addColumn<bool>("allReachServer");
        QTest::newRow("redirect elsewhere, short upload answer")
            << int(Script::Download::RedirectElsewhere) << int(Script::Upload::ShortBody) << "http" << "connection" << false << true;
        QTest::newRow("short download body") << int(Script::Download::ShortBody) << int(Script::Upload::Reject413) << "connection" << "http"
                                             << true << false;
    }
    void badAnswers()
    {
        QFETCH(int, download);
        QFETCH(int, upload);
        SpeedTestServer::Script script;
        script.download = SpeedTestServer::Script::Download(download);
        script.upload = SpeedTestServer::Script::Upload(upload);
        QString error;
        QVERIFY2(m_fixture.start(script, &error), qPrintable(error));
        answerEveryEcho();
        NetTools tools(m_fixture.config());
        const QVariantMap done = m_fixture.runOnHeldClock(tools, RunMs).last();
        QVERIFY(!tools.busy());
        QCOMPARE(done.value("state").toString(), QStringLiteral("done"));
        QTEST(done.value("download").toMap().value("error").toString(), "downloadError");
        QTEST(done.value("upload").toMap().value("error").toString(), "uploadError");
        QTEST(done.value("download").toMap().value("bytes").toLongLong() > 0, "bytesDownloaded");
        QFETCH(bool, allReachServer);
        QVERIFY(inflightAfterEightFailures(m_fixture.server().requests("/__down"), allReachServer));
        // A redirect to another host is never followed.
        QCOMPARE(m_fixture.server().requests("/__elsewhere"), 0);
        QCOMPARE(done.value("verdict").toString(), QStringLiteral("notJudged"));
    }

    // A certificate the system's authorities do not vouch for: no request ever reaches the
    // service.
    void untrustedCertificate()
    {
        QString error;
        QVERIFY2(m_fixture.start({}, &error), qPrintable(error));
        answerEveryEcho();
        NetTools tools(m_fixture.config(false));
        const QVariantMap done = m_fixture.runOnHeldClock(tools, RunMs).last();
        QVERIFY(!tools.busy());
        QCOMPARE(done.value("download").toMap().value("error").toString(), QStringLiteral("tls"));
        QCOMPARE(done.value("upload").toMap().value("error").toString(), QStringLiteral("tls"));
        QCOMPARE(m_fixture.server().requests("/__down") + m_fixture.server().requests("/__up"), 0);
    }

private:
    // Both resolvers answer every echo request in 20 ms, delivered as it is sent, so that the
    // rest phase's answers never depend on how fast a loaded machine delivers them.
    void answerEveryEcho() { m_fixture.setEchoes({20}, {20}, {0}); }

    BufferbloatFixture m_fixture;
};

QTEST_MAIN(TestBufferbloatFailures)
#include "tst_bufferbloatfailures.moc"
