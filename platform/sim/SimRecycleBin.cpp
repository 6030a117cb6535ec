#include "platform/sim/SimRecycleBin.h"

#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace platform::sim {

namespace {

const QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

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
    const QString files = trashFolder() + QStringLiteral("/files");
    qint64 total = 0;
    // Links are counted as links: their targets are not in the bin.
    QDirIterator it(files, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isFile() && !info.isSymLink())
            total += info.size();
    }
    if (bytes)
        *bytes = total;
    if (items)
        *items = QDir(files).entryList(kEverything).size();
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
    const QFileInfoList entries = QDir(trash + QStringLiteral("/files")).entryInfoList(kEverything);
    // Windows answers E_UNEXPECTED when there is nothing to empty.
    if (entries.isEmpty())
        return hresult::Unexpected;
    HResult result = hresult::Ok;
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (const auto fault = m_faults.take(QStringLiteral("recycleBin"), QStringLiteral("remove"), path); fault && fault->error != 0) {
            if (hresult::succeeded(result))
                result = HResult(fault->error);
            continue;
        }
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
        if (!removed) {
            if (hresult::succeeded(result))
                result = hresult::Fail;
            continue;
        }
        QFile::remove(trash + QStringLiteral("/info/") + entry.fileName() + QStringLiteral(".trashinfo"));
    }
    // The cache of folder sizes would name folders that are gone.
    QFile::remove(trash + QStringLiteral("/directorysizes"));
    return result;
}

} // namespace platform::sim
