// The reader of a child's output, on real children: what it keeps of a channel within its cap and
// past it, and whether a child that writes past the cap is stopped or left to end in its own time.

#include "platform/ProcessOutput.h"

#include <QProcess>
#include <QTest>

using platform::ProcessOutput;

class TestProcessOutput : public QObject
{
    Q_OBJECT

private slots:
    void pastTheCap_data();
    void pastTheCap();
};

void TestProcessOutput::pastTheCap_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<ProcessOutput::PastCap>("pastCap");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("endedItself");
    QTest::addColumn<QByteArray>("kept");

    const auto stop = ProcessOutput::PastCap::StopChild;
    const auto drop = ProcessOutput::PastCap::DropRest;
    // 100 lines of "line\n" (500 bytes) under a cap of 64: the 12 whole lines within it.
    const QString flood = QStringLiteral("for i in $(seq 100); do echo line; done; exit 7");
    const QByteArray twelveLines = QByteArray("line\n").repeated(12);
    QTest::newRow("within the cap") << QStringLiteral("echo one; echo two; exit 7") << stop << false << true
                                    << QByteArray("one\ntwo\n");
    QTest::newRow("past the cap, stopped") << QStringLiteral("while :; do echo line; done") << stop << true << false
                                           << twelveLines;
    QTest::newRow("past the cap, left to end") << flood << drop << true << true << twelveLines;
    QTest::newRow("past the cap on the error channel, left to end")
        << QStringLiteral("for i in $(seq 100); do echo line >&2; done; echo answer; exit 7") << drop << true << true
        << QByteArray("answer\n");
}

void TestProcessOutput::pastTheCap()
{
    QFETCH(QString, script);
    QFETCH(ProcessOutput::PastCap, pastCap);
    QFETCH(bool, cut);
    QFETCH(bool, endedItself);
    QFETCH(QByteArray, kept);

    QProcess process;
    ProcessOutput *output = ProcessOutput::attach(process, 64, pastCap);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    QVERIFY(process.waitForStarted());
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(output->passedCap(), cut);
    QCOMPARE(output->stopped(), cut && !endedItself);
    // A child left to end in its own time gives its own exit; a stopped one is killed.
    QCOMPARE(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 7, endedItself);
    QCOMPARE(output->standardOutput(), kept);
    QVERIFY(output->standardError().size() <= 64);
}

QTEST_GUILESS_MAIN(TestProcessOutput)
#include "tst_processoutput.moc"
