#pragma once

#include <QSignalSpy>
#include <QStringList>

class TestMachine;

namespace platform::sim {
class SimMachine;
}

// Helpers of the optimization tests.
namespace OptimizationTestSupport {

// The messages a spy on Backend::notificationReady caught, in order.
QStringList messages(const QSignalSpy &notifications);

// Windows makes the restore points asked for (each after delayMs).
void allowRestorePoints(TestMachine &machine, int delayMs = 0);
void allowRestorePoints(platform::sim::SimMachine &machine, int delayMs = 0);

} // namespace OptimizationTestSupport
