// Settling, once after the start, the work that a crash or a forced exit interrupted.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/core/BusyRegistry.h"

#include <QTimer>

void Backend::runStartupRecovery()
{
    // What an earlier process left is settled before any change of this one: a change that
    // started first (the catalogue loaded some other way) runs to its end, and the settling waits,
    // so that it neither swaps the catalogue under the change nor resets its statuses.
    if (busyRegistry().busy(BusyGate::StartupSettling)) {
        QTimer::singleShot(1500, this, &Backend::runStartupRecovery);
        return;
    }
    m_context->runRecoverySteps();
}
