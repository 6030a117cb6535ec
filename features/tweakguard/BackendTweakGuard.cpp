// The tweak guard behind the facade: its controller set up, its property, and the user's actions
// forwarded to it. It also follows the work of the other tools that change the system.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/tweakguard/TweakGuardController.h"

void ControllerDeleter::operator()(TweakGuardController *controller) const
{
    delete controller;
}

void Backend::attachTweakGuard()
{
    m_guard.reset(new TweakGuardController(*m_context));
    m_guard->attach();
    onStatsResume([this] { m_guard->afterResume(); });
}

QVariantMap Backend::tweakGuard() const
{
    return m_guard->state;
}

void Backend::evaluateTweakGuard()
{
    m_guard->evaluate();
}

void Backend::checkTweakGuardNow()
{
    m_guard->checkNow();
}

void Backend::restoreTweakGuardDrift()
{
    m_guard->restoreDrift();
}

void Backend::dismissTweakGuardDrift()
{
    m_guard->dismissDrift();
}

void Backend::undismissTweakGuardDrift()
{
    m_guard->undismissDrift();
}

void Backend::relayOutsideActivity(bool active, const QString &kind)
{
    const QString windowsTools = QStringLiteral("windowsTools");
    const bool toolsEnded = m_externalWorkActive && m_externalWorkKind == windowsTools && !(active && kind == windowsTools);
    const bool allEnded = m_externalWorkActive && !active;
    setExternalWork(active, kind);
    m_guard->outsideActivityEnded(toolsEnded, allEnded);
}
