// Whole bufferbloat tests over HTTPS against the test's own speed-test service: a line whose
// latency grows under load, and a service that stalls.
#include "BufferbloatFixture.h"

#include <QTest>

namespace {

constexpr int WholeRunMs = 90000;

QStringList phasesSeen(const QList<QVariantMap> &maps)
{
    QStringList phases;
    for (const QVariantMap &map : maps) {
        const QString phase = map.value("phase").toString();
        if (!phase.isEmpty() && (phases.isEmpty() || phases.last() != phase))
            phases.append(phase);
    }
    return phases;
}

} // namespace

class TestBufferbloatRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.prepare(&error), qPrintable(error));
    }

    // 20 ms at rest, 100 ms under the download, 45 ms under the upload (one echo request per
    // 100 ms, so the n-th answer belongs to about n × 100 ms): download "C", upload "A".
    // Each upload of 8,000,000 bytes takes the server 10 s to read at 800,000 bytes/s, well past the
    // 8 s phase: at 1,000,000 bytes/s one could end a few milliseconds early (the server's pump
    // timer is coarse) and be replaced by a fifth.
    void gradedRun()
    {
        SpeedTestServer::Script script;
        script.downloadBytesPerSecond = 1'000'000;
        script.uploadBytesPerSecond = 800'000;
        QString error;
        QVERIFY2(m_fixture.start(script, &error), qPrintable(error));
        const QList<int> echoes = filledWith(55, 20) + filledWith(100, 100) + filledWith(85, 45) + filledWith(40, 20);
        m_fixture.setEchoes(echoes, echoes);

        NetTools tools(m_fixture.config());
        const QList<QVariantMap> maps = BufferbloatFixture::runToEnd(tools, WholeRunMs);
        QVERIFY(!tools.busy());
        const QVariantMap done = maps.last();
        QCOMPARE(done.value("state").toString(), QStringLiteral("done"));
        QCOMPARE(done.value("verdict").toString(), QStringLiteral("judged"));
        QCOMPARE(done.value("grade").toString(), QStringLiteral("C"));
        QCOMPARE(done.value("worstDirection").toString(), QStringLiteral("download"));
        QCOMPARE(done.value("phase").toString(), QStringLiteral("finishing"));
        QCOMPARE(done.value("internetAddress").toString(), QStringLiteral("1.1.1.1"));
        QCOMPARE(done.value("connection").toString(), QStringLiteral("ethernet"));
        QCOMPARE(done.value("server").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(done.value("idleStats").toMap().value("medianMs").toDouble(), 20.0);

        const QVariantMap download = done.value("download").toMap();
        QCOMPARE(download.value("status").toString(), QStringLiteral("judged"));
        QCOMPARE(download.value("grade").toString(), QStringLiteral("C"));
        QCOMPARE(download.value("increaseMs").toDouble(), 80.0);
        QCOMPARE(download.value("error").toString(), QString());
        QCOMPARE(download.value("capReached").toBool(), false);
        QVERIFY2(download.value("seconds").toDouble() >= 10.0 && download.value("seconds").toDouble() < 10.5,
                 qPrintable(download.value("seconds").toString()));
        QVERIFY(download.value("bytes").toLongLong() > 1'000'000);
        QVERIFY(download.value("mbps").toDouble() > 0);
        const QVariantMap upload = done.value("upload").toMap();
        QCOMPARE(upload.value("status").toString(), QStringLiteral("judged"));
        QCOMPARE(upload.value("grade").toString(), QStringLiteral("A"));
        QCOMPARE(upload.value("increaseMs").toDouble(), 25.0);
        QVERIFY(upload.value("seconds").toDouble() >= 8.0 && upload.value("seconds").toDouble() < 8.5);
        QVERIFY(upload.value("bytes").toLongLong() > 1'000'000);
        QVERIFY(m_fixture.server().uploadBytesRead() > 1'000'000);

        // Four downloads of 25,000,000 bytes open at once, and four uploads; each outlasts its phase.
        QCOMPARE(m_fixture.server().downloadSizes(), QList<qint64>(4, 25'000'000));
        QCOMPARE(m_fixture.server().requests("/__up"), 4);

        const QVariantList chartPhases = done.value("chartPhases").toList();
        QVERIFY2(chartPhases.size() >= 200 && chartPhases.size() <= 235, qPrintable(QString::number(chartPhases.size())));
        for (const int code : {0, 1, 2, 3, 4})
            QVERIFY2(chartPhases.contains(code), qPrintable(QString::number(code)));
        QCOMPARE(done.value("chartLatency").toList().size(), chartPhases.size());

        // The start map, progress about every 250 ms through every phase, then the last map.
        QCOMPARE(maps.first().value("phase").toString(), QStringLiteral("idle"));
        QCOMPARE(phasesSeen(maps), QStringList({"idle", "download", "upload", "finishing"}));
        QVERIFY2(maps.size() >= 80 && maps.size() <= 100, qPrintable(QString::number(maps.size())));
        QVERIFY(maps.at(1).value("elapsedSec").toDouble() >= 0.25);
        for (const QVariantMap &map : maps.mid(1, maps.size() - 2)) {
            QCOMPARE(map.value("state").toString(), QStringLiteral("running"));
            QVERIFY(!map.contains("verdict"));
        }
    }

    // A download that never sends its body: each transfer times out and the phase ends with no
    // byte moved.
    void stalledService()
    {
        SpeedTestServer::Script script;
        script.download = SpeedTestServer::Script::Download::Stall;
        script.upload = SpeedTestServer::Script::Upload::Reject413;
        QString error;
        QVERIFY2(m_fixture.start(script, &error), qPrintable(error));
        NetTools tools(m_fixture.config());
        const QVariantMap done = BufferbloatFixture::runToEnd(tools, WholeRunMs).last();
        QVERIFY(!tools.busy());
        QCOMPARE(done.value("state").toString(), QStringLiteral("done"));
        const QVariantMap download = done.value("download").toMap();
        QCOMPARE(download.value("status").toString(), QStringLiteral("loadFailed"));
        QCOMPARE(download.value("error").toString(), QStringLiteral("timeout"));
        QCOMPARE(download.value("bytes").toLongLong(), 0);
        QVERIFY(download.value("seconds").toDouble() >= 10.0);
        QCOMPARE(done.value("upload").toMap().value("httpStatus").toInt(), 413);
        QCOMPARE(done.value("verdict").toString(), QStringLiteral("notJudged"));
        QCOMPARE(done.value("grade").toString(), QString());
    }

private:
    BufferbloatFixture m_fixture;
};

QTEST_MAIN(TestBufferbloatRun)
#include "tst_bufferbloatrun.moc"
