#pragma once

#include "features/windowstools/TaskbarPin.h"

#include <functional>

// Everything the pin flow reaches outside itself, as ten function objects bound to the service.
struct PinHooks
{
    // The process is elevated and not under another account than the desktop's.
    std::function<bool()> elevatedSameUser;
    std::function<bool()> gameCheck;
    // The program's own window is in front and no system-changing tool action runs.
    std::function<bool()> foregroundIdle;
    std::function<bool()> autoTried;
    std::function<void()> markAutoTried;
    std::function<void(std::function<void(PinState)>)> queryState;
    std::function<bool(std::function<void(PinResult)>)> startRequest;
    std::function<void()> showTip;
    std::function<void(const QString &code, const QString &kind)> reportStatus;
    std::function<void()> notifyChanged;
};

// The taskbar pin as a small state machine: probes of the pin state, the user's pin request and
// the one automatic request of an elevated run. It reaches the world only through its hooks.
struct AutoPinFlow
{
    PinHooks hooks;
    PinState state = PinState::Unknown;
    // A probe or a request runs.
    bool busy = false;
    // The automatic pin needs no further calls in this run.
    bool autoSettled = false;

    void probe(std::function<void()> continuation = {});
    void ask();
    // The user's pin button, once the probe has answered.
    void click();
    // The automatic pin, once the probe has answered.
    void autoStep();

    // A probe unless one runs.
    void refresh();
    // One attempt of the automatic pin; true when no further calls are needed.
    bool autoPin();
};
