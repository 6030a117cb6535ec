.pragma library
.import "../mirror.js" as Mirror

// The game booster page's decisions: GPU preference states of a game, the session texts (play
// time, insights, history entries), boost-mode names, the shield's state lines, the RAM boost
// and kill-list texts, the frame-rate figures and overlay states, the benchmark texts and the
// game profile chips. The booster publishes maps and lists that may lack a key or carry -1 for
// "not measured", so nothing here trusts a field's presence; a missing number prints "N/A" or a
// dash, never NaN. `tr` is the window's text lookup.

var bullet = " \u2022 "
var dash = "\u2014"

function isList(v) {
    return Mirror.isList(v)
}

function asList(v) {
    return Mirror.asList(v)
}

function asMap(v) {
    return v !== null && typeof v === "object" && !isList(v) ? v : {}
}

function isNumber(v) {
    return typeof v === "number" && isFinite(v)
}

function text(v) {
    return typeof v === "string" ? v : ""
}

// A count that is missing, not a number or negative (a damaged stored report) prints 0.
function count(v) {
    return isNumber(v) && v > 0 ? Math.round(v) : 0
}

// Replaces the lowest-numbered place marker once; the inserted text is not scanned again.
function arg(template, value) {
    return String(template).replace("%1", function () { return String(value) })
}

function pick(lang, pl, en) {
    return lang === "pl" ? pl : en
}

// ---- GPU preference ----

function gpuState(states, exePath) {
    if (!exePath)
        return ""
    const s = asMap(states)[exePath]
    return typeof s === "string" ? s : ""
}

function gpuTipKey(state) {
    switch (state) {
    case "ours": return "gpuPref.tipOurs"
    case "windows": return "gpuPref.tipWindows"
    case "other": return "gpuPref.tipOther"
    case "changed": return "gpuPref.tipChanged"
    default: return "gpuPref.tipSet"
    }
}

// What a click on a game's GPU button does: "undo" at once, "confirm" through the dialog, or
// "none".
function gpuAction(state) {
    if (state === "ours" || state === "changed")
        return "undo"
    if (state === "off" || state === "other")
        return "confirm"
    return "none"
}

// The palette colour of a GPU icon.
function gpuTintName(state) {
    if (state === "ours" || state === "windows")
        return "neonGreen"
    return state === "changed" ? "warning" : "textMuted"
}

// The chip glyph on a game tile's dark badge: white where the list's icon would be muted.
function gpuBadgeTintName(state) {
    return state === "off" || state === "other" ? "white" : gpuTintName(state)
}

// Whether the GPU button's border is the green of a high-performance setting.
function gpuBorderGreen(state) {
    return state === "ours" || state === "windows"
}

function gpuListLabel(tr, entry) {
    const e = asMap(entry)
    const path = text(e.exePath)
    return e.state === "changed" ? path + " (" + tr("gpuPref.changed") + ")" : path
}

function gpuConfirmTitle(tr, gameName) {
    return arg(tr("gpuPref.confirmTitle"), text(gameName))
}

function gpuConfirmBullets(tr, exePath, gpus) {
    return [
        tr("gpuPref.confirmWhat"),
        arg(tr("gpuPref.confirmValue"), text(exePath)),
        arg(tr("gpuPref.confirmGpus"), asList(gpus).map(String).join(", ")),
        tr("gpuPref.confirmWhen")
    ]
}

var planBulletKeys = ["booster.planConfirmActive", "booster.planConfirmCpu", "booster.planConfirmPcie",
                      "booster.planConfirmBattery", "booster.planConfirmPower"]

// ---- Session and insights ----

function insightValue(tr, value, unit) {
    if (!isNumber(value) || value < 0)
        return tr("insights.na")
    return String(value) + unit
}

function insightPair(tr, entry, key, unit) {
    const e = asMap(entry)
    return tr("insights.avg") + " " + insightValue(tr, e[key + "Avg"], unit) + bullet
        + tr("insights.peak") + " " + insightValue(tr, e[key + "Peak"], unit)
}

function insightShare(tr, value) {
    if (!isNumber(value) || value < 0)
        return tr("insights.na")
    return arg(tr("insights.ofSamples"), value)
}

function insightDuration(tr, seconds) {
    if (!isNumber(seconds) || seconds < 0)
        return tr("insights.na")
    const whole = Math.floor(seconds)
    return Math.floor(whole / 60) + " min " + (whole % 60) + " s"
}

