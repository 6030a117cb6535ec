#include "features/cleaning/ReparsePointGuard.h"

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/WinPath.h"
#include "platform/Win32Error.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The local folder of the root of the machine's drive that holds the path; empty for a path
// outside the machine's drives.
QString volumeRootOf(const QString &path)
{
    const QChar letter = platform::WinPath::driveLetter(platform::WinPath::toWindows(path));
    return letter.isNull() ? QString() : QDir::cleanPath(platform::Machine::current().driveRoot(letter));
}

} // namespace

ReparseCheck pathCrossesReparsePoint(const QString &path, bool *isDirectory)
{
    platform::Files &files = platform::files();
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    quint32 attributes = 0;
    if (const long error = files.attributes(current, &attributes); error != platform::win32::Success)
        return error == platform::win32::FileNotFound || error == platform::win32::PathNotFound ? ReparseCheck::Missing
                                                                                               : ReparseCheck::Unreadable;
    *isDirectory = (attributes & platform::FileAttribute::Directory) != 0;
    // The walk ends at the root of the path's volume, which is tested like every folder below
    // it: the folders of the host above a drive of the machine (a home folder that is a link)
    // are no part of the Windows path.
    const QString volumeRoot = volumeRootOf(current);
    while (!current.isEmpty()) {
        if (files.attributes(current, &attributes) != platform::win32::Success)
            return ReparseCheck::Unreadable;
        if (attributes & platform::FileAttribute::ReparsePoint)
            return ReparseCheck::Crossed;
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current || current == volumeRoot)
            return ReparseCheck::Clear;
        current = parent;
    }
    return ReparseCheck::Clear;
}
