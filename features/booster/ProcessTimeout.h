#pragma once

#include <functional>

class QProcess;

// Kills the process once ms have passed while it still runs; it then ends through its finished
// signal, as a crash does, and killed (when given) is called first, so that its owner can tell
// the time-out from a crash. The timer lives with the process, so it never fires for one that is
// gone.
void killProcessAfter(QProcess *process, int ms, std::function<void()> killed = {});
