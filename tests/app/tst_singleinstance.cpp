#include "app/SingleInstanceGuard.h"
#include "platform/PrivateFolder.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

// The single-instance guard within one process: each guard stands for one start of the program.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void secondStartHandsOver();
    void activationBeforeArmingIsDelivered();
    void firstInstanceClosing();
    void otherUsersAndMachinesNeverMeet();
    void crashedFirstInstanceDoesNotBlock();
    void checkFailures_data();
    void checkFailures();
    void longSessionFolder();
    void peerThatNeverStopsSendingIsDropped();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_session;
};

namespace {

// The objects of this process's first instance for a session folder, as the path they share
// without their endings: found by the lock, which names this process. They may lie in the short
// folder that every start of the user shares, where other tests keep theirs at the same time.
QString ownObjectStem(const QString &sessionFolder)
{
    const QDir folder(SingleInstanceGuard::objectFolder(sessionFolder));
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString &name : folder.entryList({QStringLiteral("*.Instance")}, QDir::Files)) {
        QFile lock(folder.filePath(name));
        if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == pid)
            return lock.fileName().chopped(int(qstrlen(".Instance")));
    }
    return QString();
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A peer of the first instance's activation event that sends the same bytes over and over until
// it is dropped, or until it has sent ceiling bytes.
struct FloodingPeer {
    qint64 sent = 0;
    // The bytes the system may hold between the peer and the guard: what the guard cannot help
    // having been sent.
    qint64 inFlight = 0;
    bool dropped = false;
    QByteArray error;

    void run(const QByteArray &serverPath, const QByteArray &chunk, qint64 ceiling)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, serverPath.constData(), size_t(serverPath.size()));
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            error = QByteArray("cannot connect: ") + std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return;
        }
        int sendBuffer = 0;
        int receiveBuffer = 0;
        socklen_t length = sizeof(int);
        ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &length);
        length = sizeof(int);
        ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, &length);
        inFlight = sendBuffer + receiveBuffer;
        // A guard that neither reads nor drops the peer would hold it here for ever.
        const timeval patience{kPatienceMs / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        while (sent < ceiling) {
            const ssize_t written = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                dropped = errno == EPIPE || errno == ECONNRESET;
                if (!dropped)
                    error = QByteArray("send failed: ") + std::strerror(errno);
                break;
            }
            sent += written;
        }
        ::close(fd);
    }
};

} // namespace

void TestSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_session = m_dir->filePath(QStringLiteral("session"));
}

