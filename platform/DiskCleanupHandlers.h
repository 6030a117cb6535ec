#pragma once

#include "platform/HResult.h"

#include <QString>

#include <memory>

namespace platform {

// What GetSpaceUsed answers, and ScanProgress and PurgeProgress report, when a handler cannot
// tell a size; Purge takes it as "everything found".
constexpr quint64 kVolumeCacheAllOnes = ~quint64(0);

// EVCF_USERCONSENTOBTAINED: the user agreed to the purge.
constexpr quint32 kVolumeCacheUserConsent = 0x80;

// The progress sink a handler reports to (IEmptyVolumeCacheCallBack). A handler may call it from
// any thread; answering Abort asks it to stop.
class VolumeCacheCallback
{
public:
    virtual ~VolumeCacheCallback() = default;

    virtual HResult scanProgress(quint64 spaceUsed, quint32 flags) = 0;
    virtual HResult purgeProgress(quint64 spaceFreed, quint64 spaceToFree, quint32 flags) = 0;
};

// One Windows Disk Cleanup handler created in process (IEmptyVolumeCache, and
// IEmptyVolumeCache2 when the handler has it). Destroying it releases it. Its calls block for
// as long as the handler takes; a handler may never return.
class VolumeCacheHandler
{
public:
    virtual ~VolumeCacheHandler() = default;

    // QueryInterface for IEmptyVolumeCache2.
    virtual bool hasInitializeEx() = 0;
    // IEmptyVolumeCache::Initialize on a volume root ("C:\").
    virtual HResult initialize(const QString &volume, quint32 flags) = 0;
    // IEmptyVolumeCache2::InitializeEx, which also names the handler's key under VolumeCaches.
    virtual HResult initializeEx(const QString &keyName, const QString &volume, quint32 flags) = 0;
    virtual HResult getSpaceUsed(quint64 *spaceUsed, VolumeCacheCallback *callback) = 0;
    virtual HResult purge(quint64 spaceToFree, VolumeCacheCallback *callback) = 0;
    virtual HResult deactivate() = 0;
};

// The COM side of the Disk Cleanup handlers that Windows lists under the VolumeCaches key.
class DiskCleanupHandlers
{
public:
    virtual ~DiskCleanupHandlers() = default;

    // CoInitializeEx for the calling thread as a single-threaded apartment without OLE1 DDE:
    // S_OK, S_FALSE when the thread already is one, RPC_E_CHANGED_MODE when it is another kind.
    virtual HResult initializeThread() = 0;
    // CoUninitialize, after an initializeThread that succeeded.
    virtual void uninitializeThread() = 0;
    // CLSIDFromString on the class id text ("{…}") and CoCreateInstance in process for
    // IEmptyVolumeCache. CO_E_CLASSSTRING for text that is no class id, REGDB_E_CLASSNOTREG for
    // a class nobody registered.
    virtual HResult createHandler(const QString &classId, std::unique_ptr<VolumeCacheHandler> *handler) = 0;
};

} // namespace platform
