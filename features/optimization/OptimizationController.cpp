#include "features/optimization/OptimizationController.h"

#include "features/core/AppContext.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "playbook/PlaybookResult.h"

void ControllerDeleter::operator()(OptimizationController *controller) const
{
    delete controller;
}

OptimizationController::OptimizationController(AppContext &context)
    : m_context(context)
{
    optimizationLogFile.setPath(optimizationLogPath());
    optimizationJournalFile.setPath(optimizationJournalPath());
    performanceReportFile.setPath(performanceReportPath());
}

OptimizationController::~OptimizationController()
{
    for (QFutureWatcherBase *watcher :
         std::initializer_list<QFutureWatcherBase *>{optimizationStepWatcher, playbookStatusWatcher, advancedStepWatcher}) {
        if (watcher) {
            watcher->disconnect(&m_context.facade());
            watcher->waitForFinished();
        }
    }
}

void OptimizationController::holdPreflight()
{
    optimizationPreflight = true;
    optimizationPreflightCancelled = false;
}

bool OptimizationController::releasePreflight()
{
    const bool cancelled = optimizationPreflightCancelled;
    optimizationPreflight = false;
    optimizationPreflightCancelled = false;
    return cancelled;
}
