#include "platform/sim/SimFiles.h"

#include "platform/Win32Error.h"
#include "platform/sim/HostErrors.h"
#include "platform/sim/HostFileNames.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sim {

namespace {

const QString kFile = QStringLiteral("file");

qint64 fileTime(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 10000000LL + qint64(t.tv_nsec) / 100 + kFileTimeUnixEpoch;
}

quint32 attributesOf(quint16 mode)
{
    if (S_ISDIR(mode))
        return FileAttribute::Directory;
    if (S_ISLNK(mode))
        return FileAttribute::ReparsePoint;
    if (!S_ISREG(mode))
        return FileAttribute::Device;
    return (mode & 0222) == 0 ? FileAttribute::ReadOnly | FileAttribute::Archive : FileAttribute::Archive;
}

// The item itself, as a listing reports it; errno on failure.
int statEntry(int dirFd, const char *name, FileEntry *entry)
{
    struct statx st {};
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME,
                &st)
        != 0)
        return errno;
    entry->attributes = attributesOf(st.stx_mode);
    entry->size = S_ISREG(st.stx_mode) ? qint64(st.stx_size) : 0;
    entry->lastWriteTime = fileTime(st.stx_mtime);
    entry->creationTime = (st.stx_mask & STATX_BTIME) ? fileTime(st.stx_btime) : 0;
    return 0;
}

// What became of a file whose removal failed with a Win32 code.
FileRemoval removalOf(long error)
{
    if (error == win32::FileNotFound || error == win32::PathNotFound)
        return FileRemoval::Gone;
    if (win32::isAccessError(error))
        return FileRemoval::Denied;
    if (win32::isInUseError(error))
        return FileRemoval::InUse;
    if (win32::isDiskFullError(error))
        return FileRemoval::NoRoom;
    return FileRemoval::Failed;
}

// Where the host really keeps the folder of the machine's drives, and how the machine names it.
struct DriveHost
{
    QString named; // the folder that holds the drive's root, as the machine's paths spell it
    QString real; // the same folder with every link of the host resolved
};

QString finalPathOf(int fd, const DriveHost &host)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    char buffer[4096];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return {};
    const QString real = decodeHostName(QByteArray(buffer, int(length)));
    // A handle's final path names the volume, never the host's folders above it: a machine
    // reached through a link (a home folder that is one) still names its own paths.
    if (!host.real.isEmpty() && host.real != host.named && (real == host.real || real.startsWith(host.real + QLatin1Char('/'))))
        return host.named + real.mid(host.real.size());
    return real;
}

class SimFolder final : public FolderHandle
{
public:
    SimFolder(int fd, const QString &path, SimFaults &faults, const DriveHost &host)
        : m_fd(fd)
        , m_path(path)
        , m_faults(faults)
        , m_faultsActive(faults.has(kFile))
        , m_host(host)
    {
    }

    ~SimFolder() override
    {
        if (m_dir)
            ::closedir(m_dir);
        ::close(m_fd);
    }

    QString finalPath() const override
    {
        if (!m_finalKnown) {
            m_final = finalPathOf(m_fd, m_host);
            m_finalKnown = true;
        }
        return m_final;
    }

    bool next(FileEntry *entry) override
    {
        if (!m_dir) {
            if (m_listingDone)
                return false;
            // The listing reads through a second descriptor: closedir closes the one it owns.
            const int listFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
            m_dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
            if (!m_dir) {
                if (listFd >= 0)
                    ::close(listFd);
                m_listingDone = true;
                return false;
            }
        }
        for (;;) {
            errno = 0;
            const struct dirent *d = ::readdir(m_dir);
            if (!d) {
                ::closedir(m_dir);
                m_dir = nullptr;
                m_listingDone = true;
                return false;
            }
            const char *name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            entry->name = decodeHostName(QByteArray(name));
            entry->size = 0;
            entry->creationTime = 0;
            entry->lastWriteTime = 0;
            switch (d->d_type) {
            case DT_DIR:
                entry->attributes = FileAttribute::Directory;
                return true;
            case DT_LNK:
                entry->attributes = FileAttribute::ReparsePoint;
                return true;
            default:
                // Sizes and times of files, and the type when the listing does not give it.
                if (statEntry(m_fd, name, entry) != 0)
                    continue; // gone since it was listed
                return true;
            }
        }
    }

    long stat(const QString &name, FileEntry *entry) override
    {
        const int error = statEntry(m_fd, encodeHostName(name).constData(), entry);
        if (error != 0)
            return win32ErrorOf(error);
        entry->name = name;
        return win32::Success;
    }

