.pragma library
.import "../mirror.js" as Mirror

// The settings page's decisions: what each switch shows, the boost-mode cards, the schedule's
// segments, chips and run times, the network diagnostics rows, the startup list's status line and
// row buttons, the game-readiness verdict and findings, and the changelog's notes. Everything
// the service publishes may come without a key or with a value of another type, so nothing here
// trusts a field's presence.

// The switches, in page order. `fallback` shows while the settings map lacks the key.
var generalToggles = [
    { settingKey: "autostart", labelKey: "set.autostart", descKey: "set.autostartD", icon: "rocket", fallback: true },
    { settingKey: "notifications", labelKey: "set.notif", descKey: "set.notifD", icon: "bell", fallback: true },
    { settingKey: "usageAnalytics", labelKey: "set.usageAnalytics", descKey: "set.usageAnalyticsD", icon: "telemetry", fallback: true },
    { settingKey: "minimizeToTray", labelKey: "set.minimizeTray", descKey: "set.minimizeTrayD", icon: "monitor", fallback: false },
    { settingKey: "uiAnimations", labelKey: "set.animations", descKey: "set.animationsD", icon: "speed", fallback: true }
]
var performanceToggles = [
    { settingKey: "autoOptimize", labelKey: "set.autoOpt", descKey: "set.autoOptD", icon: "clock", fallback: false },
    { settingKey: "restoreBeforeChanges", labelKey: "set.restoreBefore", descKey: "set.restoreBeforeD", icon: "shield", fallback: true },
    { settingKey: "tweakGuardNotify", labelKey: "guard.set", descKey: "guard.setD", icon: "bell", fallback: true }
]

var languages = [{ code: "pl", label: "PL" }, { code: "en", label: "EN" }]
var themes = [{ code: "dark", labelKey: "set.dark", icon: "moon" }, { code: "light", labelKey: "set.light", icon: "sun" }]

// The booster modes this page offers; `color` names a palette colour of the window.
var boostModes = [
    { mode: "light", labelKey: "set.optPlanLight", descKey: "set.optPlanLightDesc", icon: "bolt", color: "neonGreen" },
    { mode: "balanced", labelKey: "set.optPlanGaming", descKey: "set.optPlanGamingDesc", icon: "gamepad", color: "neonCyan" },
    { mode: "aggressive", labelKey: "set.optPlanHardcore", descKey: "set.optPlanHardcoreDesc", icon: "rocket", color: "warning" }
]

var intervals = [
    { code: "off", labelKey: "schedule.off" },
    { code: "daily", labelKey: "schedule.daily" },
    { code: "weekly", labelKey: "schedule.weekly" },
    { code: "monthly", labelKey: "schedule.monthly" }
]

// The items scheduled cleaning accepts, by the name the cleaning catalogue knows them by.
var cleanItems = [
    { name: "Pliki tymczasowe", pl: "Pliki tymczasowe", en: "Temporary files" },
    { name: "Kosz", pl: "Kosz", en: "Recycle Bin" },
    { name: "Pamięć miniatur", pl: "Miniatury", en: "Thumbnails" },
    { name: "Cache przeglądarek", pl: "Przeglądarki", en: "Browsers" },
    { name: "Raporty błędów", pl: "Raporty błędów", en: "Error reports" },
    { name: "Cache Delivery Optimization", pl: "Cache aktualizacji", en: "Update cache" },
    { name: "Cache Minecraft Launcher", pl: "Minecraft Launcher", en: "Minecraft Launcher" },
    { name: "Cache OneDrive", pl: "OneDrive", en: "OneDrive" },
    { name: "Cache Discord", pl: "Discord", en: "Discord" }
]

// The text under a switch: the tray switch says why closing minimises the window where the
// desktop shows no tray icon.
function toggleDescKey(toggle, trayAvailable) {
    if (toggle.settingKey === "minimizeToTray" && trayAvailable === false)
        return "set.minimizeTrayNoTrayD"
    return toggle.descKey
}

function pick(lang, pl, en) {
    return lang === "pl" ? pl : en
}

function isList(v) {
    return Mirror.isList(v)
}

function asList(v) {
    return Mirror.asList(v)
}

// The shown state of a switch: the stored value, or the row's fallback when the map lacks it.
function toggleState(map, key, fallback) {
    if (!map || typeof map !== "object" || key === "")
        return !!fallback
    const v = map[key]
    return v === undefined || v === null ? !!fallback : !!v
}

function cleanItemLabels(lang) {
    return cleanItems.map(function (item) {
        return { name: item.name, label: pick(lang, item.pl, item.en) }
    })
}

function chipSelected(selectedNames, name) {
    return asList(selectedNames).indexOf(name) >= 0
}

function runTimeText(value) {
    return typeof value === "string" && value !== "" ? value : "-"
}

// `tr(key)` looks a text up; "%n" placeholders are filled from the highest number down so that
// %1 never matches the start of %10.
function trArgs(tr, key, args) {
    let s = String(tr(key))
    const list = asList(args)
    for (let i = list.length - 1; i >= 0; --i)
        s = s.split("%" + (i + 1)).join(String(list[i]))
    return s
}

// ---- Network diagnostics --------------------------------------------------------------------

function num(v, fallback) {
    const n = Number(v)
    return v === undefined || v === null || v === "" || isNaN(n) ? fallback : n
}

// The shortest decimal form: 12.0 as 12, 12.5 as 12.5.
function shortNumber(v) {
    return String(Number(num(v, 0).toFixed(1)))
}

