#pragma once

#include "platform/Processes.h"
#include "platform/sim/SimStateFile.h"

namespace platform::sim {

class SimFaults;
class SimSystemInfo;

// The processes of the simulated machine, kept in "processes.json" of its folder (games and
// other programs a test or a user starts there), followed by this program's own process, which
// is real. This program's real processes appear as installed in "C:\Program Files\Pacefire".
// Faults: facility "process", op "snapshot" makes the snapshot fail; op "imageName" with the
// image's Windows path as target makes the image-name query fail; op "userSid" with the image's
// Windows path as target makes the account query fail; op "startThread" with a thread's object name
// as target makes the system refuse to create that thread. A process runs under the machine's user
// unless it was started under another account.
class SimProcesses final : public Processes
{
public:
    SimProcesses(const QString &path, SimFaults &faults, SimSystemInfo &system);

    long snapshot(QList<ProcessSnapshotEntry> *processes) override;
    long imageName(quint32 processId, QString *path) override;
    long userSid(quint32 processId, QString *sid) override;
    bool startThread(QThread &thread, QThread::Priority priority) override;

    // Starts a simulated process running the executable at a Windows path; returns its id.
    // userSid: the account it runs under; empty for the machine's user.
    quint32 startProcess(const QString &imagePath, quint32 parentProcessId = 0, const QString &userSid = QString());
    void endProcess(quint32 processId);

    // The Windows path under which a real process of the host appears; empty when it does not
    // run.
    static QString hostImagePath(quint32 processId);
    static QJsonObject defaultContent();

private:
    SimStateFile m_file;
    SimFaults &m_faults;
    SimSystemInfo &m_system;
};

} // namespace platform::sim
