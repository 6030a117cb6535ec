#include "app/SingleInstanceGuard.h"

#include "platform/Machine.h"
#include "platform/PrivateFolder.h"
#include "platform/SystemInfo.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

namespace {

const QByteArray kActivateMessage = QByteArrayLiteral("activate\n");
// A request is one line, and no longer than this: a peer that sends more than a line, or a line
// that does not end within this many bytes, is dropped before the guard reads or keeps more.
constexpr qint64 kRequestLimit = 64;

// A first instance holds the lock for a moment before it listens, and keeps listening until
// just before it lets go of the lock at exit: a later start retries for this long.
constexpr int kHandOverMs = 2000;
// A first instance that is closing most often ends within moments; a start waits this long for it
// before it says so.
constexpr int kClosingWaitMs = 3000;
constexpr int kRetryPauseMs = 25;
// A later start sends its line as soon as it is connected. A peer that has not sent it within the
// time a start itself waits to hand over is dropped, and no more than this many wait at once: the
// oldest makes room for the next. Peers that connect and say nothing would otherwise each keep a
// file of the program open, until the table is full, the activation event can take no one and a
// later start is told that the running instance does not answer.
constexpr int kRequestWaitMs = kHandOverMs;
constexpr qsizetype kWaitingPeerLimit = 16;
// A local socket's address holds at most 107 bytes of path; the names in the folder
// ("Pacefire-<16 hex digits>.Activate", 34) stay within this many.
constexpr int kSocketPathLimit = 107;
constexpr int kObjectNameLength = 40;

QString cleanedFolder(const QString &sessionFolder)
{
    return sessionFolder.isEmpty() ? sessionFolder : QDir::cleanPath(sessionFolder);
}

// The short folder that stands in for a runtime folder whose path is too long.
QString shortBaseFolder()
{
    return platform::userShortFolder(QStringLiteral("pacefire"));
}

// Signals the first instance's activation event; false when nobody listens.
bool signalActivation(const QString &serverPath)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(kHandOverMs))
        return false;
    socket.write(kActivateMessage);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kHandOverMs))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &appName, const QString &sessionFolder)
{
    const QString sid = platform::systemInfo().userSid();
    if (sid.isEmpty()) {
        fail(Failure::NoUserIdentity);
        return;
    }
    // The session folder is the user's own whether or not the objects fit in it: a start whose
    // folder is a file, or open to others, must fail the same for every length of its path.
    const QString session = cleanedFolder(sessionFolder);
    if (!platform::preparePrivateFolder(session)) {
        fail(Failure::FolderUnusable, session);
        return;
    }
    const QString folder = objectFolder(sessionFolder);
    const bool inShortBase = folder != session;
    if (inShortBase && !platform::preparePrivateFolder(folder)) {
        fail(Failure::FolderUnusable, folder);
        return;
    }

    // The names a Windows session would use, made short enough for a socket path and kept apart
    // per simulated machine (each is a computer of its own). Objects that moved to the short
    // folder are kept apart per session folder too, by their names alone: a folder of their own
    // there would be one more thing to remove at the end, and a later start could meet it half
    // removed.
    const QString baseName = QStringLiteral("Local\\%1.%2").arg(appName, sid);
    const QString machine = platform::Machine::current().driveRoot(QLatin1Char('C'));
    QString identity = baseName + QLatin1Char('\n') + machine;
    if (inShortBase)
        identity += QLatin1Char('\n') + session;
    const QByteArray key = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString stem = QDir(folder).filePath(appName + QLatin1Char('-') + QString::fromLatin1(key));
    const QString serverPath = stem + QStringLiteral(".Activate");
    m_closingMark = stem + QStringLiteral(".Closing");

    m_mutex = std::make_unique<QLockFile>(stem + QStringLiteral(".Instance"));
    // Only a holder that died counts as stale, never an old one that still runs.
    m_mutex->setStaleLockTime(0);

    const QDeadlineTimer deadline(kHandOverMs);
    QDeadlineTimer closingDeadline;
    bool closingSeen = false;
    for (;;) {
        if (m_mutex->tryLock(0)) {
            if (becomeFirstInstance(serverPath)) {
                m_state = FirstInstance;
            } else {
                m_mutex->unlock();
            }
            return;
        }
        if (m_mutex->error() != QLockFile::LockFailedError) {
            fail(Failure::FolderUnusable, folder);
            return;
        }
        // A closing instance is never signalled: nothing of it would come forward. The mark is
        // looked at again after a signal, which a first instance that began closing in between
        // never reads.
        bool closing = firstInstanceClosing();
        if (!closing && signalActivation(serverPath)) {
            if (!firstInstanceClosing()) {
                m_state = AlreadyRunning;
                return;
            }
            closing = true;
        }
        if (closing) {
            if (!closingSeen) {
                closingSeen = true;
                closingDeadline.setRemainingTime(kClosingWaitMs);
            }
            if (closingDeadline.hasExpired()) {
                m_state = StillClosing;
                return;
            }
        } else if (deadline.hasExpired()) {
            // The holder is between taking the lock and listening, or between closing and letting go.
            fail(Failure::NoAnswer);
            return;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

bool SingleInstanceGuard::firstInstanceClosing() const
{
    return QFileInfo::exists(m_closingMark);
}

void SingleInstanceGuard::markClosing()
{
    if (m_state != FirstInstance || m_markedClosing)
        return;
    // The mark goes first, then the event: a start that finds no one listening sees the mark.
    QFile mark(m_closingMark);
    m_markedClosing = mark.open(QIODevice::WriteOnly);
    mark.close();
    closeEvent();
}

void SingleInstanceGuard::closeEvent()
{
    // The peers still waiting are the event's and go with it.
    m_waitingPeers.clear();
    m_event.reset();
}

void SingleInstanceGuard::fail(Failure failure, const QString &detail)
{
    m_state = CheckFailed;
    m_failure = failure;
    m_failureDetail = detail;
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // The activation event goes first, then the closing mark, then the instance mutex: a start
    // in between retries until the mutex is free and becomes the first instance.
    closeEvent();
    if (m_markedClosing)
        QFile::remove(m_closingMark);
    if (m_mutex && m_mutex->isLocked())
        m_mutex->unlock();
}

bool SingleInstanceGuard::becomeFirstInstance(const QString &serverPath)
{
    // A socket and a closing mark left by an instance that died are ours to replace: we hold the
    // lock.
    QFile::remove(m_closingMark);
    QLocalServer::removeServer(serverPath);
    m_event = std::make_unique<QLocalServer>();
    m_event->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_event->listen(serverPath)) {
        fail(Failure::EventFailed, m_event->errorString());
        m_event.reset();
        return false;
    }
    QObject::connect(m_event.get(), &QLocalServer::newConnection, m_event.get(), [this] {
        while (QLocalSocket *socket = m_event->nextPendingConnection())
            admitPeer(socket);
    });
    return true;
}

void SingleInstanceGuard::admitPeer(QLocalSocket *socket)
{
    if (m_waitingPeers.size() >= kWaitingPeerLimit)
        expirePeer(m_waitingPeers.constFirst());
    m_waitingPeers.append(socket);
    // The socket takes no more from the system than one request may hold.
    socket->setReadBufferSize(kRequestLimit);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readRequest(socket); });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] { dropPeer(socket); });
    QTimer::singleShot(kRequestWaitMs, socket, [this, socket] { expirePeer(socket); });
    readRequest(socket);
}

