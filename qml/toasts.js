.pragma library

// The rules of the toast queue and the texts of the service's notification codes.

// Words that mark a text as a failure, for a toast whose sender gave no type: where one gives a
// type, that decides, whatever the text's words (a partial success that names "Windows Error
// Reporting" is no failure).
var errorWords = ["błąd", "blad", "error", "failed", "nie udało"]

// The types a sender gives a toast, each with its look.
var kinds = ["success", "info", "warning", "error", "result", "notice"]

// Notification codes: a catalogue key, or inline Polish and English texts.
var codes = {
    "optimization_done": { key: "notif.optDone" },
    "cleaning_done": { key: "notif.cleanDone" },
    "clean_nothing_selected": { key: "notif.cleanNothing" },
    "cleaning_completed_with_warnings": { key: "notif.cleanWarnings" },
    "cleaning_cancelled": { key: "notif.cleanCancelled" },
    "restore_created": { key: "notif.restoreOk" },
    "restore_failed": { key: "notif.restoreFail" },
    "pro_done": { key: "notif.proDone" },
    "pro_cancelled": { key: "notif.proCancelled" },
    "soft_restore_created": { key: "notif.softRestoreCreated" },
    "hard_restore_created": { key: "notif.hardRestoreCreated" },
    "soft_restore_applied": { key: "notif.softRestoreApplied", type: "result" },
    "hard_restore_started": { key: "notif.hardRestoreStarted" },
    "soft_restore_deleted": { key: "notif.softRestoreDeleted" },
    "hard_restore_delete_unsupported": { key: "notif.hardDeleteUnsupported" },
    "protection_enabled": { key: "notif.protectionEnabled" },
    "protection_enable_failed": { key: "notif.protectionEnableFailed" },
    "game_optimized": { key: "notif.game_optimized" },
    "game_not_found": { key: "notif.game_not_found" },
    "ram_boost_done": { pl: "Pamięć RAM została zwolniona", en: "RAM memory has been freed" },
    "fps_measurement_done": { pl: "Pomiar FPS zakończony", en: "FPS measurement finished" },
    "benchmark_done": { pl: "Benchmark ukończony", en: "Benchmark finished", action: true },
    "benchmark_report_missing": { pl: "Nie znaleziono raportu benchmarku.", en: "Benchmark report was not found." },
    "benchmark_failed": { pl: "Benchmark nie zakończył się poprawnie", en: "The benchmark did not finish correctly" },
    "profiles_exported": { pl: "Profile wyeksportowano do pliku.", en: "Profiles were exported to a file." },
    "profiles_export_failed": { pl: "Nie udało się wyeksportować profili.", en: "Failed to export profiles." },
    "optimization_recovery_available": { key: "notif.optRecovery" },
    "performance_report_exported": { pl: "Raport przed/po zapisano na pulpicie.", en: "Before/after report saved to the desktop." },
    "performance_report_export_failed": { pl: "Nie udało się zapisać raportu.", en: "Failed to save the report." },
    "performance_report_missing": { pl: "Najpierw ukończ optymalizację.", en: "Complete an optimization first." },
    "support_bundle_exported": { pl: "Bezpieczny pakiet diagnostyczny zapisano na pulpicie.", en: "Privacy-safe support bundle saved to the desktop." },
    "support_bundle_export_failed": { pl: "Nie udało się zapisać pakietu diagnostycznego.", en: "Failed to save the support bundle." }
}

// What a notification shows: { text, type, hasAction }. A code (whole string, case-sensitive)
// becomes its text in the interface language; any other non-empty message is a finished
// sentence shown as it is; an empty one shows the generic error text, as an error.
function notification(message, type, lang, tr) {
    const msg = message === undefined || message === null ? "" : String(message)
    const entry = Object.prototype.hasOwnProperty.call(codes, msg) ? codes[msg] : null
    let text
    let shownType = type
    if (entry) {
        text = entry.key ? tr(entry.key) : (lang === "pl" ? entry.pl : entry.en)
        if (entry.type)
            shownType = entry.type
    } else if (msg.length > 0) {
        text = msg
    } else {
        text = tr("notif.error")
        shownType = "error"
    }
    return { text: text, type: shownType, hasAction: msg === "benchmark_done" }
}

