.pragma library

// The recovery page's decisions: the System Protection state as the page shows it, the kinds of
// restore point and their counts, the filtered list, what each card shows and offers, and the
// texts the page puts together. Entries come from other programs too (Windows points carry the
// description their creator gave), so nothing here trusts a field's presence or type.

// The filter chips, left to right.
var chips = [
    { key: "all", labelKey: "rec.filterAll" },
    { key: "soft", labelKey: "rec.filterSoft" },
    { key: "hard", labelKey: "rec.filterHard" }
]

// What the page hands the service when it creates a point.
var softName = "Pacefire Soft Restore"
var softNotes = "Playbook settings snapshot"
var hardDescription = "Pacefire Hard Restore"

function protectionState(state) {
    return state === "on" || state === "off" || state === "checking" ? state : "unknown"
}

// The protection pill: whether the state is known, the colour token of its tone and its text key.
function protectionLook(state) {
    const s = protectionState(state)
    const known = s === "on" || s === "off"
    let textKey = "rec.protectionUnknown"
    if (s === "on")
        textKey = "rec.protectionOn"
    else if (s === "off")
        textKey = "rec.protectionOff"
    else if (s === "checking")
        textKey = "rec.protectionChecking"
    return {
        known: known,
        protected_: s === "on",
        tone: !known ? "textMuted" : (s === "on" ? "neonGreen" : "danger"),
        textKey: textKey,
        blinks: s === "off"
    }
}

function _type(entry) {
    return entry && typeof entry.type === "string" ? entry.type : ""
}

function isHard(entry) {
    const t = _type(entry)
    return t === "hard" || t === "system"
}

function isSoft(entry) {
    return _type(entry) === "soft"
}

function _list(points) {
    return Array.isArray(points) ? points : (points && typeof points.length === "number" ? points : [])
}

function total(points) {
    return _list(points).length
}

function _countWhere(points, wanted) {
    const list = _list(points)
    let n = 0
    for (let i = 0; i < list.length; ++i) {
        if (wanted(list[i]))
            ++n
    }
    return n
}

function hardCount(points) {
    return _countWhere(points, isHard)
}

function softCount(points) {
    return _countWhere(points, isSoft)
}

// Each entry's kind as the chips know it: "hard" (a Windows point), "soft" (a settings snapshot)
// or "" (neither). Read once per list, so that a chip filters these words alone and never reads
// the entries again.
function kinds(points) {
    const list = _list(points)
    const result = []
    for (let i = 0; i < list.length; ++i)
        result.push(isHard(list[i]) ? "hard" : (isSoft(list[i]) ? "soft" : ""))
    return result
}

// For each entry, its place among the entries the chip leaves, or -1 when it leaves it out: the
// cards stay made for every point and a chip only shows and hides them. An entry of neither kind
// shows only under "all"; an unknown category shows nothing.
function shownPositions(entryKinds, category) {
    const list = entryKinds || []
    const result = []
    let shown = 0
    for (let i = 0; i < list.length; ++i) {
        const wanted = category === "all" || ((category === "hard" || category === "soft") && list[i] === category)
        result.push(wanted ? shown++ : -1)
    }
    return result
}

// The cards stand one under another, each of one height, in the page's spacing: the top of the
// card at a place among the shown ones, and the height of the column that holds a number of them.
function cardTop(place, cardHeight, spacing) {
    return Math.max(0, place) * (cardHeight + spacing)
}

function cardsHeight(count, cardHeight, spacing) {
    return count > 0 ? count * cardHeight + (count - 1) * spacing : 0
}

// Whether a card at top (in the scrolled content's coordinates) lies on the stretch the page
// builds (PageHelpers.builtStretch).
function onStretch(top, height, drawnTop, drawnBottom) {
    return top + height >= drawnTop && top <= drawnBottom
}

// Whether the card at a place among the shown ones (-1: not shown) lies on the stretch the page
// draws, the cards' column standing at columnTop in the scrolled content.
function placeNear(place, columnTop, cardHeight, spacing, drawnTop, drawnBottom) {
    return place >= 0 && onStretch(columnTop + cardTop(place, cardHeight, spacing), cardHeight, drawnTop, drawnBottom)
}

// How many entries the chip leaves.
function shownCount(positions) {
    let n = 0
    for (const position of positions || [])
        n += position >= 0 ? 1 : 0
    return n
}

function fill(template, value) {
    return String(template).replace("%1", String(value))
}

// The hero's subtitle from the texts of rec.none and rec.available.
function heroSubtitle(points, noneText, availableTemplate) {
    const n = total(points)
    return n === 0 ? noneText : fill(availableTemplate, n)
}

// The hero grid puts the buttons below the statistics when both do not fit side by side.
function heroColumns(statsWidth, buttonsWidth, gridWidth) {
    return statsWidth + 18 + buttonsWidth > gridWidth ? 1 : 2
}

// A card's view of its filtered list entry ({data, index}, or a bare entry) at its place in the
// shown list.
function card(modelData, shownIndex) {
    const hasData = modelData && modelData.data !== undefined && modelData.data !== null
    const point = hasData ? modelData.data : (modelData || {})
    const realIndex = modelData && typeof modelData.index === "number" ? modelData.index : shownIndex
    const hard = isHard(point)
    const soft = isSoft(point)
    const key = typeof point.key === "string" ? point.key : ""
    const seq = typeof point.seq === "number" ? point.seq : Number(point.seq)
    return {
        point: point,
        realIndex: realIndex,
        isHard: hard,
        isSoft: soft,
        pointKey: key,
        badge: hard ? "HARD" : (soft ? "SOFT" : "-"),
        icon: hard ? "shield" : "clock",
        accent: hard ? "warning" : "neonGreen",
        name: typeof point.name === "string" ? point.name : "",
        date: typeof point.date === "string" ? point.date : "",
        // A Windows point is restored by its sequence number: without a positive one there is
        // nothing to hand to System Restore.
        canRestore: soft || (hard && seq > 0),
        canDelete: soft || point.deletable === true
    }
}

// The shown name: the entry's own, else the text of rec.unknown.
function shownName(name, unknownText) {
    return typeof name === "string" && name !== "" ? name : unknownText
}

// The note under a point: the Windows note for a Windows point, the snapshot note for the
// program's own default notes, else the notes as stored.
function noteText(point, hard, hardNote, softNote) {
    if (hard)
        return hardNote
    const notes = point && typeof point.notes === "string" ? point.notes : ""
    return notes === "" || notes === softNotes ? softNote : notes
}

// Cards fade in one after another with the page's entry; from the ninth on they start together.
function entryProgress(pageProgress, index) {
    return Math.min(1, Math.max(0, (pageProgress - 0.04 * Math.min(index, 8)) * 3))
}

function restoreTitleKey(hard) {
    return hard ? "rec.confirmRestoreHard" : "rec.confirmRestore"
}

// The delete confirmation's last line; not a catalogue text.
function deleteNote(lang) {
    return lang === "pl" ? "Usunięcie jest trwałe i punkt może się przydać przy awarii systemu."
                         : "This cannot be undone and the point may help recover Windows after a failure."
}

// The page acts by key only: an entry without one offers no action, so nothing can reach
// another point through a position in a list that may have changed.
function restoreOffered(info) {
    return info.canRestore && info.pointKey !== ""
}

function deleteOffered(info) {
    return info.canDelete && info.pointKey !== ""
}

// Deleting waits while a restore point job runs: the point may be the one being restored.
function deleteEnabled(restoreWorking) {
    return restoreWorking !== true
}
