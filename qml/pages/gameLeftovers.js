.pragma library

// The game leftovers card's decisions: sizes, counts and names, the selection and its totals,
// the status line, drives line and notes, and the wording of a clean run's report. The service's
// maps are built from Steam's files, so a field may be missing or of another type: nothing here
// trusts one.

// Wherever the card lists kinds, it lists them in this order.
var kinds = ["shader", "workshop", "download", "folder"]

// Two spaces, a bullet, two spaces: the separator of every joined sentence on the card.
var separator = "  \u2022  "

function asList(v) {
    if (Array.isArray(v))
        return v
    if (v !== null && typeof v === "object" && typeof v.length === "number") {
        const list = []
        for (let i = 0; i < v.length; ++i)
            list.push(v[i])
        return list
    }
    return []
}

function asMap(v) {
    return v !== null && typeof v === "object" && !Array.isArray(v) ? v : ({})
}

// A number from a field: anything that is not a finite number counts as 0.
function num(v) {
    if (typeof v !== "number" && typeof v !== "string")
        return 0
    if (typeof v === "string" && v.trim() === "")
        return 0
    const n = Number(v)
    return isFinite(n) ? n : 0
}

function text(v) {
    return typeof v === "string" ? v : ""
}

// The first "%1" replaced; a "$" in the value stays as it is.
function fill(template, value) {
    const v = String(value)
    return String(template).replace("%1", function () { return v })
}

function fill2(template, first, second) {
    const s = String(second)
    return String(fill(template, first)).replace("%2", function () { return s })
}

// The card's own size text: B to TB in steps of 1024, a decimal comma in Polish.
function fmt(bytes, lang) {
    const units = ["B", "KB", "MB", "GB", "TB"]
    let value = Math.max(0, num(bytes))
    let unit = 0
    while (value >= 1024 && unit < units.length - 1) {
        value /= 1024
        ++unit
    }
    let shown
    if (unit === 0)
        shown = String(Math.round(value))
    else if (value >= 100)
        shown = String(Math.round(value))
    else
        shown = (Math.round(value * 10) / 10).toFixed(1)
    if (lang === "pl")
        shown = shown.replace(".", ",")
    return shown + " " + units[unit]
}

function pluralSuffix(n, lang) {
    if (lang !== "pl")
        return n === 1 ? ".one" : ".many"
    if (n === 1)
        return ".one"
    const ten = n % 10
    const hundred = n % 100
    if (ten >= 2 && ten <= 4 && (hundred < 12 || hundred > 14))
        return ".few"
    return ".many"
}

function plural(tr, lang, n, base) {
    const count = num(n)
    return fill(tr(base + pluralSuffix(count, lang)), count)
}

function gamesPhrase(tr, n) {
    const count = num(n)
    return count === 1 ? tr("gleft.games.one") : fill(tr("gleft.games.many"), count)
}

function gameName(tr, entry) {
    const e = asMap(entry)
    const name = text(e.name)
    if (name !== "")
        return name
    const appid = num(e.appid)
    if (appid > 0)
        return fill(tr("gleft.unknownApp"), appid)
    return text(e.path)
}

// A palette colour name per kind, read from the window by the card.
function kindColor(kind) {
    switch (kind) {
    case "shader": return "neonCyan"
    case "workshop": return "neonGreen"
    case "download": return "warning"
    default: return "danger"
    }
}

function kindIcon(kind) {
    switch (kind) {
    case "shader": return "chip"
    case "workshop": return "tune"
    case "download": return "download"
    default: return "folder"
    }
}

function driveOf(item) {
    const it = asMap(item)
    const drive = text(it.drive)
    if (drive !== "")
        return drive
    const path = text(it.path)
    if (path.length > 1 && path.charAt(1) === ":")
        return path.substring(0, 2).toUpperCase()
    return path.split("\\").slice(0, 4).join("\\")
}

// ---- Selection ---------------------------------------------------------------------------------

// Without an explicit tick an item is chosen exactly when it is deleted for good (not a folder).
function itemChecked(choices, item) {
    const it = asMap(item)
    const c = asMap(choices)
    const id = text(it.id)
    if (Object.prototype.hasOwnProperty.call(c, id))
        return c[id] === true
    return it.safe === true
}

