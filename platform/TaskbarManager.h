#pragma once

#include <memory>

namespace platform {

// The status of a Windows Runtime asynchronous operation (AsyncStatus).
enum class AsyncStatus { Started = 0, Completed = 1, Canceled = 2, Error = 3 };

// An asynchronous operation with a boolean result (IAsyncOperation<bool>). It is never awaited:
// the caller polls its status.
class AsyncBoolOperation
{
public:
    virtual ~AsyncBoolOperation() = default;

    // QueryInterface for IAsyncInfo: whether the status can be asked at all.
    virtual bool hasStatus() = 0;
    // IAsyncInfo::get_Status: false when the call fails.
    virtual bool status(AsyncStatus *status) = 0;
    // GetResults of a completed operation: false when the call fails.
    virtual bool results(bool *value) = 0;
};

// The Windows Runtime taskbar manager (Windows.UI.Shell.TaskbarManager), which tells whether the
// program may be pinned to the taskbar and asks the user to pin it.
class TaskbarManager
{
public:
    virtual ~TaskbarManager() = default;

    // RoInitialize once per process, the class's activation factory for its statics interface,
    // the query for the interface of desktop-application support (*desktopSupport), and
    // GetDefault. False when the manager cannot be had; *desktopSupport still says whether the
    // query for desktop support succeeded.
    virtual bool open(bool *desktopSupport) = 0;
    // IsSupported and IsPinningAllowed of the default manager: false when the call fails.
    virtual bool isSupported(bool *value) = 0;
    virtual bool isPinningAllowed(bool *value) = 0;
    // IsCurrentAppPinnedAsync and RequestPinCurrentAppAsync: null when the call fails or gives
    // no operation. The request shows Windows' own confirmation to the user.
    virtual std::shared_ptr<AsyncBoolOperation> isCurrentAppPinnedAsync() = 0;
    virtual std::shared_ptr<AsyncBoolOperation> requestPinCurrentAppAsync() = 0;
};

} // namespace platform
