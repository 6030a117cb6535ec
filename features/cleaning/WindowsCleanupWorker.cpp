#include "features/cleaning/WindowsCleanupWorker.h"

#include "features/cleaning/CleanupHandlerCatalogue.h"
#include "features/cleaning/HandlerTask.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/Volumes.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"

#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

struct DiskSpace
{
    qint64 total = -1;
    qint64 free = -1;
};

DiskSpace diskSpaceOf(const QString &volume)
{
    DiskSpace space;
    qint64 total = 0;
    qint64 free = 0;
    if (platform::volumes().diskSpace(volume, &total, &free) == platform::win32::Success) {
        space.total = total;
        space.free = free;
    }
    return space;
}

// A size a handler reports that the volume could hold; anything else is no value.
qint64 credibleSize(qint64 bytes, qint64 volumeTotal)
{
    if (bytes < 0 || (volumeTotal > 0 && bytes > volumeTotal))
        return -1;
    return bytes;
}

enum class KeyClaim { Claimed, TimedOut, Cancelled };

// Waits until no earlier thread works in the handler any more and claims it for this job. A
// handler given up by an earlier run may still be inside one of its calls: starting it again
// would run it twice at once. The wait counts against the job's own time limit; a cancel ends
// it at once, since nothing of this run is running yet.
KeyClaim claimHandler(WindowsCleanup::Shared &shared, const WindowsCleanup::Run &run, const QString &key,
                      Clock::time_point start, Clock::duration limit, const WindowsCleanupConfig &config)
{
    const QString live = key.toLower();
    std::unique_lock lock(shared.liveMutex);
    for (;;) {
        if (!shared.liveKeys.contains(live)) {
            shared.liveKeys.insert(live);
            return KeyClaim::Claimed;
        }
        if (run.cancel.load())
            return KeyClaim::Cancelled;
        if (Clock::now() - start > limit)
            return KeyClaim::TimedOut;
        shared.liveCv.wait_for(lock, config.waitSlice);
    }
}

void releaseHandlerClaim(WindowsCleanup::Shared &shared, const QString &key)
{
    {
        std::lock_guard lock(shared.liveMutex);
        shared.liveKeys.remove(key.toLower());
    }
    shared.liveCv.notify_all();
}

} // namespace

