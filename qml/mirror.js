.pragma library

// The values the window derives from the service's state: the optimization-log rows, the
// counts of finished tweaks and steps, the program's own footprint line and the settings switches.

// Missing, null, false, 0, NaN and the empty text.
function falseLike(value) {
    return !value
}

function textOr(value, fallback) {
    return falseLike(value) ? fallback : String(value)
}

// A boolean setting of the settings map: its value when the map holds the key, else true.
function settingOn(map, key) {
    if (!map || map[key] === undefined)
        return true
    return !!map[key]
}

// One row of the optimization-log model from one log entry; any value is accepted.
function logRow(entry) {
    const e = falseLike(entry) ? {} : entry
    return {
        entryId: textOr(e.id, ""),
        name: !falseLike(e.name) ? String(e.name) : textOr(e.action, ""),
        status: textOr(e.status, ""),
        time: textOr(e.time, ""),
        completed: falseLike(e.completed) ? 0 : Number(e.completed),
        total: falseLike(e.total) ? 0 : Number(e.total)
    }
}

// Brings a list model in line with the log: a log that only grew gets its new entries appended;
// a log that shrank, or whose entry at the last shown position changed, is rebuilt.
function syncLog(model, log) {
    const entries = falseLike(log) ? [] : log
    let shown = model.count
    let rebuild = entries.length < shown
    if (!rebuild && shown > 0) {
        const fresh = logRow(entries[shown - 1])
        const old = model.get(shown - 1)
        rebuild = fresh.entryId !== old.entryId || fresh.name !== old.name
                || fresh.time !== old.time || fresh.status !== old.status
    }
    if (rebuild) {
        model.clear()
        shown = 0
    }
    for (let i = shown; i < entries.length; ++i)
        model.append(logRow(entries[i]))
}

// A number with a fixed count of decimals, a value exactly halfway rounding up.
function roundedText(value, decimals) {
    const scale = Math.pow(10, decimals)
    return (Math.round(value * scale) / scale).toFixed(decimals)
}

// The title bar's word for what the program is doing, in the interface language.
function readinessText(lang, optimizing) {
    if (optimizing)
        return lang === "pl" ? "optymalizacja" : "optimizing"
    return lang === "pl" ? "GOTOWY" : "READY"
}

// "Pacefire: <cpu> • <memory>", with N/A for a figure that is not a usable number.
function footprintText(cpuPercent, memoryMb) {
    const cpuOk = typeof cpuPercent === "number" && isFinite(cpuPercent) && cpuPercent >= 0
    const memOk = typeof memoryMb === "number" && isFinite(memoryMb) && memoryMb > 0
    const cpu = cpuOk ? roundedText(cpuPercent, 1) + "% CPU" : "CPU N/A"
    const mem = memOk ? roundedText(memoryMb, 0) + " MB" : "RAM N/A"
    return "Pacefire: " + cpu + " \u2022 " + mem
}

// The ids of the tweak catalogue as a set.
function idSet(tweaks) {
    const set = {}
    const list = falseLike(tweaks) ? [] : tweaks
    // Each element once: a list from a service converts its element again at every index.
    for (const tweak of list) {
        const id = falseLike(tweak) ? "" : textOr(tweak.id, "")
        if (id !== "")
            set[id] = true
    }
    return set
}

// Keys of a status map whose value is "done"; with a filter set, only those it holds.
function doneCount(statusMap, filterSet) {
    const map = falseLike(statusMap) ? {} : statusMap
    let count = 0
    for (const key in map) {
        if (map[key] !== "done")
            continue
        if (filterSet && filterSet[key] !== true)
            continue
        ++count
    }
    return count
}

// Finished catalogue tweaks: the catalogue filters the keys once it is loaded.
function playbookDoneCount(taskStatus, catalogueIds, catalogueCount) {
    return doneCount(taskStatus, catalogueCount > 0 ? catalogueIds : null)
}

// A list the service published, or something else: QVariantList arrives as an array, a
// QStringList as an array-like object; anything else counts as no list.
function isList(v) {
    return Array.isArray(v) || (v !== null && typeof v === "object" && typeof v.length === "number")
}

// A plain array of a published list's elements, empty when it is not a list.
function asList(v) {
    if (!isList(v))
        return []
    const out = []
    for (let i = 0; i < v.length; ++i)
        out.push(v[i])
    return out
}
