import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/navigation.js" as Navigation
import "qrc:/qt/qml/Pacefire/mirror.js" as Mirror
import "qrc:/qt/qml/Pacefire/toasts.js" as Toasts
import "qrc:/qt/qml/Pacefire/refreshTrial.js" as RefreshTrial
import "qrc:/qt/qml/Pacefire/pageHelpers.js" as PageHelpers
import "qrc:/qt/qml/Pacefire/feedbackPrompt.js" as FeedbackPrompt
import "qrc:/qt/qml/Pacefire/palette.js" as Palette

// The window shell's decision rules, without a window.
TestCase {
    name: "ShellRules"

    function tr(key) {
        return "<" + key + ">"
    }

    // ---- navigation ----

    // A translucent fill in pieces of this length stays under the 96 device rows from which Qt's
    // raster engine wakes its thread pool, at every scale a screen may have.
    function test_translucentPiece() {
        for (const ratio of [0.5, 1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4]) {
            const piece = PageHelpers.translucentPiece(ratio)
            verify(piece >= 1, "a piece at " + ratio)
            // A piece starting part-way into a device row covers one more.
            verify(Math.ceil(piece * ratio) + 1 < 96, piece + " px at " + ratio)
        }
        compare(PageHelpers.translucentPiece(1), 90)
    }

    function test_returnPage_data() {
        return [
            { tag: "nothing remembered", stored: -1, expected: 0 },
            { tag: "a page", stored: 5, expected: 5 },
            { tag: "the last page", stored: 11, expected: 11 },
            { tag: "the index without a page", stored: 6, expected: 0 },
            { tag: "beyond the last page", stored: 12, expected: 0 },
            { tag: "far beyond", stored: 9999, expected: 0 },
        ]
    }

    function test_returnPage(data) {
        compare(Navigation.pageFromReturn(0, data.stored), data.expected)
    }

    function test_slotActivation() {
        // Warm-up pages follow preloadThrough; tools pages only a visit.
        verify(Navigation.slotActive(0, 3, 0))
        verify(!Navigation.slotActive(4, 0, 3))
        verify(Navigation.slotActive(4, 0, 4))
        verify(Navigation.slotActive(8, 0, 8))
        verify(!Navigation.slotActive(9, 0, 8))
        verify(Navigation.slotActive(9, 9, 0))
    }

    function test_warmupWaitsForEachPageAndStopsAfterRepair() {
        compare(Navigation.warmupStep(2, "loading"), "wait")
        compare(Navigation.warmupStep(2, "settled"), "advance")
        compare(Navigation.warmupStep(6, "none"), "advance")
        compare(Navigation.warmupStep(8, "loading"), "wait")
        compare(Navigation.warmupStep(8, "settled"), "done")
    }

    function test_pageTitleKeys() {
        compare(Navigation.titleKey(3), "title.cleaning")
        compare(Navigation.subtitleKey(11), "sub.autoClicker")
        compare(Navigation.titleKey(6), "")
        compare(Navigation.titleKey(12), "")
        compare(Navigation.navEntries.map(function (e) { return e.page }), [0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11])
    }

    // ---- state mirror ----

    function test_settingSwitches() {
        verify(Mirror.settingOn({}, "uiAnimations"))
        verify(!Mirror.settingOn({ uiAnimations: false }, "uiAnimations"))
        verify(Mirror.settingOn(undefined, "notifications"))
        verify(!Mirror.settingOn({ notifications: 0 }, "notifications"))
    }

    function test_logRow() {
        compare(Mirror.logRow({ id: "t1", name: "Tweak", status: "done", time: "10:00:00", completed: 2, total: 5 }),
                { entryId: "t1", name: "Tweak", status: "done", time: "10:00:00", completed: 2, total: 5 })
        compare(Mirror.logRow({ name: "CANCELLED", status: "cancelled", time: "t", applied: 3, skipped: 1 }),
                { entryId: "", name: "CANCELLED", status: "cancelled", time: "t", completed: 0, total: 0 })
        compare(Mirror.logRow({ action: "Act" }).name, "Act")
        compare(Mirror.logRow(null), { entryId: "", name: "", status: "", time: "", completed: 0, total: 0 })
    }

    ListModel { id: logModel }

    function entry(id, status) {
        return { id: id, name: "N" + id, status: status, time: "12:00:0" + id, completed: 1, total: 3 }
    }

    function test_logSyncAppendsAndRebuilds() {
        logModel.clear()
        Mirror.syncLog(logModel, [entry(1, "done")])
        const first = logModel.get(0)
        Mirror.syncLog(logModel, [entry(1, "done"), entry(2, "running")])
        compare(logModel.count, 2)
        verify(logModel.get(0) === first, "a growing log keeps the rows it already shows")

        // Only completed/total changed: nothing is rebuilt.
        const changedCounts = [entry(1, "done"), entry(2, "running")]
        changedCounts[1].completed = 3
        Mirror.syncLog(logModel, changedCounts)
        compare(logModel.get(1).completed, 1)

        // The last shown entry changed its status: rebuilt from the first row.
        Mirror.syncLog(logModel, [entry(1, "done"), entry(2, "done"), entry(3, "done")])
        compare(logModel.count, 3)
        verify(logModel.get(0) !== first)
        compare(logModel.get(1).status, "done")

        Mirror.syncLog(logModel, [entry(1, "done")])
        compare(logModel.count, 1)
        Mirror.syncLog(logModel, null)
        compare(logModel.count, 0)
    }

    // The title bar's status word follows the interface language, READY included.
    function test_readinessText_data() {
        return [
            { tag: "ready, Polish", lang: "pl", optimizing: false, text: "GOTOWY" },
            { tag: "ready, English", lang: "en", optimizing: false, text: "READY" },
            { tag: "optimizing, Polish", lang: "pl", optimizing: true, text: "optymalizacja" },
            { tag: "optimizing, English", lang: "en", optimizing: true, text: "optimizing" },
        ]
    }

    function test_readinessText(data) {
        compare(Mirror.readinessText(data.lang, data.optimizing), data.text)
    }

    function test_footprintText_data() {
        return [
            { tag: "figures", cpu: 0.44, mem: 141.6, text: "Pacefire: 0.4% CPU \u2022 142 MB" },
            { tag: "zero cpu", cpu: 0, mem: 10, text: "Pacefire: 0.0% CPU \u2022 10 MB" },
            { tag: "half up", cpu: 0.25, mem: 141.5, text: "Pacefire: 0.3% CPU \u2022 142 MB" },
            { tag: "no memory", cpu: 1, mem: 0, text: "Pacefire: 1.0% CPU \u2022 RAM N/A" },
            { tag: "not numbers", cpu: NaN, mem: undefined, text: "Pacefire: CPU N/A \u2022 RAM N/A" },
            { tag: "negative cpu", cpu: -1, mem: 5, text: "Pacefire: CPU N/A \u2022 5 MB" },
        ]
    }

    function test_footprintText(data) {
        compare(Mirror.footprintText(data.cpu, data.mem), data.text)
    }

    function test_doneCounts() {
        const ids = Mirror.idSet([{ id: "a" }, { id: "b" }, null, { id: "" }])
        compare(Object.keys(ids).sort(), ["a", "b"])
        const status = { a: "done", b: "error", stray: "done" }
        compare(Mirror.playbookDoneCount(status, ids, 2), 1)
        compare(Mirror.playbookDoneCount(status, {}, 0), 2, "an empty catalogue counts every key")
        compare(Mirror.doneCount({ s1: "done", s2: "working", s3: "error" }, null), 1)
        compare(Mirror.doneCount(null, null), 0)
    }

    // ---- toasts ----

    function test_admission_data() {
        return [
            { tag: "success", type: "success", enabled: true, show: true, shown: "success" },
            { tag: "missing type", type: undefined, enabled: true, show: true, shown: "success" },
            { tag: "success, notifications off", type: "success", enabled: false, show: false, shown: "success" },
            { tag: "info, notifications off", type: "info", enabled: false, show: false, shown: "info" },
            { tag: "result is an important success", type: "result", enabled: false, show: true, shown: "success" },
            { tag: "notice is important information", type: "notice", enabled: false, show: true, shown: "info" },
            { tag: "warning always", type: "warning", enabled: false, show: true, shown: "warning" },
            { tag: "unknown type passes", type: "odd", enabled: false, show: true, shown: "odd" },
            // The type the sender gave decides the look; words decide only where it gave none.
            { tag: "a success that names errors", type: "success", msg: "Fixed 3 errors", enabled: false, show: false, shown: "success" },
            { tag: "a warning that names a tweak", type: "warning", msg: "Nothing was left to put back for Disable Windows Error Reporting",
              enabled: true, show: true, shown: "warning" },
            { tag: "a result in Polish", type: "result", msg: "Przywrócono 3 ustawienia, 1 nie udało się przywrócić.", enabled: true,
              show: true, shown: "success" },
            { tag: "a notice's release notes", type: "notice", msg: "Fixed the error on start", enabled: false, show: true, shown: "info" },
            { tag: "error word, no type", type: undefined, msg: "Save failed", enabled: false, show: true, shown: "error" },
            { tag: "error word, empty type", type: "", msg: "BŁĄD zapisu", enabled: true, show: true, shown: "error" },
            { tag: "error word, unknown type", type: "odd", msg: "Nie udało się", enabled: true, show: true, shown: "error" },
        ]
    }

    function test_admission(data) {
        const gate = Toasts.admit(data.msg || "All good", data.type, undefined, data.enabled)
        compare(gate.show, data.show)
        compare(gate.type, data.shown)
    }

    function test_durations() {
        function text(n) { return new Array(n + 1).join("x") }
        compare(Toasts.duration("success", text(40)), 5000)
        compare(Toasts.duration("success", text(100)), 7000)
        compare(Toasts.duration("info", text(300)), 20000)
        compare(Toasts.duration("success", text(400)), 20000)
        compare(Toasts.duration("error", text(100)), 8000)
        compare(Toasts.duration("warning", text(150)), 10500)
        compare(Toasts.duration("success", undefined), 5000)
    }

    // A path in a toast breaks only after its separators; a name wider than a line keeps its
    // start and end. Widths here are one unit per character.
    function test_wrappablePaths_data() {
        const z = "\u200b"
        return [
            { tag: "a Windows folder", text: "The disk holding C:\\Users\\Ola\\Pacefire is full.",
              shown: "The disk holding C:\\" + z + "Users\\" + z + "Ola\\" + z + "Pacefire is full." },
            { tag: "a share and a file", text: "Kept as \\\\nas\\games\\a.json.bad.",
              shown: "Kept as \\\\" + z + "nas\\" + z + "games\\" + z + "a.json.bad." },
            { tag: "a host path", text: "in /tmp/x/state.json", shown: "in /" + z + "tmp/" + z + "x/" + z + "state.json" },
            { tag: "words with a slash are no path", text: "and/or 5 km/h", shown: "and/or 5 km/h" },
            { tag: "a name wider than a line", text: "C:\\" + new Array(31).join("ab") + "\\x",
              shown: "C:\\" + z + "ababababa\u2026babababab\\" + z + "x" },
            { tag: "no width known", lineWidth: 0, text: "C:\\" + new Array(31).join("ab"),
              shown: "C:\\" + z + new Array(31).join("ab") },
            { tag: "a drive's folder", text: "on C:\\Games now", shown: "on C:\\" + z + "Games now" },
            { tag: "a hyphen in a name holds", text: "C:\\a-b\\c-d.json", shown: "C:\\" + z + "a-\u2060b\\" + z + "c-\u2060d.json" }
        ]
    }

    function test_wrappablePaths(data) {
        const lineWidth = data.lineWidth === undefined ? 20 : data.lineWidth
        compare(Toasts.wrappablePaths(data.text, function (piece) { return piece.length }, lineWidth), data.shown)
    }

    function test_notificationCodes() {
        let shown = Toasts.notification("optimization_done", "success", "en", tr)
        compare(shown.text, "<notif.optDone>")
        shown = Toasts.notification("soft_restore_applied", "success", "en", tr)
        compare(shown.type, "result")
        shown = Toasts.notification("benchmark_done", "success", "pl", tr)
        compare(shown.text, "Benchmark ukończony")
        verify(shown.hasAction)
        shown = Toasts.notification("Optimization_done", "info", "en", tr)
        compare(shown.text, "Optimization_done")
        compare(Toasts.notification("optimization_done ", "info", "en", tr).text, "optimization_done ")
        // An empty message is an error whatever the type it came with.
        shown = Toasts.notification("", "warning", "en", tr)
        compare(shown.text, "<notif.error>")
        compare(shown.type, "error")
        verify(!Toasts.notification("cleaning_done", "success", "en", tr).hasAction)
        // A code read as a sentence is never taken for a code by accident of the prototype.
        compare(Toasts.notification("toString", "info", "en", tr).text, "toString")
    }

    // ---- refresh-rate trial ----

    function test_trialQuestion() {
        compare(RefreshTrial.question("en", { newHz: 144 }, 12), "Keep the new display refresh rate (144 Hz)? Reverting in 12 s")
        compare(RefreshTrial.question("pl", { newHz: 0 }, 1), "Zachować nowe odświeżanie ekranu? Powrót za 1 s")
        compare(RefreshTrial.question("de", undefined, 3), "Keep the new display refresh rate? Reverting in 3 s")
    }

    function test_trialOutcome_data() {
        return [
            { tag: "kept", code: "display.kept", hz: 144, text: "Kept 144 Hz.", type: "result" },
            { tag: "reverted", code: "display.reverted", hz: 60, text: "Restored 60 Hz.", type: "result" },
            { tag: "at startup", code: "display.revertedAtStartup", hz: 60, text: "The last refresh change was not confirmed — restored 60 Hz.", type: "warning" },
            { tag: "keep failed", code: "display.keepFailed", hz: 144, text: "Windows did not save 144 Hz — it lasts until you restart.", type: "error" },
            { tag: "revert failed", code: "display.revertFailed", hz: 59.94, text: "Could not restore 60 Hz. Change it in Settings → Display.", type: "error" },
            { tag: "changed outside", code: "display.changed", hz: 0, text: "The display mode changed outside Pacefire — nothing was changed.", type: "warning" },
        ]
    }

    function test_trialOutcome(data) {
        const result = RefreshTrial.outcome(data.code, data.hz, "en")
        compare(result.text, data.text)
        compare(result.type, data.type)
    }

    // ---- page helpers ----

    function test_fmtSize() {
        compare(PageHelpers.fmtSize(1024), "1.0 GB")
        compare(PageHelpers.fmtSize(1023.4), "1023 MB")
        compare(PageHelpers.fmtSize(1023.6), "1024 MB")
        compare(PageHelpers.fmtSize(1536), "1.5 GB")
    }

    // A page's content keeps the least width a page is laid out for, less what lies outside
    // its view, and follows a wider view.
    function test_pageContentWidth_data() {
        return [
            { tag: "wider view", view: 900, inset: 0, width: 900 },
            { tag: "exactly the least", view: 620, inset: 0, width: 620 },
            { tag: "a 200 % laptop's page", view: 411, inset: 0, width: 620 },
            { tag: "margins outside the view", view: 347, inset: 64, width: 556 },
            { tag: "not laid out yet", view: 0, inset: 54, width: 566 }
        ]
    }

    function test_pageContentWidth(data) {
        compare(PageHelpers.leastPageWidth, 620)
        compare(PageHelpers.pageContentWidth(data.view, data.inset), data.width)
    }

    function test_wheelScroll() {
        // One notch down animates 100 px; a second notch adds to the running target.
        let step = PageHelpers.wheelScroll(0, -120, 0, 1000, 400, false, 0)
        compare(step.target, 100)
        verify(!step.immediate)
        step = PageHelpers.wheelScroll(0, -120, 30, 1000, 400, true, 100)
        compare(step.target, 200)
        // Touchpad pixels and half notches move at once.
        step = PageHelpers.wheelScroll(-37, 0, 100, 1000, 400, false, 0)
        compare(step.target, 137)
        verify(step.immediate)
        step = PageHelpers.wheelScroll(0, 60, 100, 1000, 400, false, 0)
        compare(step.target, 50)
        verify(step.immediate)
        // Clamped at both ends; no movement passes the event on.
        compare(PageHelpers.wheelScroll(0, 120, 0, 1000, 400, false, 0).target, 0)
        compare(PageHelpers.wheelScroll(0, -120, 600, 1000, 400, false, 0).target, 600)
        compare(PageHelpers.wheelScroll(0, -120, 0, 300, 400, false, 0).target, 0)
        verify(PageHelpers.wheelScroll(0, 0, 0, 1000, 400, false, 0).pass)
    }

    function test_revealScroll_data() {
        // contentY, view height, content height, stretch top and height, margin -> contentY
        return [
            { tag: "already in view", args: [300, 400, 2000, 400, 30, 16], y: 300 },
            { tag: "above the view", args: [800, 400, 2000, 300, 30, 16], y: 284 },
            { tag: "cut at the top edge", args: [300, 400, 2000, 290, 30, 16], y: 274 },
            { tag: "below the view", args: [0, 400, 2000, 900, 30, 16], y: 546 },
            { tag: "cut at the bottom edge", args: [0, 400, 2000, 380, 30, 16], y: 26 },
            { tag: "taller than the view", args: [0, 400, 2000, 900, 600, 16], y: 884 },
            { tag: "near the top", args: [500, 400, 2000, 5, 30, 16], y: 0 },
            { tag: "near the end", args: [0, 400, 1000, 980, 30, 16], y: 600 },
            { tag: "content shorter than the view", args: [0, 400, 300, 200, 30, 16], y: 0 }
        ]
    }

    function test_revealScroll(data) {
        compare(PageHelpers.revealScroll.apply(null, data.args), data.y)
    }

    function test_cleanCatalogue() {
        const rows = PageHelpers.cleanRows
        compare(rows.length, 53)
        const checked = []
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].checked)
                checked.push(i + 1)
        }
        compare(checked, [1, 2, 3, 5, 11, 17, 35, 36, 46, 52])
        compare(rows[0].descKey, "cl.d1")
        compare(rows[5].descKey, "cl.windowsTempD")
        compare(rows[23].browserWarn, true)
        compare(rows[52].browserWarn, true)
        verify(rows[0].browserWarn === undefined)
        compare(rows[44].name, "Folder Pobrane")
        verify(rows[44].danger)
    }

    // ---- feedback prompt and confetti ----

    function test_dialogScans() {
        verify(!FeedbackPrompt.popupLayerHit([{ visible: true, objectName: "ToolTip" }, { visible: false }]))
        verify(FeedbackPrompt.popupLayerHit([{ visible: true, objectName: "" }]))
        verify(!FeedbackPrompt.pageOverlayHit([{ visible: true, z: 99 }]))
        verify(FeedbackPrompt.pageOverlayHit([{ visible: true, z: 100 }]))
        verify(!FeedbackPrompt.windowPopupHit([{ visible: true, z: 8999 }, { visible: true, z: 9001 }, { visible: false, z: 9000 }]))
        verify(FeedbackPrompt.windowPopupHit([{ visible: true, z: 9000 }]))
    }

    function test_quickRunCelebration() {
        verify(FeedbackPrompt.quickRunCelebrates({ applied: 3, reason: "done" }))
        verify(FeedbackPrompt.quickRunCelebrates({ applied: 1, reason: "partial" }))
        verify(!FeedbackPrompt.quickRunCelebrates({ applied: 0, reason: "done" }))
        verify(!FeedbackPrompt.quickRunCelebrates({ reason: "done" }))
        verify(!FeedbackPrompt.quickRunCelebrates({ applied: 2, reason: "cancelled" }))
        verify(!FeedbackPrompt.quickRunCelebrates(undefined))
    }

    function test_themeSelection() {
        verify(Palette.isDarkTheme("dark"))
        verify(!Palette.isDarkTheme("Dark"))
        verify(!Palette.isDarkTheme(""))
        compare(String(Palette.colour("bgBase", true)), "#03050a")
        compare(String(Palette.colour("bgBase", false)), "#f4f7fb")
        let following = 0
        for (const name in Palette.colours) {
            if (Palette.colours[name][0] !== Palette.colours[name][1])
                ++following
        }
        compare(following, 22)
    }

    // A text or glyph in an accent: the accent on the dark theme, its deeper text shade on the
    // light one (alpha kept); any other colour as it is.
    function test_textTone_data() {
        return [
            { tag: "green, light", c: "#20bd75", dark: false, shade: "#15794b", alpha: 1 },
            { tag: "cyan, light", c: "#149fbd", dark: false, shade: "#0e6e84", alpha: 1 },
            { tag: "danger, light", c: "#ff5c6a", dark: false, shade: "#c42434", alpha: 1 },
            { tag: "warning, light", c: "#ffb020", dark: false, shade: "#8a5d00", alpha: 1 },
            { tag: "gold, light", c: "#ffd966", dark: false, shade: "#8a5d00", alpha: 1 },
            { tag: "translucent green, light", c: Qt.rgba(0x20 / 255, 0xbd / 255, 0x75 / 255, 0.5), dark: false, shade: "#15794b", alpha: 0.5 },
            { tag: "danger, dark", c: "#ff5c6a", dark: true, shade: "#ff5c6a", alpha: 1 },
            { tag: "dark green on the light theme", c: "#39e991", dark: false, shade: "#39e991", alpha: 1 },
            { tag: "ink, light", c: "#06140d", dark: false, shade: "#06140d", alpha: 1 },
            { tag: "text, light", c: "#172033", dark: false, shade: "#172033", alpha: 1 }
        ]
    }

    function test_textTone(data) {
        const tone = Qt.tint(Palette.textTone(data.c, data.dark), "transparent")
        compare(Qt.rgba(tone.r, tone.g, tone.b, 1).toString(), data.shade)
        fuzzyCompare(tone.a, data.alpha, 0.01)
    }

    // Each text shade stands out of the pale cards and its own accent's tint on them, in the light
    // theme, by the 3:1 a control's label needs.
    function test_textShadesReadOnTheirTints() {
        function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        function luminance(c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b) }
        function over(c, alpha, ground) {
            return Qt.rgba(c.r * alpha + ground.r * (1 - alpha), c.g * alpha + ground.g * (1 - alpha), c.b * alpha + ground.b * (1 - alpha), 1)
        }
        for (const [name, text] of Palette.textShades) {
            const accent = Qt.tint(Palette.colour(name, false), "transparent")
            const shade = Qt.tint(Palette.colour(text, false), "transparent")
            for (const groundName of ["bgCard", "bgCardAlt", "bgCardHover", "bgElevated"]) {
                for (const alpha of [0, 0.12, 0.22]) {
                    const ground = over(accent, alpha, Qt.tint(Palette.colour(groundName, false), "transparent"))
                    const a = luminance(shade) + 0.05
                    const b = luminance(ground) + 0.05
                    verify(Math.max(a, b) / Math.min(a, b) >= 3, name + " on " + groundName + " at " + alpha)
                }
            }
        }
    }
}