    std::unique_ptr<FolderHandle> openFolder(const QString &name, long *error) override
    {
        const QString path = m_path + QLatin1Char('/') + name;
        if (m_faultsActive) {
            if (const auto fault = m_faults.take(kFile, QStringLiteral("list"), path); fault && fault->error != 0) {
                *error = fault->error;
                return nullptr;
            }
        }
        const QByteArray encoded = encodeHostName(name);
        const int fd = ::openat(m_fd, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int openError = errno;
            struct stat st {};
            // O_NOFOLLOW with O_DIRECTORY reports a link as "not a folder".
            if (openError == ELOOP
                || (openError == ENOTDIR && ::fstatat(m_fd, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
                *error = win32::CantResolveFilename;
            else
                *error = win32ErrorOf(openError);
            return nullptr;
        }
        *error = win32::Success;
        return std::make_unique<SimFolder>(fd, path, m_faults, m_host);
    }

    FileRemoval deleteFile(const QString &name) override
    {
        if (m_faultsActive) {
            if (const auto fault = m_faults.take(kFile, QStringLiteral("delete"), m_path + QLatin1Char('/') + name);
                fault && fault->error != 0)
                return removalOf(fault->error);
        }
        const QByteArray encoded = encodeHostName(name);
        // The object as it is now, not as it was listed: a file swapped for a link in between is
        // seen as the link, and unlinkat below never follows one either.
        struct stat st {};
        if (::fstatat(m_fd, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return removalOf(win32ErrorOf(errno));
        if (!S_ISREG(st.st_mode))
            return FileRemoval::NotPlainFile;
        if (::unlinkat(m_fd, encoded.constData(), 0) != 0)
            return errno == EISDIR ? FileRemoval::NotPlainFile : removalOf(win32ErrorOf(errno));
        return FileRemoval::Removed;
    }

private:

    int m_fd;
    QString m_path;
    SimFaults &m_faults;
    bool m_faultsActive;
    DIR *m_dir = nullptr;
    bool m_listingDone = false;
    mutable QString m_final;
    mutable bool m_finalKnown = false;
    DriveHost m_host;
};

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString realPathOf(const QString &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(encodeHostName(path).constData(), buffer))
        return {};
    return decodeHostName(QByteArray(buffer));
}

} // namespace

SimFiles::SimFiles(SimFaults &faults, SimSystemInfo &system, const QString &ownersFile, const QStringList &driveRoots)
    : m_faults(faults)
    , m_system(system)
    , m_owners(ownersFile)
{
    for (const QString &root : driveRoots) {
        const QString clean = cleanAbsolute(root);
        const QString holder = QFileInfo(clean).absolutePath();
        m_drives.append({clean, holder, realPathOf(holder)});
    }
}

const SimFiles::Drive *SimFiles::driveOf(const QString &cleanPath) const
{
    for (const Drive &drive : m_drives) {
        if (cleanPath == drive.root || cleanPath.startsWith(drive.root + QLatin1Char('/')))
            return &drive;
    }
    return nullptr;
}

long SimFiles::attributes(const QString &path, quint32 *attributes)
{
    if (const auto fault = m_faults.take(kFile, QStringLiteral("attributes"), path); fault && fault->error != 0)
        return fault->error;
    const QByteArray encoded = encodeHostName(path);
    struct stat st {};
    if (::lstat(encoded.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            // Windows tells a missing item from a missing folder on the way.
            struct stat parent {};
            const QByteArray folder = encodeHostName(QFileInfo(path).absolutePath());
            if (::stat(folder.constData(), &parent) != 0 || !S_ISDIR(parent.st_mode))
                return win32::PathNotFound;
        }
        return win32ErrorOf(error);
    }
    quint32 result = attributesOf(quint16(st.st_mode));
    // A link to a folder is a folder that is also a reparse point, as a junction is.
    struct stat target {};
    if (S_ISLNK(st.st_mode) && ::stat(encoded.constData(), &target) == 0 && S_ISDIR(target.st_mode))
        result |= FileAttribute::Directory;
    *attributes = result;
    return win32::Success;
}

long SimFiles::list(const QString &folder, QList<FileEntry> *entries)
{
    entries->clear();
    if (const auto fault = m_faults.take(kFile, QStringLiteral("list"), folder); fault && fault->error != 0)
        return fault->error;
    // A listing by path goes through links, as FindFirstFileExW on a junction does.
    const int fd = ::open(encodeHostName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? win32::PathNotFound : win32ErrorOf(errno);
    const QString clean = cleanAbsolute(folder);
    const Drive *drive = driveOf(clean);
    SimFolder handle(fd, clean, m_faults, drive ? DriveHost{drive->holder, drive->realHolder} : DriveHost());
    FileEntry entry;
    while (handle.next(&entry))
        entries->append(entry);
    return win32::Success;
}

std::unique_ptr<FolderHandle> SimFiles::openFolder(const QString &path, long *error)
{
    const QString clean = cleanAbsolute(path);
    if (const auto fault = m_faults.take(kFile, QStringLiteral("open"), clean); fault && fault->error != 0) {
        *error = fault->error;
        return nullptr;
    }
    // The folders above a drive's root are the host's, no part of the Windows path: they are
    // opened as the host resolves them (a home folder may be a link). From the drive's root on,
    // no folder on the way may be a link.
    const Drive *drive = driveOf(clean);
    const QString start = drive ? drive->holder : QStringLiteral("/");
    int fd = ::open(encodeHostName(start).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno == ENOENT ? win32::PathNotFound : win32ErrorOf(errno);
        return nullptr;
    }
    const QStringList parts = QStringView(clean).mid(start.size()).toString().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const QByteArray name = encodeHostName(parts[i]);
        const int flags = (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        const int child = ::openat(fd, name.constData(), flags);
        if (child < 0) {
            const int openError = errno;
            struct stat st {};
            if (openError == ELOOP
                || (openError == ENOTDIR && ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
                *error = win32::CantResolveFilename;
            else if (openError == ENOENT)
                *error = last ? win32::FileNotFound : win32::PathNotFound;
            else
                *error = win32ErrorOf(openError);
            ::close(fd);
            return nullptr;
        }
        ::close(fd);
        fd = child;
    }
    if (parts.isEmpty()) {
        // The root folder itself, for listing.
        const int listable = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        if (listable < 0) {
            *error = win32ErrorOf(errno);
            return nullptr;
        }
        fd = listable;
    }
    *error = win32::Success;
    return std::make_unique<SimFolder>(fd, clean, m_faults, drive ? DriveHost{drive->holder, drive->realHolder} : DriveHost());
}

long SimFiles::removeDirectory(const QString &path)
{
    const QString clean = cleanAbsolute(path);
    if (const auto fault = m_faults.take(kFile, QStringLiteral("removeDirectory"), clean); fault && fault->error != 0)
        return fault->error;
    // rmdir never follows a link: a link in the folder's place is refused as "not a folder".
    if (::rmdir(encodeHostName(clean).constData()) == 0)
        return win32::Success;
    switch (errno) {
    case ENOTEMPTY:
    case EEXIST:
        return win32::DirNotEmpty;
    case ENOTDIR:
        return win32::Directory;
    case ENOENT: {
        struct stat parent {};
        const QByteArray folder = encodeHostName(QFileInfo(clean).absolutePath());
        return ::stat(folder.constData(), &parent) == 0 && S_ISDIR(parent.st_mode) ? win32::FileNotFound : win32::PathNotFound;
    }
    default:
        return win32ErrorOf(errno);
    }
}

namespace {

const QString kOwners = QStringLiteral("owners");

// The item itself (a link not followed): its inode, or 0 with errno set.
quint64 inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(encodeHostName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

} // namespace

long SimFiles::ownerSid(const QString &path, QString *sid)
{
    const QString clean = cleanAbsolute(path);
    if (const auto fault = m_faults.take(kFile, QStringLiteral("owner"), clean); fault && fault->error != 0)
        return fault->error;
    const quint64 inode = inodeOf(clean);
    if (inode == 0) {
        const int error = errno;
        struct stat parent {};
        if (error == ENOENT && ::stat(encodeHostName(QFileInfo(clean).absolutePath()).constData(), &parent) != 0)
            return win32::PathNotFound;
        return win32ErrorOf(error);
    }
    bool readable = true;
    const QJsonArray owners = m_owners.read(&readable).value(kOwners).toArray();
    if (!readable)
        return win32::AccessDenied;
    *sid = m_system.userSid();
    for (const QJsonValue &v : owners) {
        const QJsonObject entry = v.toObject();
        if (entry.value(QStringLiteral("path")).toString() == clean && quint64(entry.value(QStringLiteral("inode")).toDouble()) == inode)
            *sid = entry.value(QStringLiteral("sid")).toString();
    }
    return win32::Success;
}

bool SimFiles::setOwner(const QString &path, const QString &sid)
{
    const QString clean = cleanAbsolute(path);
    const quint64 inode = inodeOf(clean);
    if (inode == 0)
        return false;
    return m_owners.update([&](QJsonObject &content) {
        QJsonArray kept;
        for (const QJsonValue &v : content.value(kOwners).toArray()) {
            if (v.toObject().value(QStringLiteral("path")).toString() != clean)
                kept.append(v);
        }
        kept.append(QJsonObject{{QStringLiteral("path"), clean}, {QStringLiteral("inode"), double(inode)}, {QStringLiteral("sid"), sid}});
        content.insert(kOwners, kept);
        return true;
    });
}

} // namespace platform::sim
