#include "features/restore/RestoreController.h"

#include "features/core/AppContext.h"

void ControllerDeleter::operator()(RestoreController *controller) const
{
    delete controller;
}

RestoreController::RestoreController(AppContext &context)
    : m_context(context)
{
}

RestoreController::~RestoreController()
{
    for (QFutureWatcherBase *watcher : std::initializer_list<QFutureWatcherBase *>{restoreJobWatcher, systemProtectionWatcher, undoWatcher}) {
        if (watcher) {
            watcher->disconnect(&m_context.facade());
            watcher->waitForFinished();
        }
    }
}
