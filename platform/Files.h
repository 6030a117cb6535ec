#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace platform {

// Windows file attributes, with the values of the Windows SDK.
namespace FileAttribute {
constexpr quint32 ReadOnly = 0x1;
constexpr quint32 Hidden = 0x2;
constexpr quint32 System = 0x4;
constexpr quint32 Directory = 0x10;
constexpr quint32 Archive = 0x20;
constexpr quint32 Device = 0x40;
constexpr quint32 Normal = 0x80;
constexpr quint32 ReparsePoint = 0x400;
} // namespace FileAttribute

// A time as a FILETIME value (100-nanosecond units since 1 January 1601, UTC).
inline qint64 fileTimeOf(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() * 10000LL + kFileTimeUnixEpoch;
}

// One item of a folder as a listing reports it. Times are FILETIME values (100-nanosecond units
// since 1 January 1601, UTC); 0 when the file system does not know the time.
struct FileEntry
{
    QString name;
    quint32 attributes = 0;
    qint64 size = 0;
    qint64 creationTime = 0;
    qint64 lastWriteTime = 0;
};

// What became of a file asked to be deleted through a folder handle.
enum class FileRemoval {
    Removed,
    Gone, // it vanished before it could be opened
    InUse, // another process holds it (sharing or lock violation)
    Denied,
    NotPlainFile, // opened as itself, it turned out to be a folder, a link or a device
    NoRoom, // its disk has no room for what the deletion must write (ERROR_DISK_FULL)
    Failed,
};

// A folder opened as itself. Everything done through it is relative to the open handle, so a
// folder above it that is renamed or swapped for a link afterwards changes nothing.
class FolderHandle
{
public:
    virtual ~FolderHandle() = default;

    // The normalised final path of the open folder (forward slashes); empty when unknown.
    virtual QString finalPath() const = 0;
    // The next item of the folder's listing, "." and ".." left out; false at the end or on an
    // error in the middle of the listing.
    virtual bool next(FileEntry *entry) = 0;
    // The item of that name as the listing would report it (the item itself, not a link's
    // target). 0, or a Win32 error code.
    virtual long stat(const QString &name, FileEntry *entry) = 0;
    // A subfolder, opened without following a link: a subfolder that is a link (or was swapped
    // for one) gives win32::CantResolveFilename. Other failures give their Win32 error code;
    // null on any failure.
    virtual std::unique_ptr<FolderHandle> openFolder(const QString &name, long *error) = 0;
    // Deletes the plain file of that name: it is opened as itself, never through a link, and
    // removed only while it is still a plain file.
    virtual FileRemoval deleteFile(const QString &name) = 0;
};

// The file functions of the safe delete and of the listings of the cleaning and game-leftovers
// code. Paths are absolute local paths with forward slashes.
class Files
{
public:
    virtual ~Files() = default;

    // GetFileAttributesW: the attributes of the item itself (a link is not followed). 0, or
    // win32::FileNotFound, win32::PathNotFound (a folder on the way is missing), AccessDenied…
    virtual long attributes(const QString &path, quint32 *attributes) = 0;
    // FindFirstFileExW over folder + "/*": the folder's items with sizes and times, one level
    // deep. 0, or the Win32 error code of opening the listing.
    virtual long list(const QString &folder, QList<FileEntry> *entries) = 0;
    // Opens a folder as itself: every folder on the way is opened without following a link, so
    // a path that passes a link gives win32::CantResolveFilename. Null on any failure.
    virtual std::unique_ptr<FolderHandle> openFolder(const QString &path, long *error) = 0;
    // RemoveDirectoryW: removes an empty folder. 0, or win32::DirNotEmpty for a folder that
    // still holds something, win32::FileNotFound / win32::PathNotFound, win32::AccessDenied…
    virtual long removeDirectory(const QString &path) = 0;
    // GetSecurityInfo(OWNER_SECURITY_INFORMATION) of the item itself, a link not followed: its
    // owner's SID in string form ("S-1-5-32-544" for Administrators). 0, or
    // win32::FileNotFound, win32::PathNotFound, win32::AccessDenied…
    virtual long ownerSid(const QString &path, QString *sid) = 0;
};

// A folder of the administrators' own: a real folder, not a link or junction in its place (which
// would lead writes anywhere), owned by Administrators or SYSTEM, which no one else can make it.
// What an elevated program writes there a standard user cannot have planted.
bool isAdministratorsFolder(Files &files, const QString &path);

} // namespace platform
