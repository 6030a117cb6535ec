#include "features/cleaning/HandlerTask.h"

#include "features/cleaning/CleanupHandlerCatalogue.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"

#include <tuple>

namespace {

using platform::HResult;
namespace hr = platform::hresult;

const QString kVolumeCaches = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches\\");

// The class id in the default value of the handler's key, read as a string into a buffer of 64
// characters: a longer value (more than 126 bytes) does not fit and is no class id.
bool readClassId(const QString &key, QString *classId)
{
    platform::Registry &registry = platform::registry();
    const QString path = kVolumeCaches + key;
    if (registry.openKey(platform::RegHive::LocalMachine, path, platform::RegAccess::Read) != platform::win32::Success)
        return false;
    platform::RegValue value;
    if (registry.queryValue(platform::RegHive::LocalMachine, path, QString(), &value) != platform::win32::Success)
        return false;
    if (value.type != platform::RegType::Sz && value.type != platform::RegType::ExpandSz)
        return false;
    const QString text = value.toString();
    if ((text.size() + 1) * 2 > 126)
        return false;
    *classId = text;
    return true;
}

} // namespace

bool handlerCancelled(const HandlerTask &task)
{
    return (task.run && task.run->cancel.load()) || (task.shared && task.shared->shutdown.load());
}

ProgressCallback::ProgressCallback(std::shared_ptr<HandlerTask> task)
    : m_task(std::move(task))
{
}

HResult ProgressCallback::scanProgress(quint64 spaceUsed, quint32)
{
    if (spaceUsed != platform::kVolumeCacheAllOnes)
        m_task->spaceUsed.exchange(qint64(spaceUsed));
    return handlerCancelled(*m_task) ? hr::Abort : hr::Ok;
}

HResult ProgressCallback::purgeProgress(quint64 spaceFreed, quint64 spaceToFree, quint32)
{
    m_task->spaceFreed.exchange(qint64(spaceFreed));
    if (spaceToFree != platform::kVolumeCacheAllOnes)
        m_task->spaceToFree.exchange(qint64(spaceToFree));
    return handlerCancelled(*m_task) ? hr::Abort : hr::Ok;
}

QString initializeOutcome(HResult result, bool cancelled, bool elevated)
{
    if (cancelled)
        return QStringLiteral("cancelled");
    if (result == hr::Ok)
        return {};
    // Nothing to clean for an administrator; for anyone else the handler may simply not look.
    if (result == hr::False || result == hr::Abort)
        return elevated ? QStringLiteral("empty") : QStringLiteral("needsAdmin");
    if (result == hr::AccessDenied)
        return QStringLiteral("needsAdmin");
    return QStringLiteral("failed");
}

std::pair<QString, qint64> spaceUsedOutcome(HResult result, quint64 size, bool cancelled, bool elevated)
{
    const bool allOnes = size == platform::kVolumeCacheAllOnes;
    const bool signedSize = qint64(size) >= 0;
    if (cancelled)
        return {QStringLiteral("cancelled"), result == hr::Ok && !allOnes && signedSize ? qint64(size) : -1};
    if (result == hr::AccessDenied)
        return {QStringLiteral("needsAdmin"), -1};
    if (result != hr::Ok)
        return {QStringLiteral("failed"), -1};
    if (allOnes)
        return {QStringLiteral("unknown"), -1};
    if (!signedSize)
        return {QStringLiteral("failed"), -1};
    if (size == 0)
        return {elevated ? QStringLiteral("empty") : QStringLiteral("needsAdmin"), 0};
    return {QStringLiteral("ready"), qint64(size)};
}

QString purgeOutcome(HResult result, bool cancelled)
{
    if (result == hr::Ok)
        return QStringLiteral("purged");
    if (result == hr::Abort && cancelled)
        return QStringLiteral("purgeCancelled");
    return QStringLiteral("purgeFailed");
}

QString purgeStateOfScanState(const QString &scanState)
{
    if (scanState == QLatin1String("empty"))
        return QStringLiteral("nothing");
    if (scanState == QLatin1String("cancelled"))
        return QStringLiteral("purgeCancelled");
    return QStringLiteral("purgeFailed");
}

void runHandlerTask(std::shared_ptr<HandlerTask> task)
{
    platform::DiskCleanupHandlers &com = platform::diskCleanupHandlers();
    QString state = QStringLiteral("failed");
    qint64 size = -1;
    bool fromPurge = false;

    const HResult comResult = com.initializeThread();
    const bool comReady = comResult == hr::Ok || comResult == hr::False;
    auto callback = std::make_shared<ProgressCallback>(task);
    std::unique_ptr<platform::VolumeCacheHandler> handler;
    QString classId;
    if ((comReady || comResult == hr::ChangedMode) && readClassId(task->key, &classId)
        && hr::succeeded(com.createHandler(classId, &handler)) && handler) {
        const quint32 flags = task->purge ? platform::kVolumeCacheUserConsent : 0;
        const HResult initialized = handler->hasInitializeEx() ? handler->initializeEx(task->key, task->volume, flags)
                                                               : handler->initialize(task->volume, flags);
        const QString refused = initializeOutcome(initialized, handlerCancelled(*task), task->elevated);
        if (!refused.isEmpty()) {
            state = refused;
        } else {
            quint64 used = 0;
            const HResult measured = handler->getSpaceUsed(&used, callback.get());
            std::tie(state, size) = spaceUsedOutcome(measured, used, handlerCancelled(*task), task->elevated);
            if (task->purge && isSelectableState(state)) {
                fromPurge = true;
                if (handlerCancelled(*task)) {
                    state = QStringLiteral("purgeCancelled");
                } else {
                    task->purgeStarted.store(true);
                    const HResult purged = handler->purge(platform::kVolumeCacheAllOnes, callback.get());
                    state = purgeOutcome(purged, handlerCancelled(*task));
                }
            }
        }
    }
    if (task->purge && !fromPurge)
        state = purgeStateOfScanState(state);
    if (handler)
        handler->deactivate();
    handler.reset();
    callback.reset();
    if (comReady)
        com.uninitializeThread();

    // The handler is released: another thread may start it now.
    {
        std::lock_guard lock(task->shared->liveMutex);
        task->shared->liveKeys.remove(task->key.toLower());
    }
    task->shared->liveCv.notify_all();

    bool abandoned = false;
    {
        std::lock_guard lock(task->mutex);
        task->resultState = state;
        task->resultBytes = size;
        task->done = true;
        abandoned = task->abandoned;
    }
    task->cv.notify_all();

    if (abandoned && task->purge) {
        {
            std::lock_guard lock(task->shared->abandonMutex);
            task->shared->abandonedPurges.fetch_sub(1);
        }
        task->shared->abandonCv.notify_all();
        task->shared->postAbandonedPurgeEnded();
    }
}
