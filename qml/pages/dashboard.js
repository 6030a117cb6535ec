.pragma library
.import "../textLookup.js" as TextLookup
.import "../mirror.js" as Mirror
.import "../components/quickOptimize.js" as QuickRules

// The rules of the dashboard: the applied-changes figure, the hero's figures and the one-click
// button's state, the live statistic tiles, the disk cards and the optimization log's rows and
// counts. Pure functions, so that they can be tested without a window; tr is the window's text
// lookup, lang "pl" or anything else for English.

var clockFormat = "dd.MM.yyyy \u00b7 HH:mm:ss"
var dash = "\u2014"
var notAvailable = "N/A"

function clockText(date) {
    return Qt.formatDateTime(date, clockFormat)
}

// ---- hero ----

function appliedKnown(count) {
    return typeof count === "number" && !isNaN(count)
}

function appliedChanges(count) {
    return appliedKnown(count) ? Math.max(0, Math.round(count)) : 0
}

function appliedText(count) {
    return appliedKnown(count) ? String(appliedChanges(count)) : dash
}

// The inner ring: the share of the catalogue applied, never more than all of it.
function appliedFraction(applied, catalogueCount) {
    return catalogueCount > 0 ? Math.min(1, applied / catalogueCount) : 0
}

function scoreText(health) {
    return String(Math.round(Number(health) * 100))
}

function headline(tr, optimizationDone, catalogueCount, doneCount) {
    if (optimizationDone === true)
        return tr("dash.optimizedFull")
    return TextLookup.fillMarker(tr("dash.toReview"), 1, Math.max(0, catalogueCount - doneCount))
}

// Megabytes reclaimed: gigabytes with one decimal above 1000 MB, else whole megabytes.
function reclaimedText(mb) {
    const value = Number(mb) || 0
    if (value > 1000)
        return Mirror.roundedText(value / 1024, 1) + " GB"
    return Mirror.roundedText(value, 0) + " MB"
}

// elevated: whether the process may list Windows restore points. Windows lists none to a process
// that is not elevated, so there the count is not known (the list holds the settings copies only)
// and the figure says so rather than show too few; a missing flag counts as elevated.
function pointsText(loaded, points, elevated) {
    if (loaded !== true || elevated === false)
        return dash
    return String(Mirror.falseLike(points) ? 0 : points.length)
}

// The one-click button follows the one-click card's state: s = { quickOptimizing, plan, busyFlags[] }.
function quickMode(s) {
    return QuickRules.ctaState(s.quickOptimizing, s.plan, QuickRules.anyBusy(s.busyFlags))
}

function anyTrue(flags) {
    return QuickRules.anyBusy(flags)
}

function quickClickable(mode) {
    return QuickRules.opensDialog(mode)
}

function quickLabelKey(mode) {
    return mode === "allActive" ? "qopt.allActive" : "dash.quickRun"
}

function quickTipKey(mode) {
    if (mode === "busy")
        return "qopt.busy"
    return mode === "unavailable" ? "qopt.unavailable" : "dash.quickRun.t"
}

// ---- live statistics ----
// Each tile: { valueText, unitText, progress, accent (theme colour name), subText }.

// A figure that was not measured says so, as the GPU and latency tiles do.
function unmeasuredTile(tr) {
    return { valueText: notAvailable, unitText: "", progress: 0, accent: "textMuted", subText: tr("disk.noData") }
}

// measured: the service has two processor samples (cpuSampleValid); a missing flag counts as
// measured.
function cpuTile(tr, cpuUsage, measured) {
    if (measured === false)
        return unmeasuredTile(tr)
    const cpu = Number(cpuUsage) || 0
    let accent = "neonGreen"
    let word = "lbl.normal"
    if (cpu > 0.8) {
        accent = "danger"
        word = "lbl.highLoad"
    } else if (cpu > 0.6) {
        accent = "warning"
        word = "lbl.moderate"
    }
    return { valueText: Mirror.roundedText(cpu * 100, 0), unitText: "%", progress: cpu, accent: accent,
             subText: tr(word) }
}

// No total means memory was not measured: the tile says so instead of showing "0.0 / 0 GB".
function ramTile(tr, usedGb, totalGb) {
    const used = Number(usedGb) || 0
    const total = Number(totalGb) || 0
    if (!(total > 0))
        return unmeasuredTile(tr)
    const ratio = used / total
    let accent = "neonCyan"
    if (ratio > 0.8)
        accent = "danger"
    else if (ratio > 0.6)
        accent = "warning"
    return {
        valueText: Mirror.roundedText(used, 1),
        unitText: "/ " + Mirror.roundedText(total, 0) + " GB",
        progress: used / total,
        accent: accent,
        subText: Mirror.roundedText(total - used, 1) + " " + tr("lbl.gbFree")
    }
}

// A measured figure with two thresholds: limits = { scale, high, middle, words[3], accents[3] }.
function measuredTile(tr, available, value, unit, limits) {
    if (available !== true)
        return unmeasuredTile(tr)
    const v = Number(value) || 0
    const level = v > limits.high ? 0 : (v > limits.middle ? 1 : 2)
    return { valueText: Mirror.roundedText(v, 0), unitText: unit, progress: Math.min(1, v / limits.scale),
             accent: limits.accents[level], subText: tr(limits.words[level]) }
}

function gpuTile(tr, available, temp) {
    return measuredTile(tr, available, temp, "\u00b0C", {
        scale: 100, high: 80, middle: 70,
        words: ["lbl.hot", "lbl.warm", "lbl.optimal"], accents: ["danger", "warning", "neonGreen"]
    })
}

