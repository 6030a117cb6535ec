.pragma library
.import "../mirror.js" as Mirror
.import "values.js" as Values

// The rules of the system information card: which rows show, how each reads, how the network
// address is masked on screen and left out of a copy of everything while masked, and the drive
// bars. Rows come from the system scan as maps {category, value, detailPl, detailEn} and may carry
// a language-neutral detail; drives as maps {letter, totalGb, usedGb, freeGb, usedPct} of text.

var networkCategory = "NETWORK"
var installCategory = "INSTALL"
var bullet = "\u2022"
var maskLength = 11
var lowSpaceAbovePct = 85

// Placeholder rows while no scan has delivered any: their values are live statistics.
var fallbackRows = [
    { category: "OS", detail: "" },
    { category: "CPU", detail: "" },
    { category: "RAM", detail: "" },
    { category: "GPU", detail: "" }
]

// Theme colour name of a row's dot by category.
var dotColours = {
    OS: "neonCyan",
    CPU: "neonGreen",
    GPU: "danger",
    RAM: "warning",
    DISK: "neonCyan",
    NETWORK: "neonGreen"
}

function present(value) {
    return value !== undefined && value !== null
}

function hasEntries(list) {
    return !!list && list.length > 0
}

function usableText(value) {
    return present(value) && String(value).length > 0
}

// The first load: a scan runs and no rows exist yet.
function initialLoading(loading, rows) {
    return loading === true && !hasEntries(rows)
}

// The rows of the list: the scan's rows in their own order, else the live placeholders. During
// the first load the card hides them behind skeleton rows instead of emptying the list: a list
// emptied while the page is still being built in the background makes its Repeater ask for a
// row that is gone ("DelegateModel::item: index out range").
function shownRows(rows) {
    return hasEntries(rows) ? rows : fallbackRows
}

function category(row) {
    return row && present(row.category) ? String(row.category) : ""
}

// The live text of a placeholder row; empty for categories without one. stats holds cpuUsage,
// ramUsedGb, ramTotalGb, gpuTemp and gpuTempAvailable; platformName is the runtime's own name of
// the operating system.
function liveValue(name, stats, platformName) {
    switch (name) {
    case "OS":
        return platformName === "windows" ? "Windows" : String(platformName)
    case "CPU":
        return Math.round(Values.number(stats.cpuUsage) * 100) + "%"
    case "RAM":
        return Mirror.roundedText(Values.number(stats.ramUsedGb), 1) + " / "
                + Mirror.roundedText(Values.number(stats.ramTotalGb), 1) + " GB"
    case "GPU":
        return stats.gpuTempAvailable === true ? Mirror.roundedText(Values.number(stats.gpuTemp), 0) + "°C" : "N/A"
    }
    return ""
}

// The row's main text: its value as text (an empty value stays empty), or the live value when
// the row has none.
function rowValue(row, live) {
    return row && present(row.value) ? String(row.value) : live
}

// The row's own second line: the one of the language, else the neutral one, else nothing.
function ownDetail(row, lang) {
    if (!row)
        return ""
    const localised = lang === "en" ? row.detailEn : row.detailPl
    if (usableText(localised))
        return String(localised)
    return usableText(row.detail) ? String(row.detail) : ""
}

// The second line shown: the install row explains its estimate instead of its own detail.
function rowDetail(row, lang) {
    if (category(row) === installCategory)
        return lang === "pl" ? "Przybliżona data instalacji lub resetu Windows" : "Estimated Windows install or reset date"
    return ownDetail(row, lang)
}

function categoryLabel(row, lang) {
    const name = category(row)
    if (name === installCategory)
        return lang === "pl" ? "FORMAT" : "INSTALL"
    return name
}

function dotColourName(row) {
    const name = category(row)
    return Object.prototype.hasOwnProperty.call(dotColours, name) ? dotColours[name] : "textMuted"
}

function isNetwork(row) {
    return category(row) === networkCategory
}

// The address as drawn while masked: one bullet per character, at most 11, and 11 for an empty
// value, so the length of a long address does not show.
function maskedAddress(value) {
    const length = String(value).length
    return bullet.repeat(length === 0 ? maskLength : Math.min(maskLength, length))
}

// The text of one row's copy button: the label as shown and the value in clear (the address too:
// the user asked for this very row).
function rowCopyText(label, value) {
    return label + ": " + value
}

// The text of the copy-all button: one line per scanned row, "CATEGORY: value - detail", the
// network row left out while its address is masked on screen.
function copyAllText(rows, ipRevealed, lang) {
    const list = hasEntries(rows) ? rows : []
    const lines = []
    for (let i = 0; i < list.length; ++i) {
        const row = list[i]
        if (isNetwork(row) && !ipRevealed)
            continue
        const value = row && usableText(row.value) ? String(row.value) : ""
        const detail = ownDetail(row, lang)
        lines.push(category(row) + ": " + value + (detail.length > 0 ? " - " + detail : ""))
    }
    return lines.join("\n")
}

// ---- drives ----

function drives(list) {
    return hasEntries(list) ? list : []
}

// The whole percent at the start of usedPct, 0 when there is none, limited to 0…100.
function usedPctInt(usedPct) {
    const n = parseInt(present(usedPct) ? String(usedPct) : "", 10)
    return isNaN(n) ? 0 : Math.min(100, Math.max(0, n))
}

function lowSpace(pctInt) {
    return pctInt > lowSpaceAbovePct
}

function figure(value) {
    return usableText(value) ? String(value) : "0"
}

// "120.5 / 476.3 GB · 355.8 GB free", with "0" for any missing figure.
function driveSizeText(drive, gbFreeText) {
    const d = drive || {}
    return figure(d.usedGb) + " / " + figure(d.totalGb) + " GB \u00b7 " + figure(d.freeGb) + " " + gbFreeText
}

function percentText(drive) {
    return (drive && present(drive.usedPct) ? String(drive.usedPct) : "") + "%"
}

function letterText(drive) {
    return drive && present(drive.letter) ? String(drive.letter) : ""
}
