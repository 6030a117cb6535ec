#include "features/cleaning/SystemToolPath.h"

#include "features/core/AppPaths.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"

#include <QDir>

QString systemToolPath(const char *exeName)
{
    QString folder = QDir::fromNativeSeparators(platform::systemInfo().knownFolder(platform::KnownFolder::System32));
    if (folder.isEmpty())
        folder = windowsDir() + QStringLiteral("/System32");
    return folder + QLatin1Char('/') + QLatin1String(exeName);
}
