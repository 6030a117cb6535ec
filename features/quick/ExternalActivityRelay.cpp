#include "features/quick/ExternalActivityRelay.h"

#include "features/cleaning/WindowsCleanup.h"
#include "features/core/Backend.h"
#include "leftovers/GameLeftovers.h"
#include "tools/WindowsTools.h"

void externalActivityRelay(WindowsTools *windowsTools, WindowsCleanup *windowsCleanup, GameLeftovers *gameLeftovers,
                           Backend *backend)
{
    if (windowsCleanup->purgeAlive())
        backend->setExternalWork(true, QStringLiteral("diskCleanup"));
    else if (gameLeftovers->workerRunning() && gameLeftovers->state() == QLatin1String("cleaning"))
        backend->setExternalWork(true, QStringLiteral("gameLeftovers"));
    else if (windowsTools->mutating())
        backend->setExternalWork(true, QStringLiteral("windowsTools"));
    else
        backend->setExternalWork(false, QString());
}
