// Cancelling a bufferbloat test under load and while it waits for its last echo answers.
#include "BufferbloatFixture.h"

#include <QTest>

namespace {

constexpr int RunMs = 60000;

} // namespace

class TestBufferbloatCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.prepare(&error), qPrintable(error));
    }

    void cancelled_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("during the upload") << "upload";
        QTest::newRow("while the last answers are awaited") << "finishing";
    }
    void cancelled()
    {
        QFETCH(QString, phase);
        SpeedTestServer::Script script;
        script.download = SpeedTestServer::Script::Download::NotFound;
        if (phase == QLatin1String("upload"))
            script.uploadBytesPerSecond = -1;
        else
            script.upload = SpeedTestServer::Script::Upload::Reject413;
        QString error;
        QVERIFY2(m_fixture.start(script, &error), qPrintable(error));
        // Answers that take 2.5 s keep the finishing phase waiting.
        if (phase == QLatin1String("finishing"))
            m_fixture.setEchoes(filledWith(300, 20), filledWith(300, 20), filledWith(300, 2500));
        NetTools tools(m_fixture.config());
        bool asked = false;
        const QList<QVariantMap> maps = BufferbloatFixture::runToEnd(tools, RunMs, [&](NetTools &t, const QVariantMap &map) {
            if (!asked && map.value("phase").toString() == phase) {
                asked = true;
                t.cancel();
            }
        });
        QVERIFY(!tools.busy());
        const QVariantMap last = maps.last();
        QCOMPARE(last.value("state").toString(), QStringLiteral("cancelled"));
        QCOMPARE(last.value("phase").toString(), phase);
        for (const char *key : {"verdict", "grade", "worstDirection"})
            QVERIFY2(!last.contains(QLatin1String(key)), key);
        const QVariantMap upload = last.value("upload").toMap();
        QCOMPARE(upload.value("status").toString(), QString());
        QCOMPARE(upload.value("grade").toString(), QString());
        // The upload lasted no longer than the test did until the cancel ended it: closed by the
        // cancel with what it had sent so far, or ended by its own answer (a 413, which may come
        // as late as the upload's cap) before the test went on to wait for its last echoes.
        const double uploadSeconds = upload.value("seconds").toDouble();
        const double cancelledAt = last.value("elapsedSec").toDouble();
        QVERIFY2(uploadSeconds >= 0 && uploadSeconds <= cancelledAt,
                 qPrintable(QStringLiteral("upload %1 s, cancelled at %2 s").arg(uploadSeconds).arg(cancelledAt)));
        if (phase == QLatin1String("upload"))
            QCOMPARE(m_fixture.server().uploadBytesRead(), 0);
        else
            QCOMPARE(upload.value("httpStatus").toInt(), 413);
        QCOMPARE(last.value("download").toMap().value("httpStatus").toInt(), 404);
    }

private:
    BufferbloatFixture m_fixture;
};

QTEST_MAIN(TestBufferbloatCancel)
#include "tst_bufferbloatcancel.moc"