function pad(n) {
    return n < 10 ? "0" + n : String(n)
}

// Local date and time as yyyy-MM-dd HH:mm.
function localStamp(ms) {
    const d = new Date(ms)
    return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate()) + " " + pad(d.getHours()) + ":"
        + pad(d.getMinutes())
}

function insightHeading(tr, entry) {
    const e = asMap(entry)
    const started = isNumber(e.startedMs) && e.startedMs > 0 ? localStamp(e.startedMs) + bullet : ""
    return text(e.game) + bullet + started + insightDuration(tr, e.seconds)
}

function percentOrNa(tr, value) {
    return isNumber(value) && value >= 0 ? String(value) : tr("insights.na")
}

function insightHint(tr, entry, code) {
    const e = asMap(entry)
    const t = tr("insights.hint." + code)
    if (code === "thermalThrottle")
        return arg(t, percentOrNa(tr, e.thermalPercent))
    if (code === "powerLimit")
        return arg(t, percentOrNa(tr, e.powerPercent))
    if (code === "backgroundHog") {
        const first = asMap(asList(e.background)[0])
        return arg(t, text(first.exe))
    }
    return t
}

function insightBackground(tr, entry) {
    const list = asList(asMap(entry).background)
    if (list.length === 0)
        return tr("insights.backgroundNone")
    return tr("insights.background") + " " + list.map(function (item) {
        const b = asMap(item)
        return text(b.exe) + " " + percentOrNa(tr, b.cpu) + "%"
    }).join(", ")
}

function hints(entry) {
    return asList(asMap(entry).hints).filter(function (h) { return typeof h === "string" })
}

function historyToggleLabel(tr, open, historyLength) {
    return open ? tr("insights.hideHistory") : arg(tr("insights.showHistory"), Math.max(0, historyLength - 1))
}

// Play time of the current or last session: a running session counts on the page's clock.
function sessionSeconds(report, nowMs) {
    const r = asMap(report)
    if (r.active === true && isNumber(r.startedMs) && r.startedMs !== 0 && isNumber(nowMs))
        return Math.max(0, Math.floor((nowMs - r.startedMs) / 1000))
    return isNumber(r.seconds) && r.seconds > 0 ? Math.floor(r.seconds) : 0
}

function sessionLine(tr, report, seconds) {
    const r = asMap(report)
    const game = text(r.game)
    if (game === "")
        return tr("booster.noSession")
    return tr(r.active === true ? "booster.current" : "booster.last") + " " + game + bullet
        + Math.floor(seconds / 60) + " min " + (seconds % 60) + " s" + bullet
        + tr("booster.peak") + ": " + count(r.peakBackground) + bullet
        + tr("booster.peakEco") + ": " + count(r.peakEco) + bullet
        + tr("booster.memShield") + ": " + count(r.memShield)
}

var tools = ["windowsTab", "startup"]

// ---- Boost modes ----

function modeLabelKey(mode) {
    switch (mode) {
    case "fps": return "gb.fps"
    case "competitive": return "gb.competitive"
    case "streaming": return "gb.streaming"
    case "smooth": return "gb.smooth"
    case "light": return "set.optPlanLight"
    case "aggressive": return "set.optPlanHardcore"
    default: return "gb.balanced"
    }
}

function modeShort(mode) {
    switch (mode) {
    case "fps": return "FPS"
    case "competitive": return "COMP"
    case "streaming": return "STREAM"
    case "smooth": return "SMOOTH"
    case "light": return "LIGHT"
    case "balanced": return "BAL"
    case "aggressive": return "AGGR"
    default: return "-"
    }
}

// The four mode cards; `color` names a palette colour of the window.
var modeCards = [
    { mode: "fps", tKey: "gb.fps", dKey: "gb.fpsD", icon: "bolt", color: "neonGreen" },
    { mode: "competitive", tKey: "gb.competitive", dKey: "gb.competitiveD", icon: "gamepad", color: "neonCyan" },
    { mode: "streaming", tKey: "gb.streaming", dKey: "gb.streamingD", icon: "monitor", color: "warning" },
    { mode: "smooth", tKey: "gb.smooth", dKey: "gb.smoothD", icon: "shield", color: "neonCyan" }
]

