import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/components/iconTable.js" as IconTable
import "qrc:/qt/qml/Pacefire/components/systemStatus.js" as SystemStatus
import "qrc:/qt/qml/Pacefire/components/fpsOverlay.js" as FpsOverlay
import "qrc:/qt/qml/Pacefire/components/systemInfo.js" as SystemInfo
import "qrc:/qt/qml/Pacefire/components/confetti.js" as Confetti
import "qrc:/qt/qml/Pacefire/components/statTile.js" as StatTile
import "qrc:/qt/qml/Pacefire/components/sidebar.js" as SidebarRules
import "qrc:/qt/qml/Pacefire/components/ambient.js" as Ambient
import "qrc:/qt/qml/Pacefire/components/values.js" as Values
import "qrc:/qt/qml/Pacefire/components/glow.js" as Glow
import "qrc:/qt/qml/Pacefire/components/cardRules.js" as CardRules
import "qrc:/qt/qml/Pacefire/components"

// The shared components' decision rules, without a window: the icon table, the status checks of
// the sidebar and the header, the frame-rate window's texts, the system information card's rows,
// masking and copies, the confetti's draws, the sidebar's badge, the looping decorations' curves,
// the pieces a drifting glow and a card's faint rules are drawn in and the tick a card of a long list shows. Texts come from the real
// catalogue, so the keys are checked too.
TestCase {
    id: testCase
    name: "ComponentRules"

    Component {
        id: shownTickComponent
        ShownTick {}
    }

    // A card's tick follows the row's only near the view: far away the look stays, coming near it
    // takes the row's at once, and only a change near the view fades.
    function test_shownTickFollowsOnlyNearTheView() {
        const tick = createTemporaryObject(shownTickComponent, testCase, { near: true, checked: true })
        verify(tick.shown, "made near the view: the row's tick")
        verify(tick.fades)
        const fadesAtChange = []
        tick.shownChanged.connect(function () { fadesAtChange.push(tick.fades) })
        tick.near = false
        tick.checked = false
        verify(tick.shown, "far from the view the look stays")
        tick.near = true
        compare(tick.shown, false, "coming near: the row's tick")
        tick.checked = true
        verify(tick.shown)
        compare(fadesAtChange, [false, true], "only the change near the view fades")
        const far = createTemporaryObject(shownTickComponent, testCase, { near: false, checked: true })
        verify(far.shown, "made far from the view: the row's tick all the same")
        verify(far.fades)
    }

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    // A calm machine, with the given values changed.
    function stats(changes) {
        const s = SystemStatus.stats(0.2, 16, 8, false, 0, false, 0)
        for (const name in changes)
            s[name] = changes[name]
        return s
    }

    // ---- icon table ----

    // The curves the looping decorations step through: the page pulse (2000 ms each way, in-out
    // sine), the status dots' blink (1 to 0.4 and back, 800 ms each way) and the sidebar's ripple
    // (1100 ms, out-quad), at their turning points, between them and after whole loops.
    function test_ambientCurves_data() {
        return [
            { tag: "breath at its start", value: Ambient.breath(0, 2000), expected: 0 },
            { tag: "breath half way up", value: Ambient.breath(1000, 2000), expected: 0.5 },
            { tag: "breath eased near its start", value: Ambient.breath(400, 2000), expected: (1 - Math.cos(Math.PI * 0.2)) / 2 },
            { tag: "breath at its top", value: Ambient.breath(2000, 2000), expected: 1 },
            { tag: "breath on the way down", value: Ambient.breath(3600, 2000), expected: (1 - Math.cos(Math.PI * 0.2)) / 2 },
            { tag: "breath after three loops", value: Ambient.breath(3 * 4000 + 1000, 2000), expected: 0.5 },
            { tag: "breath before its start", value: Ambient.breath(-50, 2000), expected: 0 },
            { tag: "blink at its start", value: Ambient.blink(0, 800, 1, 0.4), expected: 1 },
            { tag: "blink at its low", value: Ambient.blink(800, 800, 1, 0.4), expected: 0.4 },
            { tag: "blink on the way back", value: Ambient.blink(1200, 800, 1, 0.4), expected: 0.7 },
            { tag: "ripple at its start", value: Ambient.ripple(0, 1100), expected: 0 },
            { tag: "ripple half way", value: Ambient.ripple(550, 1100), expected: 0.75 },
            { tag: "ripple starts again", value: Ambient.ripple(1100 + 550, 1100), expected: 0.75 },
            { tag: "sweep a fifth of the way", value: Ambient.sweep(500, 2500), expected: 0.2 },
            { tag: "sweep starts again", value: Ambient.sweep(2500 + 1250, 2500), expected: 0.5 },
            { tag: "no duration", value: Ambient.breath(500, 0), expected: 0 },
        ]
    }

    function test_ambientCurves(data) {
        verify(Math.abs(data.value - data.expected) < 1e-9, data.value + " against " + data.expected)
    }

    function test_glyph_data() {
        return [
            { tag: "grid", kind: "grid", glyph: "dashboard" },
            { tag: "shared glyph", kind: "chip", glyph: "memory" },
            { tag: "glyph of another name", kind: "ram", glyph: "developer_board" },
            { tag: "discord", kind: "discord", glyph: "smartphone" },
            { tag: "last row", kind: "mouse", glyph: "mouse" },
            { tag: "other letter case", kind: "Grid", glyph: "help" },
            { tag: "empty", kind: "", glyph: "help" },
            { tag: "unknown word", kind: "rocketship", glyph: "help" },
            { tag: "not a string", kind: 42, glyph: "help" },
            { tag: "undefined", kind: undefined, glyph: "help" },
            { tag: "inherited name", kind: "toString", glyph: "help" },
            { tag: "prototype", kind: "__proto__", glyph: "help" },
        ]
    }

    function test_glyph(data) {
        compare(IconTable.glyph(data.kind), data.glyph)
    }

    // The fifty kinds of the interface, and the crossed-out eye that stands in for the network
    // row's hide glyph where no font draws it.
    function test_iconTableHasFiftyOneKinds() {
        compare(Object.keys(IconTable.ligatures).length, 51)
        compare(IconTable.glyph("eyeOff"), "visibility_off")
    }

    // ---- sidebar status card and popup ----

    function test_statusChecks_data() {
        return [
            { tag: "calm", changes: {}, issues: 0, rows: [true, true, true, true] },
            { tag: "cpu at the limit", changes: { cpuUsage: 0.8 }, issues: 1, rows: [false, true, true, true],
              text: [0, "High CPU usage (80%)"] },
            { tag: "cpu just below", changes: { cpuUsage: 0.79 }, issues: 0, rows: [true, true, true, true],
              text: [0, "CPU normal (79%)"] },
            { tag: "exactly 2 GB free", changes: { ramTotalGb: 16, ramUsedGb: 14 }, issues: 0,
              rows: [true, true, true, true], text: [1, "RAM normal (2.0 GB free)"] },
            // Figures not measured are never an issue; their rows say so.
            { tag: "no memory figures", changes: { ramTotalGb: 0, ramUsedGb: 0 }, issues: 0,
              rows: [true, true, true, true], text: [1, "RAM: no data"] },
            { tag: "cpu not sampled yet", changes: { cpuSampleValid: false, cpuUsage: 0.95 }, issues: 0,
              rows: [true, true, true, true], text: [0, "CPU: no data"] },
            { tag: "cpu sampled", changes: { cpuSampleValid: true, cpuUsage: 0.95 }, issues: 1,
              rows: [false, true, true, true], text: [0, "High CPU usage (95%)"] },
            { tag: "nothing measured", changes: { cpuSampleValid: false, cpuUsage: 0, ramTotalGb: 0, ramUsedGb: 0,
              gpuTempAvailable: false, latencyAvailable: false }, issues: 0, rows: [true, true, true, true],
              text: [0, "CPU: no data"] },
            { tag: "gpu at 80", changes: { gpuTempAvailable: true, gpuTemp: 80 }, issues: 0,
              rows: [true, true, true, true], text: [2, "GPU normal (80°C)"] },
            { tag: "gpu at 80.4", changes: { gpuTempAvailable: true, gpuTemp: 80.4 }, issues: 1,
              rows: [true, true, false, true], text: [2, "High GPU temperature (80°C)"] },
            { tag: "gpu not measured", changes: { gpuTempAvailable: false, gpuTemp: 95 }, issues: 0,
              rows: [true, true, true, true], text: [2, "GPU not available"] },
            { tag: "latency 100", changes: { latencyAvailable: true, networkLatency: 100 }, issues: 0,
              rows: [true, true, true, true], text: [3, "Network normal (100 ms)"] },
            { tag: "latency 100.4", changes: { latencyAvailable: true, networkLatency: 100.4 }, issues: 1,
              rows: [true, true, true, false], text: [3, "High network latency (100 ms)"] },
            { tag: "latency not measured", changes: { latencyAvailable: false, networkLatency: 500 }, issues: 0,
              rows: [true, true, true, true], text: [3, "Ping: no data"] },
            { tag: "missing values", changes: { cpuUsage: undefined, ramTotalGb: undefined, ramUsedGb: NaN },
              issues: 0, rows: [true, true, true, true], text: [1, "RAM: no data"] },
        ]
    }

    function test_statusChecks(data) {
        const s = stats(data.changes)
        const result = SystemStatus.checks(s)
        compare(result.issueCount, data.issues)
        compare(result.allOk, data.issues === 0)
        const rows = SystemStatus.diagRows(en, s)
        compare(rows.map(function (row) { return row.isOk }), data.rows)
        if (data.text) {
            const row = rows[data.text[0]]
            compare(row.isOk ? row.okText : row.badText, data.text[1])
        }
    }

    function test_statusText() {
        compare(SystemStatus.statusText(en, SystemStatus.checks(stats({})), 87), "Optimized \u00b7 87%")
        const three = SystemStatus.checks(stats({ cpuUsage: 0.95, ramUsedGb: 15.5, gpuTempAvailable: true, gpuTemp: 90 }))
        compare(SystemStatus.statusText(en, three, 40), "Needs attention \u00b7 3")
        compare(SystemStatus.statusText(pl, three, 40), "Wymaga uwagi \u00b7 3")
        compare(SystemStatus.diagRows(pl, stats({}))[1].okText, "RAM w normie (8.0 GB wolne)")
        const unmeasured = SystemStatus.diagRows(pl, stats({ cpuSampleValid: false, ramTotalGb: 0, ramUsedGb: 0 }))
        compare([unmeasured[0].okText, unmeasured[1].okText], ["CPU: brak danych", "RAM: brak danych"])
    }

    function test_healthScore_data() {
        return [
            { tag: "above one", health: 1.2, score: 100, bar: 1 },
            { tag: "below zero", health: -0.1, score: 0, bar: 0.04 },
            { tag: "half rounds up", health: 0.875, score: 88, bar: 0.88 },
            { tag: "no number", health: undefined, score: 0, bar: 0.04 },
        ]
    }

    function test_healthScore(data) {
        const score = SystemStatus.healthScore(data.health)
        compare(score, data.score)
        fuzzyCompare(SystemStatus.barFraction(score), data.bar, 1e-9)
    }

    // ---- header bar pill ----

    function test_headerPill_data() {
        return [
            { tag: "calm", optimizing: false, changes: {}, state: "stable", text: "System stable" },
            { tag: "optimizing beats every pressure", optimizing: true,
              changes: { cpuUsage: 1, ramUsedGb: 16, gpuTempAvailable: true, gpuTemp: 99 },
              state: "optimizing", text: "Optimizing..." },
            { tag: "cpu at 0.8", optimizing: false, changes: { cpuUsage: 0.8 }, state: "issues", text: "Issues: CPU" },
            { tag: "cpu at 0.79", optimizing: false, changes: { cpuUsage: 0.79 }, state: "stable", text: "System stable" },
            { tag: "2.0 GB free", optimizing: false, changes: { ramUsedGb: 14 }, state: "stable", text: "System stable" },
            { tag: "1.99 GB free", optimizing: false, changes: { ramUsedGb: 14.01 }, state: "issues", text: "Issues: RAM" },
            { tag: "memory not measured", optimizing: false, changes: { ramTotalGb: 0, ramUsedGb: 0 }, state: "stable",
              text: "System stable" },
            { tag: "cpu not sampled yet", optimizing: false, changes: { cpuSampleValid: false, cpuUsage: 0.9 },
              state: "stable", text: "System stable" },
            { tag: "gpu at 80", optimizing: false, changes: { gpuTempAvailable: true, gpuTemp: 80 }, state: "stable",
              text: "System stable" },
            { tag: "gpu at 80.5", optimizing: false, changes: { gpuTempAvailable: true, gpuTemp: 80.5 }, state: "issues",
              text: "Issues: GPU" },
            // A temperature that was never measured raises no alarm in the header either.
            { tag: "gpu value without a measurement", optimizing: false,
              changes: { gpuTempAvailable: false, gpuTemp: 95 }, state: "stable", text: "System stable" },
            { tag: "all three in fixed order", optimizing: false,
              changes: { gpuTempAvailable: true, gpuTemp: 95, ramUsedGb: 15, cpuUsage: 0.9 }, state: "issues",
              text: "Issues: CPU, RAM, GPU" },
        ]
    }

    function test_headerPill(data) {
        const names = SystemStatus.pressureNames(stats(data.changes))
        const state = SystemStatus.pillState(data.optimizing, names)
        compare(state, data.state)
        compare(SystemStatus.pillText(en, state, names), data.text)
        compare(SystemStatus.pillColourName(state),
                { stable: "neonGreen", optimizing: "warning", issues: "danger" }[data.state])
    }

    function test_headerPillInPolish() {
        const names = SystemStatus.pressureNames(stats({ ramUsedGb: 15 }))
        compare(SystemStatus.pillText(pl, "issues", names), "Problemy: RAM")
        compare(SystemStatus.pillText(pl, "optimizing", names), "Optymalizacja w toku...")
    }

    // ---- frame-rate window ----

    function test_fpsFigure_data() {
        return [
            { tag: "measuring", measuring: true, unsupported: false, paused: false, frames: 120, fps: 59.5,
              figure: "60 FPS", status: "overlay.onScreen" },
            { tag: "paused", measuring: true, unsupported: false, paused: true, frames: 120, fps: 59.5,
              figure: "FPS: \u2014", status: "overlay.paused" },
            { tag: "no frames yet", measuring: true, unsupported: false, paused: false, frames: 0, fps: 59.5,
              figure: "FPS: \u2014", status: "overlay.onScreen" },
            { tag: "unsupported", measuring: true, unsupported: true, paused: false, frames: 10, fps: 30,
              figure: "FPS: \u2014", status: "overlay.onScreen" },
            { tag: "off", measuring: false, unsupported: false, paused: false, frames: 10, fps: 30,
              figure: "FPS: \u2014", status: "overlay.off" },
            { tag: "off and unsupported", measuring: false, unsupported: true, paused: true, frames: 10, fps: 30,
              figure: "FPS: \u2014", status: "overlay.unavailable" },
        ]
    }

    function test_fpsFigure(data) {
        const shown = FpsOverlay.hasValue(data.measuring, data.unsupported, data.paused, data.frames)
        compare(FpsOverlay.figureText(shown, data.fps), data.figure)
        compare(FpsOverlay.statusKey(false, data.measuring, data.unsupported, data.paused), data.status)
        compare(FpsOverlay.statusKey(true, data.measuring, data.unsupported, data.paused), "overlay.pin",
                "the lock hint comes first")
    }

    function test_fpsSideLines() {
        compare(FpsOverlay.lowRefreshText(en, 47.6, 143.9), "1% low: 48 \u2022 144 Hz")
        compare(FpsOverlay.lowRefreshText(en, 0, 144), "1% low: \u2014 \u2022 144 Hz")
        compare(FpsOverlay.lowRefreshText(en, 0, 0), "1% low: \u2014")
        compare(FpsOverlay.lowRefreshText(en, 61, undefined), "1% low: 61")
        compare(FpsOverlay.changesText(en, 7), "Changes: 7")
        compare(FpsOverlay.changesText(pl, undefined), "Zmiany: 0")
    }

    function test_lockLook() {
        compare(FpsOverlay.lockLook(true, true), { tone: "neonGreen", fillAlpha: 0.2, borderAlpha: 0.4, icon: "check" })
        compare(FpsOverlay.lockLook(false, true), { tone: "textMuted", fillAlpha: 0.22, borderAlpha: 0, icon: "lock" })
        compare(FpsOverlay.lockLook(false, false).fillAlpha, 0.1)
        compare(FpsOverlay.boxOpacity(0.5), 0.5)
        compare(FpsOverlay.boxOpacity(undefined), 1)
    }

    // ---- system information card ----

    readonly property var scanRows: [
        { category: "OS", value: "Windows 11 Pro 23H2", detailPl: "kompilacja 22631", detailEn: "build 22631" },
        { category: "NETWORK", value: "192.168.1.20", detailPl: "Ethernet", detailEn: "Ethernet" },
        { category: "INSTALL", value: "2024-03-01", detailPl: "", detailEn: "", detail: "registry" },
        { category: "SOUND", value: "", detailPl: "", detailEn: "" },
    ]

    function test_maskedAddress_data() {
        return [
            { tag: "12 characters", value: "192.168.1.20", bullets: 11 },
            { tag: "8 characters", value: "10.0.0.1", bullets: 8 },
            { tag: "N/A", value: "N/A", bullets: 3 },
            { tag: "empty", value: "", bullets: 11 },
        ]
    }

    function test_maskedAddress(data) {
        compare(SystemInfo.maskedAddress(data.value), "\u2022".repeat(data.bullets))
    }

    function test_copyAllLeavesTheMaskedAddressOut() {
        compare(SystemInfo.copyAllText(scanRows, false, "en"),
                "OS: Windows 11 Pro 23H2 - build 22631\nINSTALL: 2024-03-01 - registry\nSOUND: ")
        compare(SystemInfo.copyAllText(scanRows, true, "pl"),
                "OS: Windows 11 Pro 23H2 - kompilacja 22631\nNETWORK: 192.168.1.20 - Ethernet\n"
                + "INSTALL: 2024-03-01 - registry\nSOUND: ")
        compare(SystemInfo.copyAllText([scanRows[1]], false, "en"), "", "only a masked address: nothing to copy")
        compare(SystemInfo.copyAllText(undefined, true, "en"), "")
    }

    function test_rowCopyIsInClearWithTheShownLabel() {
        const network = scanRows[1]
        compare(SystemInfo.rowCopyText(SystemInfo.categoryLabel(network, "en"), SystemInfo.rowValue(network, "")),
                "NETWORK: 192.168.1.20")
        const install = scanRows[2]
        compare(SystemInfo.rowCopyText(SystemInfo.categoryLabel(install, "pl"), SystemInfo.rowValue(install, "")),
                "FORMAT: 2024-03-01")
        compare(SystemInfo.categoryLabel(install, "de"), "INSTALL")
        compare(SystemInfo.categoryLabel({}, "en"), "")
    }

    function test_rowTexts() {
        compare(SystemInfo.rowDetail(scanRows[0], "en"), "build 22631")
        compare(SystemInfo.rowDetail(scanRows[0], "de"), "kompilacja 22631", "any other language reads Polish")
        compare(SystemInfo.rowDetail(scanRows[2], "pl"), "Przybliżona data instalacji lub resetu Windows")
        compare(SystemInfo.rowDetail(scanRows[2], "de"), "Estimated Windows install or reset date")
        compare(SystemInfo.rowDetail({ category: "BIOS", detail: "neutral" }, "en"), "neutral")
        compare(SystemInfo.rowDetail({ category: "BIOS" }, "en"), "")
        compare(SystemInfo.rowValue(scanRows[3], "live"), "", "an empty value stays empty")
        compare(SystemInfo.rowValue({ category: "CPU" }, "live"), "live")
        compare(SystemInfo.rowValue({ category: "CPU", value: null }, "live"), "live")
        compare(SystemInfo.dotColourName(scanRows[0]), "neonCyan")
        compare(SystemInfo.dotColourName(scanRows[2]), "textMuted")
        compare(SystemInfo.dotColourName({}), "textMuted")
    }

    function test_pixelStep_data() {
        return [
            { tag: "a pixel away moves", shown: 0.5, target: 0.51, ppu: 100, step: 0.51 },
            { tag: "under a pixel stays", shown: 0.5, target: 0.509, ppu: 100, step: 0.5 },
            { tag: "downwards too", shown: 0.5, target: 0.49, ppu: 100, step: 0.49 },
            { tag: "a wider bar sees smaller changes", shown: 0.5, target: 0.505, ppu: 200, step: 0.505 },
            { tag: "no width, no step", shown: 0.5, target: 0.9, ppu: 0, step: 0.5 },
            { tag: "a missing target changes nothing", shown: 0.5, target: undefined, ppu: 100, step: 0.5 },
            { tag: "nothing shown yet takes the target", shown: NaN, target: 0.3, ppu: 100, step: 0.3 },
        ]
    }

    function test_pixelStep(data) {
        compare(Values.pixelStep(data.shown, data.target, data.ppu), data.step)
    }

    // An opacity that comes within 1/512 of 1 is 1, and one further away is itself: the scene
    // graph then never holds a value a hair below 1 that it will not replace with the 1 a fade
    // ends on.
    function test_opacity_data() {
        return [
            { tag: "opaque", value: 1, shown: 1 },
            { tag: "a fade's last step", value: 0.999994, shown: 1 },
            { tag: "just inside", value: 1 - 1 / 1024, shown: 1 },
            { tag: "just outside", value: 0.998, shown: 0.998 },
            { tag: "half", value: 0.5, shown: 0.5 },
            { tag: "transparent", value: 0, shown: 0 },
        ]
    }

    function test_opacity(data) {
        compare(Values.opacity(data.value), data.shown)
    }

    // A glide in whole pixels shows the start moved by the whole pixels the out-cubic curve has
    // covered, and waits for the time the curve reaches the next one.
    function test_glideStep() {
        // 10 pixels over 400 ms (a value from 0 to 1 on a 10 px scale).
        let step = Values.glideStep(0, 1, 10, 400, 0)
        compare(step.shown, 0)
        // 1 - (1 - t)^3 = 0.1 at t = 0.0345: the first pixel after 14 ms.
        compare(step.nextInMs, 14)
        step = Values.glideStep(0, 1, 10, 400, 14)
        compare(step.shown, 0.1)
        verify(step.nextInMs > 0)
        // Half way in time the curve has covered 87.5 % of the way: 8 whole pixels.
        compare(Values.glideStep(0, 1, 10, 400, 200).shown, 0.8)
        compare(Values.glideStep(0, 1, 10, 400, 400), { shown: 1, nextInMs: -1 })
        // Downwards, and a last part-pixel reached at the end.
        compare(Values.glideStep(1, 0, 10, 400, 200).shown, 0.2)
        step = Values.glideStep(0, 0.25, 10, 400, 300)
        compare(step.shown, 0.2)
        compare(step.nextInMs, 100, "the last half pixel at the end")
        // Under a pixel, or no time: at once.
        compare(Values.glideStep(0, 0.05, 10, 400, 0), { shown: 0.05, nextInMs: -1 })
        compare(Values.glideStep(0, 1, 10, 0, 0), { shown: 1, nextInMs: -1 })
    }

    function test_liveValues() {
        const s = { cpuUsage: 0.456, ramUsedGb: 7.46, ramTotalGb: 16, gpuTemp: 65.4, gpuTempAvailable: true }
        compare(SystemInfo.liveValue("OS", s, "windows"), "Windows")
        compare(SystemInfo.liveValue("OS", s, "linux"), "linux")
        compare(SystemInfo.liveValue("CPU", s, "linux"), "46%")
        compare(SystemInfo.liveValue("RAM", s, "linux"), "7.5 / 16.0 GB")
        compare(SystemInfo.liveValue("GPU", s, "linux"), "65°C")
        s.gpuTempAvailable = false
        compare(SystemInfo.liveValue("GPU", s, "linux"), "N/A")
        compare(SystemInfo.liveValue("DISK", s, "linux"), "")
    }

    function test_shownRows() {
        verify(SystemInfo.initialLoading(true, []))
        verify(!SystemInfo.initialLoading(false, []))
        verify(!SystemInfo.initialLoading(true, scanRows), "a refresh keeps the rows")
        compare(SystemInfo.shownRows(scanRows), scanRows)
        // Never empty: the card hides the placeholders during the first load.
        compare(SystemInfo.shownRows([]), SystemInfo.fallbackRows)
        compare(SystemInfo.shownRows(undefined), SystemInfo.fallbackRows)
        compare(SystemInfo.fallbackRows.map(function (row) { return row.category }), ["OS", "CPU", "RAM", "GPU"])
    }

    function test_drives_data() {
        return [
            { tag: "85 percent", usedPct: "85", pct: 85, low: false },
            { tag: "86 percent", usedPct: "86", pct: 86, low: true },
            { tag: "decimals dropped", usedPct: "42.7", pct: 42, low: false },
            { tag: "over 100", usedPct: "130", pct: 100, low: true },
            { tag: "empty", usedPct: "", pct: 0, low: false },
            { tag: "missing", usedPct: undefined, pct: 0, low: false },
            { tag: "no digits", usedPct: "n/a", pct: 0, low: false },
        ]
    }

    function test_drives(data) {
        const pct = SystemInfo.usedPctInt(data.usedPct)
        compare(pct, data.pct)
        compare(SystemInfo.lowSpace(pct), data.low)
    }

    function test_driveTexts() {
        const drive = { letter: "C:", totalGb: "476.3", usedGb: "120.5", freeGb: "355.8", usedPct: "25" }
        compare(SystemInfo.driveSizeText(drive, "GB free"), "120.5 / 476.3 GB \u00b7 355.8 GB free")
        compare(SystemInfo.driveSizeText({ usedGb: "" }, "GB wolne"), "0 / 0 GB \u00b7 0 GB wolne")
        compare(SystemInfo.percentText(drive), "25%")
        compare(SystemInfo.letterText({}), "")
        compare(SystemInfo.drives(undefined), [])
    }

    // ---- confetti ----

    function test_confettiSafety() {
        compare(Confetti.safeDuration(0), 1500)
        compare(Confetti.safeDuration("soon"), 1500)
        compare(Confetti.safeDuration(-5), 1)
        compare(Confetti.safeDuration(1800), 1800)
        compare(Confetti.safeDelay(-20), 0)
        compare(Confetti.safeDelay(undefined), 0)
        compare(Confetti.safeDelay(120), 120)
        compare(Confetti.flight(NaN, Infinity, undefined, NaN, 1000, 500), { sx: 500, sy: 200, tx: 500, ty: 200 })
        compare(Confetti.flight(10, 20, 30, 40, 1000, 500), { sx: 10, sy: 20, tx: 30, ty: 40 })
    }

    function test_confettiRanges() {
        const top = 0.99999
        compare(Confetti.startX(1000, 0), 200)
        verify(Confetti.startX(1000, top) < 800)
        compare(Confetti.startY(500), 200)
        compare(Confetti.targetX(1000, 0), 100)
        compare(Confetti.targetY(500, 0), 400)
        verify(Confetti.targetY(500, top) < 550)
        compare(Confetti.size(0), 4)
        compare(Confetti.duration(top), 1999)
        compare(Confetti.delay(top), 399)
        compare(Confetti.colourName(0), "neonGreen")
        compare(Confetti.colourName(top), "confettiViolet")
    }

    // ---- stat tile and sidebar badge ----

    function test_trend() {
        verify(!StatTile.trendShown(0))
        verify(!StatTile.trendShown(NaN))
        verify(StatTile.trendShown(-12.5))
        verify(StatTile.trendFalling(-12.5))
        compare(StatTile.trendText(-12.5), "12.5%")
        verify(!StatTile.trendFalling(3))
        compare(StatTile.trendText(3), "3%")
    }

    function test_autoClickerBadge_data() {
        return [
            { tag: "armed and idle", page: 11, clicker: { armed: true, status: { state: "armed" } }, badge: "armed" },
            { tag: "clicking", page: 11, clicker: { armed: true, status: { state: "running" } }, badge: "running" },
            { tag: "armed without a status", page: 11, clicker: { armed: true }, badge: "armed" },
            { tag: "not armed", page: 11, clicker: { armed: false, status: { state: "running" } }, badge: "none" },
            { tag: "another page", page: 10, clicker: { armed: true, status: { state: "running" } }, badge: "none" },
            { tag: "no auto clicker", page: 11, clicker: null, badge: "none" },
            { tag: "undefined", page: 11, clicker: undefined, badge: "none" },
        ]
    }

    function test_autoClickerBadge(data) {
        compare(SidebarRules.autoClickerBadge(data.page, data.clicker), data.badge)
    }

    // Where a drifting glow stands: its travel either way, on the phase's sine or cosine, in whole
    // pixels. At the pulse's start the recovery card's top glow stands at (W - 150, -115).
    function test_driftPlace_data() {
        return [
            { tag: "sine at the start", rest: 472.5, travel: 8, phase: 0, onCosine: false, place: 473 },
            { tag: "cosine at the start", rest: -120, travel: 5, phase: 0, onCosine: true, place: -115 },
            { tag: "sine at a quarter", rest: -140, travel: 8, phase: Math.PI / 2, onCosine: false, place: -132 },
            { tag: "cosine at a quarter", rest: -140, travel: 5, phase: Math.PI / 2, onCosine: true, place: -140 },
            { tag: "sine at three quarters", rest: 100, travel: 6, phase: 3 * Math.PI / 2, onCosine: false, place: 94 },
            { tag: "less than a pixel rounds away", rest: 10, travel: 4, phase: 0.1, onCosine: false, place: 10 },
        ]
    }

    function test_driftPlace(data) {
        compare(Glow.driftPlace(data.rest, data.travel, data.phase, data.onCosine), data.place)
    }

    // The pieces of a drifting glow: together they cover, once, all of the card the disc can
    // reach; the core lies inside the disc wherever it drifts, clear of its rim; every edge is a
    // whole pixel from the card's, or the card's far edge. The cards: the dashboard's (722 by 230)
    // and one with no whole size.
    function test_rulePieces_data() {
        return [
            // The dashboard's hero: the first rule lies on the card's left border.
            { tag: "hero", count: 12, w: 780, h: 230, border: 1, radius: 22, piece: 90, opaque: true, opaqueRules: 11 },
            { tag: "hero, faded", count: 12, w: 780, h: 230, border: 1, radius: 22, piece: 90, opaque: false, opaqueRules: 0 },
            // A rule within a corner's columns is opaque only between the corners.
            { tag: "rule in a corner's columns", count: 4, w: 40, h: 100, border: 1, radius: 12, piece: 30, opaque: true, opaqueRules: 3 },
            // The first rule lies on the border; with no rows between the borders, none is opaque.
            { tag: "short card", count: 3, w: 300, h: 20, border: 1, radius: 12, piece: 90, opaque: true, opaqueRules: 2 },
            { tag: "no room at all", count: 3, w: 300, h: 2, border: 1, radius: 1, piece: 90, opaque: true, opaqueRules: 0 },
            { tag: "empty card", count: 12, w: 0, h: 230, border: 1, radius: 22, piece: 90, opaque: true, opaqueRules: 0, nothing: true }
        ]
    }

    function test_rulePieces(data) {
        const pieces = CardRules.rulePieces(data.count, data.w, data.h, data.border, data.radius, data.piece, data.opaque)
        if (data.nothing) {
            compare(pieces.length, 0)
            return
        }
        const corner = Math.max(data.radius, data.border)
        // The cross of the card's interior, as CardInterior draws it.
        const inCross = (x, y) => (x >= corner && x + 1 <= data.w - corner && y >= data.border && y < data.h - data.border)
                                  || (x >= data.border && x + 1 <= data.w - data.border && y >= corner && y < data.h - corner)
        let opaqueRules = 0
        for (let i = 0; i < data.count; ++i) {
            const x = i * data.w / data.count
            const own = pieces.filter(p => p.x === x).sort((a, b) => a.y - b.y)
            // The rule's pieces meet end to end from the card's top to its bottom.
            let y = 0
            for (const p of own) {
                compare(p.y, y, "rule " + i)
                verify(p.height > 0)
                if (!p.opaque)
                    verify(p.height <= data.piece, JSON.stringify(p))
                y += p.height
            }
            compare(y, data.h, "rule " + i)
            const opaque = own.filter(p => p.opaque)
            verify(opaque.length <= 1)
            if (opaque.length === 1) {
                ++opaqueRules
                verify(inCross(x, opaque[0].y) && inCross(x, opaque[0].y + opaque[0].height - 1), JSON.stringify(opaque[0]))
            }
            // Over an opaque card, nothing faint is left over the cross.
            if (data.opaque) {
                for (const p of own.filter(p => !p.opaque))
                    verify(!inCross(x, p.y) && !inCross(x, p.y + p.height - 1), JSON.stringify(p))
            }
        }
        compare(opaqueRules, data.opaqueRules)
    }

    function test_driftPieces_data() {
        return [
            { tag: "top left", size: 380, restX: -140, restY: -140, tx: 8, ty: 5, w: 722, h: 230 },
            { tag: "bottom right", size: 350, restX: 722 - 160, restY: 230 - 160, tx: 6, ty: 4, w: 722, h: 230 },
            { tag: "top right, card of no whole size", size: 380, restX: 622.5 - 150, restY: -120, tx: 8, ty: 5,
              w: 622.5, h: 230.75 },
            { tag: "larger than the card", size: 700, restX: -40, restY: -240, tx: 8, ty: 5, w: 622.5, h: 230.75 },
            { tag: "too small for a core", size: 12, restX: 40, restY: 30, tx: 8, ty: 5, w: 722, h: 230, noCore: true },
            { tag: "outside the card", size: 100, restX: 800, restY: 30, tx: 8, ty: 5, w: 722, h: 230, nothing: true },
        ]
    }

    function test_driftPieces(data) {
        const plan = Glow.driftPieces(data.size, data.restX, data.restY, data.tx, data.ty, data.w, data.h)
        compare(plan.strips.length, 4)
        const pieces = [plan.core].concat(plan.strips).filter(p => p.width > 0 && p.height > 0)
        if (data.nothing) {
            compare(pieces.length, 0)
            return
        }
        compare(plan.core.width > 0, !data.noCore)
        // Each pixel of the card the disc can reach, at any place of its drift, lies in one piece.
        const reach = { left: Math.max(0, data.restX - data.tx - 1), top: Math.max(0, data.restY - data.ty - 1),
                        right: Math.min(data.w, data.restX + data.size + data.tx + 1),
                        bottom: Math.min(data.h, data.restY + data.size + data.ty + 1) }
        for (let y = Math.floor(reach.top) + 0.5; y < reach.bottom; y += 3) {
            for (let x = Math.floor(reach.left) + 0.5; x < reach.right; x += 3) {
                const holding = pieces.filter(p => x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height)
                compare(holding.length, 1, "pieces holding (" + x + ", " + y + ")")
            }
        }
        for (const p of pieces) {
            verify(p.x >= 0 && p.y >= 0 && p.x + p.width <= data.w && p.y + p.height <= data.h, JSON.stringify(p))
            for (const edge of [p.x, p.y])
                compare(edge, Math.round(edge))
            verify(p.x + p.width === data.w || Number.isInteger(p.x + p.width), JSON.stringify(p))
            verify(p.y + p.height === data.h || Number.isInteger(p.y + p.height), JSON.stringify(p))
        }
        // The core's corners, 2 px clear of the rim, at the drift's far places either way.
        const c = plan.core
        const r = data.size / 2
        for (const dx of [-data.tx, data.tx]) {
            for (const dy of [-data.ty, data.ty]) {
                const cx = Math.round(data.restX + dx) + r
                const cy = Math.round(data.restY + dy) + r
                for (const [x, y] of [[c.x, c.y], [c.x + c.width, c.y], [c.x, c.y + c.height], [c.x + c.width, c.y + c.height]]) {
                    if (c.width > 0)
                        verify(Math.hypot(x - cx, y - cy) <= r - 2, "corner (" + x + ", " + y + ") at drift " + dx + ", " + dy)
                }
            }
        }
    }
}
