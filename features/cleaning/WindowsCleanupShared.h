#pragma once

#include "features/cleaning/WindowsCleanup.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Held by the service, every worker thread and every handler task: it outlives whichever of
// them ends last, so a thread never reaches a service that is gone. Every post into the GUI
// thread is made under `mutex` while `owner` is set; the destructor clears `owner` first.
struct WindowsCleanup::Shared
{
    std::mutex mutex;
    WindowsCleanup *owner = nullptr;
    // Purge handlers given up at their time limit that have not returned yet.
    std::atomic<qint32> abandonedPurges{0};
    std::mutex abandonMutex;
    std::condition_variable abandonCv;
    std::atomic<bool> shutdown{false};
    // The handler keys (lower case) whose thread still runs, given-up ones included: a handler
    // is never started while an earlier thread of it still works in it.
    std::mutex liveMutex;
    std::condition_variable liveCv;
    QSet<QString> liveKeys;

    void postJobProgress(qint32 generation, qint32 index, qint32 count, const QString &id);
    // bytes, freedBytes and reportedBytes of -2 leave the item's value as it is.
    void postItemUpdate(qint32 generation, const QString &id, const QString &state, qint64 bytes, qint64 freedBytes,
                        qint64 reportedBytes, double fraction);
    void postRunFinished(qint32 generation, bool purge, bool cancelled, qint64 measuredBytes);
    void postAbandonedPurgeEnded();
};

// One scan or purge run, held by the service, its worker thread and each of its handler tasks.
struct WindowsCleanup::Run
{
    explicit Run(bool isPurge)
        : purge(isPurge)
    {
    }

    std::atomic<bool> cancel{false};
    const bool purge;
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false; // the worker's very last step
};

// Posts a handler's new state with its freed bytes left as they are; nothing once the service is
// being destroyed.
void postItemUpdate(const std::shared_ptr<WindowsCleanup::Shared> &shared, qint32 generation, const QString &id,
                    const QString &state, qint64 bytes, qint64 reportedBytes, double fraction);
