.pragma library
.import "../pageHelpers.js" as PageHelpers

// The decisions of the cleaning page, without a window: the filter of the catalogue, the counts
// of the selection, the saved selection, the one-shot shader selection, the texts of sizes and
// notes, the select-all action, and the logic of the Windows Disk Cleanup card. Rows are plain
// objects with the fields of the window's cleanModel; texts come through the tr function given.

// Replaces "%1", then "%2", … once each by the values given, as plain text.
function fill(template, values) {
    let text = String(template)
    for (let i = 0; i < values.length; ++i)
        text = text.replace("%" + (i + 1), String(values[i]))
    return text
}

function formatSize(mb) {
    return PageHelpers.fmtSize(mb)
}

// ---- filter, counts, saved selection ----

// Whether a row passes the category and the search; the query matches literally, trimmed and in
// lower case, in the display name or else in the row's Polish name.
function matches(activeCategory, query, category, name, label) {
    if (activeCategory !== "all" && activeCategory !== category)
        return false
    const q = String(query || "").trim().toLowerCase()
    if (q === "")
        return true
    if (String(label || "").toLowerCase().indexOf(q) >= 0)
        return true
    return String(name || "").toLowerCase().indexOf(q) >= 0
}

// The indexes of the rows that pass, ascending.
function filteredIndices(rows, activeCategory, query, tr) {
    const list = []
    for (let i = 0; i < rows.length; ++i) {
        const row = rows[i]
        if (matches(activeCategory, query, row.category, row.name, tr(row.nameKey)))
            list.push(i)
    }
    return list
}

// One pass over the rows: { effective (name → true), runNames, allNames, checkedCount }.
function recount(rows) {
    const effective = {}
    const runNames = []
    const allNames = []
    for (const row of rows) {
        allNames.push(row.name)
        if (row.checked === true) {
            runNames.push(row.name)
            effective[row.name] = true
        }
    }
    return { effective: effective, runNames: runNames, allNames: allNames, checkedCount: runNames.length }
}

var selectionMarker = "__initialized__"

// The checked state of each row after the restore, or null when nothing was ever saved (the
// defaults stand). Unknown names and duplicates in the saved list change nothing.
function restoredChecks(saved, names) {
    // The settings give a string list, which reaches here as a sequence, not a JS array.
    const list = []
    if (saved && typeof saved === "object" && saved.length !== undefined) {
        for (let i = 0; i < saved.length; ++i)
            list.push(String(saved[i]))
    }
    if (list.indexOf(selectionMarker) < 0)
        return null
    return names.map(function (name) { return list.indexOf(name) >= 0 })
}

// The names to save: the checked rows in model order, without the one-shot shader items.
function savedNames(rows, oneShot) {
    const names = []
    for (const row of rows) {
        if (row.checked === true && oneShot.indexOf(row.name) < 0)
            names.push(row.name)
    }
    return names
}

// The one-shot shader selection: the indexes of the unchecked shader rows to check, and the new
// one-shot list with their names appended.
function shaderPicks(rows, catalogue, oneShot) {
    const picks = []
    const list = oneShot.slice()
    for (let i = 0; i < rows.length; ++i) {
        const info = catalogue ? catalogue[rows[i].name] : undefined
        if (info && info.shader === true && rows[i].checked !== true) {
            picks.push(i)
            list.push(rows[i].name)
        }
    }
    return { picks: picks, oneShot: list }
}

// When the suggestion ends: the indexes of the one-shot rows that are still checked.
function shaderReleases(rows, oneShot) {
    const list = []
    for (let i = 0; i < rows.length; ++i) {
        if (rows[i].checked === true && oneShot.indexOf(rows[i].name) >= 0)
            list.push(i)
    }
    return list
}

// What the end of a run shows: the notes, and whether the reclaimed line (re)starts.
function runEnd(notes, cleanedMb, trashedMb) {
    return { showNotes: Array.isArray(notes) ? notes.length > 0 : (notes && notes.length > 0) === true,
             reclaimed: cleanedMb > 0 || trashedMb > 0 }
}

