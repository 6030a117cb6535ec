#pragma once

#include "platform/Processes.h"
#include "platform/sim/SimStateFile.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <optional>

namespace platform::sim {

class SimClock;
class SimFaults;
class SimSystemInfo;

// What the simulated machine keeps of one process.
struct SimProcessFacts
{
    quint32 pid = 0;
    quint32 parentPid = 0;
    // The executable's Windows path.
    QString image;
    // The account it runs under; empty for the machine's user.
    QString userSid;
    // FILETIME of its start; CPU times in 100-ns units.
    quint64 created = 0;
    quint64 kernelTime = 0;
    quint64 userTime = 0;
    quint64 workingSet = 0;
    quint32 priorityClass = PriorityClass::Normal;
    quint32 throttleControl = 0;
    quint32 throttleState = 0;
    quint32 memoryPriority = MemoryPriority::Normal;
    quint32 session = 1;
    // Access rights OpenProcess refuses with "access denied" (a protected process refuses
    // PROCESS_SET_INFORMATION).
    quint32 refusedAccess = 0;
};

// The processes of the simulated machine, kept in "processes.json" of its folder (games and
// other programs a test or a user starts there), followed by this program's own process, which
// is real. What programs set on a running process (priority class, power throttling, memory
// priority, a working set emptied) is kept apart in the small "processtuning.json", so that such a change costs little
// however many processes run. This program's real processes appear as installed in "C:\Program Files\Pacefire";
// their creation and CPU times and working set are the host's, while their priority class,
// power throttling and memory priority are simulated like everything else: nothing here ever
// changes a process of the host.
// A process started by one running at a below-normal or idle class, or at a lowered memory
// priority, starts with the same, as on Windows.
// Faults: facility "process", op "snapshot" makes the snapshot fail; with the image's Windows
// path as target, op "imageName", "userSid", "sessionId", "open", "processTimes",
// "priorityClass", "setPriorityClass", "powerThrottling", "setPowerThrottling",
// "memoryPriority", "setMemoryPriority", "workingSet" or "setWorkingSet" makes that call fail with the fault's
// error; op "startThread" with a thread's object name as target makes the system refuse to create
// that thread. A process runs under the machine's user unless it was started under another account.
class SimProcesses final : public Processes
{
public:
    SimProcesses(const QString &path, SimFaults &faults, SimSystemInfo &system, SimClock &clock);

    long snapshot(QList<ProcessSnapshotEntry> *processes) override;
    long imageName(quint32 processId, QString *path) override;
    long userSid(quint32 processId, QString *sid) override;
    long sessionId(quint32 processId, quint32 *session) override;
    long openProcess(quint32 processId, quint32 access, ProcessHandle *handle) override;
    long duplicateHandle(ProcessHandle handle, quint32 access, ProcessHandle *duplicate) override;
    void closeHandle(ProcessHandle handle) override;
    bool isRunning(ProcessHandle handle) override;
    long processTimes(ProcessHandle handle, ProcessTimes *times) override;
    long priorityClass(ProcessHandle handle, quint32 *priorityClass) override;
    long setPriorityClass(ProcessHandle handle, quint32 priorityClass) override;
    long powerThrottling(ProcessHandle handle, PowerThrottlingState *state) override;
    long setPowerThrottling(ProcessHandle handle, const PowerThrottlingState &state) override;
    long memoryPriority(ProcessHandle handle, quint32 *priority) override;
    long setMemoryPriority(ProcessHandle handle, quint32 priority) override;
    long workingSetSize(ProcessHandle handle, quint64 *bytes) override;
    long setWorkingSetSize(ProcessHandle handle, quint64 minimum, quint64 maximum) override;
    bool startThread(QThread &thread, QThread::Priority priority) override;

    // What an emptied working set keeps: the pages the process touches again at once.
    static constexpr quint64 kTrimmedWorkingSet = 1048576;

    // Starts a simulated process running the executable at a Windows path; returns its id.
    // userSid: the account it runs under; empty for the machine's user. Its creation time is the
    // machine's clock, later than that of every process started before it.
    quint32 startProcess(const QString &imagePath, quint32 parentProcessId = 0, const QString &userSid = QString());
    // The same under a given id, as Windows gives the id of an ended process to a new one.
    quint32 startProcessWithId(quint32 processId, const QString &imagePath, quint32 parentProcessId = 0);
    void endProcess(quint32 processId);
    // A simulated process as the machine keeps it, or this program's own process; empty when it
    // does not run.
    std::optional<SimProcessFacts> process(quint32 processId);
    // Changes what the machine keeps of a running simulated process or of this program's own
    // process (its priority class, throttling and memory priority only), as another program or
    // the process itself would. False when it does not run.
    bool updateProcess(quint32 processId, const std::function<void(SimProcessFacts &)> &change);
    // How many handles are open: a test sees that nothing is leaked.
    int openHandleCount();

    // The Windows path under which a real process of the host appears; empty when it does not
    // run.
    static QString hostImagePath(quint32 processId);
    static QJsonObject defaultContent();

private:
    struct Model
    {
        QList<SimProcessFacts> processes;
        QHash<quint32, qsizetype> byPid;
        // What was set on running processes since they started, by pid: their creation time and
        // the values set. This program's real processes keep their simulated values only here.
        QJsonObject tuning;
    };
    struct OpenHandle
    {
        quint32 pid = 0;
        quint64 created = 0;
        quint32 access = 0;
    };

    // The content as parsed once per change of the files.
    Model model();
    // A running process: simulated, or a real one of this program's, with what was set on it.
    std::optional<SimProcessFacts> find(const Model &model, quint32 processId);
    // This program's own process as the host reports it, without what was set on it.
    static std::optional<SimProcessFacts> hostProcess(quint32 processId);
    // Applies what was set on the process, when it is this very process (same creation time).
    static void applyTuning(const QJsonObject &tuning, SimProcessFacts *facts);
    // Sets values of a running process, as a program does through a handle.
    bool setTuning(const SimProcessFacts &process, const std::function<void(SimProcessFacts &)> &change);
    void forgetTuning(quint32 processId);
    // The handle's process while it still runs, or the failure's code.
    long handleProcess(ProcessHandle handle, quint32 neededAccess, const char *op, SimProcessFacts *facts);
    long fault(const char *op, const QString &image);
    quint32 start(quint32 processId, const QString &imagePath, quint32 parentProcessId, const QString &userSid);

    SimStateFile m_file;
    SimStateFile m_tuningFile;
    SimFaults &m_faults;
    SimSystemInfo &m_system;
    SimClock &m_clock;
    QMutex m_mutex;
    SimStateFile::Stamp m_modelStamp;
    SimStateFile::Stamp m_tuningStamp;
    Model m_model;
    QHash<ProcessHandle, OpenHandle> m_handles;
    ProcessHandle m_nextHandle = 0x1000;
};

} // namespace platform::sim
