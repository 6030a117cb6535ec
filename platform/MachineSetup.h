#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class Machine;

// The one sequence that makes a machine this process's machine: opened (as the command line
// and the environment say), installed for every caller of Machine::current(), and the process
// environment pointed at its folders. The program, the test helpers and the benchmarks all set
// up through it, so that none forgets a step or takes them in another order.

// Opens, installs and applies the machine the arguments name. Null with a message in *error when
// it cannot be opened; nothing is installed then.
std::shared_ptr<Machine> setUpMachine(const QStringList &arguments, QString *error);

// Installs a machine opened some other way (a test's simulated machine) and applies its
// process environment.
void useMachine(const std::shared_ptr<Machine> &machine);

} // namespace platform
