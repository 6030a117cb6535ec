// One-click optimization and the tweak guard.
// Placeholder until they land: no state is loaded and no check runs.

#include "features/core/Backend.h"

void Backend::loadQuickState()
{
}

void Backend::tweakGuardTimerTick()
{
}

void Backend::requestTweakGuardCheck(bool)
{
    m_tweakGuardCheckPending = false;
}