void TestSingleInstance::secondStartHandsOver()
{
    TestMachine machine;
    int activations = 0;
    {
        SingleInstanceGuard first(QStringLiteral("Pacefire"), m_session);
        QCOMPARE(first.state(), SingleInstanceGuard::FirstInstance);
        QCOMPARE(QFileInfo(m_session).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        first.armActivation(nullptr, [&activations] { ++activations; });

        SingleInstanceGuard second(QStringLiteral("Pacefire"), m_session);
        QCOMPARE(second.state(), SingleInstanceGuard::AlreadyRunning);
        QTRY_COMPARE_WITH_TIMEOUT(activations, 1, kPatienceMs);
        SingleInstanceGuard third(QStringLiteral("Pacefire"), m_session);
        QCOMPARE(third.state(), SingleInstanceGuard::AlreadyRunning);
        QTRY_COMPARE_WITH_TIMEOUT(activations, 2, kPatienceMs);

        // A second instance never arms.
        second.armActivation(nullptr, [] { QFAIL("armed a second instance"); });
    }
    // The first instance has gone: the next start is the first again, and nothing is left over.
    SingleInstanceGuard next(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(next.state(), SingleInstanceGuard::FirstInstance);
}

void TestSingleInstance::activationBeforeArmingIsDelivered()
{
    TestMachine machine;
    SingleInstanceGuard first(QStringLiteral("Pacefire"), m_session);
    SingleInstanceGuard second(QStringLiteral("Pacefire"), m_session);
    SingleInstanceGuard third(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(third.state(), SingleInstanceGuard::AlreadyRunning);
    // Both requests reach the first instance before its window exists.
    QTRY_COMPARE_WITH_TIMEOUT(first.activationRequests(), 2, kPatienceMs);
    int activations = 0;
    first.armActivation(nullptr, [&activations] { ++activations; });
    // Like an auto-reset event, the early requests fold into one, and nothing else is pending.
    QTRY_COMPARE_WITH_TIMEOUT(activations, 1, kPatienceMs);
    QCoreApplication::processEvents();
    QCOMPARE(activations, 1);
    QCOMPARE(first.activationRequests(), 2);
}

// A first instance whose event loop has ended may wait minutes for a script before it lets go: a
// start then is told so instead of handing over to a window that no longer exists, and a start
// while it ends becomes the first instance once it is gone.
void TestSingleInstance::firstInstanceClosing()
{
    TestMachine machine;
    int activations = 0;
    auto first = std::make_unique<SingleInstanceGuard>(QStringLiteral("Pacefire"), m_session);
    first->armActivation(nullptr, [&activations] { ++activations; });
    first->markClosing();
    {
        SingleInstanceGuard second(QStringLiteral("Pacefire"), m_session);
        QCOMPARE(second.state(), SingleInstanceGuard::StillClosing);
        second.markClosing(); // only a first instance marks itself
    }
    QCoreApplication::processEvents();
    QCOMPARE(activations, 0);

    // A start while the first ends: it waits, then runs as the first instance.
    SingleInstanceGuard::State state = SingleInstanceGuard::CheckFailed;
    std::thread start([&] { state = SingleInstanceGuard(QStringLiteral("Pacefire"), m_session).state(); });
    first.reset();
    start.join();
    QCOMPARE(state, SingleInstanceGuard::FirstInstance);
    // Nothing of the closing instance is left for the next start.
    SingleInstanceGuard next(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(next.state(), SingleInstanceGuard::FirstInstance);
}

void TestSingleInstance::otherUsersAndMachinesNeverMeet()
{
    TestMachine machine;
    SingleInstanceGuard first(QStringLiteral("Pacefire"), m_session);
    machine.setMachineValue(QStringLiteral("user"), QStringLiteral("sid"), QStringLiteral("S-1-5-21-1-2-3-1002"));
    SingleInstanceGuard otherUser(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(otherUser.state(), SingleInstanceGuard::FirstInstance);

    TestMachine otherMachine; // same user, another computer
    SingleInstanceGuard elsewhere(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(elsewhere.state(), SingleInstanceGuard::FirstInstance);
}

void TestSingleInstance::crashedFirstInstanceDoesNotBlock()
{
    TestMachine machine;
    QString lockPath;
    QString socketPath;
    {
        SingleInstanceGuard first(QStringLiteral("Pacefire"), m_session);
        const QString stem = ownObjectStem(m_session);
        QVERIFY(!stem.isEmpty());
        lockPath = stem + QStringLiteral(".Instance");
        socketPath = stem + QStringLiteral(".Activate");
        QVERIFY(QFileInfo::exists(socketPath));
    }
    // What a killed instance leaves: its lock naming a process that is gone, and its socket.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    QVERIFY(gone.waitForStarted(kPatienceMs));
    const qint64 gonePid = gone.processId();
    QVERIFY(gone.waitForFinished(kPatienceMs));
    QByteArray content;
    {
        QLockFile sample(m_dir->filePath(QStringLiteral("sample.lock")));
        QVERIFY(sample.tryLock(0));
        QFile written(m_dir->filePath(QStringLiteral("sample.lock")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        content = written.readAll();
    }
    content.replace(0, content.indexOf('\n'), QByteArray::number(gonePid));
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.close();
    QFile socket(socketPath);
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    SingleInstanceGuard next(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(next.state(), SingleInstanceGuard::FirstInstance);
    SingleInstanceGuard second(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(second.state(), SingleInstanceGuard::AlreadyRunning);
}

void TestSingleInstance::checkFailures_data()
{
    QTest::addColumn<QString>("cause");
    // The cause the start-up names, so that the user knows whether trying again can help.
    QTest::addColumn<int>("failure");
    QTest::newRow("no security identifier") << "sid" << int(SingleInstanceGuard::Failure::NoUserIdentity);
    QTest::newRow("a file in place of the folder") << "file" << int(SingleInstanceGuard::Failure::FolderUnusable);
    QTest::newRow("a folder others can open") << "open" << int(SingleInstanceGuard::Failure::FolderUnusable);
    QTest::newRow("a first instance that does not answer") << "silent" << int(SingleInstanceGuard::Failure::NoAnswer);
}

void TestSingleInstance::checkFailures()
{
    QFETCH(QString, cause);
    TestMachine machine;
    std::unique_ptr<SingleInstanceGuard> first;
    if (cause == QLatin1String("sid")) {
        machine.setMachineValue(QStringLiteral("user"), QStringLiteral("sid"), QString());
    } else if (cause == QLatin1String("file")) {
        QFile file(m_session);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (cause == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(m_session));
        QVERIFY(QFile::setPermissions(m_session, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                     | QFile::ExeOther));
    } else {
        first = std::make_unique<SingleInstanceGuard>(QStringLiteral("Pacefire"), m_session);
        const QString stem = ownObjectStem(m_session);
        QVERIFY(!stem.isEmpty());
        QVERIFY(QFile::remove(stem + QStringLiteral(".Activate")));
    }
    QFETCH(int, failure);
    SingleInstanceGuard guard(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(guard.state(), SingleInstanceGuard::CheckFailed);
    QCOMPARE(int(guard.failure()), failure);
    if (guard.failure() == SingleInstanceGuard::Failure::FolderUnusable)
        QCOMPARE(guard.failureDetail(), m_session);
    int activations = 0;
    guard.armActivation(nullptr, [&activations] { ++activations; });
    QCOMPARE(activations, 0);
}

// A session folder whose path leaves no room for a socket's address (a runtime folder deep in a
// long temporary folder): the objects go to the short folder, where two starts meet as anywhere
// else, and once the instance has ended nothing of it is left there.
void TestSingleInstance::longSessionFolder()
{
    TestMachine machine;
    const QString longFolder = m_dir->filePath(QString(120, QLatin1Char('r')));
    QVERIFY(QFile::encodeName(longFolder).size() >= 107);
    const QString objects = SingleInstanceGuard::objectFolder(longFolder);
    QVERIFY(QFile::encodeName(objects).size() < 50);
    QCOMPARE(SingleInstanceGuard::objectFolder(longFolder + QLatin1Char('/')), objects); // the same for every start
    // The short folder every start of the user shares, other tests' at this moment among them.
    const QDir shortBase(platform::userShortFolder(QStringLiteral("pacefire")));
    const QStringList foldersBefore = shortBase.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QString stem;
    int activations = 0;
    {
        SingleInstanceGuard first(QStringLiteral("Pacefire"), longFolder);
        QCOMPARE(first.state(), SingleInstanceGuard::FirstInstance);
        // The long folder is the user's own as a short one would be.
        QCOMPARE(QFileInfo(longFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        stem = ownObjectStem(longFolder);
        QVERIFY(!stem.isEmpty());
        first.armActivation(nullptr, [&activations] { ++activations; });
        SingleInstanceGuard second(QStringLiteral("Pacefire"), longFolder);
        QCOMPARE(second.state(), SingleInstanceGuard::AlreadyRunning);
        QTRY_COMPARE_WITH_TIMEOUT(activations, 1, kPatienceMs);
        // Another long session folder of the same user on the same machine is another session.
        SingleInstanceGuard elsewhere(QStringLiteral("Pacefire"), m_dir->filePath(QString(120, QLatin1Char('s'))));
        QCOMPARE(elsewhere.state(), SingleInstanceGuard::FirstInstance);
    }
    const QString name = QFileInfo(stem).fileName();
    QCOMPARE(QDir(objects).entryList({name + QLatin1Char('*')}, QDir::AllEntries | QDir::System | QDir::Hidden), QStringList());
    // No folder of the start's own is left there either.
    const QStringList foldersAfter = shortBase.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &folder : foldersAfter)
        QVERIFY2(foldersBefore.contains(folder), qPrintable(folder));
    SingleInstanceGuard next(QStringLiteral("Pacefire"), longFolder);
    QCOMPARE(next.state(), SingleInstanceGuard::FirstInstance);
}

// A peer that never stops sending, with no line end or with more after its line, is dropped once
// it has sent what a request may hold: the first instance keeps no more than that of it, and its
// GUI thread spends on it about what it spends on an ordinary start's request.
void TestSingleInstance::peerThatNeverStopsSendingIsDropped()
{
    TestMachine machine;
    SingleInstanceGuard first(QStringLiteral("Pacefire"), m_session);
    QCOMPARE(first.state(), SingleInstanceGuard::FirstInstance);
    const QString stem = ownObjectStem(m_session);
    QVERIFY(!stem.isEmpty());
    const QByteArray serverPath = QFile::encodeName(stem + QStringLiteral(".Activate"));
    int activations = 0;
    first.armActivation(nullptr, [&activations] { ++activations; });

    // One peer after the other, each on a thread of its own while the GUI thread serves it: the
    // GUI thread's own CPU time from the peer's start until it is done and the requests counted.
    qint64 guiNs = 0;
    const auto serve = [&](FloodingPeer &peer, const QByteArray &chunk, qint64 ceiling, int requestsAfter) {
        std::atomic<bool> done{false};
        const qint64 started = threadCpuNs();
        std::thread sender([&] {
            peer.run(serverPath, chunk, ceiling);
            done = true;
        });
        const bool served = QTest::qWaitFor([&] { return done && first.activationRequests() >= requestsAfter; }, 2 * kPatienceMs);
        guiNs += threadCpuNs() - started;
        sender.join();
        return served;
    };

    // Ordinary starts' requests, the first of them apart: what every later request costs.
    constexpr int kPeers = 10;
    const QByteArray request = QByteArrayLiteral("activate\n");
    int requests = 0;
    for (int i = 0; i <= kPeers; ++i) {
        if (i == 1)
            guiNs = 0;
        FloodingPeer peer;
        QVERIFY(serve(peer, request, request.size(), ++requests));
        QVERIFY2(peer.error.isEmpty(), peer.error.constData());
    }
    QCOMPARE(first.activationRequests(), requests);
    QTRY_COMPARE_WITH_TIMEOUT(activations, requests, kPatienceMs);
    const qint64 ordinaryNs = guiNs;

    struct Flood {
        const char *what;
        QByteArray chunk;
        int requests;
    };
    const Flood floods[] = {{"no line end", QByteArray(4096, 'x'), 0}, {"one request after another", request.repeated(455), 1}};
    // Far more than the system can hold between the two: a guard that reads on is seen.
    constexpr qint64 kCeiling = 16 * 1024 * 1024;
    guiNs = 0;
    for (const Flood &flood : floods) {
        for (int i = 0; i < kPeers / 2; ++i) {
            FloodingPeer peer;
            requests += flood.requests;
            QVERIFY(serve(peer, flood.chunk, kCeiling, requests));
            QVERIFY2(peer.error.isEmpty(), peer.error.constData());
            QVERIFY2(peer.dropped, qPrintable(QStringLiteral("%1: never dropped after %2 bytes").arg(QLatin1String(flood.what)).arg(peer.sent)));
            QVERIFY2(peer.sent <= peer.inFlight + 64, qPrintable(QStringLiteral("%1: %2 bytes sent, of which the system holds at most %3")
                                                                    .arg(QLatin1String(flood.what))
                                                                    .arg(peer.sent)
                                                                    .arg(peer.inFlight)));
            // One request of a peer that sends whole lines came through, and none of the others.
            QCOMPARE(first.activationRequests(), requests);
        }
    }
    QVERIFY2(guiNs <= 4 * ordinaryNs, qPrintable(QStringLiteral("GUI thread: %1 us on %2 floods, %3 us on as many ordinary requests")
                                                     .arg(guiNs / 1000)
                                                     .arg(kPeers)
                                                     .arg(ordinaryNs / 1000)));
    // The first instance still answers.
    QCOMPARE(SingleInstanceGuard(QStringLiteral("Pacefire"), m_session).state(), SingleInstanceGuard::AlreadyRunning);
    QTRY_COMPARE_WITH_TIMEOUT(first.activationRequests(), requests + 1, kPatienceMs);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