function itemsOf(group) {
    return asList(asMap(group).items)
}

function checkedInGroup(choices, group) {
    let n = 0
    for (const item of itemsOf(group)) {
        if (itemChecked(choices, item))
            ++n
    }
    return n
}

// A copy of the map with every listed key set to the value: bindings that read the map see a
// new object and re-evaluate.
function withEntries(map, keys, value) {
    const copy = {}
    const m = asMap(map)
    for (const k in m)
        copy[k] = m[k]
    for (const k of asList(keys))
        copy[String(k)] = value
    return copy
}

function toggledExpanded(expanded, key) {
    return withEntries(expanded, [key], asMap(expanded)[key] !== true)
}

// One click clears a game with anything ticked; on a cleared game it ticks what is deleted for
// good, or the folder when that is all the game holds.
function toggledGroup(choices, group) {
    const all = []
    const safe = []
    for (const item of itemsOf(group)) {
        const it = asMap(item)
        all.push(text(it.id))
        if (it.safe === true)
            safe.push(text(it.id))
    }
    if (checkedInGroup(choices, group) > 0)
        return withEntries(choices, all, false)
    return withEntries(choices, safe.length > 0 ? safe : all, true)
}

// ---- Totals of the selection -------------------------------------------------------------------

function totals(tr, groups, choices) {
    const t = { safeBytes: 0, folderBytes: 0, count: 0, folders: 0, ids: [], deleteRows: [], binRows: [], drives: [] }
    const perDrive = {}
    const order = []
    for (const group of asList(groups)) {
        let name = null
        for (const item of itemsOf(group)) {
            if (!itemChecked(choices, item))
                continue
            const it = asMap(item)
            const bytes = Math.max(0, num(it.bytes))
            if (name === null)
                name = gameName(tr, group)
            t.ids.push(text(it.id))
            t.count += 1
            const row = { name: name, kind: text(it.kind), bytes: bytes }
            if (it.safe === true) {
                t.safeBytes += bytes
                t.deleteRows.push(row)
                const drive = driveOf(it)
                if (!Object.prototype.hasOwnProperty.call(perDrive, drive)) {
                    perDrive[drive] = 0
                    order.push(drive)
                }
                perDrive[drive] += bytes
            } else {
                t.folderBytes += bytes
                t.folders += 1
                t.binRows.push(row)
            }
        }
    }
    t.drives = order.map(function (d) { return { drive: d, bytes: perDrive[d] } })
    t.drives.sort(function (a, b) { return b.bytes - a.bytes })
    return t
}

// What one game's ticked items add up to: the parts of `totals` that need no list of rows, so
// that a tick walks its own game's items only and the card adds up one entry per game.
function groupSums(choices, group) {
    const s = { checked: 0, count: 0, folders: 0, safeBytes: 0, folderBytes: 0, drives: [], driveBytes: {} }
    for (const item of itemsOf(group)) {
        if (!itemChecked(choices, item))
            continue
        const it = asMap(item)
        const bytes = Math.max(0, num(it.bytes))
        s.checked += 1
        s.count += 1
        if (it.safe === true) {
            s.safeBytes += bytes
            const drive = driveOf(it)
            if (!Object.prototype.hasOwnProperty.call(s.driveBytes, drive)) {
                s.driveBytes[drive] = 0
                s.drives.push(drive)
            }
            s.driveBytes[drive] += bytes
        } else {
            s.folderBytes += bytes
            s.folders += 1
        }
    }
    return s
}

// groupSums for every game, in the order of the list.
function allGroupSums(choices, groups) {
    return asList(groups).map(function (group) { return groupSums(choices, group) })
}

// The same list with the games at the given positions summed anew; the others are kept as they
// are.
function resummed(sums, choices, groups, positions) {
    const list = asList(groups)
    const next = asList(sums).slice()
    if (next.length !== list.length)
        return allGroupSums(choices, groups)
    for (const p of asList(positions)) {
        if (p >= 0 && p < list.length)
            next[p] = groupSums(choices, list[p])
    }
    return next
}

