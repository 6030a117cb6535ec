#include "features/windowstools/StartMenuShortcut.h"

#include "platform/Machine.h"
#include "platform/ShellLinks.h"
#include "platform/SystemInfo.h"

#include <QDir>

QString appUserModelId()
{
    return QStringLiteral("app.pacefire.Pacefire");
}

bool registerStartMenuShortcut()
{
    const QString programs = platform::systemInfo().knownFolder(platform::KnownFolder::CommonStartMenuPrograms);
    if (programs.isEmpty())
        return false;
    const QString link = QDir::toNativeSeparators(programs + QLatin1Char('/') + QLatin1String(kStartMenuShortcut));
    return platform::shellLinks().setAppUserModelId(link, appUserModelId()) == 0;
}
