// The game booster.
// Placeholder until the game booster lands: no game is detected and nothing is tuned.

#include "features/core/Backend.h"

void Backend::detectRunningGame()
{
}

void Backend::endBoostSession()
{
}

void Backend::loadGameProfiles()
{
}

void Backend::refreshGpuPreferenceStates()
{
}

void Backend::loadKillList()
{
}

void Backend::refreshBackgroundPolicy()
{
}

void Backend::updateBoosterStatus(bool force)
{
    if (force)
        emit gameModeStatusChanged();
}

void Backend::syncPCoreAcValues(bool)
{
}