// Each item id's game, as its position in the list.
function groupPositions(groups) {
    const positions = {}
    const list = asList(groups)
    for (let p = 0; p < list.length; ++p) {
        for (const item of itemsOf(list[p]))
            positions[text(asMap(item).id)] = p
    }
    return positions
}

// The positions of the games that hold any of the ids, each once.
function positionsOf(positions, ids) {
    const seen = {}
    const found = []
    for (const id of asList(ids)) {
        const p = asMap(positions)[String(id)]
        if (typeof p === "number" && !seen[p]) {
            seen[p] = true
            found.push(p)
        }
    }
    return found
}

// `totals` from the games' sums, without its lists of ids and rows (empty here): what the card
// shows while no confirmation lists them. Equal to `totals` in every figure.
function summedTotals(sums) {
    const t = { safeBytes: 0, folderBytes: 0, count: 0, folders: 0, ids: [], deleteRows: [], binRows: [], drives: [] }
    const perDrive = {}
    const order = []
    for (const s of asList(sums)) {
        t.safeBytes += s.safeBytes
        t.folderBytes += s.folderBytes
        t.count += s.count
        t.folders += s.folders
        for (const drive of s.drives) {
            if (!Object.prototype.hasOwnProperty.call(perDrive, drive)) {
                perDrive[drive] = 0
                order.push(drive)
            }
            perDrive[drive] += s.driveBytes[drive]
        }
    }
    t.drives = order.map(function (d) { return { drive: d, bytes: perDrive[d] } })
    t.drives.sort(function (a, b) { return b.bytes - a.bytes })
    return t
}

function canRequestClean(t, busy, purgeBlocks) {
    return num(asMap(t).count) > 0 && busy !== true && purgeBlocks !== true
}

// The dialog confirms game folders exactly when it listed one.
function foldersConfirmed(t) {
    return num(asMap(t).folders) > 0
}

// ---- Top of the card ---------------------------------------------------------------------------

function percent(progress) {
    return Math.round(num(progress) * 100)
}

// s: { phase, scanning, cleaning, progress, groups, summary }
function summaryText(tr, lang, s) {
    if (s.cleaning)
        return fill(tr("gleft.cleaning"), percent(s.progress))
    if (s.phase === "scanning")
        return fill(tr("gleft.scanning"), percent(s.progress))
    if (s.scanning)
        return tr("gleft.preparing")
    if (s.phase === "noSteam")
        return tr("gleft.noSteam")
    if (s.phase === "error")
        return tr("gleft.error")
    const groups = asList(s.groups)
    if (groups.length > 0)
        return fill2(tr("gleft.found"), fmt(asMap(s.summary).totalBytes, lang), gamesPhrase(tr, groups.length))
    return tr("gleft.emptyTitle")
}

// The kinds with bytes above 0, in the fixed order.
function kindChips(summary) {
    const sizes = asMap(asMap(summary).kinds)
    const chips = []
    for (const kind of kinds) {
        const bytes = num(sizes[kind])
        if (bytes > 0)
            chips.push({ kind: kind, bytes: bytes })
    }
    return chips
}

function drivesText(tr, lang, t) {
    const tt = asMap(t)
    const pieces = asList(tt.drives).map(function (d) {
        return text(asMap(d).drive) + " " + fmt(asMap(d).bytes, lang)
    })
    let s = pieces.length > 0 ? fill(tr("gleft.drives"), pieces.join(separator)) : ""
    if (num(tt.folders) > 0)
        s += (s === "" ? "" : "  ") + fill(tr("gleft.drivesBin"), fmt(tt.folderBytes, lang))
    return s
}

function drivesVisible(hasRows, t) {
    const tt = asMap(t)
    return hasRows === true && (asList(tt.drives).length > 0 || num(tt.folders) > 0)
}

// The skipped libraries named one a line, at most this many: a list of thousands of libraries
// would build a line each on the GUI thread and hold the window for seconds.
var skippedLinesShown = 10

