#include "app/ExternalActivityRelay.h"

#include "features/cleaning/WindowsCleanup.h"
#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "features/leftovers/GameLeftovers.h"
#include "features/windowstools/WindowsTools.h"

namespace {

bool removingLeftovers(const GameLeftovers &gameLeftovers)
{
    return gameLeftovers.workerRunning() && gameLeftovers.state() == QLatin1String("cleaning");
}

} // namespace

void externalActivityRelay(WindowsTools *windowsTools, WindowsCleanup *windowsCleanup, GameLeftovers *gameLeftovers,
                           Backend *backend)
{
    // The first that holds decides; scans of any of the three are no outside work.
    if (windowsTools->mutating())
        backend->relayOutsideActivity(true, QStringLiteral("windowsTools"));
    else if (windowsCleanup->purgeAlive())
        backend->relayOutsideActivity(true, QStringLiteral("diskCleanup"));
    else if (removingLeftovers(*gameLeftovers))
        backend->relayOutsideActivity(true, QStringLiteral("gameLeftovers"));
    else
        backend->relayOutsideActivity(false, QString());
}

void connectExternalActivityRelay(QObject *context, WindowsTools *windowsTools, WindowsCleanup *windowsCleanup,
                                  GameLeftovers *gameLeftovers, Backend *backend)
{
    const auto relay = [=] { externalActivityRelay(windowsTools, windowsCleanup, gameLeftovers, backend); };
    QObject::connect(windowsTools, &WindowsTools::changed, context, relay);
    QObject::connect(windowsCleanup, &WindowsCleanup::stateChanged, context, relay);
    QObject::connect(gameLeftovers, &GameLeftovers::changed, context, relay);
}

QString diskCleanupBlocker(bool gameActive, const BusyRegistry &busy, const WindowsTools &windowsTools,
                           const GameLeftovers &gameLeftovers)
{
    if (gameActive)
        return QStringLiteral("game");
    // The clean run closes the gate of the other services too: it is named before them.
    if (busy.active(QStringLiteral("cleaning")) || removingLeftovers(gameLeftovers))
        return QStringLiteral("cleaning");
    if (windowsTools.busy())
        return QStringLiteral("windowsTools");
    if (busy.busy(BusyGate::OtherServices))
        return QStringLiteral("systemChange");
    return {};
}
