.pragma library

// The repair page's decisions: the quick tools, what each tool's confirmation lists and whether
// it is risky, how a result row reads and whether it counts as success, and the PRO check's
// progress and report rows. Result rows carry the standard error of Windows tools verbatim, so
// nothing here trusts a field's presence or type.

// The quick tools in grid order; `color` names a palette colour of the window.
var tools = [
    { action: "network", icon: "wifi", color: "neonCyan", pl: "Napraw sieć i DNS", en: "Repair network and DNS",
      dpl: "Czyści DNS i resetuje Winsock. Może wymagać restartu.", den: "Flushes DNS and resets Winsock. A restart may be required." },
    { action: "update", icon: "update", color: "neonGreen", pl: "Napraw Windows Update", en: "Repair Windows Update",
      dpl: "Resetuje usługi i uszkodzoną pamięć pobierania aktualizacji.", den: "Resets services and the damaged update download cache." },
    { action: "spooler", icon: "printer", color: "warning", pl: "Napraw drukowanie", en: "Repair printing",
      dpl: "Czyści zablokowaną kolejkę i uruchamia ponownie bufor wydruku.", den: "Clears a stuck queue and restarts the print spooler." },
    { action: "counters", icon: "speed", color: "neonCyan", pl: "Liczniki wydajności", en: "Performance counters",
      dpl: "Odbudowuje liczniki używane przez monitorowanie systemu.", den: "Rebuilds counters used by system monitoring." },
    { action: "registryDefaults", icon: "restore", color: "warning", pl: "Napraw zasady rejestru", en: "Repair registry policies",
      dpl: "Przywraca dostęp do Menedżera zadań, CMD, Panelu sterowania i menu kontekstowego.",
      den: "Restores access to Task Manager, CMD, Control Panel and context menus." },
    { action: "", nav: true, icon: "list", color: "neonGreen", pl: "Klasyczne menu kontekstowe", en: "Classic context menu",
      dpl: "Przeniesione do zakładki Windows i pobieranie → Windows, z kopią zapasową i cofaniem.",
      den: "Moved to Windows & downloads → Windows, with a backup and Undo." },
    { action: "search", icon: "search", color: "neonCyan", pl: "Napraw wyszukiwanie", en: "Repair Windows Search",
      dpl: "Uruchamia ponownie usługę indeksowania i wyszukiwania systemu.", den: "Restarts the system indexing and search service." }
]

var effects = {
    full: ["repair.fx.dism", "repair.fx.sfc", "repair.fx.chkdsk", "repair.fx.long"],
    network: ["repair.fx.dns", "repair.fx.winsock", "repair.fx.restart"],
    update: ["repair.fx.wuServices", "repair.fx.wuDownload"],
    spooler: ["repair.fx.spoolService", "repair.fx.spoolJobs"],
    counters: ["repair.fx.lodctr", "repair.fx.wmiPerf"],
    registryDefaults: ["repair.fx.policyValues", "repair.fx.policyAdmin", "repair.fx.policyUndo"],
    search: ["repair.fx.search"]
}

// The Polish tool names the service writes into result rows, by result key.
var resultNameKeys = {
    "Obraz Windows (DISM)": "dism",
    "Pliki systemowe (SFC)": "sfc",
    "System plików (CHKDSK)": "chkdsk",
    "Narzędzia naprawcze Windows": "tools",
    "Sieć i DNS": "network",
    "Windows Update": "update",
    "Bufor drukowania": "spooler",
    "Liczniki wydajności": "counters",
    "Podstawowe zasady rejestru": "registryDefaults",
    "Wyszukiwanie Windows": "search"
}

function pick(lang, pl, en) {
    return lang === "pl" ? pl : en
}

function toolEffects(action) {
    return Object.prototype.hasOwnProperty.call(effects, action) ? effects[action].slice() : []
}

function toolIsRisky(action) {
    return ["full", "network", "update", "spooler", "registryDefaults"].indexOf(action) >= 0
}

