.pragma library
.import "../mirror.js" as Mirror

// The rules of the optimization page: the rows of its category and task models built from the
// catalogue, the default and the saved selection, the counts of the selection, the run controls,
// the looks of a task card by run status, and the scrolling of the category strip. Pure
// functions, so that they can be tested without a window.

// The entry of a saved selection that tells it from no selection at all.
var selectionMarker = "__initialized__"

var categoryIcons = Object.freeze({
    all: "grid",
    privacy: "shield",
    performance: "bolt",
    network: "wifi",
    debloat: "trash",
    security: "lock",
    scripts: "tune",
    explorer: "folder",
    taskbar: "list",
    interface: "display",
    qol: "star",
    misc: "gear",
    system: "cpu",
    services: "service"
})

// Chip labels in Polish; any other category shows the catalogue's own label in Polish too.
var polishLabels = Object.freeze({
    all: "Wszystkie",
    privacy: "Prywatność",
    performance: "Wydajność",
    network: "Sieć",
    debloat: "Debloat",
    security: "Bezpieczeństwo",
    scripts: "Skrypty",
    explorer: "Eksplorator",
    taskbar: "Pasek zadań",
    interface: "Interfejs",
    qol: "QoL",
    misc: "Inne"
})

// One line per category, in Polish only: the task card shows it in Polish in place of the
// tweak's own description.
var polishDescriptions = Object.freeze({
    performance: "Optymalizuje wydajność systemu i ogranicza obciążenie procesora.",
    privacy: "Ogranicza zbędne zbieranie danych i usługi działające w tle.",
    network: "Dostosowuje ustawienia sieci pod mniejsze opóźnienia w grach.",
    debloat: "Wyłącza zbędne składniki Windows, aby zwolnić zasoby.",
    security: "Zmienia ustawienia zabezpieczeń zgodnie z wybranym profilem.",
    qol: "Upraszcza działanie interfejsu i poprawia wygodę korzystania z systemu.",
    interface: "Upraszcza działanie interfejsu i poprawia wygodę korzystania z systemu."
})
var otherPolishDescription = "Zastosuj wybraną zmianę systemową zgodnie z opisem zadania."

// The categories whose safe and optional tweaks are selected on first use.
var defaultCategories = ["performance", "privacy", "network", "debloat"]

function own(table, key) {
    return typeof key === "string" && Object.prototype.hasOwnProperty.call(table, key)
}

// A field of a catalogue entry as text; missing, empty and zero values give the fallback.
function field(entry, name, fallback) {
    return entry ? Mirror.textOr(entry[name], fallback) : fallback
}

function categoryIcon(key) {
    return own(categoryIcons, key) ? categoryIcons[key] : "bolt"
}

function categoryDescriptionPl(category) {
    return own(polishDescriptions, category) ? polishDescriptions[category] : otherPolishDescription
}

function polishDescription(tweak) {
    return categoryDescriptionPl(field(tweak, "category", ""))
}

// The three levels a risk shows as; the impact of a tweak follows its risk the same way.
function riskUi(risk) {
    if (risk === "high")
        return "high"
    if (risk === "moderate" || risk === "optional")
        return "medium"
    return "low"
}

function impactUi(risk) {
    return riskUi(risk)
}

function isDefaultTweak(category, riskRaw) {
    return defaultCategories.indexOf(category) >= 0 && (riskRaw === "safe" || riskRaw === "optional")
}

// The stored selection list of the settings map; anything but a list counts as empty.
function savedList(settingsMap) {
    const list = settingsMap ? settingsMap.optimizationSelections : undefined
    if (!list || typeof list === "string" || typeof list.length !== "number")
        return []
    const result = []
    for (let i = 0; i < list.length; ++i)
        result.push(String(list[i]))
    return result
}

function hasSavedSelection(list) {
    return !!list && list.indexOf(selectionMarker) >= 0
}