// The text keys of the rows' names by name ({ name, nameKey } rows): the catalogue's rows and
// their names do not change, so the page looks them up once rather than in its model, where a
// binding would depend on every row and run again at every tick of a box.
function nameKeys(rows) {
    const keys = {}
    for (const row of rows) {
        if (row && typeof row.name === "string" && !Object.prototype.hasOwnProperty.call(keys, row.name))
            keys[row.name] = row.nameKey
    }
    return keys
}

function displayName(keys, name, tr) {
    return keys && Object.prototype.hasOwnProperty.call(keys, name) ? tr(keys[name]) : name
}

// A note's text: the count goes into the first "%1" when the text has one.
function noteText(kind, count, tr) {
    const text = tr("clean.note." + kind)
    return text.indexOf("%1") >= 0 ? text.replace("%1", String(Math.round(count))) : text
}

function noteLine(note, keys, tr) {
    return "\u2022 " + displayName(keys, note.name, tr) + " \u2014 " + noteText(note.kind, note.count, tr)
}

// ---- summary card ----

function cleanEnabled(working, effectiveCount, purgeAlive) {
    return !working && effectiveCount > 0 && !purgeAlive
}

function cleanLabelKey(working, cleanedMb) {
    if (working)
        return "clean.cleaning"
    return cleanedMb > 0 ? "clean.again" : "clean.now"
}

function subtitle(totalMb, elevated, tr) {
    const text = tr("clean.toFree") + formatSize(totalMb)
    return elevated ? text : text + "  \u2022  " + tr("clean.adminExcluded")
}

function statusLine(cancelling, currentName, tr) {
    if (cancelling)
        return tr("clean.cancelling")
    return currentName === "" ? tr("clean.cleaning") + " " : tr("clean.cleaning") + " " + currentName
}

function reclaimedText(cleanedMb, trashedMb, tr) {
    const text = fill(tr("clean.reclaimed"), [formatSize(cleanedMb)])
    return trashedMb > 0 ? text + "  \u2022  " + fill(tr("clean.trashed"), [formatSize(trashedMb)]) : text
}

// ---- item cards and select-all ----

// The size on a card: "-" when the scan did not report the item.
function sizeText(sizes, name) {
    if (!sizes || sizes[name] === undefined || sizes[name] === null)
        return "-"
    return formatSize(Number(sizes[name]))
}

// The admin badge's key on a card, or "" for none.
function adminBadge(info, elevated) {
    if (elevated || !info)
        return ""
    if (info.adminOnly === true)
        return "clean.badgeAdmin"
    if (info.needsAdmin === true)
        return "clean.badgeAdminPart"
    return ""
}

// Of the rows in view ({ checked, danger }): how many, how many checked, all checked.
function selectAllState(viewRows) {
    let checked = 0
    for (const row of viewRows) {
        if (row.checked === true)
            ++checked
    }
    return { selectable: viewRows.length, checked: checked, all: viewRows.length > 0 && checked >= viewRows.length }
}

// selectAllState of the rows in view, the rows given in full with the indices of those in view.
function viewState(rows, viewIndices) {
    return selectAllState((viewIndices || []).map(function (i) { return rows[i] }).filter(function (row) { return !!row }))
}

// What a select-all click does with the rows in view: "none" (nothing in view), "clear", "warn"
// (a risky row is in view: ask first) or "check".
function selectAllAction(viewRows) {
    if (viewRows.length === 0)
        return "none"
    if (selectAllState(viewRows).all)
        return "clear"
    for (const row of viewRows) {
        if (row.danger === true)
            return "warn"
    }
    return "check"
}

// ---- Windows Disk Cleanup ----

function wclSelectable(state) {
    return state === "ready" || state === "unknown"
}

function wclIsRest(info) {
    const state = info && info.state ? info.state : ""
    if (state === "empty" || state === "needsAdmin")
        return true
    if (state === "pending" || state === "scanning") {
        const last = info.lastScanState ? info.lastScanState : ""
        return last === "" || last === "empty" || last === "needsAdmin"
    }
    return false
}

