#include "platform/sim/SimStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QDeadlineTimer>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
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
    if (d->fd < 0) {
        m_openError = errno;
        return;
    }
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
    , m_keeper(path)
{
    m_keeper.setKeepInPlace(true);
}

SimStateFile::Stamp SimStateFile::currentStamp() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return {};
    // The change time, not the modification time: a file made unreadable (or readable again) by
    // another program has changed for its readers too, though its content has not.
    return {quint64(st.st_ino), qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, qint64(st.st_size)};
}

std::optional<QByteArray> SimStateFile::readBytes(const QString &path)
{
    // A pipe would hold the copy until something wrote to it.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool SimStateFile::writeBytes(const QString &path, const QByteArray &bytes, Stamp *stamp)
{
    QDir().mkpath(QFileInfo(path).path());
    // A new file renamed over the old one, so a reader in any process sees the whole old content
    // or the whole new one. Not synced to the disk: what the machine holds lives in memory on
    // Windows, and syncing would stall whichever thread of the program changed it.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    // Written through the handle, every byte checked: a buffered write that fails only when its
    // buffer goes out at the close would put a short file in place, and on a full disk Windows
    // refuses the change rather than keeping part of it.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    if (stamp)
        *stamp = SimStateFile(path).currentStamp();
    return true;
}

const StateFile::JsonMembers &SimStateFile::membersOf(const QString &path)
{
    using M = StateFile::JsonMember;
    // Every member the machine writes at the top of each file, whose readers otherwise take an
    // object of other members for an empty state (no restore points, no services).
    static const QHash<QString, StateFile::JsonMembers> members{
        {QStringLiteral("services.json"), {M{QStringLiteral("services"), QJsonValue::Object}}},
        {QStringLiteral("tasks.json"), {M{QStringLiteral("tasks"), QJsonValue::Object}}},
        {QStringLiteral("owners.json"), {M{QStringLiteral("owners"), QJsonValue::Array}}},
        {QStringLiteral("restorepoints.json"),
         {M{QStringLiteral("schemaVersion"), QJsonValue::Double}, M{QStringLiteral("points"), QJsonValue::Array},
          M{QStringLiteral("nextSequence"), QJsonValue::Double}, M{QStringLiteral("pendingRestore"), QJsonValue::Double},
          M{QStringLiteral("lastRestore"), QJsonValue::Double}}},
        {QStringLiteral("cmdlets.json"),
         {M{QStringLiteral("schemaVersion"), QJsonValue::Double}, M{QStringLiteral("appxPackages"), QJsonValue::Array},
          M{QStringLiteral("netAdapters"), QJsonValue::Array}, M{QStringLiteral("driverSearch"), QJsonValue::Object},
          M{QStringLiteral("fileVersions"), QJsonValue::Object}}},
        {QStringLiteral("network.json"),
         {M{QStringLiteral("schemaVersion"), QJsonValue::Double}, M{QStringLiteral("echo"), QJsonValue::Object},
          M{QStringLiteral("route"), QJsonValue::Object}, M{QStringLiteral("adapters"), QJsonValue::Array},
          M{QStringLiteral("connectionCost"), QJsonValue::Double}, M{QStringLiteral("hosts"), QJsonValue::Object}}},
        {QStringLiteral("desktop.json"),
         {M{QStringLiteral("schemaVersion"), QJsonValue::Double}, M{QStringLiteral("monitors"), QJsonValue::Array},
          M{QStringLiteral("windows"), QJsonValue::Array}, M{QStringLiteral("foreground")}, M{QStringLiteral("shell")},
          M{QStringLiteral("notificationState")}, M{QStringLiteral("elevatedProcesses"), QJsonValue::Array},
          M{QStringLiteral("cursor"), QJsonValue::Array}, M{QStringLiteral("inputBlocked")}, M{QStringLiteral("mouseButtonsSwapped")},
          M{QStringLiteral("takenHotkeys"), QJsonValue::Array}, M{QStringLiteral("explorerViews")}}},
        {QStringLiteral("power.json"),
         {M{QStringLiteral("schemaVersion"), QJsonValue::Double}, M{QStringLiteral("schemes"), QJsonValue::Object},
          M{QStringLiteral("activeScheme"), QJsonValue::String}, M{QStringLiteral("effectivePowerMode"), QJsonValue::Object},
          M{QStringLiteral("library")}, M{QStringLiteral("missingFunctions"), QJsonValue::Array},
          M{QStringLiteral("battery"), QJsonValue::Object}, M{QStringLiteral("energySaver")}}},
    };
    static const StateFile::JsonMembers none;
    const auto found = members.constFind(QFileInfo(path).fileName());
    return found == members.constEnd() ? none : *found;
}

bool SimStateFile::readObject(StateFile &keeper, QJsonObject *content)
{
    QJsonDocument document;
    const StateFile::ReadStatus status = keeper.readJson(StateFile::JsonShape::Object, &document, membersOf(keeper.path()));
    *content = document.object();
    return status != StateFile::ReadStatus::Damaged;
}

QJsonObject SimStateFile::read(bool *readable)
{
    QMutexLocker locker(&m_mutex);
    const Stamp now = currentStamp();
    const QFileInfo info(m_path);
    if (now.size < 0 && !info.isSymLink()) {
        m_cache = {};
        m_cacheReadable = true;
        m_stamp = now;
    } else if (!(now == m_stamp) || now.size < 0) {
        // Damage is met (and told) once per version of the file.
        m_cacheReadable = readObject(m_keeper, &m_cache);
        m_stamp = now;
    }
    if (readable)
        *readable = m_cacheReadable;
    return m_cache;
}

bool SimStateFile::readable()
{
    bool reads = true;
    read(&reads);
    return reads;
}

bool SimStateFile::update(const std::function<bool(QJsonObject &)> &change)
{
    QMutexLocker locker(&m_mutex);
    Lock lock(m_path);
    if (!lock.isLocked())
        return false;
    QJsonObject content;
    if (!readObject(m_keeper, &content))
        return false;
    if (!change(content))
        return true;
    Stamp stamp;
    if (!writeBytes(m_path, QJsonDocument(content).toJson(QJsonDocument::Indented), &stamp))
        return false;
    m_cache = content;
    m_cacheReadable = true;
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