// One result row. `tr` looks texts up; colour names are the window's palette.
function netDiagRow(tr, entry) {
    const e = entry && typeof entry === "object" ? entry : {}
    const ping = num(e.ping, -1)
    const loss = num(e.loss, 100)
    const answered = ping >= 0 && e.resolved !== false
    const received = num(e.received, 0)
    const sent = num(e.sent, 0)
    let detail
    if (e.resolved === false)
        detail = tr("netdiag.noDns")
    else if (!answered)
        detail = trArgs(tr, "netdiag.noReply", [received, sent])
    else
        detail = "min " + shortNumber(e.min) + " · max " + shortNumber(e.max) + " ms · "
                + trArgs(tr, "netdiag.replies", [received, sent])
    const jitter = num(e.jitter, 0)
    return {
        server: e.server === undefined || e.server === null ? "" : String(e.server),
        dot: !answered ? "danger" : (loss === 0 ? "neonGreen" : "warning"),
        detail: detail,
        average: answered ? ping.toFixed(1) + " ms" : "-",
        showJitter: answered,
        jitterText: tr("netdiag.jitter") + " " + jitter.toFixed(1) + " ms",
        jitterTone: jitter > 20 ? "warning" : "textMuted",
        lossText: tr("netdiag.loss") + " " + loss.toFixed(0) + "%",
        lossTone: loss > 0 ? "danger" : "textMuted"
    }
}

function netSummaryText(lang, count) {
    return count + " " + pick(lang, "serwerów", "servers")
}

// ---- Startup items --------------------------------------------------------------------------

function enabledCount(list) {
    let n = 0
    const items = asList(list)
    for (let i = 0; i < items.length; ++i) {
        if (items[i] && items[i].enabled === true)
            ++n
    }
    return n
}

function startupStatus(tr, scanning, scanned, list) {
    const items = asList(list)
    if (scanning && items.length === 0)
        return tr("startup.scanning")
    if (!scanned)
        return tr("startup.hint")
    if (items.length === 0)
        return tr("startup.empty")
    const on = enabledCount(items)
    return trArgs(tr, "startup.count", [on, items.length - on])
}

// Whether the row at index, in a list of rows of one height beginning at rowsTop, lies on the
// stretch from top to bottom (all in the same coordinates).
function rowNear(rowsTop, index, rowHeight, top, bottom) {
    const rowTop = rowsTop + index * rowHeight
    return rowTop + rowHeight >= top && rowTop <= bottom
}

// What a row shows and offers. `isAdmin` is whether the process is elevated.
function startupRow(entry, isAdmin) {
    const e = entry && typeof entry === "object" ? entry : {}
    const enabled = e.enabled === true
    const locked = e["protected"] === true && enabled
    return {
        enabled: enabled,
        locked: locked,
        adminNeeded: e.needsAdmin === true && !isAdmin,
        name: e.name === undefined || e.name === null ? "" : String(e.name),
        command: e.command === undefined || e.command === null ? "" : String(e.command),
        labelKey: locked ? "startup.protected" : (enabled ? "startup.disable" : "startup.enable"),
        tipKey: locked ? "startup.protectedTip" : (e.legacy === true ? "startup.legacyTip" : ""),
        // Turning an entry off asks first; turning one on never does.
        click: locked ? "none" : (enabled ? "confirm" : "enable")
    }
}

// ---- Game readiness -------------------------------------------------------------------------

function worstSeverity(rows) {
    const list = asList(rows)
    let worst = "success"
    for (let i = 0; i < list.length; ++i) {
        const s = list[i] ? list[i].severity : undefined
        if (s === "danger")
            return "danger"
        if (s === "warning")
            worst = "warning"
    }
    return worst
}

function verdictKey(worst) {
    return worst === "danger" ? "gh.scoreBad" : (worst === "warning" ? "gh.scoreCheck" : "gh.scoreGood")
}

function toneName(tone) {
    return tone === "danger" ? "danger" : tone === "warning" ? "warning" : tone === "info" ? "neonCyan" : "neonGreen"
}

// The severity badge's text key; the "ok" finding carries none.
function badgeKey(tone) {
    return tone === "danger" ? "gh.urgent" : tone === "warning" ? "gh.review" : tone === "info" ? "gh.info" : ""
}

function findings(tr, rows) {
    return asList(rows).map(function (row) {
        const r = row && typeof row === "object" ? row : {}
        const tone = typeof r.severity === "string" ? r.severity : "success"
        return {
            icon: typeof r.icon === "string" ? r.icon : "info",
            tone: tone,
            action: typeof r.action === "string" ? r.action : "",
            title: r.titleKey ? trArgs(tr, r.titleKey, r.args) : "",
            detail: r.detailKey ? trArgs(tr, r.detailKey, r.args) : ""
        }
    })
}

function findingActionKey(action) {
    return action === "windowsGaming" ? "gh.openGaming" : action === "power" ? "gh.openPower"
        : action === "cleaning" ? "gh.openCleaning" : ""
}

// The badge's score: "—" when nothing could be measured.
function scoreText(ok, total) {
    return num(total, 0) > 0 ? num(ok, 0) + "/" + num(total, 0) : "—"
}

// ---- About -----------------------------------------------------------------------------------

// The notes of the interface language, or the other language's when only those exist.
function changelogNotes(lang, notesPl, notesEn) {
    const pl = typeof notesPl === "string" ? notesPl : ""
    const en = typeof notesEn === "string" ? notesEn : ""
    const own = lang === "pl" ? pl : en
    return own !== "" ? own : (lang === "pl" ? en : pl)
}