function latencyTile(tr, available, latency) {
    return measuredTile(tr, available, latency, "ms", {
        scale: 200, high: 80, middle: 40,
        words: ["lbl.highPing", "lbl.mediumPing", "lbl.lowPing"], accents: ["danger", "warning", "neonCyan"]
    })
}

// Entry stagger of tile k: its share of the page's entry progress p.
function stagger(p, k) {
    return Math.min(1, Math.max(0, (p - 0.05 * k) * 3))
}

// ---- the page's scans ----

// What the page asks for once it is seen (and again on each return while a list is still
// empty): the system information and the disks together, so that neither the card's disk list
// nor the disk health section waits empty for the periodic refresh. A disk scan under way is left
// to finish.
function firstShowScans(infoRows, disks, scanningDisks) {
    const empty = function (list) { return Mirror.falseLike(list) || !(list.length > 0) }
    return { info: empty(infoRows), disks: empty(disks) && scanningDisks !== true }
}

// ---- disk health ----

// A value of the scan as text; a missing or empty one reads "N/A" like one the scan did not get.
function diskValue(disk, name) {
    const d = Mirror.falseLike(disk) ? {} : disk
    const value = d[name]
    if (value === undefined || value === null || String(value) === "")
        return notAvailable
    return String(value)
}

function known(text) {
    return text !== notAvailable
}

function diskColumns(count) {
    return Math.max(1, Math.min(3, count))
}

function verdict(disk) {
    const smart = diskValue(disk, "smart")
    return known(smart) ? smart : "Unknown"
}

function verdictColour(verdictWord) {
    switch (verdictWord) {
    case "Good": return "neonGreen"
    case "Bad": return "danger"
    case "Warning": return "warning"
    }
    return "textMuted"
}

function verdictKey(verdictWord) {
    switch (verdictWord) {
    case "Good": return "disk.good"
    case "Bad": return "disk.bad"
    case "Warning": return "disk.caution"
    }
    return "disk.unknown"
}

function healthText(tr, verdictWord) {
    return tr("disk.state") + ": " + tr(verdictKey(verdictWord))
}

function sizeText(disk) {
    const size = diskValue(disk, "sizeGb")
    return known(size) ? size + " GB" : notAvailable
}

function mediaShown(disk) {
    const media = diskValue(disk, "mediaType")
    return known(media) && media !== "Unknown"
}

function busShown(disk) {
    const bus = diskValue(disk, "busType")
    return known(bus) && bus !== "Other" && bus !== "Unknown"
}

function volumesText(disk, lang) {
    const letters = diskValue(disk, "driveLetters")
    return known(letters) ? (lang === "pl" ? "Partycje: " : "Volumes: ") + letters : ""
}

function errorCount(text) {
    const n = parseInt(text, 10)
    return isNaN(n) ? 0 : n
}

function errorLineShown(disk) {
    return errorCount(diskValue(disk, "readErrors")) > 0 || errorCount(diskValue(disk, "writeErrors")) > 0
}

function errorText(tr, disk) {
    return tr("disk.uncorrected") + diskValue(disk, "readErrors") + " / " + diskValue(disk, "writeErrors")
}

function temperatureText(tr, disk, lang) {
    const temp = diskValue(disk, "temp")
    if (known(temp))
        return (lang === "pl" ? "Temperatura: " : "Temperature: ") + temp + "\u00b0C"
    return tr(disk && disk.detailsNeedAdmin === true ? "disk.needsAdmin" : "disk.noData")
}

function wearText(disk, lang) {
    const wear = diskValue(disk, "wear")
    const hours = diskValue(disk, "powerOnHours")
    const wearPart = known(wear) ? (lang === "pl" ? "Zużycie: " : "Wear: ") + wear + "%" : ""
    const hoursPart = known(hours) ? "  \u00b7  " + (lang === "pl" ? "Praca: " : "On: ") + hours + " h" : ""
    return wearPart + hoursPart
}

// ---- optimization log ----

// Rows of "done" and rows of "error"; getStatus(i) gives row i's status.
function logCounts(count, getStatus) {
    let done = 0
    let errors = 0
    for (let i = 0; i < count; ++i) {
        const status = getStatus(i)
        if (status === "done")
            ++done
        else if (status === "error")
            ++errors
    }
    return { done: done, errors: errors }
}

// The look of a log row by its status: tile fill, icon kind and tint, dot colour.
function logLook(status) {
    if (status === "done")
        return { tile: ["neonGreen", 0.14], icon: "check", tint: "neonGreen", dot: "neonGreen" }
    return { tile: ["warning", 0.14], icon: "warning", tint: "warning", dot: status === "error" ? "danger" : "warning" }
}

function logRowText(tr, row) {
    let text = row.status === "cancelled" ? tr("dash.logCancelled") : row.name
    if (row.completed !== 0)
        text += "  \u00b7  " + row.completed + "/" + (row.total !== 0 ? row.total : "")
    if (row.status === "error")
        text += "  \u00b7  " + tr("opt.failed")
    return text
}

function doneCounterText(count, done, lang) {
    return count > 0 ? (lang === "pl" ? "Wykonano: " : "Completed: ") + done : ""
}

function reportShown(report) {
    return !Mirror.falseLike(report) && !Mirror.falseLike(report.generatedAt)
}

function logPanelHeight(count, contentHeight) {
    return count > 0 ? Math.min(220, contentHeight + 16) : 92
}
