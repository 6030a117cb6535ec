.pragma library

// The curves of the looping decorations, as functions of the time since a loop started: the
// decorations step on the window's ambient clock instead of on every frame, and take their value
// from the time that has passed, so a late tick never slows a loop down.

function _phase(elapsedMs, periodMs) {
    if (!(elapsedMs > 0) || !(periodMs > 0))
        return 0
    return (elapsedMs % periodMs) / periodMs
}

function _inOutSine(t) {
    return -(Math.cos(Math.PI * t) - 1) / 2
}

// 0 to 1 in halfMs, then back to 0 in halfMs, both with in-out sine easing.
function breath(elapsedMs, halfMs) {
    const t = _phase(elapsedMs, 2 * halfMs) * 2
    return t <= 1 ? _inOutSine(t) : _inOutSine(2 - t)
}

// from, to in halfMs and back to from in halfMs, both linear.
function blink(elapsedMs, halfMs, from, to) {
    const t = _phase(elapsedMs, 2 * halfMs) * 2
    const f = t <= 1 ? t : 2 - t
    return from + (to - from) * f
}

// 0 to 1 in durationMs, linear, then again from 0.
function sweep(elapsedMs, durationMs) {
    return _phase(elapsedMs, durationMs)
}

// 0 to 1 in durationMs with out-quad easing, then again from 0.
function ripple(elapsedMs, durationMs) {
    const t = _phase(elapsedMs, durationMs)
    return 1 - (1 - t) * (1 - t)
}
