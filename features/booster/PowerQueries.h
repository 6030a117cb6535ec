#pragma once

#include <QByteArray>

// Questions about the processor and the active power plan that the advanced steps and the game
// booster ask before they touch a power setting.

// Whether the AC value of the setting (GUIDs as Latin-1 text) can be read from the active power
// plan; false when the power functions, the active plan or the setting are not there.
bool readAcPowerValue(const QByteArray &subgroup, const QByteArray &setting);

// Whether the processor has cores of more than one efficiency class (a CPU set with a class above
// 0). Asked on the first call and kept for the process's life.
bool cpuHasEfficiencyClasses();
// The same question asked now; false when the query is missing or fails.
bool queryCpuEfficiencyClasses();
