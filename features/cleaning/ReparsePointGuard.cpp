#include "features/cleaning/ReparsePointGuard.h"

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"

#include <QDir>
#include <QFileInfo>

ReparseCheck pathCrossesReparsePoint(const QString &path, bool *isDirectory)
{
    platform::Files &files = platform::files();
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    quint32 attributes = 0;
    if (const long error = files.attributes(current, &attributes); error != platform::win32::Success)
        return error == platform::win32::FileNotFound || error == platform::win32::PathNotFound ? ReparseCheck::Missing
                                                                                               : ReparseCheck::Unreadable;
    *isDirectory = (attributes & platform::FileAttribute::Directory) != 0;
    while (!current.isEmpty()) {
        if (files.attributes(current, &attributes) != platform::win32::Success)
            return ReparseCheck::Unreadable;
        if (attributes & platform::FileAttribute::ReparsePoint)
            return ReparseCheck::Crossed;
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            return ReparseCheck::Clear;
        current = parent;
    }
    return ReparseCheck::Clear;
}
