#pragma once

#include "platform/TaskbarManager.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

// Whether the program is pinned to the taskbar, as the pin tip and the pin button need it.
enum class PinState { Unknown = 0, Unavailable = 1, NotPinned = 2, Pinned = 3 };
// How a pin request ended.
enum class PinResult { Done = 0, Denied = 1, NoAnswer = 2, Failed = 3 };
// How a polled asynchronous operation of boolean result ended.
enum class AsyncEnd { CompletedTrue = 0, CompletedFalse = 1, StillRunning = 2, Failed = 3 };

// "unknown", "unavailable", "notPinned", "pinned".
QString pinStateText(PinState state);

// What a probe of the taskbar found.
struct TaskbarPinInfo
{
    bool desktopSupport = false;
    bool supported = false;
    bool pinningAllowed = false;
    // The limited-access-feature value of the pin feature holds a non-zero number.
    bool limitedAccessValue = false;
    // The program's Start-menu shortcut exists (all users' or the user's Programs folder).
    bool shortcutFound = false;
    bool answered = false;
    bool pinned = false;
};

// How long an asynchronous operation is polled: every intervalMs, at most maxPolls times while it
// runs (120 s by default).
struct AsyncPollLimit
{
    int intervalMs = 100;
    int maxPolls = 1200;
};

// Polls an operation with a timer whose parent is `parent` (so pending polls end with it) and
// calls done once with how it ended. Returns at once; never blocks.
void pollAsyncOperation(QObject *parent, std::shared_ptr<platform::AsyncBoolOperation> operation,
                        std::function<void(AsyncEnd)> done, AsyncPollLimit limit = {});

// Probes the taskbar: the limited-access value, the shortcut, the manager's support and whether
// the program is pinned. The callback may run before this returns (no asynchronous answer) or up
// to the poll limit later.
void queryTaskbarPin(QObject *parent, std::function<void(TaskbarPinInfo)> callback, AsyncPollLimit limit = {});
// Asks Windows to pin the program; false when the request could not start (the callback is then
// never called).
bool requestTaskbarPin(QObject *parent, std::function<void(PinResult)> callback, AsyncPollLimit limit = {});

PinState pinStateFromInfo(const TaskbarPinInfo &info);

// The name of the registry value that says whether the pin feature is unlocked for the program
// (its limited-access-feature token).
QString pinFeatureToken();