// The chips: the service's entries in their own order, or the single "all" chip without any.
function categoryRows(categories) {
    const list = Mirror.falseLike(categories) ? [] : categories
    if (list.length === 0)
        return [{ key: "all", labelPl: polishLabels.all, labelEn: "All", icon: "grid", count: 0 }]
    const rows = []
    for (let i = 0; i < list.length; ++i) {
        const entry = list[i]
        const key = field(entry, "key", "all")
        const labelEn = field(entry, "label", key)
        rows.push({
            key: key,
            labelPl: own(polishLabels, key) ? polishLabels[key] : labelEn,
            labelEn: labelEn,
            icon: categoryIcon(key),
            count: entry && Number(entry.count) > 0 ? Number(entry.count) : 0
        })
    }
    return rows
}

function sortKey(tweak) {
    return field(tweak, "name", field(tweak, "id", "")).toLocaleLowerCase()
}

// A copy of the catalogue sorted by the lower-cased name (else id) in plain character-code
// order, not a locale collation; tweaks with equal keys keep their catalogue order.
function sortedTweaks(tweaks) {
    const list = Mirror.falseLike(tweaks) ? [] : tweaks
    const keyed = []
    for (let i = 0; i < list.length; ++i) {
        const tweak = list[i]
        keyed.push({ key: sortKey(tweak), position: i, tweak: tweak })
    }
    keyed.sort(function (a, b) {
        if (a.key < b.key)
            return -1
        if (a.key > b.key)
            return 1
        return a.position - b.position
    })
    return keyed.map(function (item) { return item.tweak })
}

// The task rows in sorted order, checked by the saved list when it holds the marker, else by
// the default rule.
function taskRows(tweaks, saved) {
    const useSaved = hasSavedSelection(saved)
    const sorted = sortedTweaks(tweaks)
    const rows = []
    for (let k = 0; k < sorted.length; ++k) {
        const tweak = sorted[k] || {}
        const riskRaw = field(tweak, "risk", "safe")
        const category = field(tweak, "category", "misc")
        const tweakId = field(tweak, "id", "tweak_" + k)
        rows.push({
            tweakId: tweakId,
            name: field(tweak, "name", field(tweak, "id", "Tweak")),
            description: field(tweak, "description", field(tweak, "desc", polishDescription(tweak))),
            category: category,
            risk: riskUi(riskRaw),
            riskRaw: riskRaw,
            impact: impactUi(riskRaw),
            iconKey: categoryIcon(category),
            actionCount: Number(tweak.actionCount) > 0 ? Number(tweak.actionCount) : 0,
            source: field(tweak, "source", ""),
            statusHint: field(tweak, "status", "default"),
            needsRestart: riskRaw === "high",
            reversible: tweak.reversible !== false,
            checked: useSaved ? saved.indexOf(tweakId) >= 0 : isDefaultTweak(category, riskRaw)
        })
    }
    return rows
}

// The row indexes in view: every row for "all", else those of the active category.
function filteredIndices(categories, active) {
    const result = []
    for (let i = 0; i < categories.length; ++i) {
        if (active === "all" || categories[i] === active)
            result.push(i)
    }
    return result
}

// The counts of the selection: checked rows of every category, and whether the view holds at
// least one row and all of its rows are checked. checkedAt(i) tells whether row i is checked;
// indexes that name no row are skipped.
function selectionCounts(rowCount, checkedAt, filtered) {
    let checkedTotal = 0
    for (let i = 0; i < rowCount; ++i) {
        if (checkedAt(i))
            ++checkedTotal
    }
    let inView = 0
    let checkedInView = 0
    const view = filtered || []
    for (let j = 0; j < view.length; ++j) {
        const index = view[j]
        if (index < 0 || index >= rowCount)
            continue
        ++inView
        if (checkedAt(index))
            ++checkedInView
    }
    return { checkedTotal: checkedTotal, allSelectedInView: inView > 0 && checkedInView >= inView }
}

// What a click on select-all does: "clear" when every row in view is checked, else "confirm"
// (the warning dialog first).
function selectAllAction(rowCount, checkedAt, filtered) {
    return selectionCounts(rowCount, checkedAt, filtered).allSelectedInView ? "clear" : "confirm"
}

// ---- run controls ----
// s: { isOptimizing, preflight, undoWorking, quickOptimizing, done, checkedTotal }; only the
// value true counts for the flags.

function running(s) {
    return s.isOptimizing === true || s.preflight === true
}

