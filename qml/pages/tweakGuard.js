.pragma library
.import "../textLookup.js" as TextLookup
.import "../mirror.js" as Mirror

// The sentences and looks of the tweak guard's findings, as the dashboard's card and the
// optimization page's notice show them. The guard's map (missing keys read as empty or 0):
//   { state, working, driftCount, guarded, unknownCount, drift[], advancedDrift[], lastCheckMs,
//     sinceMs, buildFrom, buildTo, checking }
// tr is the window's text lookup.

var separator = "  \u00b7  "
var noTime = "\u2014"

function map(guard) {
    return Mirror.falseLike(guard) ? {} : guard
}

function count(value) {
    const n = Number(value)
    return isFinite(n) ? n : 0
}

function list(value) {
    return Mirror.falseLike(value) || typeof value.length !== "number" ? [] : value
}

// "none", "ok", "drift", "dismissed" or whatever else the guard reports; empty reads as "none".
function state(guard) {
    return Mirror.textOr(map(guard).state, "none")
}

// Both Windows builds of an update that preceded the revert are known.
function afterUpdate(guard) {
    const g = map(guard)
    return !Mirror.falseLike(g.buildFrom) && !Mirror.falseLike(g.buildTo)
}

// The text of base + "." + the Polish plural form of n, with n in place of "%1".
function plural(tr, base, n) {
    return TextLookup.fillMarker(tr(TextLookup.pluralKey(base, n)), 1, n)
}

// Local "dd.MM.yyyy HH:mm" of epoch milliseconds, or an em dash for none.
function time(ms) {
    const value = Number(ms)
    if (!(value > 0))
        return noTime
    return Qt.formatDateTime(new Date(value), "dd.MM.yyyy HH:mm")
}

function driftTitle(tr, guard) {
    const g = map(guard)
    const stem = afterUpdate(g) ? "guard.drift.update" : "guard.drift.other"
    const guarded = count(g.guarded)
    if (guarded <= 1)
        return tr(stem + "One")
    return TextLookup.fillMarker(TextLookup.fillMarker(tr(stem), 1, count(g.driftCount)), 2, guarded)
}

function updateSentence(tr, guard) {
    const g = map(guard)
    return TextLookup.fillMarker(TextLookup.fillMarker(tr("guard.reason.update"), 1, g.buildFrom), 2, g.buildTo)
}

function reason(tr, guard) {
    const g = map(guard)
    const why = afterUpdate(g) ? updateSentence(tr, g) : tr("guard.reason.other")
    return why + separator + TextLookup.fillMarker(tr("guard.found"), 1, time(g.sinceMs))
}

function statusText(tr, guard) {
    const g = map(guard)
    let text = TextLookup.fillMarker(tr("guard.lastCheck"), 1, time(g.lastCheckMs))
    const unknown = count(g.unknownCount)
    if (unknown > 0)
        text += separator + TextLookup.fillMarker(tr("guard.unknown"), 1, unknown)
    return text
}

// The headline of the card: the revert title in the amber look, else the count still working.
function headline(tr, guard) {
    if (state(guard) === "drift")
        return driftTitle(tr, guard)
    return plural(tr, "guard.ok", count(map(guard).working))
}

function detail(tr, guard) {
    return state(guard) === "drift" ? reason(tr, guard) : statusText(tr, guard)
}

// The names of the reverted advanced steps, joined into the advanced line.
function advancedLine(tr, guard) {
    const names = list(map(guard).advancedDrift).map(function (entry) {
        return tr(Mirror.textOr(entry ? entry.nameKey : "", ""))
    })
    return TextLookup.fillMarker(tr("guard.adv"), 1, names.join(", "))
}

// The name of one reverted tweak as the list shows it.
function driftName(entry) {
    const e = Mirror.falseLike(entry) ? {} : entry
    return Mirror.textOr(e.name, Mirror.textOr(e.id, ""))
}

// The hint of the optimization page's notice: which key, and the sentence with the update
// before it when one explains the revert.
function noticeHintKey(restorable, advanced) {
    if (restorable === 0)
        return "guard.opt.hintAdv"
    if (advanced > 0)
        return "guard.opt.hintMixed"
    return restorable === 1 ? "guard.opt.hintOne" : "guard.opt.hint"
}

function noticeHint(tr, guard) {
    const g = map(guard)
    const key = noticeHintKey(list(g.drift).length, list(g.advancedDrift).length)
    return (afterUpdate(g) ? updateSentence(tr, g) + ". " : "") + tr(key)
}
