.pragma library
.import "../textLookup.js" as TextLookup
.import "values.js" as Values

// The decisions of the one-click optimization card and dialog, as pure functions over the maps
// the service publishes (the plan, the live run state and its result), so that they can be tested
// without a window. Texts are looked up through the `tr` the caller passes (the window's);
// colours are returned as the names of the window's theme colours.
//
// Reading the service's maps: a flag counts only when it is exactly true, a missing count is 0,
// a missing text empty and a missing list empty.

// The feature's own gold, the same in both themes: fills, the call to action and its ink.
var gold = "#ffd966"
var goldDeep = "#ffb347"
var goldInk = "#1a1200"
// Gold as the colour of text on the card: the bright gold on the dark theme; on the light theme a
// deeper gold of the same hue, which a light card reads clearly (the bright one is too pale there).
var goldTextLight = "#8a5d00"

function goldText(isDark) {
    return isDark === false ? goldTextLight : gold
}

// The gold hue at an alpha, for fills and borders. The hue is fixed; it does not follow `gold`.
function goldTint(a) {
    return Qt.rgba(1.0, 0.78, 0.25, a)
}

function count(value) {
    return Values.number(value)
}

function textOf(value) {
    return typeof value === "string" ? value : ""
}

function mapOf(value) {
    return value !== null && typeof value === "object" ? value : {}
}

function listOf(value) {
    return value !== null && typeof value === "object" && typeof value.length === "number" ? value : []
}

function hasKey(map, key) {
    return Object.prototype.hasOwnProperty.call(map, key)
}

// The run's result map, or null when the run state holds none.
function resultOf(run) {
    const result = mapOf(run).result
    return result !== null && typeof result === "object" ? result : null
}

// ---- card: state and call to action ----

// Another change to the system is in progress when any of these flags is exactly true.
function anyBusy(flags) {
    for (let i = 0; i < flags.length; ++i) {
        if (flags[i] === true)
            return true
    }
    return false
}

// "running", "unavailable", "allActive", "busy" or "ready": the first that holds. A plan that is
// all in place wins over another task in progress; an empty plan is neither unavailable nor all in
// place.
function ctaState(running, plan, busy) {
    const p = mapOf(plan)
    if (running === true)
        return "running"
    if (p.catalogueUnavailable === true)
        return "unavailable"
    if (p.ready === true && count(p.toRun) === 0)
        return "allActive"
    if (busy === true)
        return "busy"
    return "ready"
}

function ctaLabelKey(state) {
    if (state === "running")
        return "opt.working"
    return state === "allActive" ? "qopt.allActive" : "qopt.run"
}

function ctaIcon(state) {
    if (state === "running")
        return "speed"
    return state === "allActive" ? "check" : "rocket"
}

// Whether the card's call opens the confirmation dialog in this state.
function opensDialog(state) {
    return state === "ready" || state === "allActive"
}

// The text of base plus its plural category (one, few, many: the same rule in both languages)
// with the count in place of the first "%1".
function plural(tr, base, n) {
    return TextLookup.fillMarker(tr(TextLookup.pluralKey(base, n)), 1, n)
}

// Which chips the card shows for a plan, and the text key of the protection chip ("" for none).
function chips(plan) {
    const p = mapOf(plan)
    const ready = p.ready === true
    const toRun = count(p.toRun)
    const active = count(p.active)
    let restoreKey = ""
    if (ready && toRun > 0 && p.restorePoint === "hard")
        restoreKey = "qopt.chip.restoreHard"
    else if (ready && toRun > 0 && p.restorePoint === "soft")
        restoreKey = "qopt.chip.restoreSoft"
    return {
        toRun: toRun,
        active: active,
        changes: ready && toRun > 0,
        inPlace: ready && active > 0,
        checking: !ready && p.catalogueUnavailable !== true,
        restoreKey: restoreKey
    }
}

// The result block shows until the user hides it; then the last-run row shows while the run can
// still be undone. Neither shows during a run.
function showResult(running, result) {
    return running !== true && result !== null && result.dismissed !== true
}

function showLastRun(running, result, canUndoQuick) {
    return running !== true && result !== null && result.dismissed === true && canUndoQuick === true
}

// ---- card: progress, result, undo ----

function stageText(tr, run) {
    const r = mapOf(run)
    const stage = textOf(r.stage)
    if (r.cancelRequested === true && stage !== "finishing")
        return tr("qopt.stage.cancelling")
    switch (stage) {
    case "preflight":
        return tr(r.point === "soft" ? "qopt.stage.preflightSoft" : "qopt.stage.preflight")
    case "catalogue":
    case "advanced":
        return TextLookup.fill(tr("qopt.stage." + stage), [count(r.stageDone), count(r.stageTotal)])
    case "finishing":
        return tr("qopt.stage.finishing")
    }
    return tr("opt.working")
}

