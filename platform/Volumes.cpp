#include "platform/Volumes.h"

#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"

namespace platform {

QString systemVolumeRoot()
{
    QString root = Machine::isInstalled() ? WinPath::toWindows(systemInfo().knownFolder(KnownFolder::SystemDrive)) : QString();
    if (root.isEmpty())
        root = QStringLiteral("C:");
    if (!root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('\\');
    return root;
}

qint64 freeBytesOf(const QString &root)
{
    if (!Machine::isInstalled())
        return -1;
    qint64 total = 0;
    qint64 free = 0;
    return volumes().diskSpace(root, &total, &free) == win32::Success ? free : -1;
}

} // namespace platform