void SingleInstanceGuard::expirePeer(QLocalSocket *socket)
{
    if (!m_waitingPeers.contains(socket))
        return;
    // What the peer sent by now counts, though the event loop has not yet told of it: a start
    // whose line waits in the system while a flood of others comes in is still heard.
    socket->waitForReadyRead(0);
    if (m_waitingPeers.contains(socket))
        dropPeer(socket);
}

void SingleInstanceGuard::readRequest(QLocalSocket *socket)
{
    // A peer has one request: the first line it sends. Up to then what it sent waits in the
    // socket's buffer, which never holds more than the limit, and is looked at only for its end.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kRequestLimit)
            dropPeer(socket);
        return;
    }
    const QByteArray line = socket->readLine(kRequestLimit + 1);
    if (line == kActivateMessage) {
        ++m_activationRequests;
        onActivationRequested();
    }
    // Whatever follows the line is more than a request: the peer has had its say.
    dropPeer(socket);
}

void SingleInstanceGuard::dropPeer(QLocalSocket *socket)
{
    m_waitingPeers.removeOne(socket);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

void SingleInstanceGuard::onActivationRequested()
{
    // Like an auto-reset event: signals before arming fold into one, delivered on arming.
    if (!m_armed) {
        m_pendingActivation = true;
        return;
    }
    if (m_action)
        m_action();
}

void SingleInstanceGuard::armActivation(QWindow *, std::function<void()> action)
{
    if (m_state != FirstInstance || m_armed)
        return;
    m_action = std::move(action);
    m_armed = true;
    if (m_pendingActivation) {
        m_pendingActivation = false;
        QMetaObject::invokeMethod(m_event.get(), [this] { onActivationRequested(); }, Qt::QueuedConnection);
    }
}

QString SingleInstanceGuard::defaultSessionFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    return shortBaseFolder();
}

QString SingleInstanceGuard::objectFolder(const QString &sessionFolder)
{
    const QString cleaned = cleanedFolder(sessionFolder);
    if (cleaned.isEmpty() || QFile::encodeName(cleaned).size() + 1 + kObjectNameLength <= kSocketPathLimit)
        return cleaned;
    return shortBaseFolder();
}