// The columns of the mode grid: four where each card is at least `least` px wide, else two, else
// one, so that a narrow window or a scaled screen gives each card room for its title and its
// description a few lines deep.
function modeColumns(width, spacing, least) {
    for (const columns of [4, 2]) {
        if ((width - (columns - 1) * spacing) / columns >= least)
            return columns
    }
    return 1
}

// A mode card's share of the page entry: card k starts at 8·k % of it and takes a third.
function cardEntry(progress, index) {
    return Math.min(1, Math.max(0, (progress - 0.08 * index) * 3))
}

// ---- Background shield ----

function shieldBadge(tr, status) {
    if (status === "boosting")
        return tr("booster.active")
    if (status === "armed")
        return tr("booster.armed")
    return tr("lbl.off").toUpperCase()
}

function shieldStateLine(tr, status, gameModeActive, priorityApplied, qosApplied) {
    if (status === "boosting") {
        return tr(priorityApplied ? "booster.priorityOn" : "booster.priorityUnavailable") + bullet
            + tr(qosApplied ? "booster.qosOn" : "booster.qosOff")
    }
    return tr(gameModeActive ? "booster.waiting" : "booster.enable")
}

function shieldCounts(tr, eco, memory, background) {
    return tr("booster.eco") + ": " + count(eco) + bullet + tr("booster.memShield") + ": " + count(memory) + bullet
        + tr("booster.background") + ": " + count(background)
}

// The efficiency row's description for what the shield can do on this Windows.
function shieldNote(shieldStatus) {
    switch (shieldStatus) {
    case "systemOff": return { key: "booster.systemOff", warn: true }
    case "unsupported": return { key: "booster.qosUnsupported", warn: true }
    case "noEco": return { key: "booster.noEco", warn: true }
    default: return { key: "booster.ecoToggleD", warn: false }
    }
}

// ---- RAM boost and kill list ----

function ramStatusLine(tr, boosting, status, freedMb, gainMb) {
    if (boosting)
        return tr("ramboost.running")
    if (status === "done") {
        const gain = isNumber(gainMb) ? gainMb : 0
        const sign = gain >= 0 ? "+" : "\u2212"
        return tr("ramboost.last").replace("%1", String(Math.round(isNumber(freedMb) ? freedMb : 0)))
            .replace("%2", sign + Math.round(Math.abs(gain)))
    }
    return tr("ramboost.desc")
}

function ramPill(ramUsage) {
    const u = isNumber(ramUsage) ? ramUsage : 0
    return { text: Math.round(u * 100) + "%", danger: u > 0.8 }
}

// The editor's rows: the delivered order, kept where the name holds the trimmed query.
function killRows(rows, query) {
    const q = text(query).trim().toLowerCase()
    return asList(rows).filter(function (row) {
        return q === "" || text(asMap(row).name).toLowerCase().indexOf(q) >= 0
    })
}

function killMemory(tr, row) {
    const r = asMap(row)
    return r.running === true ? Math.round(isNumber(r.ramMb) ? r.ramMb : 0) + " MB" : tr("kill.notRunning")
}

// ---- Frame rate and overlay ----

function fpsText(value) {
    return isNumber(value) && value > 0 ? String(Math.round(value)) : dash
}

function fpsPill(measuring, unsupported, paused, frames, realFps) {
    if (measuring && !unsupported && !paused && isNumber(frames) && frames > 0)
        return Math.round(isNumber(realFps) ? realFps : 0) + " FPS"
    return dash
}

function fpsFigures(avg, low1, low01, low01Available, stutters, refreshHz) {
    return [
        { key: "fpsreal.avg", value: fpsText(avg) },
        { key: "fpsreal.low1", value: fpsText(low1) },
        { key: "fpsreal.low01", value: low01Available ? fpsText(low01) : dash },
        { key: "fpsreal.stutters", value: String(count(stutters)) },
        { key: "fpsreal.refresh", value: isNumber(refreshHz) && refreshHz > 0 ? Math.round(refreshHz) + " Hz" : dash }
    ]
}

function fpsSummary(tr, frames, min, max) {
    return tr("fpsreal.summary").replace("%1", String(count(frames))).replace("%2", String(count(min)))
        .replace("%3", String(count(max)))
}

function fpsDescription(unsupported, measuring, paused) {
    if (unsupported)
        return { key: "fpsreal.unsupported", warn: true }
    if (!measuring)
        return { key: "fpsreal.desc", warn: false }
    if (paused)
        return { key: "fpsreal.paused", warn: true }
    return { key: "fpsreal.running", warn: false }
}

