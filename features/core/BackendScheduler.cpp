// Scheduled cleaning and optimization.
// Placeholder until the scheduler lands: ticks do nothing and no next run is computed.

#include "features/core/Backend.h"

void Backend::schedulerTick()
{
}

void Backend::computeScheduleNextRun()
{
}