namespace WindowsCleanupWorker {

void runJobs(std::shared_ptr<WindowsCleanup::Shared> shared, std::shared_ptr<WindowsCleanup::Run> run, QList<Job> jobs,
             qint32 generation, QString volume, bool elevated, WindowsCleanupConfig config)
{
    const bool purge = run->purge;
    const DiskSpace runStart = diskSpaceOf(volume);
    const qint64 volumeTotal = runStart.total;
    const qint32 count = qint32(jobs.size());
    bool stop = false;
    const auto post = [&](const QString &id, const QString &state, qint64 bytes, qint64 freed, qint64 reported, double fraction) {
        shared->postItemUpdate(generation, id, state, bytes, freed, reported, fraction);
    };

    for (qint32 i = 0; i < count; ++i) {
        const Job &job = jobs[i];
        if (stop) {
            post(job.id, QStringLiteral("purgeSkipped"), -2, -2, -2, -1);
            continue;
        }
        if (run->cancel.load()) {
            post(job.id, purge ? QStringLiteral("purgeCancelled") : QStringLiteral("cancelled"), -2, -2, -2, -1);
            continue;
        }
        shared->postJobProgress(generation, i, count, job.id);
        post(job.id, purge ? QStringLiteral("purging") : QStringLiteral("scanning"), purge ? -2 : -1, -2, -2, -1);

        const Clock::time_point start = Clock::now();
        const Clock::duration limit = purge ? Clock::duration(config.purgeTimeout) : Clock::duration(config.scanTimeout);
        const KeyClaim claim = claimHandler(*shared, *run, job.key, start, limit, config);
        if (claim != KeyClaim::Claimed) {
            const bool cancelled = claim == KeyClaim::Cancelled;
            const QString state = purge ? (cancelled ? QStringLiteral("purgeCancelled") : QStringLiteral("purgeFailed"))
                                        : (cancelled ? QStringLiteral("cancelled") : QStringLiteral("timeout"));
            post(job.id, state, purge ? -2 : -1, -2, -2, -1);
            continue;
        }

        auto task = std::make_shared<HandlerTask>();
        task->id = job.id;
        task->key = job.key;
        task->volume = volume;
        task->purge = purge;
        task->elevated = elevated;
        task->run = run;
        task->shared = shared;
        const qint64 handlerBaseline = purge ? diskSpaceOf(volume).free : -1;

        if (!config.startThread([task] { runHandlerTask(task); })) {
            releaseHandlerClaim(*shared, job.key);
            postItemUpdate(shared, generation, job.id, purge ? QStringLiteral("purgeFailed") : QStringLiteral("failed"), -2, -2, -1);
            continue;
        }

        std::unique_lock lock(task->mutex);
        Clock::time_point lastPoll = start;
        qint64 lastPosted = -1;
        std::optional<Clock::time_point> cancelSeen;
        QString abandonState;
        while (!task->done) {
            task->cv.wait_for(lock, config.waitSlice);
            if (task->done)
                break;
            const Clock::time_point now = Clock::now();
            if (!purge) {
                // A scan handler answers a cancel through its callback; one that does not is
                // given up after the grace.
                if (run->cancel.load()) {
                    if (!cancelSeen)
                        cancelSeen = now;
                    else if (now - *cancelSeen > config.cancelGrace)
                        abandonState = QStringLiteral("cancelled");
                }
                if (abandonState.isEmpty() && now - start > config.scanTimeout)
                    abandonState = QStringLiteral("timeout");
            } else if (now - start > config.purgeTimeout) {
                abandonState = QStringLiteral("purgeTimeout");
            }
            if (!abandonState.isEmpty())
                break;
            if (now - lastPoll >= config.pollInterval) {
                lock.unlock();
                if (!purge) {
                    const qint64 used = credibleSize(task->spaceUsed.load(), volumeTotal);
                    if (used >= 0 && used != lastPosted) {
                        post(job.id, QStringLiteral("scanning"), used, -2, -2, -1);
                        lastPosted = used;
                    }
                } else {
                    const qint64 freed = credibleSize(task->spaceFreed.load(), volumeTotal);
                    const qint64 toFree = credibleSize(task->spaceToFree.load(), volumeTotal);
                    if (freed >= 0 && freed != lastPosted) {
                        const double fraction = toFree > 0 ? qBound(0.0, double(freed) / double(toFree), 1.0) : -1.0;
                        post(job.id, QStringLiteral("purging"), -2, -2, freed, fraction);
                        lastPosted = freed;
                    }
                }
                lock.lock();
                lastPoll = now;
            }
        }

        if (!abandonState.isEmpty()) {
            task->abandoned = true;
            // Counted before the task's mutex is let go: the handler thread reads `abandoned`
            // under it before it counts down.
            if (purge)
                shared->abandonedPurges.fetch_add(1);
            lock.unlock();
            post(job.id, abandonState, purge ? -2 : -1, -2, -2, -1);
            if (purge)
                stop = true;
            continue;
        }

        const QString state = task->resultState;
        qint64 bytes = task->resultBytes;
        lock.unlock();
        if (!purge) {
            // A size beyond the volume's is the handler's error, not something to offer.
            if (isSelectableState(state) && bytes >= 0 && credibleSize(bytes, volumeTotal) < 0)
                post(job.id, QStringLiteral("failed"), -1, -2, -2, -1);
            else
                post(job.id, state, bytes, -2, -2, -1);
            continue;
        }
        const bool started = task->purgeStarted.load();
        const qint64 after = diskSpaceOf(volume).free;
        const qint64 freed = started && after >= 0 && handlerBaseline >= 0 ? after - handlerBaseline : -1;
        const qint64 reported = started ? credibleSize(task->spaceFreed.load(), volumeTotal) : -1;
        post(job.id, state, -2, freed, reported, -1);
    }

    qint64 measured = -1;
    if (purge) {
        const qint64 after = diskSpaceOf(volume).free;
        if (after >= 0 && runStart.free >= 0)
            measured = after - runStart.free;
    }
    const bool cancelled = run->cancel.load();
    shared->postRunFinished(generation, purge, cancelled, measured);
    {
        std::lock_guard lock(run->mutex);
        run->finished = true;
    }
    run->cv.notify_all();
}

} // namespace WindowsCleanupWorker

QString volumeRootOf(const QString &windowsDirectory)
{
    if (windowsDirectory.size() > 2 && windowsDirectory.at(1) == QLatin1Char(':') && windowsDirectory.at(2) == QLatin1Char('\\'))
        return windowsDirectory.left(3);
    return QStringLiteral("C:\\");
}

QString systemVolumeRoot()
{
    const QString local = platform::systemInfo().knownFolder(platform::KnownFolder::Windows);
    return volumeRootOf(platform::WinPath::toWindows(local));
}