function overlayState(measuring, visible, locked) {
    if (!measuring)
        return { key: "overlay.state.off", green: false }
    if (!visible)
        return { key: "overlay.state.hidden", green: false }
    if (locked)
        return { key: "overlay.state.locked", green: true }
    return { key: "overlay.state.unlocked", green: false }
}

function overlayChips(measuring, visible, locked) {
    return [
        { key: "toggle", selected: false, active: !!measuring, label: visible ? "overlay.hide" : "overlay.show" },
        { key: "lock", selected: locked === true, active: true, label: locked ? "overlay.unpin" : "overlay.pin" },
        { key: "reset", selected: false, active: true, label: "overlay.reset" }
    ]
}

var opacityPresets = [1, 0.8, 0.6]

function opacitySelected(opacity, preset) {
    const current = isNumber(opacity) && opacity !== 0 ? opacity : 1
    return Math.abs(current - preset) < 0.05
}

function overlayHint(tr, hotkey) {
    return hotkey ? tr("overlay.hint") + " " + tr("overlay.hotkey") : tr("overlay.hint")
}

// ---- Benchmark ----

function benchDescription(tr, running, step) {
    if (!running)
        return tr("bench.desc")
    return text(step) !== "" ? arg(tr("bench.step"), step) : tr("bench.running")
}

function benchResultShown(running, results) {
    return !running && !!asMap(results).done
}

var scoreKeys = [
    { key: "systemScore", label: "bench.system" },
    { key: "cpuScore", label: "bench.cpu" },
    { key: "memoryScore", label: "bench.memory" },
    { key: "graphicsScore", label: "bench.graphics" },
    { key: "gamingScore", label: "bench.gaming" },
    { key: "diskScore", label: "bench.disk" }
]

// One decimal, halves up.
function oneDecimal(value) {
    return (Math.round(Number(value) * 10) / 10).toFixed(1)
}

// The card's header: the outcome, and for a run without scores the cause the user was told.
function benchHeaderKey(results) {
    const r = asMap(results)
    if (r.ok)
        return "bench.done"
    if (r.failure === "reportTooLarge")
        return "bench.failedTooLarge"
    if (r.failure === "reportDamaged")
        return "bench.failedDamaged"
    if (r.failure === "scoresOutsideScale")
        return "bench.failedOutsideScale"
    return "bench.failed"
}

// The scores the report held off the scale, by name, in table order; empty when there are none.
function outsideScaleText(tr, results) {
    // The service's list arrives as a sequence of strings, not a JavaScript array: read it once.
    const given = asMap(results).outsideScale
    const outside = []
    const count = given && given.length > 0 ? given.length : 0
    for (let i = 0; i < count; ++i)
        outside.push(String(given[i]))
    const names = scoreKeys.filter(function (s) { return outside.indexOf(s.key) >= 0 })
        .map(function (s) { return tr(s.label) })
    return names.length > 0 ? arg(tr("bench.outsideScale"), names.join(", ")) : ""
}

// The score chips of the scores the report held, in table order.
function scoreChips(tr, results) {
    const r = asMap(results)
    return scoreKeys.filter(function (s) { return r[s.key] !== undefined && isFinite(Number(r[s.key])) })
        .map(function (s) { return { key: s.key, text: tr(s.label) + " " + oneDecimal(r[s.key]) } })
}

// ---- Game profiles and found games ----

function profileChips(lang) {
    return [
        { key: "fps", label: "FPS", color: "neonGreen" },
        { key: "competitive", label: "COMP", color: "neonCyan" },
        { key: "streaming", label: "STREAM", color: "warning" },
        { key: "smooth", label: pick(lang, "P\u0141YNNY", "SMOOTH"), color: "neonCyan" }
    ]
}

function profilePill(profile) {
    const p = text(profile)
    return p === "" ? "FPS" : p.toUpperCase()
}

function iconSource(exePath) {
    const p = text(exePath)
    return p === "" ? "" : "image://exeicon/" + encodeURIComponent(p)
}

// A click on a found game's tile gives it a profile only when it has none of exactly its name.
function tileAddsProfile(name, profiles) {
    const n = text(name)
    if (n === "")
        return false
    return !asList(profiles).some(function (p) { return asMap(p).name === n })
}