function showsRestoreHint(action) {
    return action === "full" || action === "registryDefaults"
}

// Whether the popup opens: never while a repair runs, never for an action without effects.
function canRequest(action, running) {
    return !running && toolEffects(action).length > 0
}

// The navigation card hides only on a machine known to be Windows 10.
function navVisible(inventory) {
    const state = inventory && typeof inventory === "object" ? inventory.state : undefined
    return !(state && typeof state === "object" && state.windows11 === false)
}

function visibleTools(inventory) {
    const withNav = navVisible(inventory)
    return tools.filter(function (t) { return withNav || t.nav !== true })
}

function fill(text, value) {
    return String(text).split("%1").join(String(value))
}

function resultName(tr, r) {
    const name = r && typeof r === "object" ? r.name : undefined
    if (typeof name === "string" && Object.prototype.hasOwnProperty.call(resultNameKeys, name))
        return tr("repair.r." + resultNameKeys[name])
    return name === undefined || name === null ? "" : String(name)
}

function resultText(tr, r) {
    const raw = r && typeof r === "object" ? r.message : undefined
    const message = raw === undefined || raw === null ? "" : String(raw)
    const code = /^Kod zakończenia:\s*(-?\d+)$/.exec(message)
    if (code)
        return fill(tr("repair.exitCode"), code[1])
    if (message === "Operacja została zakończona.")
        return tr("repair.msg.done")
    if (message === "Nie udało się zakończyć skanowania. Uruchom aplikację jako administrator.")
        return tr("repair.msg.scanFailed")
    return message
}

function resultMessage(tr, r) {
    const text = resultText(tr, r)
    const backup = r && typeof r === "object" ? r.backup : undefined
    return typeof backup === "string" && backup !== "" ? text + "\n" + fill(tr("repair.backupAt"), backup) : text
}

// Only "ok" draws as success; an unknown status is not-ok.
function resultOk(r) {
    return !!r && typeof r === "object" && r.status === "ok"
}

// ---- PRO check -------------------------------------------------------------------------------

function proDoneCount(status) {
    if (!status || typeof status !== "object")
        return 0
    let n = 0
    for (const k in status) {
        if (status[k] === "done")
            ++n
    }
    return n
}

function hasReport(report) {
    return !!report && typeof report === "object" && report.generatedAt !== undefined && report.generatedAt !== null
}

function na(v) {
    return v === undefined || v === null
}

// The report's eight rows, `k` a text key and `v` the value; `fmtSize(mb)` writes a size.
function proRows(tr, fmtSize, report) {
    const r = report && typeof report === "object" ? report : {}
    const naText = tr("prem.na")
    const rows = []
    rows.push({ k: "prem.rCpuRam", v: na(r.cpuPercent) ? naText : r.cpuPercent + "% / " + r.ramPercent + "%" })
    rows.push({ k: "prem.rHealth", v: na(r.healthPercent) ? naText : r.healthPercent + "%" })
    rows.push({ k: "prem.rClean", v: na(r.reclaimableMb) ? naText : fmtSize(r.reclaimableMb) })
    rows.push({ k: "prem.rProtection", v: r.protection === "on" ? tr("prem.on") : r.protection === "off" ? tr("prem.off") : naText })
    rows.push({ k: "prem.rDisks", v: na(r.diskWarnings) ? naText : r.diskWarnings + " / " + r.disks })
    rows.push({ k: "prem.rRestore", v: na(r.windowsRestorePoints) ? naText
                    : r.windowsPointsListed === false ? tr("prem.needsAdmin") : String(r.windowsRestorePoints) })
    rows.push({ k: "prem.rTweaks", v: na(r.tweaksApplied) ? naText : r.tweaksApplied + " / " + r.tweaksTotal })
    rows.push({ k: "prem.rUndo", v: r.undoAvailable === true ? tr("prem.yes") : tr("prem.no") })
    return rows
}

function proTimedOut(report) {
    const t = report && typeof report === "object" ? report.timedOut : undefined
    return !!t && typeof t.length === "number" && t.length > 0
}