function notes(tr, phase, summary) {
    if (phase !== "ready")
        return []
    const s = asMap(summary)
    const lines = []
    for (const code of asList(s.notes))
        lines.push(tr("gleft.note." + String(code)))
    // The service's list arrives as a sequence, not a JavaScript array: only the entries named
    // are read.
    const skipped = s.skipped
    const count = skipped && typeof skipped === "object" && typeof skipped.length === "number" ? skipped.length : 0
    for (let i = 0; i < Math.min(count, skippedLinesShown); ++i) {
        const e = asMap(skipped[i])
        lines.push(fill(tr("gleft.note.skipped." + text(e.reason)), text(e.path)))
    }
    if (count > skippedLinesShown)
        lines.push(fill(tr("gleft.note.skippedMore"), count - skippedLinesShown))
    return lines
}

// ---- Game list ---------------------------------------------------------------------------------

// The tick box of a game: "none", "some" or "all".
function groupMark(checked, total) {
    if (checked <= 0)
        return "none"
    return checked >= total ? "all" : "some"
}

function emptyText(tr, phase, summary) {
    if (phase === "noSteam")
        return tr("gleft.noSteamD")
    if (phase === "error")
        return tr("gleft.errorD")
    return fill(tr("gleft.emptyD"), num(asMap(summary).libraries))
}

function folderNote(tr, item) {
    const s = tr("gleft.folderWarn")
    return asMap(item).installedElsewhere === true ? s + " " + tr("gleft.elsewhere") : s
}

// ---- Action bar --------------------------------------------------------------------------------

function selectionText(tr, lang, t) {
    const tt = asMap(t)
    const count = num(tt.count)
    const folders = num(tt.folders)
    if (count === 0)
        return tr("gleft.nothingSelected")
    const parts = []
    if (count > folders)
        parts.push(fill(tr("gleft.selDelete"), fmt(tt.safeBytes, lang)))
    if (folders > 0)
        parts.push(fill(tr("gleft.selBin"), fmt(tt.folderBytes, lang)))
    return fill(tr("gleft.selected"), parts.join(separator))
}

// ---- Report of a clean run ---------------------------------------------------------------------

function hasReport(result) {
    const r = asMap(result)
    return text(r.state) !== ""
}

function resultText(tr, lang, result) {
    if (!hasReport(result))
        return ""
    const r = asMap(result)
    const freed = num(r.freedBytes)
    const recycled = num(r.recycledBytes)
    const parts = []
    if (r.state === "refused") {
        const code = text(r.code)
        const key = "gleft.refused." + code
        const known = tr(key)
        parts.push(code !== "" && known !== key ? known : tr("gleft.refused.generic"))
        if (freed === 0 && recycled === 0)
            return parts[0]
    } else if (r.state === "stopped") {
        parts.push(tr("gleft.result.stopped"))
    } else if (r.state === "cancelled") {
        parts.push(tr("gleft.result.cancelled"))
    }
    if (freed > 0)
        parts.push(fill(tr("gleft.result.done"), fmt(freed, lang)))
    if (recycled > 0)
        parts.push(fill(tr(freed > 0 ? "gleft.result.bin" : "gleft.result.binOnly"), fmt(recycled, lang)))
    if (freed === 0 && recycled === 0)
        parts.push(tr("gleft.result.nothing"))
    return parts.join(separator)
}

function resultWarn(result) {
    if (!hasReport(result))
        return false
    const r = asMap(result)
    if (r.state === "refused" || r.state === "stopped")
        return true
    return num(r.freedBytes) === 0 && num(r.recycledBytes) === 0 && asList(r.failures).length > 0
}

function resultRetry(result) {
    const r = asMap(result)
    return (r.state === "refused" || r.state === "stopped")
        && (r.code === "steamRunning" || r.code === "gameRunning" || r.code === "busy")
}

function failureText(tr, f) {
    const e = asMap(f)
    const reason = text(e.reason)
    const key = "gleft.fail." + reason
    const known = tr(key)
    const detail = known !== key ? known : reason
    return gameName(tr, e) + " (" + tr("gleft.kind." + text(e.kind)) + "): " + fill(detail, num(e.count))
}

// The first four failure lines and, for more, the "and %1 more" line.
function failureLines(tr, result) {
    const list = asList(asMap(result).failures)
    const lines = list.slice(0, 4).map(function (f) { return "\u2022  " + failureText(tr, f) })
    return { lines: lines, more: list.length > 4 ? fill(tr("gleft.moreFailures"), list.length - 4) : "" }
}
