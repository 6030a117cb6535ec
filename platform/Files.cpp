#include "platform/Files.h"

#include "platform/Win32Error.h"

namespace platform {

bool isAdministratorsFolder(Files &files, const QString &path)
{
    quint32 attributes = 0;
    if (files.attributes(path, &attributes) != win32::Success || !(attributes & FileAttribute::Directory)
        || (attributes & FileAttribute::ReparsePoint))
        return false;
    QString owner;
    if (files.ownerSid(path, &owner) != win32::Success)
        return false;
    return owner == QLatin1String("S-1-5-32-544") || owner == QLatin1String("S-1-5-18");
}

} // namespace platform
