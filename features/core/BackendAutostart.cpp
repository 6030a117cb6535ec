// The start-with-Windows entry.
// Placeholder until the autostart entry lands: no entry is written, and changing the setting
// succeeds without touching Windows.

#include "features/core/Backend.h"

bool Backend::applyAutostart(bool, bool)
{
    return true;
}

bool Backend::autostartDisabledInWindows() const
{
    return false;
}

void Backend::syncAutostartAtStart()
{
}
