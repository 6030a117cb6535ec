#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// A helper program of a test, started in a process group of its own so that the programs it
// starts die with it when the test kills it.
class ProcessGroup
{
public:
    // Whether a process of the group still runs (zombies waiting for their parent do not count).
    static bool isAlive(pid_t group);
};
