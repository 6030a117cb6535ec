// Holding automatic work while a game or a full-screen program is in front.
// Placeholder until deferral lands: nothing is detected in front.

#include "features/core/Backend.h"

bool Backend::gameOrFullScreenAppActive() const
{
    return false;
}

QString Backend::blockingAppName() const
{
    return {};
}

void Backend::warnTasksHeldLong(const QString &)
{
}
