// Cleaning runs.
// Placeholder until cleaning lands: no clean run is ever active.

#include "features/core/Backend.h"

void Backend::onCleanStep()
{
}

bool Backend::requestClean(const QStringList &, bool)
{
    return false;
}
