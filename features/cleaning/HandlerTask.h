#pragma once

#include "features/cleaning/WindowsCleanupShared.h"
#include "platform/DiskCleanupHandlers.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

// One Disk Cleanup handler driven on a thread of its own: created, initialised for the volume,
// asked for its size and, in a purge, let purge. The worker waits for the result under time
// limits and may give the task up while the handler still runs; the thread then goes on alone.
struct HandlerTask
{
    QString id; // the item's id
    QString key; // the handler's subkey under VolumeCaches
    QString volume; // "C:\"
    bool purge = false;
    bool elevated = false;
    std::shared_ptr<WindowsCleanup::Run> run;
    std::shared_ptr<WindowsCleanup::Shared> shared;

    // What the handler last reported through its callback; -1 until it does.
    std::atomic<qint64> spaceUsed{-1};
    std::atomic<qint64> spaceFreed{-1};
    std::atomic<qint64> spaceToFree{-1};
    std::atomic<bool> purgeStarted{false};

    std::mutex mutex; // guards the four below
    std::condition_variable cv;
    bool done = false;
    bool abandoned = false;
    QString resultState;
    qint64 resultBytes = -1;
};

// The body of a handler thread; the outcome lands in the task. Its key must be among the shared
// record's live keys when it starts: it leaves them once the handler is released.
void runHandlerTask(std::shared_ptr<HandlerTask> task);
// The run was cancelled or the service is going away.
bool handlerCancelled(const HandlerTask &task);

// The handler's progress sink: it records what the handler reports and answers E_ABORT once the
// task is cancelled. It may be called on any thread; it touches only atomics.
class ProgressCallback final : public platform::VolumeCacheCallback
{
public:
    explicit ProgressCallback(std::shared_ptr<HandlerTask> task);

    platform::HResult scanProgress(quint64 spaceUsed, quint32 flags) override;
    platform::HResult purgeProgress(quint64 spaceFreed, quint64 spaceToFree, quint32 flags) override;

private:
    std::shared_ptr<HandlerTask> m_task;
};

// How a handler's answers become an item's state.
// Initialize: empty to go on to GetSpaceUsed, else the scan state the attempt ends in.
QString initializeOutcome(platform::HResult result, bool cancelled, bool elevated);
// GetSpaceUsed: the scan state and the size (-1 for none). A size that reads negative as a
// signed number is no size at all: "failed".
std::pair<QString, qint64> spaceUsedOutcome(platform::HResult result, quint64 size, bool cancelled, bool elevated);
// Purge: "purged", "purgeCancelled" or "purgeFailed".
QString purgeOutcome(platform::HResult result, bool cancelled);
// The purge-run state of an attempt that ended before its purge step.
QString purgeStateOfScanState(const QString &scanState);