function startEnabled(s) {
    return !running(s) && s.undoWorking !== true && s.quickOptimizing !== true && s.checkedTotal > 0
}

// The cancel button shows, and can be used, exactly while the run or its preflight goes on.
function cancelVisible(s) {
    return running(s)
}

function startLabelKey(s) {
    if (s.preflight === true)
        return "opt.preflight"
    if (s.isOptimizing === true)
        return "opt.working"
    return s.done === true ? "opt.restart" : "opt.start"
}

function startIconKind(s) {
    if (running(s))
        return "speed"
    return s.done === true ? "undo" : "rocket"
}

// The share of the catalogue the run has finished, 0 to 1 (0 without a catalogue).
function progressFraction(done, total) {
    return total > 0 ? done / total : 0
}

function percentText(fraction) {
    return Math.round(fraction * 100) + "%"
}

// ---- task card ----

// The run status of one card: its entry under the tweak id, else the entry under its row index,
// else "pending".
function cardStatus(taskStatus, tweakId, index) {
    const map = Mirror.falseLike(taskStatus) ? {} : taskStatus
    if (!Mirror.falseLike(tweakId) && !Mirror.falseLike(map[tweakId]))
        return String(map[tweakId])
    if (!Mirror.falseLike(map[index]))
        return String(map[index])
    return "pending"
}

// Colours are given as [theme colour name, alpha]; null is transparent.

function cardFill(isChecked, status, hovered) {
    if (!isChecked)
        return ["textMuted", hovered ? 0.06 : 0.03]
    if (status === "done")
        return ["neonGreen", 0.06]
    if (status === "working")
        return ["neonCyan", 0.06]
    return [hovered ? "bgCardHover" : "bgCard", 1]
}

function cardBorder(status, hovered) {
    if (status === "working")
        return ["neonCyan", 1]
    if (status === "error")
        return ["danger", 0.5]
    if (status === "done")
        return ["neonGreen", 0.35]
    return hovered ? ["neonGreen", 0.3] : ["borderSubtle", 1]
}

function tileFill(status) {
    if (status === "done")
        return ["neonGreen", 0.18]
    if (status === "working")
        return ["neonCyan", 0.18]
    return ["bgElevated", 1]
}

function glyphKind(status, iconKey) {
    return status === "done" ? "check" : (Mirror.falseLike(iconKey) ? "bolt" : iconKey)
}

function glyphTint(status) {
    if (status === "done")
        return "neonGreen"
    return status === "working" ? "neonCyan" : "textSecondary"
}

// The status badge: fill, whether it has a border, text key and text colour.
function badge(status) {
    switch (status) {
    case "done":
        return { fill: ["neonGreen", 0.15], bordered: false, textKey: "opt.finished", ink: "neonGreen" }
    case "working":
        return { fill: ["neonCyan", 0.15], bordered: false, textKey: "opt.inProgress", ink: "neonCyan" }
    case "error":
        return { fill: null, bordered: false, textKey: "opt.failed", ink: "danger" }
    case "cancelled":
        return { fill: null, bordered: false, textKey: "opt.skipped", ink: "textMuted" }
    case "pending":
        return { fill: null, bordered: true, textKey: "lbl.pending", ink: "textMuted" }
    }
    return { fill: null, bordered: false, textKey: "lbl.pending", ink: "textMuted" }
}

// The risk chip: fill, ink and text key; anything but "high" and "medium" looks low.
function riskChip(risk) {
    if (risk === "high")
        return { fill: ["danger", 0.12], ink: "danger", textKey: "opt.riskHigh" }
    if (risk === "medium")
        return { fill: ["warning", 0.12], ink: "warning", textKey: "opt.riskMedium" }
    return { fill: ["neonGreen", 0.1], ink: "neonGreen", textKey: "opt.riskLow" }
}

function impactChip(impact) {
    if (impact === "high")
        return { fill: ["neonGreen", 0.12], ink: "neonGreen", textKey: "opt.impactHigh" }
    if (impact === "medium")
        return { fill: ["neonCyan", 0.12], ink: "neonCyan", textKey: "opt.impactMedium" }
    return { fill: ["textMuted", 0.08], ink: "textMuted", textKey: "opt.impactLow" }
}
