import QtQuick
import QtTest
import Pacefire
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue

// The UI text catalogue as data: every row against the rules that all texts follow, the families
// whose keys pages compose from codes, the texts that quote another text's label, and the labels
// that must stand in capitals.
TestCase {
    name: "TextCatalogue"

    readonly property int expectedKeyCount: 1160

    Translations {
        id: translations
    }

    function text(key, lang) {
        const entry = translations.data[key]
        return entry ? entry[lang] : undefined
    }

    function placeholders(value) {
        return value.match(/%[0-9]+/g) || []
    }

    function test_everyKeyOnceAndEveryRowInTheMap() {
        const seen = {}
        const duplicates = []
        for (const row of Catalogue.rows) {
            compare(row.length, 3, "row " + row[0] + " is [key, Polish, English]")
            if (seen[row[0]])
                duplicates.push(row[0])
            seen[row[0]] = true
        }
        compare(duplicates, [])
        compare(Catalogue.rows.length, expectedKeyCount)
        compare(Object.keys(translations.data).length, expectedKeyCount)
        for (const row of Catalogue.rows) {
            const entry = translations.data[row[0]]
            compare(Object.keys(entry).sort(), ["en", "pl"])
            compare(entry.pl, row[1])
            compare(entry.en, row[2])
        }
    }

    function test_everyKeyFollowsTheKeyGrammar() {
        const component = /^[a-z][A-Za-z0-9]*$/
        const snakeCaseCodes = ["notif.game_optimized", "notif.game_not_found"]
        const wrong = []
        for (const row of Catalogue.rows) {
            const parts = row[0].split(".")
            const last = parts[parts.length - 1]
            const ok = parts.length >= 2 && parts.length <= 4
                && parts.slice(0, -1).every(part => component.test(part))
                && (component.test(last) || /^[0-9]+$/.test(last))
            if (!ok && snakeCaseCodes.indexOf(row[0]) < 0)
                wrong.push(row[0])
        }
        compare(wrong, [])
    }

    function test_everyTextIsOneNonEmptyLine() {
        const wrong = []
        for (const row of Catalogue.rows) {
            for (const value of [row[1], row[2]]) {
                if (typeof value !== "string" || value.length === 0 || /[\n\r\t]/.test(value))
                    wrong.push(row[0])
            }
        }
        compare(wrong, [])
    }

    function test_bothLanguagesHoldTheSamePlaceholders() {
        const wrong = []
        for (const row of Catalogue.rows) {
            const pl = placeholders(row[1])
            const en = placeholders(row[2])
            const known = pl.concat(en).every(marker => marker === "%1" || marker === "%2" || marker === "%3")
            const once = new Set(pl).size === pl.length && new Set(en).size === en.length
            if (!known || !once || pl.join() !== en.join())
                wrong.push(row[0] + ": " + pl.join() + " / " + en.join())
        }
        compare(wrong, [])
    }

    // Families whose keys a page or a service puts together from a code, and fixed sets of keys
    // that a page walks: every key must have its row.
    function test_composedFamilyIsComplete_data() {
        const pages = ["dashboard", "optimization", "gamebooster", "cleaning", "advanced", "recovery", "settings",
                       "repair", "windowsTools", "playerTools", "autoClicker"]
        const steps = ["mmcss", "netthrottle", "fso", "hags", "aspm", "cpumin", "usb", "usb3lpm", "disksleep", "epp",
                       "nvme"]
        const cleanNumbers = [1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 20, 25, 26, 27, 28, 29, 30, 31, 33,
                              34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 50, 51, 52, 53, 54, 55, 57,
                              59, 60, 61, 62]
        return [
            { tag: "navigation", prefix: "nav.", codes: pages },
            { tag: "page titles", prefix: "title.", codes: pages },
            { tag: "page subtitles", prefix: "sub.", codes: pages },
            { tag: "shortcut overlay", prefix: "shortcut.",
              codes: ["title", "dashboard", "refresh", "theme", "cleaningSearch", "shortcuts"] },
            { tag: "notification codes", prefix: "notif.",
              codes: ["optDone", "cleanDone", "cleanNothing", "cleanWarnings", "cleanCancelled", "restoreOk",
                      "restoreFail", "error", "proDone", "proCancelled", "game_optimized", "game_not_found",
                      "softRestoreCreated", "hardRestoreCreated", "softRestoreApplied", "hardRestoreStarted",
                      "softRestoreDeleted", "hardDeleteUnsupported", "protectionEnabled", "protectionEnableFailed",
                      "optRecovery"] },
            { tag: "live statistics lines", prefix: "lbl.",
              codes: ["highLoad", "moderate", "normal", "gbFree", "hot", "warm", "optimal", "highPing", "mediumPing",
                      "lowPing"] },
            { tag: "quick diagnostics", prefix: "diag.",
              codes: ["cpuOk", "cpuHigh", "ramOk", "ramLow", "gpuOk", "gpuHot", "netOk", "netBad", "gpuNa", "netNa"] },
            { tag: "disk verdicts", prefix: "disk.", codes: ["good", "caution", "bad", "unknown"] },
            { tag: "tweak guard headline", prefix: "guard.ok.", codes: ["one", "few", "many"] },
            { tag: "tweak guard reverted headline", prefix: "guard.drift.",
              codes: ["update", "other"], suffixes: ["", "One"] },
            { tag: "tweak guard hints", prefix: "guard.opt.", codes: ["hint", "hintOne", "hintAdv", "hintMixed"] },
            { tag: "restore point filters", prefix: "rec.filter", codes: ["All", "Soft", "Hard"] },
            { tag: "protection states", prefix: "rec.protection", codes: ["On", "Off", "Checking", "Unknown"] },
            { tag: "tweak status badges", prefix: "opt.", codes: ["finished", "inProgress", "failed", "skipped"] },
            { tag: "risk levels", prefix: "opt.risk", codes: ["Low", "Medium", "High"] },
            { tag: "impact levels", prefix: "opt.impact", codes: ["Low", "Medium", "High"] },
            { tag: "advanced steps", prefix: "adv.s.", codes: steps, suffixes: ["", ".d", ".t"] },
            { tag: "advanced step that may not apply", prefix: "adv.s.", codes: ["nvme"], suffixes: [".na"] },
            { tag: "one-click chip", prefix: "qopt.chip.toRun.", codes: ["one", "few", "many"] },
            { tag: "one-click stages", prefix: "qopt.stage.",
              codes: ["preflight", "preflightSoft", "catalogue", "advanced", "finishing", "cancelling"] },
            { tag: "one-click results", prefix: "qopt.result.",
              codes: ["done", "partial", "failed", "cancelled", "interrupted", "pointFailed", "pointFailedSoft",
                      "refused", "busy", "nothing"] },
            { tag: "one-click row states", prefix: "qopt.state.",
              codes: ["run", "active", "battery", "unavailable", "applied", "failed", "notReached", "reverted",
                      "undo"] },
            { tag: "one-click undo causes", prefix: "qopt.undoEarlier.", codes: ["nothing", "manual", "undone"] },
            { tag: "one-click groups", prefix: "qopt.g.", codes: ["gaming", "desktop"] },
            { tag: "one-click items", prefix: "qopt.i.",
              codes: ["responsiveness", "mouse", "ducking", "widgets", "contentDelivery", "finishSetup"],
              suffixes: ["", ".d"] },
            { tag: "one-click tags", prefix: "qopt.tag.", codes: ["machine", "user", "signOut", "restart", "manualRecord"] },
            { tag: "PRO check rows", prefix: "prem.r",
              codes: ["CpuRam", "Health", "Clean", "Protection", "Disks", "Restore", "Tweaks", "Undo"] },
            { tag: "cleanable items by number", prefix: "cl.", codes: cleanNumbers.map(n => "n" + n)
                .concat(cleanNumbers.map(n => "d" + n)) },
            { tag: "cleanable items by word", prefix: "cl.", codes: ["windowsTemp", "epicCache", "liveKernel"],
              suffixes: ["", "D"] },
            { tag: "cleaning notes", prefix: "clean.note.",
              codes: ["appOpen", "browserOpen", "gameRunning", "admin", "adminPart", "rootLink", "noRecycleBin",
                      "unsupported", "failed", "diskFull", "links", "denied", "locked", "tooBigForBin"] },
            { tag: "cleaning categories", prefix: "clean.cat",
              codes: ["All", "Basic", "System", "Browsers", "Gaming", "Apps", "Danger"] },
            { tag: "Disk Cleanup handlers", prefix: "wcl.h.",
              codes: ["previousInstallations", "tempSetup", "upgradeDiscarded", "esdFiles", "driverPackages",
                      "memoryDump", "upgradeLogs", "setupLogs", "resetLogs", "chkdsk", "languagePack",
                      "feedbackHub", "diagnosticData", "retailDemo"], suffixes: ["", "D"] },
            { tag: "Disk Cleanup states", prefix: "wcl.st.",
              codes: ["pending", "scanning", "empty", "needsAdmin", "unknown", "failed", "cancelled", "timeout",
                      "purging", "purged", "nothing", "purgeFailed", "purgeCancelled", "purgeTimeout",
                      "purgeSkipped"] },
            { tag: "Disk Cleanup notices", prefix: "wcl.block.",
              codes: ["game", "cleaning", "windowsTools", "systemChange", "busy", "needsAdmin", "notScanned",
                      "nothingSelected", "previousStillRunning", "unknownItem", "scanCancelled", "noHandlers",
                      "startFailed", "confirm"] },
            { tag: "leftover kinds", prefix: "gleft.kind.", codes: ["shader", "workshop", "download", "folder"] },
            { tag: "leftover failures", prefix: "gleft.fail.",
              codes: ["locked", "denied", "links", "reinstalled", "changed", "unsafe", "steamRunning",
                      "tooBigForBin", "noRecycleBin", "notRecycled", "recycleFailed", "deletedForGood", "diskFull"] },
            { tag: "leftover refusals", prefix: "gleft.refused.",
              codes: ["steamRunning", "gameRunning", "busy", "changed", "generic"] },
            { tag: "leftover scan notes", prefix: "gleft.note.",
              codes: ["incomplete", "foldersSkipped", "skipped.link", "skipped.missing"] },
            { tag: "leftover counts", prefix: "gleft.items.", codes: ["one", "few", "many"] },
            { tag: "game counts", prefix: "gleft.games.", codes: ["one", "many"] },
            { tag: "booster tools", prefix: "booster.tool.", codes: ["windowsTab", "startup"], suffixes: ["", "Desc"] },
            { tag: "session hints", prefix: "insights.hint.",
              codes: ["gpuLimited", "cpuLikely", "thermalThrottle", "powerLimit", "ramFull", "backgroundHog",
                      "noData"] },
            { tag: "GPU preference tips", prefix: "gpuPref.tip", codes: ["Set", "Ours", "Windows", "Other", "Changed"] },
            { tag: "boost modes", prefix: "gb.", codes: ["fps", "competitive", "streaming", "smooth"],
              suffixes: ["", "D"] },
            { tag: "benchmark scores", prefix: "bench.",
              codes: ["system", "cpu", "memory", "graphics", "gaming", "disk"] },
            { tag: "game booster modes in settings", prefix: "set.optPlan", codes: ["Light", "Gaming", "Hardcore"],
              suffixes: ["", "Desc"] },
            { tag: "schedule intervals", prefix: "schedule.", codes: ["off", "daily", "weekly", "monthly"] },
            { tag: "readiness findings", prefix: "gh.",
              codes: ["cpu", "ram", "gpu", "net", "disk", "diskHealth", "battery", "energySaver", "efficiency",
                      "powerSaver", "refresh", "refreshBattery", "gameMode", "overlays", "shader", "startup", "ok"],
              suffixes: ["", "D"] },
            { tag: "readiness verdicts and badges", prefix: "gh.",
              codes: ["scoreGood", "scoreCheck", "scoreBad", "urgent", "review", "info"] },
            { tag: "repair result names", prefix: "repair.r.",
              codes: ["dism", "sfc", "chkdsk", "tools", "network", "update", "spooler", "counters",
                      "registryDefaults", "contextWin10", "search"] },
            { tag: "repair messages", prefix: "repair.msg.", codes: ["done", "scanFailed"] },
            { tag: "repair effects", prefix: "repair.fx.",
              codes: ["dism", "sfc", "chkdsk", "long", "dns", "winsock", "restart", "wuServices", "wuDownload",
                      "spoolService", "spoolJobs", "lodctr", "wmiPerf", "policyValues", "policyAdmin", "policyUndo",
                      "search"] },
            { tag: "rating labels", prefix: "feedback.rating.", codes: ["0", "1", "2", "3", "4", "5"] },
            { tag: "feedback errors", prefix: "feedback.error.", codes: ["tooMany", "unavailable", "timeout", "network"] },
            { tag: "feedback placeholders", prefix: "feedback.placeholder.", codes: ["none", "low", "high"] },
        ]
    }

    function test_composedFamilyIsComplete(data) {
        const missing = []
        for (const code of data.codes) {
            for (const suffix of (data.suffixes || [""])) {
                const key = data.prefix + code + suffix
                if (!text(key, "pl") || !text(key, "en"))
                    missing.push(key)
            }
        }
        compare(missing, [])
    }

    function test_pluralFamilyOfSingularOrPluralHasNoFewRow() {
        compare(translations.data["gleft.games.few"], undefined)
        // Its singular row carries the number in its wording and has no placeholder.
        compare(placeholders(text("gleft.games.one", "pl")), [])
        compare(placeholders(text("gleft.games.one", "en")), [])
        compare(text("guard.ok.few", "en"), text("guard.ok.many", "en"))
        compare(text("qopt.chip.toRun.few", "en"), text("qopt.chip.toRun.many", "en"))
    }

    // A text that names a button, tab or page quotes its label; label and quote must agree.
    // Each row: the quoting key, the label's key, and what stands before and after the label in
    // Polish and in English.
    function test_quotedLabelAgreesWithItsRow_data() {
        const plQuotes = ["„", "”"]
        const enQuotes = ["“", "”"]
        const straight = ["\"", "\""]
        const bare = ["", ""]
        return [
            { tag: "recovery notification", quoting: "notif.optRecovery", label: "opt.undo", pl: plQuotes, en: enQuotes },
            { tag: "undo paths: catalogue undo", quoting: "qopt.result.undoPaths", label: "opt.undo", pl: plQuotes, en: enQuotes },
            { tag: "undo paths: advanced undo", quoting: "qopt.result.undoPaths", label: "adv.undo", pl: plQuotes, en: enQuotes },
            { tag: "undo paths: optimization page", quoting: "qopt.result.undoPaths", label: "nav.optimization", pl: ["(", ")"], en: ["(", ")"] },
            { tag: "undo paths: advanced page", quoting: "qopt.result.undoPaths", label: "nav.advanced", pl: ["(", ")"], en: ["(", ")"] },
            { tag: "undo paths without point: catalogue undo", quoting: "qopt.result.undoPathsNoPoint", label: "opt.undo", pl: plQuotes, en: enQuotes },
            { tag: "undo paths without point: advanced undo", quoting: "qopt.result.undoPathsNoPoint", label: "adv.undo", pl: plQuotes, en: enQuotes },
            { tag: "undo paths without point: optimization page", quoting: "qopt.result.undoPathsNoPoint", label: "nav.optimization", pl: ["(", ")"], en: ["(", ")"] },
            { tag: "undo paths without point: advanced page", quoting: "qopt.result.undoPathsNoPoint", label: "nav.advanced", pl: ["(", ")"], en: ["(", ")"] },
            { tag: "one-click undo tooltip: catalogue undo", quoting: "qopt.undo.t", label: "opt.undo", pl: plQuotes, en: enQuotes },
            { tag: "one-click undo tooltip: advanced undo", quoting: "qopt.undo.t", label: "adv.undo", pl: plQuotes, en: enQuotes },
            { tag: "earlier undo, manual record: catalogue undo", quoting: "qopt.undoEarlier.manual", label: "opt.undo", pl: plQuotes, en: enQuotes },
            { tag: "earlier undo, manual record: advanced undo", quoting: "qopt.undoEarlier.manual", label: "adv.undo", pl: plQuotes, en: enQuotes },
            { tag: "manual record of a catalogue item", quoting: "qopt.manualRecord.catalogue", label: "opt.undo", pl: plQuotes, en: enQuotes },
            { tag: "manual record of an advanced item", quoting: "qopt.manualRecord.advanced", label: "adv.undo", pl: plQuotes, en: enQuotes },
            { tag: "undo note", quoting: "qopt.confirmUndo", label: "qopt.undo", pl: plQuotes, en: enQuotes },
            { tag: "undo note without point", quoting: "qopt.confirmUndoNoPoint", label: "qopt.undo", pl: plQuotes, en: enQuotes },
            { tag: "partial undo note: catalogue undo", quoting: "qopt.confirmUndoPartial", label: "opt.undo", pl: plQuotes, en: enQuotes },
            { tag: "partial undo note: advanced undo", quoting: "qopt.confirmUndoPartial", label: "adv.undo", pl: plQuotes, en: enQuotes },
            { tag: "partial undo note: one-click undo", quoting: "qopt.confirmUndoPartial", label: "qopt.undo", pl: plQuotes, en: enQuotes },
            { tag: "partial undo note: manual record tag", quoting: "qopt.confirmUndoPartial", label: "qopt.tag.manualRecord", pl: plQuotes, en: enQuotes },
            { tag: "all-manual undo note: catalogue undo", quoting: "qopt.confirmUndoAllManual", label: "opt.undo", pl: plQuotes, en: enQuotes },
            { tag: "all-manual undo note: advanced undo", quoting: "qopt.confirmUndoAllManual", label: "adv.undo", pl: plQuotes, en: enQuotes },
            { tag: "all-manual undo note: one-click undo", quoting: "qopt.confirmUndoAllManual", label: "qopt.undo", pl: plQuotes, en: enQuotes },
            { tag: "restore point of a one-click run", quoting: "qopt.undo.point", label: "nav.recovery", pl: ["(strona ", ")"], en: ["(", " page)"] },
            { tag: "restore copy switched off in the settings", quoting: "qopt.confirmPointOff", label: "nav.settings", pl: [" w ", "ch."], en: [" in ", "."] },
            { tag: "one-click description: optimization tab", quoting: "qopt.desc", label: "nav.optimization", pl: ["zakładek ", " i"], en: ["the ", " and"] },
            { tag: "one-click description: advanced tab", quoting: "qopt.desc", label: "nav.advanced", pl: [" i ", ","], en: [" and ", " tabs"] },
            { tag: "advanced confirmation note", quoting: "adv.confirmNote", label: "adv.undo", pl: plQuotes, en: enQuotes },
            { tag: "advanced one-click hint", quoting: "adv.quickHint", label: "nav.optimization", pl: ["zakładki ", "."], en: [" ", " settings"] },
            { tag: "reverted advanced steps", quoting: "guard.advD", label: "nav.advanced", pl: ["stronie ", " "], en: ["the ", " page"] },
            { tag: "reverted advanced steps hint", quoting: "guard.opt.hintAdv", label: "nav.advanced", pl: ["stronie ", "."], en: ["the ", " page"] },
            { tag: "mixed reverted changes hint", quoting: "guard.opt.hintMixed", label: "nav.advanced", pl: ["stronie ", "."], en: ["the ", " page"] },
            { tag: "open the advanced page", quoting: "guard.advOpen", label: "nav.advanced", pl: [" ", ""], en: [" ", ""] },
            { tag: "full boost tooltip", quoting: "dash.fullBoost.t", label: "nav.optimization", pl: ["zakładkę ", " "], en: [" ", " "] },
            { tag: "empty game list", quoting: "lbl.scanHint", label: "gb.scanGames", pl: ["'", "'"], en: ["'", "'"] },
            { tag: "shader cache reset", quoting: "clean.shaderResetD", label: "clean.now", pl: plQuotes, en: straight },
            { tag: "Disk Cleanup before the first scan", quoting: "wcl.notScanned", label: "wcl.scan", pl: plQuotes, en: [" ", " "] },
            { tag: "Disk Cleanup while a game runs", quoting: "wcl.block.game", label: "wcl.scan", pl: plQuotes, en: [" ", " "] },
            { tag: "no Steam found", quoting: "gleft.noSteamD", label: "gleft.rescan", pl: plQuotes, en: straight },
            { tag: "Steam libraries changed", quoting: "gleft.refused.changed", label: "gleft.rescan", pl: [" ", "."], en: [" ", "."] },
            { tag: "power plan confirmation", quoting: "booster.planConfirmUndo", label: "booster.powerRestore", pl: plQuotes, en: straight },
            { tag: "Windows tools link", quoting: "booster.tool.windowsTabDesc", label: "nav.windowsTools", pl: ["zakładce ", "."], en: ["the ", " tab"] },
            { tag: "PRO check time limit", quoting: "prem.rTimeout", label: "prem.na", pl: plQuotes, en: [" ", "."] },
            { tag: "PRO check finished: the page that shows its report", quoting: "notif.proDone", label: "nav.repair", pl: ["stronie ", "."], en: ["the ", " page"] },
        ]
    }

    function test_quotedLabelAgreesWithItsRow(data) {
        for (const lang of ["pl", "en"]) {
            const wrap = data[lang]
            const quoted = wrap[0] + text(data.label, lang) + wrap[1]
            verify(text(data.quoting, lang).indexOf(quoted) >= 0,
                   lang + ": " + text(data.quoting, lang) + " should hold " + quoted)
        }
    }

    // The toast shows a text sent without a type as an error when it holds one of these words:
    // only the failure notifications may hold one.
    function test_onlyFailureNotificationsReadAsErrors() {
        const errorWords = ["błąd", "blad", "error", "failed", "nie udało"]
        const expected = ["notif.error (pl)", "notif.error (en)", "notif.protectionEnableFailed (pl)",
                          "notif.restoreFail (pl)", "notif.restoreFail (en)"]
        const reading = []
        for (const row of Catalogue.rows) {
            if (!row[0].startsWith("notif."))
                continue
            for (const [lang, value] of [["pl", row[1]], ["en", row[2]]]) {
                const lower = value.toLowerCase()
                if (errorWords.some(word => lower.indexOf(word) >= 0))
                    reading.push(row[0] + " (" + lang + ")")
            }
        }
        compare(reading.sort(), expected.sort())
    }

    function test_labelsShownInCapitalsAreStoredInCapitals() {
        const keys = [
            "lbl.pending", "lbl.tasks", "lbl.boostModes", "lbl.gameProfiles", "lbl.diskSpace", "lbl.itemsToClean",
            "lbl.dangerZone", "lbl.liveMonitoring", "lbl.completed", "lbl.selected", "lbl.profiles",
            "lbl.detectedGames", "lbl.activeMode", "lbl.toReclaim", "lbl.reclaimed", "lbl.tasks2",
            "lbl.reclaimed2", "lbl.points2", "lbl.safe", "lbl.risky", "lbl.gameDetected", "lbl.off", "lbl.on",
            "lbl.active", "dash.performance", "dash.sysStatus", "dash.fullBoost", "dash.changesApplied",
            "dash.quickRun", "guard.title", "rec.totalPoints", "opt.preflight", "opt.finished", "opt.inProgress",
            "opt.failed", "opt.skipped", "adv.preflight", "adv.na", "adv.warning", "qopt.run", "qopt.allActive",
            "qopt.g.gaming", "qopt.g.desktop", "qopt.confirmActive", "clean.badgeAdmin", "clean.badgeAdminPart",
            "wcl.badgeCaution", "booster.active", "booster.armed", "booster.shieldTitle", "insights.title",
            "ramboost.btn", "kill.eco", "fpsreal.btn", "fpsreal.stop", "fpsreal.avg", "fpsreal.stutters",
            "fpsreal.refresh", "bench.btn", "gh.urgent", "gh.review", "gh.info", "startup.admin",
        ]
        const wrong = []
        for (const key of keys) {
            for (const lang of ["pl", "en"]) {
                const value = text(key, lang)
                if (value !== value.toUpperCase())
                    wrong.push(key + " (" + lang + ")")
            }
        }
        compare(wrong, [])
    }

    function test_headingsThatPagesUpperCaseAreStoredInOrdinaryCase() {
        const keys = ["rec.list", "insights.lastSession", "gb.foundGames", "set.appearance", "set.general",
                      "set.performance", "set.optPlan", "schedule.title"]
        const wrong = []
        for (const key of keys) {
            for (const lang of ["pl", "en"]) {
                const value = text(key, lang)
                if (value === value.toUpperCase())
                    wrong.push(key + " (" + lang + ")")
            }
        }
        compare(wrong, [])
        // Upper-casing keeps the Polish letters.
        compare(text("set.general", "pl").toUpperCase(), "OGÓLNE")
        compare(text("set.performance", "pl").toUpperCase(), "WYDAJNOŚĆ")
        compare(text("set.appearance", "pl").toUpperCase(), "WYGLĄD")
    }

    // Characters that an editor or a well-meaning clean-up would normalise away.
    function test_exactCharactersSurvive_data() {
        return [
            { tag: "trailing blank", key: "lbl.issues", pl: "Problemy: ", en: "Issues: " },
            { tag: "trailing blank before a count", key: "disk.uncorrected",
              pl: "Nienaprawione błędy odczytu/zapisu: ", en: "Uncorrected read/write errors: " },
            { tag: "leading blank", key: "wcl.plusUnknown", pl: " + pozycje bez znanego rozmiaru",
              en: " + items of unknown size" },
            { tag: "three full stops", key: "opt.inProgress", pl: "W TOKU...", en: "IN PROGRESS..." },
            { tag: "ellipsis character", key: "rec.protectionChecking", pl: "Sprawdzanie ochrony\u2026",
              en: "Checking protection\u2026" },
            { tag: "plain hyphen", key: "rec.none", pl: "Brak punktów - utwórz pierwszy", en: "No points - create first" },
            { tag: "single backslashes", key: "gpuPref.confirmValue",
              pl: "Zapis w HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences, wartość o nazwie %1: GpuPreference=2;",
              en: "Writes to HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences, value named %1: GpuPreference=2;" },
            { tag: "straight and typographic quotes", key: "startup.confirmTitle",
              pl: "Wyłączyć autostart \u201e%1\u201d?", en: "Turn off \"%1\" at startup?" },
            { tag: "arrow", key: "guard.reason.update", pl: "Po aktualizacji Windows %1 \u2192 %2",
              en: "After the Windows update %1 \u2192 %2" },
            { tag: "decimal comma in Polish", key: "fpsreal.low01", pl: "0,1% low", en: "0.1% low" },
        ]
    }

    function test_exactCharactersSurvive(data) {
        compare(text(data.key, "pl"), data.pl)
        compare(text(data.key, "en"), data.en)
    }
}
