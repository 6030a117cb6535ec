#include "features/tweakguard/TweakGuardController.h"

#include "features/core/AppContext.h"
#include "features/core/Backend.h"

TweakGuardController::TweakGuardController(AppContext &context)
    : m_context(context)
{
}

TweakGuardController::~TweakGuardController()
{
    if (watcher) {
        watcher->disconnect(&m_context.facade());
        watcher->waitForFinished();
    }
}
