#pragma once

#include <QString>

// The outside places the Windows tools open by a short name: Windows Settings pages, the
// launchers, help and driver pages, Store pages. Callers pass only a name, so the set of
// reachable places is fixed here. An empty text for a name that is not in the table (letter case
// counts); "nvidiaApp" is not in it either, since it starts a program.
QString destinationTarget(const QString &name);
