#pragma once

#include <QList>
#include <QString>
#include <QThread>

namespace platform {

// One process as a process snapshot lists it (PROCESSENTRY32W).
struct ProcessSnapshotEntry
{
    quint32 processId = 0;
    quint32 parentProcessId = 0;
    // The executable's file name as the snapshot reports it (szExeFile), letter case kept.
    QString exeFile;
};

// An open process handle. It names the process it was opened for until it is closed, also after
// that process ended and its id went to another one. 0 is no handle.
using ProcessHandle = quint64;

// Access rights of OpenProcess, with the values of the Windows SDK.
namespace ProcessAccess {
constexpr quint32 SetQuota = 0x0100; // PROCESS_SET_QUOTA (working-set size)
constexpr quint32 SetInformation = 0x0200; // PROCESS_SET_INFORMATION
constexpr quint32 QueryInformation = 0x0400; // PROCESS_QUERY_INFORMATION
constexpr quint32 QueryLimitedInformation = 0x1000; // PROCESS_QUERY_LIMITED_INFORMATION
constexpr quint32 Synchronize = 0x00100000; // SYNCHRONIZE
} // namespace ProcessAccess

// Priority classes (GetPriorityClass, SetPriorityClass).
namespace PriorityClass {
constexpr quint32 Normal = 0x20;
constexpr quint32 Idle = 0x40;
constexpr quint32 High = 0x80;
constexpr quint32 Realtime = 0x100;
constexpr quint32 BelowNormal = 0x4000;
constexpr quint32 AboveNormal = 0x8000;
} // namespace PriorityClass

// Memory priorities (ProcessMemoryPriority).
namespace MemoryPriority {
constexpr quint32 Low = 2;
constexpr quint32 Normal = 5;
} // namespace MemoryPriority

// GetProcessTimes: FILETIME values (100-ns units since 1 January 1601, UTC) for the creation and
// the exit, 100-ns durations for the kernel and user time.
struct ProcessTimes
{
    quint64 creation = 0;
    quint64 exit = 0;
    quint64 kernel = 0;
    quint64 user = 0;
};

// PROCESS_POWER_THROTTLING_STATE (ProcessPowerThrottling). A control mask of 0 leaves the
// process to the system; with PROCESS_POWER_THROTTLING_EXECUTION_SPEED (1) in the control mask,
// the same bit in the state mask forces EcoQoS on and its absence forces it off.
struct PowerThrottlingState
{
    quint32 version = 1;
    quint32 controlMask = 0;
    quint32 stateMask = 0;
};
constexpr quint32 kPowerThrottlingExecutionSpeed = 1;

// (SIZE_T)-1 as both limits of SetProcessWorkingSetSize.
constexpr quint64 kEmptyWorkingSet = ~quint64(0);

// The processes of the machine.
class Processes
{
public:
    virtual ~Processes() = default;

    // CreateToolhelp32Snapshot with Process32FirstW/NextW: every process, in the snapshot's
    // order. 0, or the failure's code with the list left empty.
    virtual long snapshot(QList<ProcessSnapshotEntry> *processes) = 0;
    // OpenProcess for limited query, then QueryFullProcessImageNameW: 0 with the full Windows
    // path of the process's executable, or the failure's code (87 for a process that does not
    // exist).
    virtual long imageName(quint32 processId, QString *path) = 0;
    // OpenProcess for limited query, OpenProcessToken and GetTokenInformation(TokenUser): 0 with
    // the security identifier of the account the process runs under, or the failure's code (87
    // for a process that does not exist, 5 when the process or its token cannot be opened).
    virtual long userSid(quint32 processId, QString *sid) = 0;
    // ProcessIdToSessionId: 0 with the Windows session the process belongs to, or the failure's
    // code (87 for a process that does not exist, 5 when it may not be asked).
    virtual long sessionId(quint32 processId, quint32 *session) = 0;

    // OpenProcess with the access rights of ProcessAccess: 0 with the handle, or 87 for a process
    // that does not exist and 5 for one that refuses one of the rights (protected processes,
    // processes of another account).
    virtual long openProcess(quint32 processId, quint32 access, ProcessHandle *handle) = 0;
    // DuplicateHandle into this process, not inheritable: 0 with a second handle of the same
    // process that has the given rights, or the failure's code.
    virtual long duplicateHandle(ProcessHandle handle, quint32 access, ProcessHandle *duplicate) = 0;
    virtual void closeHandle(ProcessHandle handle) = 0;
    // WaitForSingleObject(handle, 0) returning WAIT_TIMEOUT: the process has not ended. False
    // also for a handle without SYNCHRONIZE or no handle at all.
    virtual bool isRunning(ProcessHandle handle) = 0;

    // The calls below answer 0, or the failure's code: 6 for no handle, 5 for a handle without
    // the right the call needs (query calls need limited query, set calls need
    // PROCESS_SET_INFORMATION).
    virtual long processTimes(ProcessHandle handle, ProcessTimes *times) = 0;
    virtual long priorityClass(ProcessHandle handle, quint32 *priorityClass) = 0;
    virtual long setPriorityClass(ProcessHandle handle, quint32 priorityClass) = 0;
    // GetProcessInformation / SetProcessInformation with ProcessPowerThrottling.
    virtual long powerThrottling(ProcessHandle handle, PowerThrottlingState *state) = 0;
    virtual long setPowerThrottling(ProcessHandle handle, const PowerThrottlingState &state) = 0;
    // GetProcessInformation / SetProcessInformation with ProcessMemoryPriority.
    virtual long memoryPriority(ProcessHandle handle, quint32 *priority) = 0;
    virtual long setMemoryPriority(ProcessHandle handle, quint32 priority) = 0;
    // GetProcessMemoryInfo: the working set in bytes.
    virtual long workingSetSize(ProcessHandle handle, quint64 *bytes) = 0;
    // SetProcessWorkingSetSize; needs PROCESS_SET_QUOTA. Both limits kEmptyWorkingSet empty the
    // working set: Windows moves the pages out and reloads them when the process touches them.
    virtual long setWorkingSetSize(ProcessHandle handle, quint64 minimum, quint64 maximum) = 0;
    // CreateThread for one of the program's own threads, at the given priority: true once the
    // thread runs (or already ran to its end), false when the system refused to create it. The
    // thread's object name says which thread it is.
    virtual bool startThread(QThread &thread, QThread::Priority priority) = 0;
};

// A process handle that is closed when it goes out of scope.
class ProcessHandleGuard
{
public:
    ProcessHandleGuard(Processes &processes, ProcessHandle handle)
        : m_processes(processes)
        , m_handle(handle)
    {
    }
    ~ProcessHandleGuard()
    {
        if (m_handle != 0)
            m_processes.closeHandle(m_handle);
    }
    ProcessHandleGuard(const ProcessHandleGuard &) = delete;
    ProcessHandleGuard &operator=(const ProcessHandleGuard &) = delete;

    ProcessHandle get() const { return m_handle; }
    // Hands the handle over; the guard closes nothing afterwards.
    ProcessHandle release()
    {
        const ProcessHandle handle = m_handle;
        m_handle = 0;
        return handle;
    }

private:
    Processes &m_processes;
    ProcessHandle m_handle;
};

} // namespace platform
