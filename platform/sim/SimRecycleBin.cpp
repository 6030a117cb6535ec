#include "platform/sim/SimRecycleBin.h"

#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/sim/HostFileNames.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sim {

namespace {

// The bin is walked by the bytes of its names, which need not be UTF-8 (HostFileNames.h).

// The names in a folder, "." and ".." left out; empty when it cannot be read.
QByteArrayList namesIn(const QByteArray &folder)
{
    QByteArrayList names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// The bytes of the plain files below a folder; links count as links, their targets are not in
// the bin.
qint64 bytesBelow(const QByteArray &folder)
{
    qint64 total = 0;
    for (const QByteArray &name : namesIn(folder)) {
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode))
            total += qint64(st.st_size);
        else if (S_ISDIR(st.st_mode))
            total += bytesBelow(path);
    }
    return total;
}

// Removes an item with everything below it, never following a link; false when anything stays.
bool removeItem(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.constData()) == 0;
    bool removed = true;
    for (const QByteArray &name : namesIn(path))
        removed = removeItem(path + '/' + name) && removed;
    return removed && ::rmdir(path.constData()) == 0;
}

} // namespace

SimRecycleBin::SimRecycleBin(const QString &root, SimSystemInfo &system, SimFaults &faults)
    : m_root(root)
    , m_system(system)
    , m_faults(faults)
{
}

QString simTrashFolder(const QString &machineRoot, const QString &userSid)
{
    return machineRoot + QStringLiteral("/C/$Recycle.Bin/") + userSid + QStringLiteral("/Trash");
}

QString SimRecycleBin::trashFolder()
{
    return simTrashFolder(m_root, m_system.userSid());
}

bool SimRecycleBin::coversDriveC(const QString &root, HResult *refusal)
{
    if (root.isEmpty() || WinPath::driveLetter(root) == QLatin1Char('C'))
        return true;
    *refusal = hresult::fromWin32(win32::PathNotFound);
    return false;
}

HResult SimRecycleBin::query(const QString &root, qint64 *bytes, qint64 *items)
{
    if (const auto fault = m_faults.take(QStringLiteral("recycleBin"), QStringLiteral("query"), root); fault && fault->error != 0)
        return HResult(fault->error);
    HResult refusal = hresult::Ok;
    if (!coversDriveC(root, &refusal))
        return refusal;
    const QByteArray files = encodeHostName(trashFolder() + QStringLiteral("/files"));
    if (bytes)
        *bytes = bytesBelow(files);
    if (items)
        *items = namesIn(files).size();
    return hresult::Ok;
}

HResult SimRecycleBin::empty(const QString &root)
{
    if (const auto fault = m_faults.take(QStringLiteral("recycleBin"), QStringLiteral("empty"), root); fault && fault->error != 0)
        return HResult(fault->error);
    HResult refusal = hresult::Ok;
    if (!coversDriveC(root, &refusal))
        return refusal;
    const QString trash = trashFolder();
    const QByteArray files = encodeHostName(trash + QStringLiteral("/files"));
    const QByteArrayList names = namesIn(files);
    // Windows answers E_UNEXPECTED when there is nothing to empty.
    if (names.isEmpty())
        return hresult::Unexpected;
    HResult result = hresult::Ok;
    for (const QByteArray &name : names) {
        const QString path = decodeHostName(files + '/' + name);
        if (const auto fault = m_faults.take(QStringLiteral("recycleBin"), QStringLiteral("remove"), path); fault && fault->error != 0) {
            if (hresult::succeeded(result))
                result = HResult(fault->error);
            continue;
        }
        if (!removeItem(files + '/' + name)) {
            if (hresult::succeeded(result))
                result = hresult::Fail;
            continue;
        }
        ::unlink((encodeHostName(trash + QStringLiteral("/info/")) + name + ".trashinfo").constData());
    }
    // The cache of folder sizes would name folders that are gone.
    QFile::remove(trash + QStringLiteral("/directorysizes"));
    return result;
}

} // namespace platform::sim
