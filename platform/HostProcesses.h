#pragma once

#include <QString>

// Processes of the host that runs the program: this program's own instances are real processes
// even where the rest of Windows is simulated.
namespace platform::HostProcesses {

// The full path of the process's executable; empty when the process cannot be opened.
QString imagePath(quint32 pid);
// Whether the process exists (a process that ended but was not reaped counts as ended).
bool isRunning(quint32 pid);
// Waits until the process ends; true when it ended within the time.
bool waitForExit(quint32 pid, int timeoutMs);
quint32 currentProcessId();

} // namespace platform::HostProcesses
