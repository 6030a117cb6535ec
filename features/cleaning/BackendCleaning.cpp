// Cleaning runs.
// Placeholder until cleaning lands: no clean run is ever active.

#include "features/core/Backend.h"

void Backend::onCleanStep()
{
}
