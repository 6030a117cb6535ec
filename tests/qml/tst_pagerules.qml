import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/pages/optimization.js" as Opt
import "qrc:/qt/qml/Pacefire/pages/strip.js" as Strip
import "qrc:/qt/qml/Pacefire/pages/tweakGuard.js" as Guard
import "qrc:/qt/qml/Pacefire/pages/dashboard.js" as Dash

// The decision rules of the dashboard and the optimization page, without a window: the task and
// category rows built from the catalogue and the selection, the run controls, the task card's
// looks, the strip's scrolling, the tweak guard's sentences, the hero, the live tiles, the disk
// cards and the log rows. Texts come from the real catalogue, so the keys are checked too.
TestCase {
    name: "PageRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    function ids(rows) {
        return rows.map(function (r) { return r.tweakId })
    }

    // ---- catalogue rows ----

    function test_categoryRows() {
        const none = [{ key: "all", labelPl: "Wszystkie", labelEn: "All", icon: "grid", count: 0 }]
        compare(Opt.categoryRows([]), none)
        compare(Opt.categoryRows(undefined), none)
        compare(Opt.categoryRows([{ key: "all", label: "All", count: 3 },
                                  { key: "privacy", label: "Privacy", count: 2 },
                                  { key: "scheduledtasks", label: "Scheduled Tasks" },
                                  { label: "Odd" }]),
                [{ key: "all", labelPl: "Wszystkie", labelEn: "All", icon: "grid", count: 3 },
                 { key: "privacy", labelPl: "Prywatność", labelEn: "Privacy", icon: "shield", count: 2 },
                 { key: "scheduledtasks", labelPl: "Scheduled Tasks", labelEn: "Scheduled Tasks", icon: "bolt", count: 0 },
                 { key: "all", labelPl: "Wszystkie", labelEn: "Odd", icon: "grid", count: 0 }])
    }

    function test_sortOrder() {
        const rows = Opt.taskRows([{ id: "b", name: "beta" }, { id: "a", name: "Alpha" }, { id: "zz" },
                                   { name: "" }, { id: "s", name: "ściana" }, { id: "z", name: "Zebra" },
                                   { id: "a2", name: "ALPHA" }], [])
        // No name sorts by the id; neither sorts first; code order puts Zebra before ściana; equal
        // keys keep the catalogue's order.
        compare(ids(rows), ["tweak_0", "a", "a2", "b", "z", "zz", "s"])
        compare(rows[0].name, "Tweak")
        compare(rows[5].name, "zz")
    }

    function test_defaultSelection_data() {
        return [
            { tag: "performance optional", category: "performance", risk: "optional", checked: true },
            { tag: "privacy safe", category: "privacy", risk: "safe", checked: true },
            { tag: "network without a risk", category: "network", risk: undefined, checked: true },
            { tag: "debloat moderate", category: "debloat", risk: "moderate", checked: false },
            { tag: "performance high", category: "performance", risk: "high", checked: false },
            { tag: "security safe", category: "security", risk: "safe", checked: false },
            { tag: "no category", category: undefined, risk: "safe", checked: false },
        ]
    }

    function test_defaultSelection(data) {
        const row = Opt.taskRows([{ id: "t", name: "T", category: data.category, risk: data.risk }], [])[0]
        compare(row.checked, data.checked)
    }

    function test_savedSelection() {
        const tweaks = [{ id: "a", name: "a", category: "performance", risk: "safe" },
                        { id: "b", name: "b", category: "security", risk: "high" },
                        { name: "c", category: "privacy" }, { name: "d" }]
        const saved = Opt.savedList({ optimizationSelections: ["__initialized__", "b", "tweak_3", "gone"] })
        verify(Opt.hasSavedSelection(saved))
        compare(Opt.taskRows(tweaks, saved).map(function (r) { return r.checked }), [false, true, false, true])
        // Only the marker: nothing checked, and the default rule is not applied.
        compare(Opt.taskRows(tweaks, ["__initialized__"]).filter(function (r) { return r.checked }).length, 0)
        // A list without the marker is no saved selection.
        compare(Opt.taskRows(tweaks, ["b"]).map(function (r) { return r.checked }), [true, false, true, false])
        compare(Opt.savedList({}), [])
        compare(Opt.savedList({ optimizationSelections: "text" }), [])
    }

    function test_rowFields() {
        const rows = Opt.taskRows([{ id: "h", name: "H", category: "misc", risk: "high", reversible: false, actionCount: 3,
                                     source: "src", status: "applied", description: "Own" },
                                   { id: "m", name: "M", category: "security", risk: "moderate", desc: "Short" },
                                   { id: "o", name: "O", category: "qol", risk: "optional", reversible: true },
                                   { id: "x", name: "X", risk: "weird" }], [])
        compare([rows[0].risk, rows[0].impact, rows[0].needsRestart, rows[0].reversible, rows[0].iconKey],
                ["high", "high", true, false, "gear"])
        compare([rows[0].actionCount, rows[0].source, rows[0].statusHint, rows[0].description], [3, "src", "applied", "Own"])
        compare([rows[1].risk, rows[1].description, rows[1].iconKey, rows[1].reversible], ["medium", "Short", "lock", true])
        compare([rows[2].impact, rows[2].description], ["medium", Opt.categoryDescriptionPl("qol")])
        compare([rows[3].risk, rows[3].category, rows[3].riskRaw, rows[3].statusHint, rows[3].actionCount],
                ["low", "misc", "weird", "default", 0])
        compare(rows[3].description, "Zastosuj wybraną zmianę systemową zgodnie z opisem zadania.")
        compare(Opt.categoryDescriptionPl("interface"), Opt.categoryDescriptionPl("qol"))
        compare(Opt.categoryIcon("services"), "service")
        compare(Opt.categoryIcon("toString"), "bolt")
    }

    function test_selectionCounts() {
        const checked = [true, false, true, true]
        function at(i) { return checked[i] }
        compare(Opt.selectionCounts(4, at, [0, 2, 3]), { checkedTotal: 3, allSelectedInView: true })
        compare(Opt.selectionCounts(4, at, [0, 1]), { checkedTotal: 3, allSelectedInView: false })
        compare(Opt.selectionCounts(4, at, []), { checkedTotal: 3, allSelectedInView: false })
        compare(Opt.selectionCounts(4, at, [7, 2]), { checkedTotal: 3, allSelectedInView: true }, "an index without a row is skipped")
        compare(Opt.selectAllAction(4, at, [0, 2]), "clear")
        compare(Opt.selectAllAction(4, at, [1, 2]), "confirm")
        compare(Opt.selectAllAction(4, at, []), "confirm")
        compare(Opt.filteredIndices(["a", "b", "a"], "a"), [0, 2])
        compare(Opt.filteredIndices(["a", "b"], "all"), [0, 1])
    }

    // ---- run controls ----

    function state(changes) {
        const s = { isOptimizing: false, preflight: false, undoWorking: false, quickOptimizing: false, done: false,
                    checkedTotal: 2 }
        for (const name in changes)
            s[name] = changes[name]
        return s
    }

    function test_runControls_data() {
        return [
            { tag: "idle", s: {}, label: "opt.start", icon: "rocket", start: true, cancel: false },
            { tag: "preflight", s: { preflight: true, isOptimizing: true, done: true }, label: "opt.preflight", icon: "speed", start: false, cancel: true },
            { tag: "running", s: { isOptimizing: true }, label: "opt.working", icon: "speed", start: false, cancel: true },
            { tag: "undo after a run", s: { undoWorking: true, done: true }, label: "opt.restart", icon: "undo", start: false, cancel: false },
            { tag: "one-click run", s: { quickOptimizing: true }, label: "opt.start", icon: "rocket", start: false, cancel: false },
            { tag: "nothing checked", s: { checkedTotal: 0 }, label: "opt.start", icon: "rocket", start: false, cancel: false },
            { tag: "finished", s: { done: true }, label: "opt.restart", icon: "undo", start: true, cancel: false },
        ]
    }

    function test_runControls(data) {
        const s = state(data.s)
        compare(Opt.startLabelKey(s), data.label)
        compare(Opt.startIconKind(s), data.icon)
        compare(Opt.startEnabled(s), data.start)
        compare(Opt.cancelVisible(s), data.cancel)
    }

    function test_startAndCancelNeverBothUsable() {
        for (let bits = 0; bits < 64; ++bits) {
            const s = state({ isOptimizing: !!(bits & 1), preflight: !!(bits & 2), undoWorking: !!(bits & 4),
                              quickOptimizing: !!(bits & 8), done: !!(bits & 16), checkedTotal: bits & 32 ? 3 : 0 })
            verify(!(Opt.startEnabled(s) && Opt.cancelVisible(s)), JSON.stringify(s))
        }
    }

    function test_progress() {
        compare(Opt.percentText(Opt.progressFraction(0, 0)), "0%")
        compare(Opt.percentText(Opt.progressFraction(1, 8)), "13%")
        compare(Opt.percentText(Opt.progressFraction(149, 149)), "100%")
    }

    // ---- task card ----

    function test_cardStatus() {
        compare(Opt.cardStatus({ a: "done" }, "a", 0), "done")
        compare(Opt.cardStatus({ a: "", 2: "working" }, "a", 2), "working", "an empty entry falls back to the row index")
        compare(Opt.cardStatus({ 2: "error" }, "", 2), "error")
        compare(Opt.cardStatus({}, "a", 0), "pending")
        compare(Opt.cardStatus(undefined, "a", 0), "pending")
    }

    function test_cardLooks_data() {
        return [
            { tag: "working", status: "working", border: ["neonCyan", 1], tile: ["neonCyan", 0.18], glyph: "list", tint: "neonCyan", text: "opt.inProgress", ink: "neonCyan", bordered: false },
            { tag: "done", status: "done", border: ["neonGreen", 0.35], tile: ["neonGreen", 0.18], glyph: "check", tint: "neonGreen", text: "opt.finished", ink: "neonGreen", bordered: false },
            { tag: "error", status: "error", border: ["danger", 0.5], tile: ["bgElevated", 1], glyph: "list", tint: "textSecondary", text: "opt.failed", ink: "danger", bordered: false },
            { tag: "cancelled", status: "cancelled", border: ["borderSubtle", 1], tile: ["bgElevated", 1], glyph: "list", tint: "textSecondary", text: "opt.skipped", ink: "textMuted", bordered: false },
            { tag: "pending", status: "pending", border: ["borderSubtle", 1], tile: ["bgElevated", 1], glyph: "list", tint: "textSecondary", text: "lbl.pending", ink: "textMuted", bordered: true },
            { tag: "unknown", status: "queued", border: ["borderSubtle", 1], tile: ["bgElevated", 1], glyph: "list", tint: "textSecondary", text: "lbl.pending", ink: "textMuted", bordered: false },
        ]
    }

    function test_cardLooks(data) {
        compare(Opt.cardBorder(data.status, false), data.border)
        compare(Opt.tileFill(data.status), data.tile)
        compare(Opt.glyphKind(data.status, "list"), data.glyph)
        compare(Opt.glyphTint(data.status), data.tint)
        const badge = Opt.badge(data.status)
        compare([badge.textKey, badge.ink, badge.bordered], [data.text, data.ink, data.bordered])
        verify(en(badge.textKey) !== badge.textKey)
    }

    function test_cardFill() {
        compare(Opt.cardFill(false, "done", true), ["textMuted", 0.06], "an unchecked card keeps its wash whatever the run")
        compare(Opt.cardFill(false, "working", false), ["textMuted", 0.03])
        compare(Opt.cardFill(true, "done", true), ["neonGreen", 0.06])
        compare(Opt.cardFill(true, "working", false), ["neonCyan", 0.06])
        compare(Opt.cardFill(true, "error", true), ["bgCardHover", 1])
        compare(Opt.cardFill(true, "pending", false), ["bgCard", 1])
        compare(Opt.cardBorder("cancelled", true), ["neonGreen", 0.3])
        compare(Opt.riskChip("").textKey, "opt.riskLow")
        compare(Opt.impactChip("medium").ink, "neonCyan")
        compare(en("opt.impact") + ": " + en(Opt.impactChip("high").textKey), "Impact: High")
    }

    // ---- category strip ----

    function test_stripWheel_data() {
        return [
            { tag: "towards the end", dy: -120, dx: 0, x: 0, animating: false, to: 0, target: 120 },
            { tag: "adds up while gliding", dy: -120, dx: 0, x: 30, animating: true, to: 240, target: 360 },
            { tag: "held at the end", dy: -1, dx: 0, x: 0, animating: true, to: 400, target: 400 },
            { tag: "back towards the start", dy: 120, dx: 0, x: 300, animating: false, to: 0, target: 180 },
            { tag: "held at the start", dy: 3, dx: 0, x: 50, animating: false, to: 0, target: 0 },
            { tag: "horizontal swipe", dy: 0, dx: 15, x: 300, animating: false, to: 0, target: 180 },
            { tag: "no direction", dy: 0, dx: 0, x: 300, animating: false, to: 0, target: null },
        ]
    }

    function test_stripWheel(data) {
        // A row of 900 px in a strip of 500 px: the end is 400.
        compare(Strip.wheelTarget(data.dy, data.dx, data.x, 900, 500, data.animating, data.to), data.target)
    }

    function test_stripArrows() {
        compare(Strip.wheelTarget(-120, 0, 0, 300, 500, false, 0), 0, "all chips fit: the wheel moves nothing")
        compare(Strip.arrowLeftTarget(150), 0)
        compare(Strip.arrowRightTarget(300, 900, 500), 400)
        compare(Strip.arrowRightTarget(0, 900, 500), 200)
        verify(!Strip.leftArrowShown(5) && Strip.leftArrowShown(6))
        verify(Strip.rightArrowShown(394, 900, 500) && !Strip.rightArrowShown(395, 900, 500))
    }

    // ---- tweak guard ----

    function test_guardPlural_data() {
        return [
            { tag: "1", n: 1, key: "guard.ok.one" },
            { tag: "3", n: 3, key: "guard.ok.few" },
            { tag: "5", n: 5, key: "guard.ok.many" },
            { tag: "12", n: 12, key: "guard.ok.many" },
            { tag: "22", n: 22, key: "guard.ok.few" },
            { tag: "0", n: 0, key: "guard.ok.many" },
        ]
    }

    function test_guardPlural(data) {
        compare(Guard.plural(pl, "guard.ok", data.n), pl(data.key).replace("%1", data.n))
        compare(Guard.headline(en, { state: "ok", working: data.n }), en(data.key).replace("%1", data.n))
    }

    function test_guardSentences() {
        const t = new Date(2026, 11, 16, 19, 20).getTime()
        compare(Guard.time(t), "16.12.2026 19:20")
        compare(Guard.time(0), "\u2014")
        compare(Guard.statusText(en, { lastCheckMs: 0, unknownCount: 3 }),
                "Last check: \u2014  \u00b7  Cannot be read right now: 3")
        compare(Guard.statusText(en, {}), "Last check: \u2014")
        compare(Guard.driftTitle(en, { guarded: 1, driftCount: 5, buildFrom: "22631.1", buildTo: "22631.2" }),
                "Windows reverted a Pacefire change")
        compare(Guard.driftTitle(en, { driftCount: 2 }), "Windows or another program reverted a Pacefire change")
        compare(Guard.driftTitle(en, { guarded: 7, driftCount: 2 }), "Windows or another program reverted 2 of 7 Pacefire changes")
        compare(Guard.driftTitle(en, { guarded: 7, driftCount: 2, buildFrom: "22631.1", buildTo: "22631.2" }),
                "Windows reverted 2 of 7 Pacefire changes")
        compare(Guard.driftTitle(en, { guarded: 7, driftCount: 2, buildFrom: "22631.1" }),
                "Windows or another program reverted 2 of 7 Pacefire changes")
        compare(Guard.reason(en, { buildFrom: "22631.1", buildTo: "22631.2", sinceMs: t }),
                "After the Windows update 22631.1 \u2192 22631.2  \u00b7  found 16.12.2026 19:20")
        compare(Guard.reason(en, { buildFrom: "22631.1", buildTo: 0 }), en("guard.reason.other") + "  \u00b7  found \u2014")
        compare(Guard.advancedLine(en, { advancedDrift: [{ nameKey: "adv.s.hags" }, { nameKey: "adv.s.gone" }] }),
                "Advanced optimization \u2013 reverted steps: Hardware-accelerated GPU scheduling (HAGS) on, adv.s.gone")
        compare(Guard.driftName({ id: "x", name: "" }), "x")
        compare(Guard.state({}), "none")
        compare(Guard.state(undefined), "none")
    }

    function test_noticeHint_data() {
        return [
            { tag: "only advanced steps", drift: 0, advanced: 2, key: "guard.opt.hintAdv" },
            { tag: "both kinds", drift: 2, advanced: 1, key: "guard.opt.hintMixed" },
            { tag: "one tweak", drift: 1, advanced: 0, key: "guard.opt.hintOne" },
            { tag: "three tweaks", drift: 3, advanced: 0, key: "guard.opt.hint" },
        ]
    }

    function test_noticeHint(data) {
        compare(Guard.noticeHintKey(data.drift, data.advanced), data.key)
        const guard = { drift: new Array(data.drift).fill({ id: "t" }), advancedDrift: new Array(data.advanced).fill({}) }
        compare(Guard.noticeHint(en, guard), en(data.key))
        guard.buildFrom = "1.1"
        guard.buildTo = "2.2"
        compare(Guard.noticeHint(en, guard), "After the Windows update 1.1 \u2192 2.2. " + en(data.key))
    }

    // ---- dashboard hero ----

    function test_appliedFigure() {
        compare([Dash.appliedKnown(4), Dash.appliedChanges(4), Dash.appliedText(4)], [true, 4, "4"])
        compare([Dash.appliedKnown(-3), Dash.appliedChanges(-3), Dash.appliedText(-3)], [true, 0, "0"])
        for (const missing of [undefined, null, "5", NaN])
            compare([Dash.appliedKnown(missing), Dash.appliedChanges(missing), Dash.appliedText(missing)], [false, 0, "\u2014"])
        compare(Dash.appliedFraction(200, 149), 1)
        compare(Dash.appliedFraction(3, 0), 0)
    }

    function test_heroFigures() {
        compare(Dash.reclaimedText(1000), "1000 MB")
        compare(Dash.reclaimedText(1000.5), "1.0 GB")
        compare(Dash.reclaimedText(0), "0 MB")
        compare(Dash.pointsText(false, [1, 2]), "\u2014")
        compare(Dash.pointsText(true, undefined), "0")
        compare(Dash.pointsText(true, [{}, {}]), "2")
        compare(Dash.pointsText(true, [{}, {}], true), "2")
        // Not elevated, Windows lists no restore points: the count is not known.
        compare(Dash.pointsText(true, [], false), "\u2014")
        compare(Dash.pointsText(true, [{}], false), "\u2014")
        compare(Dash.scoreText(0.734), "73")
        compare(Dash.headline(en, false, 0, 0), "0 tweaks ready to review")
        compare(Dash.headline(en, false, 149, 12), "137 tweaks ready to review")
        compare(Dash.headline(en, true, 149, 12), en("dash.optimizedFull"))
    }

    function test_quickButton_data() {
        return [
            { tag: "one-click running", quick: true, plan: { ready: true, toRun: 0 }, busy: false, mode: "running" },
            { tag: "catalogue unavailable", quick: false, plan: { catalogueUnavailable: true }, busy: false, mode: "unavailable" },
            { tag: "all in place while busy", quick: false, plan: { ready: true }, busy: true, mode: "allActive" },
            { tag: "busy", quick: false, plan: { ready: true, toRun: 3 }, busy: true, mode: "busy" },
            { tag: "plan not ready", quick: false, plan: undefined, busy: false, mode: "ready" },
        ]
    }

    function test_quickButton(data) {
        const mode = Dash.quickMode({ quickOptimizing: data.quick, plan: data.plan, busyFlags: [false, data.busy] })
        compare(mode, data.mode)
        compare(Dash.quickClickable(mode), mode === "ready" || mode === "allActive")
        compare(Dash.quickLabelKey(mode), mode === "allActive" ? "qopt.allActive" : "dash.quickRun")
    }

    // ---- live tiles ----

    function tileSummary(tile) {
        return [tile.valueText, tile.unitText, tile.accent, tile.subText]
    }

    function test_liveTiles() {
        compare(tileSummary(Dash.cpuTile(en, 0.8)), ["80", "%", "warning", "Moderate"])
        compare(tileSummary(Dash.cpuTile(en, 0.6)), ["60", "%", "neonGreen", "Normal"])
        compare(tileSummary(Dash.cpuTile(en, 0.81)), ["81", "%", "danger", "High load"])
        // Figures not measured yet say so rather than show a zero.
        compare(tileSummary(Dash.cpuTile(en, 0, false)), ["N/A", "", "textMuted", "No data"])
        compare(tileSummary(Dash.cpuTile(en, 0.3, true)), ["30", "%", "neonGreen", "Normal"])
        compare(tileSummary(Dash.ramTile(en, 0, 0)), ["N/A", "", "textMuted", "No data"])
        compare(Dash.ramTile(en, 0, 0).progress, 0)
        compare(tileSummary(Dash.ramTile(pl, 0, 0)), ["N/A", "", "textMuted", "Brak danych"])
        compare(tileSummary(Dash.ramTile(en, 13, 16)), ["13.0", "/ 16 GB", "danger", "3.0 GB free"])
        compare(tileSummary(Dash.gpuTile(en, false, 55)), ["N/A", "", "textMuted", "No data"])
        compare(tileSummary(Dash.gpuTile(en, true, 80)), ["80", "\u00b0C", "warning", "Warm"])
        compare(tileSummary(Dash.gpuTile(en, true, 70)), ["70", "\u00b0C", "neonGreen", "Optimal"])
        compare(Dash.gpuTile(en, true, 120).progress, 1)
        compare(tileSummary(Dash.latencyTile(en, true, 80)), ["80", "ms", "warning", "Medium ping"])
        compare(tileSummary(Dash.latencyTile(en, true, 40)), ["40", "ms", "neonCyan", "Low ping"])
        compare(Dash.latencyTile(en, true, 450).progress, 1)
        compare(tileSummary(Dash.latencyTile(pl, false, 0)), ["N/A", "", "textMuted", "Brak danych"])
        compare([Dash.stagger(0, 0), Dash.stagger(0.1, 2), Dash.stagger(1, 3)], [0, 0, 1])
    }

    // ---- disk cards ----

    function test_diskVerdict() {
        compare(Dash.verdict({ smart: "Warning" }), "Warning")
        compare(Dash.verdictColour("Warning"), "warning")
        compare(Dash.healthText(en, "Warning"), "Health: Caution")
        compare(Dash.verdict({}), "Unknown")
        compare(Dash.healthText(pl, Dash.verdict({ smart: "" })), "Stan: Nieznany")
        compare(Dash.verdictColour("Unknown"), "textMuted")
        compare([Dash.diskColumns(1), Dash.diskColumns(2), Dash.diskColumns(4), Dash.diskColumns(0)], [1, 2, 3, 1])
    }

    function test_diskTexts() {
        const disk = { name: "Disk", sizeGb: "477", mediaType: "Unknown", busType: "NVMe", driveLetters: "C,D",
                       readErrors: "0", writeErrors: "N/A", temp: "N/A", detailsNeedAdmin: true, wear: "N/A",
                       powerOnHours: "1200" }
        compare(Dash.sizeText(disk), "477 GB")
        verify(!Dash.mediaShown(disk))
        verify(Dash.busShown(disk))
        verify(!Dash.busShown({ busType: "Other" }))
        compare(Dash.volumesText(disk, "pl"), "Partycje: C,D")
        verify(!Dash.errorLineShown(disk))
        verify(Dash.errorLineShown({ readErrors: "3", writeErrors: "N/A" }))
        compare(Dash.errorText(en, { readErrors: "3" }), "Uncorrected read/write errors: 3 / N/A")
        compare(Dash.temperatureText(en, disk, "en"), "Details require administrator")
        compare(Dash.temperatureText(en, { temp: "41" }, "pl"), "Temperatura: 41\u00b0C")
        compare(Dash.wearText(disk, "en"), "  \u00b7  On: 1200 h")
        compare(Dash.wearText({ wear: "3", powerOnHours: "N/A" }, "pl"), "Zużycie: 3%")
        compare(Dash.wearText({ wear: "N/A", powerOnHours: "N/A" }, "en"), "")
    }

    // A scan that did not deliver a value must not show "undefined".
    function test_diskMissingValuesReadNotAvailable() {
        const disk = { smart: "Good" }
        compare(Dash.sizeText(disk), "N/A")
        compare(Dash.diskValue(disk, "name"), "N/A")
        compare(Dash.temperatureText(en, disk, "en"), "No data")
        compare(Dash.volumesText(disk, "en"), "")
        compare(Dash.wearText(disk, "en"), "")
        verify(!Dash.errorLineShown(disk))
        compare(Dash.errorText(en, disk), "Uncorrected read/write errors: N/A / N/A")
        compare(Dash.sizeText({ sizeGb: null }), "N/A")
    }

    // ---- optimization log ----

    function test_logRows() {
        compare(Dash.logRowText(en, { name: "CANCELLED", status: "cancelled", completed: 0, total: 0 }), "Cancelled")
        compare(Dash.logRowText(en, { name: "Tweak", status: "error", completed: 3, total: 0 }), "Tweak  \u00b7  3/  \u00b7  FAILED")
        compare(Dash.logRowText(pl, { name: "Tweak", status: "done", completed: 2, total: 5 }), "Tweak  \u00b7  2/5")
        const statuses = ["done", "error", "cancelled", "done", ""]
        compare(Dash.logCounts(statuses.length, function (i) { return statuses[i] }), { done: 2, errors: 1 })
        compare(Dash.doneCounterText(0, 0, "en"), "")
        compare(Dash.doneCounterText(3, 2, "pl"), "Wykonano: 2")
        verify(!Dash.reportShown({ generatedAt: "" }))
        verify(Dash.reportShown({ generatedAt: "2026-01-01T00:00:00" }))
        compare([Dash.logPanelHeight(0, 0), Dash.logPanelHeight(8, 204), Dash.logPanelHeight(9, 230)], [92, 220, 220])
    }

    // Each outcome has its own icon, in both log views.
    function test_logLooks() {
        compare(Dash.logLook("done"), { tile: ["neonGreen", 0.14], icon: "check", tint: "neonGreen", dot: "neonGreen" })
        compare(Dash.logLook("error"), { tile: ["warning", 0.14], icon: "warning", tint: "warning", dot: "danger" })
        compare(Dash.logLook("cancelled"), { tile: ["warning", 0.14], icon: "warning", tint: "warning", dot: "warning" })
        compare(Dash.logLook("").icon, "warning")
    }
}
