#include "features/core/StatsController.h"

#include "features/core/AppContext.h"
#include "features/core/Backend.h"
#include "features/core/SlowProbe.h"

StatsController::StatsController(AppContext &context)
    : m_context(context)
{
}

StatsController::~StatsController()
{
    if (slowProbeWatcher) {
        slowProbeWatcher->disconnect(&m_context.facade());
        slowProbeWatcher->waitForFinished();
    }
}
