import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/pages/booster.js" as Rules

// The game booster page's rules without a window: GPU preference states and what a click on
// them does, the session and insight texts with missing or -1 fields, play time on the page's
// clock, mode names, the shield's lines, RAM boost and kill-list texts, frame-rate figures and
// overlay states, the benchmark texts and the profile chips. Texts come from the real catalogue.
TestCase {
    name: "BoosterRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    function test_gpuState_data() {
        const states = { "C:\\G\\a.exe": "ours", "C:\\G\\b.exe": "windows" }
        return [
            { tag: "known path", states: states, path: "C:\\G\\a.exe", state: "ours" },
            { tag: "exact path only", states: states, path: "c:\\g\\a.exe", state: "" },
            { tag: "unknown path", states: states, path: "C:\\G\\c.exe", state: "" },
            { tag: "empty path", states: { "": "off" }, path: "", state: "" },
            { tag: "no map", states: undefined, path: "C:\\G\\a.exe", state: "" },
            { tag: "non-text state", states: { "x": 3 }, path: "x", state: "" }
        ]
    }

    function test_gpuState(data) {
        compare(Rules.gpuState(data.states, data.path), data.state)
    }

    function test_gpuBehaviour_data() {
        return [
            { tag: "off", state: "off", action: "confirm", tip: "Use the high-performance GPU for this game", tint: "textMuted", badge: "white", green: false },
            { tag: "other", state: "other", action: "confirm", tip: "Windows has another GPU setting for this game. Click to use high performance.", tint: "textMuted", badge: "white", green: false },
            { tag: "ours", state: "ours", action: "undo", tip: "High-performance GPU: set by Pacefire. Click to undo.", tint: "neonGreen", badge: "neonGreen", green: true },
            { tag: "changed", state: "changed", action: "undo", tip: "The setting was changed outside Pacefire. Click to make Pacefire forget it; the value stays as it is.", tint: "warning", badge: "warning", green: false },
            { tag: "windows", state: "windows", action: "none", tip: "High-performance GPU: set in Windows.", tint: "neonGreen", badge: "neonGreen", green: true },
            { tag: "no state", state: "", action: "none", tip: "Use the high-performance GPU for this game", tint: "textMuted", badge: "textMuted", green: false }
        ]
    }

    function test_gpuBehaviour(data) {
        compare(Rules.gpuAction(data.state), data.action)
        compare(en(Rules.gpuTipKey(data.state)), data.tip)
        compare(Rules.gpuTintName(data.state), data.tint)
        compare(Rules.gpuBadgeTintName(data.state), data.badge)
        compare(Rules.gpuBorderGreen(data.state), data.green)
    }

    function test_gpuConfirm() {
        compare(Rules.gpuConfirmTitle(en, "<b>Doom</b> $1 %2"), "Use the high-performance GPU for <b>Doom</b> $1 %2?")
        const bullets = Rules.gpuConfirmBullets(en, "C:\\G\\a&amp;.exe", ["A", "B"])
        compare(bullets.length, 4)
        compare(bullets[1], "Writes to HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences, value named C:\\G\\a&amp;.exe: GpuPreference=2;")
        compare(bullets[2], "GPUs found: A, B. Windows decides which one counts as \"high performance\".")
        compare(Rules.gpuConfirmBullets(en, "x", undefined)[2], "GPUs found: . Windows decides which one counts as \"high performance\".")
        compare(Rules.gpuListLabel(en, { exePath: "C:\\x.exe", state: "changed" }), "C:\\x.exe (changed outside Pacefire)")
        compare(Rules.gpuListLabel(en, { exePath: "C:\\x.exe", state: "ours" }), "C:\\x.exe")
        compare(Rules.planBulletKeys.map(en).length, 5)
        for (const key of Rules.planBulletKeys)
            verify(en(key) !== key && pl(key) !== key, key)
    }

    function test_insightValue_data() {
        return [
            { tag: "zero", value: 0, unit: "%", text: "0%" },
            { tag: "whole", value: 45, unit: "%", text: "45%" },
            { tag: "decimal", value: 45.5, unit: "%", text: "45.5%" },
            { tag: "degrees", value: 67, unit: "°C", text: "67°C" },
            { tag: "not measured", value: -1, unit: "%", text: "N/A" },
            { tag: "missing", value: undefined, unit: "%", text: "N/A" },
            { tag: "NaN", value: NaN, unit: "%", text: "N/A" },
            { tag: "text", value: "45", unit: "%", text: "N/A" }
        ]
    }

    function test_insightValue(data) {
        compare(Rules.insightValue(en, data.value, data.unit), data.text)
    }

    function test_insightTexts() {
        compare(Rules.insightPair(en, { cpuAvg: 45, cpuPeak: 98 }, "cpu", "%"), "avg 45% \u2022 peak 98%")
        compare(Rules.insightPair(en, { gpuAvg: -1 }, "gpu", "%"), "avg N/A \u2022 peak N/A")
        compare(Rules.insightPair(en, undefined, "temp", "°C"), "avg N/A \u2022 peak N/A")
        compare(Rules.insightShare(en, 12), "12% of samples")
        compare(Rules.insightShare(en, 0), "0% of samples")
        compare(Rules.insightShare(en, -1), "N/A")
        compare(Rules.insightBackground(en, {}), "Background apps: not measured")
        compare(Rules.insightBackground(en, { background: [{ exe: "chrome", cpu: 4.5 }, { exe: "<i>x</i>", cpu: -1 }] }),
                "Top background CPU users (average): chrome 4.5%, <i>x</i> N/A%")
    }

    function test_insightDuration_data() {
        return [
            { tag: "minutes and seconds", s: 725, text: "12 min 5 s" },
            { tag: "under a minute", s: 59, text: "0 min 59 s" },
            { tag: "a minute", s: 60, text: "1 min 0 s" },
            { tag: "an hour", s: 3600, text: "60 min 0 s" },
            { tag: "not measured", s: -1, text: "N/A" },
            { tag: "missing", s: undefined, text: "N/A" }
        ]
    }

    function test_insightDuration(data) {
        compare(Rules.insightDuration(en, data.s), data.text)
    }

    function test_insightHeading() {
        const started = new Date(2026, 0, 5, 9, 7).getTime()
        compare(Rules.insightHeading(en, { game: "CS2", startedMs: started, seconds: 75 }), "CS2 \u2022 2026-01-05 09:07 \u2022 1 min 15 s")
        compare(Rules.insightHeading(en, { game: "CS2", startedMs: 0, seconds: 75 }), "CS2 \u2022 1 min 15 s")
        compare(Rules.insightHeading(en, { game: "CS2" }), "CS2 \u2022 N/A")
        compare(Rules.insightHeading(en, {}), " \u2022 N/A")
    }

    function test_insightHint_data() {
        return [
            { tag: "thermal", entry: { thermalPercent: 12 }, code: "thermalThrottle", text: "The driver reported thermal slowdown in 12% of samples. Cooling and airflow are worth a look." },
            { tag: "power", entry: { powerPercent: 40 }, code: "powerLimit", text: "The driver reported a power limit in 40% of samples. This is common at full load on many cards and is not a fault by itself." },
            { tag: "power missing", entry: {}, code: "powerLimit", text: "The driver reported a power limit in N/A% of samples. This is common at full load on many cards and is not a fault by itself." },
            { tag: "hog", entry: { background: [{ exe: "chrome", cpu: 9 }, { exe: "x", cpu: 1 }] }, code: "backgroundHog", text: "A background app used a noticeable share of the CPU: chrome." },
            { tag: "hog without list", entry: {}, code: "backgroundHog", text: "A background app used a noticeable share of the CPU: ." },
            { tag: "plain code", entry: {}, code: "noData", text: "Too few measurements for hints: the session was short or the game was rarely on screen." },
            { tag: "unknown code", entry: {}, code: "mystery", text: "insights.hint.mystery" }
        ]
    }

    function test_insightHint(data) {
        compare(Rules.insightHint(en, data.entry, data.code), data.text)
    }

    function test_sessionSeconds_data() {
        return [
            { tag: "running", report: { active: true, startedMs: 1000000, seconds: 3 }, now: 1125500, s: 125 },
            { tag: "start after the clock", report: { active: true, startedMs: 2000000, seconds: 3 }, now: 1000000, s: 0 },
            { tag: "running without start", report: { active: true, startedMs: 0, seconds: 42 }, now: 1000000, s: 42 },
            { tag: "ended", report: { active: false, startedMs: 1000000, seconds: 61 }, now: 9000000, s: 61 },
            { tag: "empty report", report: {}, now: 1000000, s: 0 },
            { tag: "no report", report: undefined, now: 1000000, s: 0 },
            { tag: "not measured", report: { active: false, seconds: -1 }, now: 1000000, s: 0 }
        ]
    }

    function test_sessionSeconds(data) {
        compare(Rules.sessionSeconds(data.report, data.now), data.s)
    }

    function test_sessionLine_data() {
        const zeros = "Last session: CS2 \u2022 1 min 0 s \u2022 Peak lowered: 0 \u2022 Peak in efficiency mode: 0 \u2022 Low memory priority: 0"
        return [
            { tag: "no session", report: {}, s: 0, line: en("booster.noSession") },
            { tag: "running", report: { game: "CS2", active: true, peakBackground: 7, peakEco: 3, memShield: 5 }, s: 725,
              line: "Current: CS2 \u2022 12 min 5 s \u2022 Peak lowered: 7 \u2022 Peak in efficiency mode: 3 \u2022 Low memory priority: 5" },
            { tag: "missing counts", report: { game: "CS2", active: false }, s: 60, line: zeros },
            { tag: "-1 counts", report: { game: "CS2", peakBackground: -1, peakEco: -1, memShield: -1 }, s: 60, line: zeros },
            { tag: "not numbers", report: { game: "CS2", peakBackground: "7", peakEco: null, memShield: NaN }, s: 60, line: zeros },
            { tag: "not finite", report: { game: "CS2", peakBackground: Infinity, peakEco: {}, memShield: [] }, s: 60, line: zeros }
        ]
    }

    function test_sessionLine(data) {
        compare(Rules.sessionLine(en, data.report, data.s), data.line)
    }

    function test_modes_data() {
        return [
            { tag: "fps", mode: "fps", label: "FPS Mode", short: "FPS" },
            { tag: "competitive", mode: "competitive", label: "Competitive Mode", short: "COMP" },
            { tag: "streaming", mode: "streaming", label: "Streaming Mode", short: "STREAM" },
            { tag: "smooth", mode: "smooth", label: "Smooth Mode", short: "SMOOTH" },
            { tag: "light", mode: "light", label: "Light", short: "LIGHT" },
            { tag: "aggressive", mode: "aggressive", label: "Hardcore", short: "AGGR" },
            { tag: "balanced", mode: "balanced", label: "Balanced", short: "BAL" },
            { tag: "empty", mode: "", label: "Balanced", short: "-" },
            { tag: "unknown", mode: "FPS", label: "Balanced", short: "-" }
        ]
    }

    function test_modes(data) {
        compare(en(Rules.modeLabelKey(data.mode)), data.label)
        compare(Rules.modeShort(data.mode), data.short)
    }

    function test_cardEntry() {
        compare(Rules.cardEntry(0.24, 3), 0)
        fuzzyCompare(Rules.cardEntry(0.5, 3), 0.78, 0.0001)
        compare(Rules.cardEntry(0.6, 3), 1)
        compare(Rules.cardEntry(1, 0), 1)
    }

    // Four cards down to 130 px each, then two, then one.
    function test_modeColumns_data() {
        return [
            { tag: "designed width", width: 722, columns: 4 },
            { tag: "four of exactly the least", width: 4 * 130 + 36, columns: 4 },
            { tag: "a pixel short of four", width: 4 * 130 + 35, columns: 2 },
            { tag: "two of exactly the least", width: 2 * 130 + 12, columns: 2 },
            { tag: "a pixel short of two", width: 2 * 130 + 11, columns: 1 },
            { tag: "not laid out yet", width: 0, columns: 1 }
        ]
    }

    function test_modeColumns(data) {
        compare(Rules.modeColumns(data.width, 12, 130), data.columns)
    }

    function test_shield() {
        compare(Rules.shieldBadge(en, "boosting"), "ACTIVE")
        compare(Rules.shieldBadge(en, "armed"), "WAITING")
        compare(Rules.shieldBadge(en, "off"), "OFF")
        compare(Rules.shieldBadge(pl, "off"), "WYŁ")
        compare(Rules.shieldBadge(pl, "unknown"), "WYŁ")
        compare(Rules.shieldStateLine(en, "boosting", true, false, true), "Game priority: unchanged \u2022 Game HighQoS: Windows does not throttle the game")
        compare(Rules.shieldStateLine(en, "armed", true, false, false), en("booster.waiting"))
        compare(Rules.shieldStateLine(en, "off", false, true, true), en("booster.enable"))
        compare(Rules.shieldCounts(en, 0, 0, 0), "Helpers in efficiency mode: 0 \u2022 Low memory priority: 0 \u2022 Lower CPU priority: 0")
        compare(Rules.shieldNote("noEco"), { key: "booster.noEco", warn: true })
        compare(Rules.shieldNote("ok"), { key: "booster.ecoToggleD", warn: false })
        compare(en("booster.powerActivate"), "Activate Pacefire plan")
        compare(pl("booster.powerActivate"), "Włącz plan Pacefire")
    }

    function test_ram_data() {
        return [
            { tag: "running", boosting: true, status: "running", freed: 0, gain: 0, line: "Trimming working sets..." },
            { tag: "gain", boosting: false, status: "done", freed: 611.6, gain: 512.4, line: "Moved 612 MB out of working sets • available memory +512 MB (Windows reloads pages on demand)" },
            { tag: "loss", boosting: false, status: "done", freed: 10, gain: -37.6, line: "Moved 10 MB out of working sets • available memory \u221238 MB (Windows reloads pages on demand)" },
            { tag: "no change", boosting: false, status: "done", freed: 0, gain: 0, line: "Moved 0 MB out of working sets • available memory +0 MB (Windows reloads pages on demand)" },
            { tag: "never ran", boosting: false, status: "", freed: 0, gain: 0, line: en("ramboost.desc") }
        ]
    }

    function test_ram(data) {
        compare(Rules.ramStatusLine(en, data.boosting, data.status, data.freed, data.gain), data.line)
    }

    function test_ramPill() {
        compare(Rules.ramPill(0.8), { text: "80%", danger: false })
        compare(Rules.ramPill(0.81), { text: "81%", danger: true })
        compare(Rules.ramPill(0.57), { text: "57%", danger: false })
        compare(Rules.ramPill(undefined), { text: "0%", danger: false })
    }

    function test_killRows() {
        const rows = [{ name: "dropbox" }, { name: "chrome" }, { name: "onedrive" }]
        compare(Rules.killRows(rows, "  DROP ").map(function (r) { return r.name }), ["dropbox"])
        compare(Rules.killRows(rows, "").length, 3)
        compare(Rules.killRows(rows, "zzz").length, 0)
        compare(Rules.killRows(undefined, "x").length, 0)
        compare(Rules.killMemory(en, { running: true, ramMb: 120.6 }), "121 MB")
        compare(Rules.killMemory(en, { running: false, ramMb: 0 }), "not running")
    }

    function test_fpsText_data() {
        return [
            { tag: "zero", v: 0, text: "\u2014" },
            { tag: "negative", v: -3, text: "\u2014" },
            { tag: "half up", v: 59.5, text: "60" },
            { tag: "down", v: 143.4, text: "143" },
            { tag: "missing", v: undefined, text: "\u2014" }
        ]
    }

    function test_fpsText(data) {
        compare(Rules.fpsText(data.v), data.text)
    }

    function test_fpsFigures() {
        const figures = Rules.fpsFigures(59.6, 0, 55, false, 0, 143.9)
        compare(figures.map(function (f) { return f.value }), ["60", "\u2014", "\u2014", "0", "144 Hz"])
        compare(figures.map(function (f) { return f.key }), ["fpsreal.avg", "fpsreal.low1", "fpsreal.low01", "fpsreal.stutters", "fpsreal.refresh"])
        compare(Rules.fpsFigures(60, 50, 40.4, true, 3, 0)[2].value, "40")
        compare(Rules.fpsFigures(60, 50, 40.4, true, 3, 0)[4].value, "\u2014")
        compare(Rules.fpsSummary(en, 1234, 58.4, 61.5), "1234 frames • live min 58 / max 62 FPS")
        compare(Rules.fpsPill(true, false, false, 10, 143.6), "144 FPS")
        compare(Rules.fpsPill(true, false, false, 0, 143.6), "\u2014")
        compare(Rules.fpsPill(true, false, true, 10, 143.6), "\u2014")
        compare(Rules.fpsPill(false, false, false, 10, 143.6), "\u2014")
    }

    function test_fpsDescription_data() {
        return [
            { tag: "unsupported", u: true, m: false, p: false, key: "fpsreal.unsupported", warn: true },
            { tag: "idle", u: false, m: false, p: true, key: "fpsreal.desc", warn: false },
            { tag: "paused", u: false, m: true, p: true, key: "fpsreal.paused", warn: true },
            { tag: "running", u: false, m: true, p: false, key: "fpsreal.running", warn: false }
        ]
    }

    function test_fpsDescription(data) {
        compare(Rules.fpsDescription(data.u, data.m, data.p), { key: data.key, warn: data.warn })
    }

    function test_overlay_data() {
        return [
            { tag: "off", m: false, v: true, l: true, key: "overlay.state.off", green: false, toggle: "overlay.hide", active: false },
            { tag: "hidden", m: true, v: false, l: true, key: "overlay.state.hidden", green: false, toggle: "overlay.show", active: true },
            { tag: "locked", m: true, v: true, l: true, key: "overlay.state.locked", green: true, toggle: "overlay.hide", active: true },
            { tag: "unlocked", m: true, v: true, l: false, key: "overlay.state.unlocked", green: false, toggle: "overlay.hide", active: true }
        ]
    }

    function test_overlay(data) {
        compare(Rules.overlayState(data.m, data.v, data.l), { key: data.key, green: data.green })
        const chips = Rules.overlayChips(data.m, data.v, data.l)
        compare(chips.map(function (c) { return c.key }), ["toggle", "lock", "reset"])
        compare(chips[0].label, data.toggle)
        compare(chips[0].active, data.active)
        compare(chips[1].selected, data.l)
        compare(chips[1].label, data.l ? "overlay.unpin" : "overlay.pin")
    }

    function test_opacity() {
        verify(Rules.opacitySelected(0.97, 1))
        verify(Rules.opacitySelected(0, 1))
        verify(Rules.opacitySelected(undefined, 1))
        verify(!Rules.opacitySelected(0.3, 0.6))
        verify(Rules.opacitySelected(0.82, 0.8))
        compare(Rules.overlayHint(en, false), en("overlay.hint"))
        compare(Rules.overlayHint(en, true), en("overlay.hint") + " " + en("overlay.hotkey"))
    }

    function test_benchmark() {
        compare(Rules.benchDescription(en, true, ""), "WinSAT is testing the system…")
        compare(Rules.benchDescription(en, true, "Running: Direct3D"), "WinSAT: Running: Direct3D")
        compare(Rules.benchDescription(en, false, "x"), en("bench.desc"))
        verify(!Rules.benchResultShown(false, {}))
        verify(!Rules.benchResultShown(true, { done: true }))
        verify(Rules.benchResultShown(false, { done: true }))
        const chips = Rules.scoreChips(en, { done: true, ok: true, systemScore: 5.94, cpuScore: 9, memoryScore: 7.25, diskScore: 8.1 })
        compare(chips.map(function (c) { return c.text }), ["Overall 5.9", "CPU 9.0", "Memory 7.3", "Disk 8.1"])
        compare(Rules.scoreChips(en, undefined).length, 0)
        // The header says the cause the user was told; scores off the scale are named.
        compare(Rules.benchHeaderKey({ done: true, ok: true }), "bench.done")
        compare(Rules.benchHeaderKey({ done: true }), "bench.failed")
        compare(Rules.benchHeaderKey({ done: true, ok: false, failure: "run" }), "bench.failed")
        compare(Rules.benchHeaderKey({ done: true, ok: false, failure: "reportTooLarge" }), "bench.failedTooLarge")
        compare(Rules.benchHeaderKey({ done: true, ok: false, failure: "scoresOutsideScale" }), "bench.failedOutsideScale")
        compare(Rules.outsideScaleText(en, { outsideScale: ["memoryScore", "cpuScore"] }),
                "Outside the WinSAT scale 1.0–9.9, so unreadable and not shown: CPU, Memory")
        compare(Rules.outsideScaleText(en, { outsideScale: [] }), "")
        compare(Rules.outsideScaleText(en, { done: true }), "")
    }

    function test_profiles() {
        compare(Rules.profileChips("en").map(function (c) { return c.label }), ["FPS", "COMP", "STREAM", "SMOOTH"])
        compare(Rules.profileChips("pl")[3].label, "PŁYNNY")
        compare(Rules.profilePill("smooth"), "SMOOTH")
        compare(Rules.profilePill("balanced"), "BALANCED")
        compare(Rules.profilePill(undefined), "FPS")
        compare(Rules.iconSource(""), "")
        compare(Rules.iconSource(undefined), "")
        compare(Rules.iconSource("C:\\Games\\A B\\a.exe"), "image://exeicon/C%3A%5CGames%5CA%20B%5Ca.exe")
        verify(Rules.tileAddsProfile("Doom", [{ name: "CS2" }]))
        verify(!Rules.tileAddsProfile("CS2", [{ name: "CS2" }]))
        verify(Rules.tileAddsProfile("cs2", [{ name: "CS2" }]))
        verify(!Rules.tileAddsProfile("", []))
        verify(Rules.tileAddsProfile("Doom", undefined))
        compare(Rules.historyToggleLabel(en, false, 2), "Show history (1)")
        compare(Rules.historyToggleLabel(en, true, 2), "Hide history")
    }
}
