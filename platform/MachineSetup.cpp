#include "platform/MachineSetup.h"

#include "platform/Machine.h"

namespace platform {

std::shared_ptr<Machine> setUpMachine(const QStringList &arguments, QString *error)
{
    std::shared_ptr<Machine> machine = openMachine(arguments, error);
    if (machine)
        useMachine(machine);
    return machine;
}

void useMachine(const std::shared_ptr<Machine> &machine)
{
    Machine::install(machine);
    machine->applyProcessEnvironment();
}

} // namespace platform
