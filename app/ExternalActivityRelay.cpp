#include "app/ExternalActivityRelay.h"

#include "features/cleaning/WindowsCleanup.h"
#include "features/core/Backend.h"
#include "features/leftovers/GameLeftovers.h"
#include "features/windowstools/WindowsTools.h"

void externalActivityRelay(WindowsTools *windowsTools, WindowsCleanup *windowsCleanup, GameLeftovers *gameLeftovers,
                           Backend *backend)
{
    // The first that holds decides; scans of any of the three are no outside work.
    if (windowsTools->mutating())
        backend->relayOutsideActivity(true, QStringLiteral("windowsTools"));
    else if (windowsCleanup->purgeAlive())
        backend->relayOutsideActivity(true, QStringLiteral("diskCleanup"));
    else if (gameLeftovers->workerRunning() && gameLeftovers->state() == QLatin1String("cleaning"))
        backend->relayOutsideActivity(true, QStringLiteral("gameLeftovers"));
    else
        backend->relayOutsideActivity(false, QString());
}
