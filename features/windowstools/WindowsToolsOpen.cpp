// Opening the outside places of the Windows tools by name.

#include "features/windowstools/WindowsTools.h"

#include "features/windowstools/Destinations.h"
#include "platform/WinPath.h"
#include "platform/WindowsProgram.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// Starts the NVIDIA app the last scan found; false when there is none or it does not start.
bool startNvidiaApp(const QString &windowsPath)
{
    if (windowsPath.isEmpty() || !QFileInfo(platform::WinPath::toLocal(windowsPath)).isFile())
        return false;
    QProcess process;
    platform::WindowsProgram::setUp(process, windowsPath, {});
    return process.startDetached();
}

} // namespace

void WindowsTools::open(const QString &destination)
{
    QString name = destination;
    if (name == QLatin1String("nvidiaApp")) {
        if (startNvidiaApp(m_inventory.value(QStringLiteral("nvidiaAppPath")).toString()))
            return;
        name = QStringLiteral("nvidiaDownload");
    }
    const QString target = destinationTarget(name);
    if (target.isEmpty())
        return;
    if (!QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode)))
        setStatus(QStringLiteral("openFailed"), name, QStringLiteral("error"), QStringLiteral("open"));
}
