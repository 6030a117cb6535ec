#include "tests/support/OptimizationTestSupport.h"

#include "tests/support/TestMachine.h"

namespace OptimizationTestSupport {

QStringList messages(const QSignalSpy &notifications)
{
    QStringList list;
    for (const QVariantList &args : notifications)
        list << args.at(0).toString();
    return list;
}

void allowRestorePoints(TestMachine &machine, int delayMs)
{
    allowRestorePoints(machine.sim(), delayMs);
}

void allowRestorePoints(platform::sim::SimMachine &machine, int delayMs)
{
    platform::sim::CommandResponse point;
    point.program = QStringLiteral("powershell.exe");
    point.match = QStringLiteral("Checkpoint-Computer");
    point.output = QStringLiteral("RESTORE_OK");
    point.delayMs = delayMs;
    machine.commands().add(point);
}

} // namespace OptimizationTestSupport