function messageText(msg) {
    return msg === undefined || msg === null ? "" : String(msg)
}

function hasErrorWord(msg) {
    const lower = messageText(msg).toLowerCase()
    for (let i = 0; i < errorWords.length; ++i) {
        if (lower.indexOf(errorWords[i]) >= 0)
            return true
    }
    return false
}

// The gates of showToast: { show, type } with the type as shown. "result" and "notice" are
// important successes and notices; the type the sender gave decides the look, and only a toast
// sent without one of the types above shows as an error for an error word in its text; with
// notifications off, unimportant successes and information are dropped.
function admit(msg, type, important, notificationsEnabled) {
    const given = typeof type === "string" && type.length > 0 ? type : ""
    let t = given.length > 0 ? given : "success"
    let isImportant = important === true
    if (t === "result") {
        t = "success"
        isImportant = true
    } else if (t === "notice") {
        t = "info"
        isImportant = true
    }
    if (kinds.indexOf(given) < 0 && hasErrorWord(msg))
        t = "error"
    const dropped = notificationsEnabled === false && !isImportant && (t === "success" || t === "info")
    return { show: !dropped, type: t }
}

// A toast whose text ends in an ellipsis announces work under way ("Downloading the update…"):
// it stays only until the next toast, which is that work's outcome or news that matters more,
// instead of holding the outcome back behind a line that is no longer true.
function inProgress(msg) {
    return messageText(msg).endsWith("\u2026")
}

// How long a toast stays: 8 s for errors and warnings, 5 s otherwise, longer for long texts
// (70 ms per UTF-16 unit, that term capped at 20 s).
function duration(type, msg) {
    const base = type === "error" || type === "warning" ? 8000 : 5000
    return Math.max(base, Math.min(20000, 70 * messageText(msg).length))
}

// Border and icon of a toast type.
function iconKind(type) {
    if (type === "error")
        return "close"
    if (type === "warning")
        return "warning"
    return "check"
}

// A path in the text as the toast shows it: it may break only after a separator (a zero-width
// space follows each one), never inside a folder's or file's name (a word joiner follows each
// hyphen in one); a name wider than a whole line (widthOf(text) gives the width it draws at)
// keeps its start and end with "…" between them. Text outside paths is as it was. A path is a
// run without blanks that starts with a drive ("C:\") or a share ("\\"), or with a slash and
// holds a further one.
var breakAfterSeparator = "\u200b"
var joinAfterHyphen = "\u2060"

function wrappablePaths(text, widthOf, lineWidth) {
    const shown = messageText(text)
    const fits = function (piece) { return !(lineWidth > 0) || widthOf(piece) <= lineWidth }
    return shown.replace(/(?:[A-Za-z]:[\\/]|\\\\)[^\s]*|\/[^\s]*[\\/][^\s]*/g, function (path) {
        const parts = path.split(/([\\/]+)/)
        let result = ""
        for (let i = 0; i < parts.length; i += 2) {
            const separator = i + 1 < parts.length ? parts[i + 1] : ""
            // A hyphen in a name would be a place to break the line too: a word joiner holds it.
            const name = fittedName(parts[i], separator, fits).replace(/-/g, "-" + joinAfterHyphen)
            result += name + separator + (separator.length > 0 ? breakAfterSeparator : "")
        }
        return result
    })
}

// A name with its separator, cut in its middle until both fit on one line.
function fittedName(name, separator, fits) {
    if (fits(name + separator))
        return name
    for (let keep = name.length - 1; keep > 1; --keep) {
        const head = name.slice(0, Math.ceil(keep / 2))
        const tail = name.slice(name.length - Math.floor(keep / 2))
        if (fits(head + "\u2026" + tail + separator))
            return head + "\u2026" + tail
    }
    return name.slice(0, 1) + "\u2026"
}
