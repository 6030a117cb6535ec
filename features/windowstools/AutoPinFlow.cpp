#include "features/windowstools/AutoPinFlow.h"

void AutoPinFlow::probe(std::function<void()> continuation)
{
    busy = true;
    hooks.notifyChanged();
    // The answer may come before queryState returns; the flow outlives every pending probe
    // because the probes' timers are children of the service that holds it.
    hooks.queryState([this, continuation = std::move(continuation)](PinState answer) {
        busy = false;
        state = answer;
        if (state == PinState::Pinned)
            hooks.markAutoTried();
        if (continuation)
            continuation();
        hooks.notifyChanged();
    });
}

void AutoPinFlow::ask()
{
    busy = true;
    const bool started = hooks.startRequest([this](PinResult result) {
        busy = false;
        if (result == PinResult::Done) {
            state = PinState::Pinned;
            hooks.reportStatus(QStringLiteral("pin.done"), QStringLiteral("ok"));
            return;
        }
        hooks.showTip();
        switch (result) {
        case PinResult::Denied:
            hooks.reportStatus(QStringLiteral("pin.denied"), QStringLiteral("info"));
            break;
        case PinResult::NoAnswer:
            hooks.reportStatus(QStringLiteral("pin.noAnswer"), QStringLiteral("info"));
            break;
        default:
            hooks.reportStatus(QStringLiteral("pin.failed"), QStringLiteral("error"));
            break;
        }
    });
    if (!started) {
        busy = false;
        hooks.showTip();
        hooks.reportStatus(QStringLiteral("pin.failed"), QStringLiteral("error"));
        return;
    }
    hooks.markAutoTried();
    hooks.reportStatus(QStringLiteral("pin.asking"), QStringLiteral("progress"));
}

void AutoPinFlow::click()
{
    switch (state) {
    case PinState::NotPinned:
        ask();
        break;
    case PinState::Pinned:
        hooks.reportStatus(QStringLiteral("pin.already"), QStringLiteral("info"));
        break;
    default:
        hooks.reportStatus(QStringLiteral("pin.unavailable"), QStringLiteral("info"));
        break;
    }
}

void AutoPinFlow::autoStep()
{
    if (!hooks.foregroundIdle() || hooks.gameCheck())
        return;
    autoSettled = true;
    if (state == PinState::NotPinned)
        ask();
    else if (state == PinState::Unavailable)
        hooks.showTip();
}

void AutoPinFlow::refresh()
{
    if (!busy)
        probe();
}

bool AutoPinFlow::autoPin()
{
    if (autoSettled)
        return true;
    if (busy)
        return false;
    const bool elevated = hooks.elevatedSameUser();
    const bool tried = hooks.autoTried();
    const bool idle = hooks.foregroundIdle();
    const bool game = hooks.gameCheck();
    if (!elevated || tried) {
        autoSettled = true;
        return true;
    }
    if (!idle || game)
        return false;
    probe([this] { autoStep(); });
    return autoSettled;
}