// The handlers by id, each looked up at once rather than searched for: a row, the selection and
// the confirmation look up every id they show.
function wclIndex(items) {
    const index = {}
    for (const item of (items || [])) {
        if (item && typeof item.id === "string" && index[item.id] === undefined)
            index[item.id] = item
    }
    return index
}

function wclItem(index, id) {
    const item = index ? index[id] : undefined
    return item && Object.prototype.hasOwnProperty.call(index, id) ? item : {}
}

function wclIsChecked(checkedMap, id, byDefault) {
    return checkedMap[id] === undefined ? byDefault : checkedMap[id] === true
}

// A copy of the choices with the one of id flipped.
function wclToggled(checkedMap, id, byDefault) {
    const copy = {}
    for (const key in checkedMap)
        copy[key] = checkedMap[key]
    copy[id] = !wclIsChecked(checkedMap, id, byDefault)
    return copy
}

function wclSelectedIds(items, elevated, checkedMap) {
    if (!elevated)
        return []
    const ids = []
    for (const item of (items || [])) {
        if (wclSelectable(item.state) && wclIsChecked(checkedMap, item.id, item.defaultChecked === true))
            ids.push(item.id)
    }
    return ids
}

function wclSelection(purging, runIds, items, elevated, checkedMap) {
    return purging ? (runIds || []).slice() : wclSelectedIds(items, elevated, checkedMap)
}

function wclFoundIds(items) {
    const ids = []
    for (const item of (items || [])) {
        if (wclSelectable(item.state))
            ids.push(item.id)
    }
    return ids
}

function wclRestCount(items) {
    let count = 0
    for (const item of (items || [])) {
        if (wclIsRest(item))
            ++count
    }
    return count
}

function wclHasRisk(index, ids, risk) {
    for (const id of ids) {
        if (wclItem(index, id).risk === risk)
            return true
    }
    return false
}

function wclUnknownCount(index, ids) {
    let count = 0
    for (const id of ids) {
        const bytes = wclItem(index, id).bytes
        if (bytes === undefined || bytes === null || bytes < 0)
            ++count
    }
    return count
}

function wclSizeText(bytes, unknown, formatBytes, tr) {
    if (unknown > 0 && bytes <= 0)
        return tr("wcl.sizeUnknown")
    return formatBytes(bytes) + (unknown > 0 ? tr("wcl.plusUnknown") : "")
}

function wclName(id, tr) {
    return id ? tr("wcl.h." + id) : ""
}

function wclBytesOf(info) {
    return info && info.bytes !== undefined && info.bytes !== null ? info.bytes : -1
}

// The short status text of an item.
function wclChip(info, formatBytes, tr) {
    const state = info && info.state ? info.state : "pending"
    const b = wclBytesOf(info)
    switch (state) {
    case "pending":
        return tr("wcl.st.pending")
    case "scanning":
        return b > 0 ? formatBytes(b) : tr("wcl.st.scanning")
    case "ready":
        return formatBytes(b)
    case "empty":
    case "nothing":
        return tr("wcl.st.empty")
    case "purging":
        return info.fraction !== undefined && info.fraction >= 0 ? Math.floor(info.fraction * 100 + 0.5) + "%"
                                                                  : tr("wcl.st.purging")
    case "purged":
        return tr("wcl.st.purged")
    }
    return "-"
}

var wclReasonKeys = {
    unknown: "wcl.st.unknown", needsAdmin: "wcl.st.needsAdmin", failed: "wcl.st.failed",
    cancelled: "wcl.st.cancelled", timeout: "wcl.st.timeout", nothing: "wcl.st.nothing",
    purgeFailed: "wcl.st.purgeFailed", purgeCancelled: "wcl.st.purgeCancelled",
    purgeTimeout: "wcl.st.purgeTimeout", purgeSkipped: "wcl.st.purgeSkipped"
}