// The share of the run's changes finished, 0 to 1.
function progress(run) {
    const r = mapOf(run)
    const total = count(r.total)
    return total > 0 ? Math.min(1, count(r.done) / total) : 0
}

function resultHeadline(tr, result) {
    if (result === null)
        return ""
    const r = mapOf(result)
    if (r.undone === true)
        return tr("qopt.result.undone")
    switch (r.reason) {
    case "done":
        return TextLookup.fill(tr("qopt.result.done"), [count(r.applied)])
    case "partial":
        return TextLookup.fill(tr("qopt.result.partial"), [count(r.applied), count(r.failed)])
    case "failed":
        return TextLookup.fill(tr("qopt.result.failed"), [count(r.failed)])
    case "cancelled":
        return TextLookup.fill(tr("qopt.result.cancelled"), [count(r.applied), count(r.notReached)])
    case "interrupted":
        return TextLookup.fill(tr("qopt.result.interrupted"), [count(r.applied)])
    case "point_failed":
        return tr(r.restorePoint === "soft" ? "qopt.result.pointFailedSoft" : "qopt.result.pointFailed")
    case "busy":
        return tr("qopt.result.busy")
    case "nothing":
        return tr("qopt.result.nothing")
    }
    return tr("qopt.result.refused")
}

// The theme colour of the result block.
function resultTint(result) {
    if (result === null || result.undone === true)
        return "textSecondary"
    switch (result.reason) {
    case "done":
        return "neonGreen"
    case "failed":
    case "point_failed":
        return "danger"
    case "nothing":
        return "textSecondary"
    }
    return "warning"
}

function failedNames(tr, result) {
    const keys = listOf(mapOf(result).failedNameKeys)
    const names = []
    for (let i = 0; i < keys.length; ++i)
        names.push(tr(String(keys[i])))
    return names.join(", ")
}

function twoDigits(n) {
    return n < 10 ? "0" + n : String(n)
}

// When the last run ended, in local time as "dd.MM.yyyy HH:mm"; an em dash without a time, and a
// text that is no time as it is stored.
function resultTime(result) {
    const at = textOf(mapOf(result).at)
    if (at === "")
        return "\u2014"
    const when = new Date(at)
    if (isNaN(when.getTime()))
        return at
    return twoDigits(when.getDate()) + "." + twoDigits(when.getMonth() + 1) + "." + when.getFullYear() + " "
            + twoDigits(when.getHours()) + ":" + twoDigits(when.getMinutes())
}

function undoEarlierOnly(result) {
    return result !== null && result.undoEarlierOnly === true
}

function undoTooltip(tr, result) {
    const r = mapOf(result)
    const earlier = undoEarlierOnly(result)
    let text = tr(earlier ? "qopt.undoEarlier.t" : "qopt.undo.t")
    const cause = textOf(r.undoEarlierCause)
    if (earlier && (cause === "nothing" || cause === "manual" || cause === "undone"))
        text += " " + tr("qopt.undoEarlier." + cause)
    const pointName = textOf(r.restorePointName)
    if (r.restorePoint === "hard" && pointName !== "" && !earlier)
        text += " " + TextLookup.fillMarker(tr("qopt.undo.point"), 1, pointName)
    return text
}

// The detail lines under the headline that a result shows, in order: { id, text, tint (a theme
// colour name), wrap }.
function resultLines(tr, result) {
    const lines = []
    if (result === null)
        return lines
    const r = mapOf(result)
    const applied = count(r.applied)
    if (count(r.active) > 0)
        lines.push({ id: "active", text: TextLookup.fillMarker(tr("qopt.result.active"), 1, count(r.active)),
                     tint: "textSecondary", wrap: false })
    if (count(r.skippedBattery) > 0)
        lines.push({ id: "battery", text: TextLookup.fillMarker(tr("qopt.result.battery"), 1, count(r.skippedBattery)),
                     tint: "textSecondary", wrap: false })
    if (count(r.failed) > 0)
        lines.push({ id: "failed", text: TextLookup.fillMarker(tr("qopt.result.failedList"), 1, failedNames(tr, r)),
                     tint: "danger", wrap: true })
    if (r.undone !== true && applied > 0 && (r.effect === "signOut" || r.effect === "restart"))
        lines.push({ id: "effect", text: tr(r.effect === "restart" ? "qopt.result.restart" : "qopt.result.signOut"),
                     tint: "warning", wrap: true })
    if (applied > 0)
        lines.push({ id: "undoPaths",
                     text: tr(r.restorePoint === "none" ? "qopt.result.undoPathsNoPoint" : "qopt.result.undoPaths"),
                     tint: "textMuted", wrap: true })
    return lines
}

