#pragma once

#include "platform/Registry.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform::sim {

class SimMachine;

// A registry value as a fresh Windows installation holds it: value set, or absent (nullopt).
struct WindowsDefault
{
    RegHive hive = RegHive::LocalMachine;
    QString key;
    QString valueName;
    std::optional<RegValue> value;
};

// What a Windows update does to the simulated machine, as Windows would do it (whatever the
// process's own elevation): the build and its update revision rise (machine.json, and
// "CurrentBuild", "CurrentBuildNumber" and "UBR" under HKLM\SOFTWARE\Microsoft\Windows
// NT\CurrentVersion), and the values it resets go back to their defaults. False when the machine
// could not be changed.
bool installWindowsUpdate(SimMachine &machine, quint32 build, quint32 ubr, const QList<WindowsDefault> &resets = {});

} // namespace platform::sim
