#pragma once

class QProcess;

// Kills the process once ms have passed while it still runs; it then ends through its finished
// signal, as a crash does. The timer lives with the process, so it never fires for one that is
// gone.
void killProcessAfter(QProcess *process, int ms);