// ---- card: compact strip ----

function compactText(tr, running, state, run) {
    if (running === true)
        return stageText(tr, run)
    if (state === "unavailable")
        return tr("qopt.unavailable")
    if (state === "busy")
        return tr("qopt.busy")
    return tr("adv.quickHint")
}

function compactLabelKey(state) {
    return state === "allActive" ? "qopt.showList" : "adv.quickHintBtn"
}

// ---- dialog: modes and flags ----

function openMode(requested) {
    return requested === "details" || requested === "undo" ? requested : "confirm"
}

// Everything the dialog derives from its mode and the service's state.
function dialogState(mode, plan, run, quickOptimizing, canUndoQuick, protectionState) {
    const p = mapOf(plan)
    const catalogueUnavailable = p.catalogueUnavailable === true
    const checking = !catalogueUnavailable && (p.ready !== true || p.checking === true)
    const hasChanges = count(p.toRun) > 0
    const nothingToRun = mode === "confirm" && !checking && p.ready === true && !hasChanges
    const hardPoint = p.restorePoint === "hard"
    const protectionOff = hardPoint && protectionState === "off"
    const undoItems = listOf(mapOf(run).undoItems)
    return {
        catalogueUnavailable: catalogueUnavailable,
        checking: checking,
        hasChanges: hasChanges,
        nothingToRun: nothingToRun,
        hardPoint: hardPoint,
        protectionOff: protectionOff,
        canRun: mode === "confirm" && !checking && hasChanges && p.otherUser !== true && !protectionOff
                && quickOptimizing !== true,
        undoItems: undoItems,
        canUndo: mode === "undo" && undoItems.length > 0 && canUndoQuick === true,
        closeOnly: mode === "details" || nothingToRun
    }
}

// The title and description keys for the mode; an empty description key shows no description.
function headingKeys(mode, result, nothingToRun) {
    if (mode === "details")
        return { title: "qopt.detailsTitle", desc: "" }
    if (mode === "undo")
        return { title: undoEarlierOnly(result) ? "qopt.undoEarlierTitle" : "qopt.undoTitle", desc: "qopt.undoDesc" }
    if (nothingToRun)
        return { title: "qopt.confirmAllActive", desc: "qopt.confirmAllActiveDesc" }
    return { title: "qopt.confirmTitle", desc: "qopt.confirmDesc" }
}

// Which button takes the focus when the dialog opens: "close", "run" or "cancel".
function firstFocus(mode, canRun, canUndo) {
    if (mode === "details")
        return "close"
    return canRun || canUndo ? "run" : "cancel"
}

// What a key that reaches the dialog itself does: "hide", "confirm" or "" (not handled).
function rootKeyAction(key, closeOnly) {
    if (key === Qt.Key_Escape)
        return "hide"
    if (key === Qt.Key_Return || key === Qt.Key_Enter)
        return closeOnly ? "hide" : "confirm"
    return ""
}

// ---- dialog: the plan's items ----

// Every item of every group whose state passes the test, groups in order, items in order.
function rowsWhere(plan, test) {
    const rows = []
    const groups = listOf(mapOf(plan).groups)
    for (let g = 0; g < groups.length; ++g) {
        const items = listOf(mapOf(groups[g]).items)
        for (let i = 0; i < items.length; ++i) {
            if (test(textOf(mapOf(items[i]).state)))
                rows.push(items[i])
        }
    }
    return rows
}

function isRun(state) {
    return state === "run"
}

function runIds(plan) {
    return rowsWhere(plan, isRun).map(function (item) { return textOf(item.id) })
}

// The items that will not be changed, of both groups.
function activeRows(plan) {
    return rowsWhere(plan, function (state) { return state !== "run" })
}

// A group's items that will be changed.
function groupRunRows(group) {
    return listOf(mapOf(group).items).filter(function (item) { return mapOf(item).state === "run" })
}

function unavailableNames(tr, plan) {
    return rowsWhere(plan, function (state) { return state === "unavailable" })
            .map(function (item) { return tr(textOf(item.nameKey)) }).join(", ")
}

function groupCounts(tr, group) {
    const g = mapOf(group)
    return TextLookup.fill(tr("qopt.g.counts"), [count(g.toRun), count(g.active)])
}

// ---- dialog: states of a row ----

function stateKey(state) {
    return "qopt.state." + state
}

var stateTints = {
    run: "neonGreen",
    applied: "neonGreen",
    active: "textSecondary",
    battery: "warning",
    notReached: "warning",
    failed: "danger",
    reverted: "neonCyan",
    undo: "neonCyan",
    unavailable: "textMuted"
}

