// Settling interrupted work after a start.
// Placeholder until start-up recovery lands: the catalogue is loaded, nothing else is settled.

#include "features/core/Backend.h"

void Backend::runStartupRecovery()
{
    reloadPlaybook();
}
