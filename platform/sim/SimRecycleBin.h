#pragma once

#include "platform/RecycleBin.h"

namespace platform::sim {

class SimFaults;
class SimSystemInfo;

// The Recycle Bin of the simulated machine is the freedesktop trash of drive C's
// "$Recycle.Bin/<SID>" ("Trash/files" and "Trash/info"), where the process's XDG_DATA_HOME points
// (SimMachine::applyProcessEnvironment), so QFile::moveToTrash and gio fill and read the same
// bin. Only drive C has one. Faults: facility "recycleBin", op "query" or "empty" with the root
// given as target fail the call with the fault's error as the HRESULT and touch nothing; op
// "remove" with the local path of an item in "Trash/files" leaves that item, and the empty
// answers with the fault's error after removing the rest.
class SimRecycleBin final : public RecycleBin
{
public:
    SimRecycleBin(const QString &root, SimSystemInfo &system, SimFaults &faults);

    HResult query(const QString &root, qint64 *bytes, qint64 *items) override;
    HResult empty(const QString &root) override;

    // The folder that holds "files" and "info".
    QString trashFolder();

private:
    // Whether a root names every volume or drive C; else the answer for it.
    bool coversDriveC(const QString &root, HResult *refusal);

    QString m_root;
    SimSystemInfo &m_system;
    SimFaults &m_faults;
};

// The trash folder ("files", "info") of a user's Recycle Bin on the machine kept in machineRoot.
QString simTrashFolder(const QString &machineRoot, const QString &userSid);

} // namespace platform::sim