function stateTint(state) {
    return typeof state === "string" && hasKey(stateTints, state) ? stateTints[state] : "textMuted"
}

function stateIcon(state) {
    switch (state) {
    case "run":
    case "applied":
        return "bolt"
    case "undo":
        return "undo"
    case "active":
        return "check"
    case "failed":
    case "unavailable":
        return "warning"
    }
    return "info"
}

// A details row is muted unless its change was applied or failed.
function detailsMuted(outcome) {
    return outcome !== "applied" && outcome !== "failed"
}

// The tag row of a change row: whether it shows, its scope text key, its effect text key ("" for
// none) and whether the manual-record badge shows.
function rowTags(item, rowState, muted) {
    const it = mapOf(item)
    return {
        shown: muted !== true && hasKey(it, "effect"),
        scopeKey: it.machineWide === true ? "qopt.tag.machine" : "qopt.tag.user",
        effectKey: it.effect === "restart" ? "qopt.tag.restart" : (it.effect === "signOut" ? "qopt.tag.signOut" : ""),
        manualBadge: rowState === "run" && it.manualRecord === true
    }
}

// The manual-record line of a row that is not about to change: its text key, or "" for none.
function manualNoteKey(item, rowState) {
    const it = mapOf(item)
    if (rowState === "run" || it.manualRecord !== true)
        return ""
    return it.advanced === true ? "qopt.manualRecord.advanced" : "qopt.manualRecord.catalogue"
}

function rowDescKey(item, muted) {
    return muted === true ? "" : textOf(mapOf(item).descKey)
}

// ---- dialog: notes and buttons ----

// Which entries of the confirmation's notes block show.
function notes(plan, state) {
    const p = mapOf(plan)
    const aboutRun = !state.checking && count(p.toRun) > 0
    return {
        laptop: p.battery === true,
        catalogue: state.catalogueUnavailable,
        unavailable: !state.catalogueUnavailable && count(p.unavailable) > 0,
        restore: aboutRun,
        protection: state.protectionOff,
        admin: p.needsAdmin === true,
        otherUser: p.otherUser === true,
        time: aboutRun,
        undo: !state.nothingToRun && !state.catalogueUnavailable
    }
}

// The key of the restore-point note.
function restoreNoteKey(plan) {
    const p = mapOf(plan)
    if (p.restorePoint === "hard")
        return "qopt.confirmPointHard"
    if (p.restorePoint === "soft")
        return "qopt.confirmPointSoft"
    return p.restorePointReason === "settingOff" ? "qopt.confirmPointOff" : "qopt.confirmPointNone"
}

// How the run can be undone: by the one-click undo, the manual undos, the restore point.
function undoNoteText(tr, plan, checking) {
    const p = mapOf(plan)
    const noPoint = !checking && p.restorePoint === "none"
    const manual = checking ? 0 : count(p.manualRecords)
    if (manual > 0) {
        const text = tr(manual >= count(p.toRun) ? "qopt.confirmUndoAllManual" : "qopt.confirmUndoPartial")
        return noPoint ? text : text + " " + tr("qopt.confirmUndoAlsoPoint")
    }
    return tr(noPoint ? "qopt.confirmUndoNoPoint" : "qopt.confirmUndo")
}

// The expected duration: under a minute, or whole minutes rounded up.
function timeNoteText(tr, estimateSec) {
    const seconds = count(estimateSec)
    if (seconds < 60)
        return tr("qopt.confirmTimeShort")
    return TextLookup.fillMarker(tr("qopt.confirmTime"), 1, Math.ceil(seconds / 60))
}

// The note naming the Windows restore point of the last run, outside the confirmation; "" hides it.
function pointNameNote(tr, mode, result) {
    if (mode === "confirm" || result === null)
        return ""
    const name = textOf(result.restorePointName)
    if (result.restorePoint !== "hard" || name === "" || result.undoEarlierOnly === true)
        return ""
    return TextLookup.fillMarker(tr("qopt.undo.point"), 1, name)
}

function runButtonShown(mode, nothingToRun) {
    return mode === "undo" || (mode === "confirm" && !nothingToRun)
}

function runButtonText(tr, mode, plan, undoItems) {
    if (mode === "undo")
        return TextLookup.fillMarker(tr("qopt.undoBtn"), 1, listOf(undoItems).length)
    return TextLookup.fillMarker(tr("qopt.confirmBtn"), 1, count(mapOf(plan).toRun))
}

function cancelTextKey(nothingToRun) {
    return nothingToRun ? "qopt.close" : "qopt.cancel"
}
