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

// What the kernel counts of a process, in the units Windows gives them.
struct Usage
{
    // When the process started, as a FILETIME value (100-ns units since 1601, UTC).
    quint64 creationFileTime = 0;
    // CPU time spent in the kernel and in user mode, 100-ns units.
    quint64 kernelTime = 0;
    quint64 userTime = 0;
    // Resident memory in bytes.
    quint64 workingSetBytes = 0;
};
// Read from /proc; false when the process is gone or its counters cannot be read.
bool usage(quint32 pid, Usage *usage);

} // namespace platform::HostProcesses
