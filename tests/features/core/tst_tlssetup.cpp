#include "features/core/TlsSetUp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSslSocket>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <thread>

#include <unistd.h>

// TLS is set up on a thread of its own before the first HTTPS request needs it: the work that
// waits for it runs on the GUI thread once it has ended, and nothing of it outlives the
// application object.
class TestTlsSetUp : public QObject
{
    Q_OBJECT

private slots:
    void workWaitsForTheSetUp();
    void endsBeforeTheApplicationObject();
};

namespace {

QStringList s_warnings;

void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        s_warnings.append(message);
}

int threadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The child: an application object that goes while the set-up it began may still run. Once it has
// gone, this process is down to the threads it had before, and Qt said nothing while it went.
int endWithTheApplication(int argc, char **argv)
{
    qInstallMessageHandler(keepWarning);
    // ThreadSanitizer's runtime starts a thread of its own along with a process's first one, and
    // keeps it: one started and joined here has it counted among the threads before, once the
    // kernel no longer lists the joined one.
    pid_t joined = 0;
    std::thread([&joined] { joined = gettid(); }).join();
    const QString joinedTask = QStringLiteral("/proc/self/task/%1").arg(joined);
    for (QDeadlineTimer deadline(10000); QFileInfo::exists(joinedTask) && !deadline.hasExpired();)
        QThread::yieldCurrentThread();
    const int before = threadsOfThisProcess();
    {
        QCoreApplication app(argc, argv);
        TlsSetUp::start();
    }
    // A joined thread has finished its work, but the kernel may list it a moment longer while it
    // exits: wait for that, never for a thread that still runs (one would outlast the deadline).
    int threads = threadsOfThisProcess();
    for (QDeadlineTimer deadline(10000); threads > before && !deadline.hasExpired(); threads = threadsOfThisProcess())
        QThread::yieldCurrentThread();
    std::printf("threads=%d before=%d done=%d warnings=%s\n", threads, before, int(TlsSetUp::done()),
                qPrintable(s_warnings.join(QLatin1Char('|'))));
    return threads == before && TlsSetUp::done() && s_warnings.isEmpty() ? 0 : 1;
}

} // namespace

void TestTlsSetUp::workWaitsForTheSetUp()
{
    // Nothing begun: nothing to wait for.
    QVERIFY(TlsSetUp::done());
    bool before = false;
    TlsSetUp::whenDone(this, [&] { before = true; });
    QVERIFY(before);

    TlsSetUp::start();
    QObject context;
    bool ran = false;
    QThread *ranOn = nullptr;
    const bool doneAtOnce = TlsSetUp::done();
    TlsSetUp::whenDone(&context, [&] {
        ran = true;
        ranOn = QThread::currentThread();
    });
    // At once only when the set-up had ended already; otherwise once it has.
    QCOMPARE(ran, doneAtOnce);
    auto *gone = new QObject;
    bool goneRan = false;
    const bool goneDoneAtOnce = TlsSetUp::done();
    TlsSetUp::whenDone(gone, [&] { goneRan = true; });
    delete gone;

    QTRY_VERIFY_WITH_TIMEOUT(ran, 60000);
    QCOMPARE(ranOn, QThread::currentThread());
    QVERIFY(TlsSetUp::done());
    QVERIFY(QSslSocket::supportsSsl());
    QCoreApplication::processEvents();
    // Work whose context went first never runs.
    QCOMPARE(goneRan, goneDoneAtOnce);
}

void TestTlsSetUp::endsBeforeTheApplicationObject()
{
    // Each start of the child may catch the set-up at another moment.
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end-with-the-application")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray said = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, said.constData());
    }
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--end-with-the-application") == 0)
        return endWithTheApplication(argc, argv);
    QCoreApplication app(argc, argv);
    TestTlsSetUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tlssetup.moc"
