#include "platform/sim/SimStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QDeadlineTimer>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>

namespace platform::sim {

struct SimStateFile::Lock::Private
{
    int fd = -1;
};

SimStateFile::Lock::Lock(const QString &path)
    : d(new Private)
{
    // An advisory lock of the kernel on a ".lock" file beside the state file: it ends with the
    // process that holds it, so a lock left by a process that was killed (even between creating
    // the file and writing anything into it) is free at once, and a living holder is never
    // taken for a dead one however long it holds the lock. The file itself stays.
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".lock"));
    d->fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (d->fd < 0)
        return;
    QDeadlineTimer deadline(20000);
    for (;;) {
        if (::flock(d->fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            return;
        QThread::msleep(2);
    }
}

SimStateFile::Lock::~Lock()
{
    if (d->fd >= 0) {
        if (m_locked)
            ::flock(d->fd, LOCK_UN);
        ::close(d->fd);
    }
    delete d;
}

SimStateFile::SimStateFile(const QString &path)
    : m_path(path)
{
}

SimStateFile::Stamp SimStateFile::currentStamp() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
}

QByteArray SimStateFile::readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool SimStateFile::writeBytes(const QString &path, const QByteArray &bytes, Stamp *stamp)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    if (stamp)
        *stamp = SimStateFile(path).currentStamp();
    return true;
}

QJsonObject SimStateFile::read()
{
    QMutexLocker locker(&m_mutex);
    const Stamp now = currentStamp();
    if (now.size < 0) {
        m_cache = {};
        m_stamp = now;
    } else if (!(now == m_stamp)) {
        m_cache = QJsonDocument::fromJson(readBytes(m_path)).object();
        m_stamp = now;
    }
    return m_cache;
}

bool SimStateFile::update(const std::function<bool(QJsonObject &)> &change)
{
    QMutexLocker locker(&m_mutex);
    Lock lock(m_path);
    if (!lock.isLocked())
        return false;
    QJsonObject content = QJsonDocument::fromJson(readBytes(m_path)).object();
    if (!change(content))
        return true;
    Stamp stamp;
    if (!writeBytes(m_path, QJsonDocument(content).toJson(QJsonDocument::Indented), &stamp))
        return false;
    m_cache = content;
    m_stamp = stamp;
    return true;
}

bool SimStateFile::updateObject(const QString &member, const std::function<bool(QJsonObject &)> &change)
{
    return update([&](QJsonObject &content) {
        QJsonObject object = content.value(member).toObject();
        if (!change(object))
            return false;
        content.insert(member, object);
        return true;
    });
}

} // namespace platform::sim
