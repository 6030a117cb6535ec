#pragma once

#include "platform/DiskCleanupHandlers.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::sim {

class SimFaults;
class SimStateFile;
class SimSystemInfo;

// The Disk Cleanup handlers of the simulated machine, kept in "diskcleanup.json" of its folder
// under "handlers", keyed by class id ("{…}", letter case ignored). What the registry's
// VolumeCaches key lists is the registry's business; a class id without an entry here is not
// registered. An entry:
//   "name"       the handler's key name, for the reader
//   "interface2" it has IEmptyVolumeCache2 (default true)
//   "bytes"      what it finds: a number, a decimal text for sizes beyond 2^53, or "unknown"
//                (GetSpaceUsed answers all ones); a negative number stands for the unsigned
//                value Windows would see
//   "frees"      what a purge frees (default: what it found)
//   "toFree"     what a purge reports, in its progress, that it means to free (default: what it
//                frees; 0, or "unknown" for all ones, is a handler that does not say)
//   "needsAdmin" Initialize answers S_FALSE to a process that is not elevated
//   "initialize", "getSpaceUsed", "purge", "deactivate": how that call goes, a step or a list
//                of steps used one per call (the last one for every later call):
//                {"result": "S_OK", "S_FALSE", "E_ABORT", "E_ACCESSDENIED", "E_FAIL" or a
//                 number; "delayMs": the time the call takes; "steps": the progress reports
//                 spread over it (scan and purge; default 2), each of which ends the call
//                 with E_ABORT when the callback answers it; "hang": true, the call blocks
//                 until the test releases the handler, whatever the callback says;
//                 "hangAfterProgress": true (GetSpaceUsed), the call makes all its progress
//                 reports, heeding no abort, then blocks like "hang"}
//   "calls"      written here: every call made, in order ("InitializeEx", "GetSpaceUsed"…,
//                "Release"; "Overlap" when an instance of the class was created while another
//                one was still alive in this process; "Hang" when a call has made its progress
//                reports and starts to block)
// A purge that frees space lowers "bytes" and raises the volume's free space (SimVolumes).
// Faults: facility "com", op "CoInitializeEx" (target empty) or "CoCreateInstance" (target the
// class id) answer with the fault's error as the HRESULT.
class SimDiskCleanupHandlers final : public DiskCleanupHandlers
{
public:
    SimDiskCleanupHandlers(const QString &root, SimSystemInfo &system, SimFaults &faults);

    HResult initializeThread() override;
    void uninitializeThread() override;
    HResult createHandler(const QString &classId, std::unique_ptr<VolumeCacheHandler> *handler) override;

    // Replaces a class's entry; the second form several at once (by class id).
    void setHandler(const QString &classId, const QJsonObject &entry);
    void setHandlers(const QList<QPair<QString, QJsonObject>> &entries);
    // Changes a class's entry (an empty object when it has none).
    void updateHandler(const QString &classId, const std::function<void(QJsonObject &)> &change);
    QJsonObject handler(const QString &classId);
    // The calls made on the class so far.
    QStringList calls(const QString &classId);
    // Lets every hung call of the class return, and every later hang step pass.
    void releaseHang(const QString &classId);

private:
    void changeHandlers(const std::function<void(QJsonObject &handlers)> &change);

    std::shared_ptr<SimStateFile> m_file;
    QString m_volumesFile;
    SimSystemInfo &m_system;
    SimFaults &m_faults;
};

} // namespace platform::sim