// The longer reason text of an item, or "".
function wclReason(info, formatBytes, tr) {
    const state = info && info.state ? info.state : ""
    if (state === "purged") {
        const text = tr("wcl.st.purged")
        return info.freedBytes > 0 ? text + " \u2022 " + fill(tr("wcl.res.item"), [formatBytes(info.freedBytes)]) : text
    }
    return Object.prototype.hasOwnProperty.call(wclReasonKeys, state) ? tr(wclReasonKeys[state]) : ""
}

// The second line's tone of a row: "warning" for failures, "muted" for other reasons, "" for
// the description.
function wclReasonTone(state) {
    if (state === "failed" || state === "timeout" || state === "purgeFailed" || state === "purgeTimeout")
        return "warning"
    if (state === "unknown" || state === "needsAdmin" || state === "cancelled" || state === "purged"
            || state === "nothing" || state === "purgeCancelled" || state === "purgeSkipped")
        return "muted"
    return ""
}

// The refusal of a purge request, or "" when the confirmation may open. The blocker is asked only
// in an elevated process.
function wclRequestCode(elevated, blocker, purgeAlive, selection) {
    let code = elevated ? String(blocker() || "") : "needsAdmin"
    if (code === "" && purgeAlive)
        code = "previousStillRunning"
    if (code === "" && selection.length === 0)
        code = "nothingSelected"
    return code
}

// The card's summary line; s: { count, scanning, purging, scanned, elevated, foundIds,
// foundBytes, sizeText }.
function wclSummary(s, tr) {
    if (s.count === 0)
        return tr("wcl.block.noHandlers")
    if (s.scanning)
        return tr("wcl.st.scanning")
    if (s.purging)
        return tr("wcl.st.purging")
    if (!s.scanned)
        return tr("wcl.notScanned")
    if (!s.elevated)
        return s.foundBytes > 0 ? fill(tr("wcl.foundPartial"), [s.sizeText]) : tr("wcl.sizesNeedAdmin")
    if (s.foundIds.length === 0)
        return tr("wcl.foundNothing")
    if (s.foundBytes <= 0)
        return fill(tr("wcl.foundUnknown"), [s.foundIds.length])
    return fill(tr("wcl.found"), [s.sizeText, s.foundIds.length])
}

function wclNoticeCode(pageNotice, statusCode) {
    return pageNotice !== "" ? pageNotice : (statusCode || "")
}

function wclNoticeShown(code, busy, purgeAlive) {
    return code !== "" && !busy && !(code === "previousStillRunning" && purgeAlive)
}

function wclNoticeIsError(code) {
    return code === "startFailed" || code === "unknownItem"
}

// The result panel of the last purge: whether it shows, its stopped tone and its lines.
function wclResultView(res, hidden, purging) {
    const r = res || {}
    const stopped = r.wasCancelled === true || (r.failed || 0) > 0 || (r.timedOut || 0) > 0 || (r.skipped || 0) > 0
    return {
        shown: !hidden && r.items !== undefined && !purging,
        stopped: stopped,
        titleKey: r.wasCancelled === true ? "wcl.res.titleStopped" : "wcl.res.title",
        measured: r.measuredBytes !== undefined && r.measuredBytes !== -1
    }
}

function wclConfirmLabel(ids, unknownCount, totalBytes, formatBytes, tr) {
    return unknownCount > 0 ? fill(tr("wcl.cf.confirmCount"), [ids.length])
                            : fill(tr("wcl.cf.confirm"), [formatBytes(totalBytes)])
}

function wclConfirmEnabled(ids, hasDanger, acknowledged) {
    return ids.length > 0 && (!hasDanger || acknowledged)
}

// Whether the confirmation shows the note that removal can take long.
function wclLongRun(ids) {
    return ids.indexOf("previousInstallations") >= 0 || ids.indexOf("driverPackages") >= 0
}

// The component cleanup's run button.
function dismEnabled(toolsBusy, cleanWorking, wclLocked, leftoversState) {
    return !toolsBusy && !cleanWorking && !wclLocked && leftoversState !== "cleaning"
}
