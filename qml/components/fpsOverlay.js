.pragma library
.import "../textLookup.js" as TextLookup
.import "values.js" as Values

// What the floating frame-rate window shows, from the measurement's state.

var noValue = "\u2014"

// A rate can be shown while a supported measurement runs, is not paused and has counted frames.
function hasValue(measuring, unsupported, paused, frames) {
    return measuring === true && unsupported !== true && paused !== true && Values.number(frames) > 0
}

// "60 FPS" (halves round up), or "FPS: —" while there is nothing to show.
function figureText(shown, realFps) {
    return shown ? Math.round(Values.number(realFps)) + " FPS" : "FPS: " + noValue
}

// Text key of the status line: the lock hint while the pointer is over the lock button of an
// unlocked window, else why nothing is measured, else whether the measurement is paused.
function statusKey(lockHint, measuring, unsupported, paused) {
    if (lockHint)
        return "overlay.pin"
    if (measuring !== true)
        return unsupported === true ? "overlay.unavailable" : "overlay.off"
    if (paused === true)
        return "overlay.paused"
    return "overlay.onScreen"
}

function changesText(tr, count) {
    return TextLookup.fillMarker(tr("overlay.changes"), 1, Math.round(Values.number(count)))
}

// "1% low: 48 • 144 Hz"; an unknown low reads "—" and an unknown refresh rate is left out,
// separator included.
function lowRefreshText(tr, low1, refreshHz) {
    const low = Values.number(low1)
    const hz = Values.number(refreshHz)
    let text = tr("fpsreal.low1") + ": " + (low > 0 ? String(Math.round(low)) : noValue)
    if (hz > 0)
        text += " \u2022 " + Math.round(hz) + " Hz"
    return text
}

// The lock button by state: theme colour name and alphas of its fill and border, and its icon.
function lockLook(pinned, hovered) {
    if (pinned)
        return { tone: "neonGreen", fillAlpha: 0.2, borderAlpha: 0.4, icon: "check" }
    return { tone: "textMuted", fillAlpha: hovered ? 0.22 : 0.1, borderAlpha: 0, icon: "lock" }
}

// The box's opacity as the overlay helper keeps it; a helper without the value leaves it opaque.
function boxOpacity(value) {
    return typeof value === "number" && isFinite(value) ? value : 1
}

// Calls a member of a service that may not offer it yet; returns whether it was called.
function callIfOffered(service, method, args) {
    if (!service || typeof service[method] !== "function")
        return false
    service[method].apply(service, args || [])
    return true
}
