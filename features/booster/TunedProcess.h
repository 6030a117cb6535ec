#pragma once

#include "platform/Processes.h"

// What the process tuner holds of one process: its open handle, its identity and, per setting,
// the claim (the value found and the value set). A new entry is all zero except lastAttemptMs.
struct TunedProcess
{
    // Open with SYNCHRONIZE, limited query and PROCESS_SET_INFORMATION for as long as the entry
    // exists.
    platform::ProcessHandle handle = 0;
    // Creation time (FILETIME): with the pid, the identity of the process.
    quint64 created = 0;

    bool priorityHeld = false;
    quint32 originalPriority = 0; // always NORMAL_PRIORITY_CLASS
    quint32 appliedPriority = 0; // below or above normal

    bool qosHeld = false;
    quint32 appliedControlMask = 0; // always the execution-speed bit
    quint32 appliedStateMask = 0; // 0 high quality of service, 1 EcoQoS

    bool memoryHeld = false;
    quint32 originalMemoryPriority = 0; // always MEMORY_PRIORITY_NORMAL
    quint32 appliedMemoryPriority = 0; // always MEMORY_PRIORITY_LOW

    // Tuner clock reading (ms) and request bits of the last claim attempt; -1: never.
    qint64 lastAttemptMs = -1;
    quint8 lastPolicyBits = 0;

    // FILETIME from which the process has run at the lowered class or memory priority: the time
    // of the claim, or the creation time for an inherited one. Kept when the claim is released.
    quint64 priorityTime = 0;
    quint64 memoryTime = 0;

    bool holdsAny() const { return priorityHeld || qosHeld || memoryHeld; }
    void releasePriority()
    {
        priorityHeld = false;
        originalPriority = 0;
        appliedPriority = 0;
    }
    void releaseQos()
    {
        qosHeld = false;
        appliedControlMask = 0;
        appliedStateMask = 0;
    }
    void releaseMemory()
    {
        memoryHeld = false;
        originalMemoryPriority = 0;
        appliedMemoryPriority = 0;
    }
};
