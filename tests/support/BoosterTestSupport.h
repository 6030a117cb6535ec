#pragma once

#include "features/booster/ProcessTuner.h"
#include "platform/sim/SimProcesses.h"

#include <QJsonArray>
#include <QString>

class TestMachine;

// Helpers of the game booster's tests on a simulated machine.
namespace BoosterTestSupport {

// The process-tuning journal's place on the machine (the application-data folder).
QString journalPath(TestMachine &machine);
// The journal as the tuner left it; an object "missing" when there is no file.
QJsonArray journal(TestMachine &machine);
bool journalExists(TestMachine &machine);

// A request as a policy tick makes it: a background process lowered (with efficiency mode and
// low memory priority when eco is set), the game raised.
ProcessTuningRequest background(quint32 pid, bool eco, quint32 parentPid = 0);
ProcessTuningRequest game(quint32 pid, bool raisePriority = true);

// What the machine keeps of a simulated process; a default one when it does not run.
platform::sim::SimProcessFacts facts(TestMachine &machine, quint32 pid);
// A process of the machine started with the given values, as if changed by its own program.
quint32 startWith(TestMachine &machine, const QString &image, quint32 priorityClass = platform::PriorityClass::Normal,
                  quint32 throttleControl = 0, quint32 memoryPriority = platform::MemoryPriority::Normal, quint32 parentPid = 0);

} // namespace BoosterTestSupport
