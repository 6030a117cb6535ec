import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/pages/cleaning.js" as Clean
import "qrc:/qt/qml/Pacefire/pageHelpers.js" as PageHelpers

// The cleaning page's decisions without a window: the filter (trimmed, case-blind, literal, the
// Polish name as a fallback), the saved selection's restore and save, the one-shot shader
// selection, sizes and notes, the select-all action, and the Disk Cleanup card's rules (rest
// group, selection, size texts, chips and reasons, the purge request's refusals, the summary,
// notice and result panel, the confirmation's label and enabling).
TestCase {
    name: "CleaningRules"

    readonly property var texts: ({
        "cl.n1": "Temporary files", "cl.n4": "Recycle Bin", "cl.n33": "Steam cache",
        "clean.note.links": "links skipped: %1", "clean.note.admin": "needs administrator rights",
        "clean.cleaning": "Cleaning...", "clean.cancelling": "Stopping…",
        "clean.reclaimed": "Reclaimed %1 of space", "clean.trashed": "to the Recycle Bin: %1",
        "clean.toFree": "To free: ", "clean.adminExcluded": "without items that need administrator",
        "wcl.sizeUnknown": "size unknown", "wcl.plusUnknown": " + items of unknown size",
        "wcl.st.pending": "Waiting", "wcl.st.scanning": "Scanning…", "wcl.st.empty": "No files",
        "wcl.st.purging": "Removing…", "wcl.st.purged": "Removed", "wcl.st.unknown": "no size",
        "wcl.st.nothing": "nothing", "wcl.st.failed": "failed", "wcl.res.item": "freed %1 (measured)",
        "wcl.found": "found %1 • %2", "wcl.foundUnknown": "found %1, no size", "wcl.foundNothing": "nothing found",
        "wcl.foundPartial": "partial %1", "wcl.sizesNeedAdmin": "need admin", "wcl.notScanned": "click scan",
        "wcl.block.noHandlers": "no handlers", "wcl.cf.confirm": "Remove %1", "wcl.cf.confirmCount": "Remove %1 items"
    })

    function tr(key) {
        return texts[key] !== undefined ? texts[key] : key
    }

    function gib(n) {
        return n * 1073741824
    }

    // The service's byte texts, enough for these tables.
    function bytesText(b) {
        if (b < 0)
            return "-"
        if (b >= gib(1))
            return (b / gib(1)).toFixed(1) + " GB"
        return Math.round(b / 1048576) + " MB"
    }

    readonly property var rows: [
        { name: "Pliki tymczasowe", nameKey: "cl.n1", category: "basic", checked: true, danger: false },
        { name: "Kosz", nameKey: "cl.n4", category: "basic", checked: false, danger: false },
        { name: "Cache Steam", nameKey: "cl.n33", category: "gaming", checked: true, danger: false },
        { name: "Historia przeglądarek", nameKey: "cl.n30", category: "browsers", checked: false, danger: true }
    ]

    function test_filter_data() {
        return [
            { tag: "all, empty", category: "all", query: "", expected: [0, 1, 2, 3] },
            { tag: "spaces only", category: "all", query: "   ", expected: [0, 1, 2, 3] },
            { tag: "capitals", category: "all", query: "STEAM", expected: [2] },
            { tag: "Polish name in the English UI", category: "all", query: "kosz", expected: [1] },
            { tag: "trimmed", category: "all", query: "  temp ", expected: [0] },
            { tag: "category and query", category: "basic", query: "steam", expected: [] },
            { tag: "danger is a category, not the flag", category: "danger", query: "", expected: [] },
            { tag: "markup matches literally", category: "all", query: "<b>", expected: [] },
            { tag: "no diacritic folding", category: "all", query: "przegladarek", expected: [] },
            { tag: "diacritics", category: "all", query: "PRZEGLĄDAREK", expected: [3] }
        ]
    }

    function test_filter(data) {
        compare(Clean.filteredIndices(rows, data.category, data.query, tr), data.expected)
    }

    function test_restore_data() {
        return [
            { tag: "never saved", saved: undefined, expected: null },
            { tag: "no marker", saved: ["Kosz"], expected: null },
            { tag: "marker only", saved: ["__initialized__"], expected: [false, false, false, false] },
            { tag: "unknown names and duplicates", saved: ["Kosz", "__initialized__", "Gone", "Kosz", 7],
              expected: [false, true, false, false] }
        ]
    }

    function test_restore(data) {
        compare(Clean.restoredChecks(data.saved, rows.map(function (r) { return r.name })), data.expected)
    }

    function test_save_leaves_out_the_one_shot_shader_items() {
        const list = [
            { name: "A", checked: true }, { name: "Shader", checked: true }, { name: "B", checked: false }
        ]
        compare(Clean.savedNames(list, ["Shader"]), ["A"])
        compare(Clean.savedNames(list, []), ["A", "Shader"])
    }

    function test_shader_selection() {
        const catalogue = { "S1": { shader: true }, "S2": { shader: true }, "S3": { shader: "yes" } }
        const list = [
            { name: "S1", checked: true }, { name: "S2", checked: false }, { name: "S3", checked: false },
            { name: "X", checked: false }
        ]
        const first = Clean.shaderPicks(list, catalogue, [])
        compare(first.picks, [1], "an already checked shader item stays the user's own")
        compare(first.oneShot, ["S2"])
        list[1].checked = true
        const again = Clean.shaderPicks(list, catalogue, first.oneShot)
        compare(again.picks, [])
        compare(again.oneShot, ["S2"], "a second press adds nothing")
        list[1].checked = false
        compare(Clean.shaderReleases(list, ["S2"]), [], "unchecked by hand: nothing to release")
        list[1].checked = true
        compare(Clean.shaderReleases(list, ["S2"]), [1])
    }

    function test_recount() {
        const counted = Clean.recount(rows)
        compare(counted.runNames, ["Pliki tymczasowe", "Cache Steam"])
        compare(counted.checkedCount, 2)
        compare(counted.allNames.length, 4)
        verify(counted.effective["Cache Steam"] === true && counted.effective["Kosz"] === undefined)
    }

    function test_sizes_data() {
        return [
            { tag: "zero", mb: 0, text: "0 MB" },
            { tag: "rounds half up", mb: 700.5, text: "701 MB" },
            { tag: "just below a gigabyte", mb: 1023.6, text: "1024 MB" },
            { tag: "one gigabyte", mb: 1024, text: "1.0 GB" },
            { tag: "one and a half", mb: 1536, text: "1.5 GB" }
        ]
    }

    function test_sizes(data) {
        compare(Clean.formatSize(data.mb), data.text)
        compare(Clean.sizeText({ "A": data.mb }, "A"), data.text)
    }

    function test_size_of_an_unreported_item() {
        compare(Clean.sizeText({}, "A"), "-")
    }

    function test_notes() {
        compare(Clean.noteText("links", 3, tr), "links skipped: 3")
        compare(Clean.noteText("admin", 2, tr), "needs administrator rights", "no %1: no count")
        compare(Clean.noteText("mystery", 1, tr), "clean.note.mystery")
        const keys = Clean.nameKeys(rows)
        compare(Clean.noteLine({ name: "Cache Steam", kind: "links", count: 2 }, keys, tr),
                "\u2022 Steam cache \u2014 links skipped: 2")
        compare(Clean.displayName(keys, "<i>unknown</i>", tr), "<i>unknown</i>")
        compare(Clean.displayName(keys, "toString", tr), "toString", "only the rows' own names")
    }

    function test_run_end() {
        compare(Clean.runEnd([], 0, 0), { showNotes: false, reclaimed: false })
        compare(Clean.runEnd([{ name: "x" }], 0, 5), { showNotes: true, reclaimed: true })
        compare(Clean.runEnd([], 12, 0).reclaimed, true)
    }

    function test_summary_card() {
        verify(Clean.cleanEnabled(false, 1, false))
        verify(!Clean.cleanEnabled(false, 0, false))
        verify(!Clean.cleanEnabled(true, 3, false))
        verify(!Clean.cleanEnabled(false, 3, true), "an alive Disk Cleanup handler holds the button")
        compare(Clean.cleanLabelKey(true, 5), "clean.cleaning")
        compare(Clean.cleanLabelKey(false, 5), "clean.again")
        compare(Clean.cleanLabelKey(false, 0), "clean.now")
        compare(Clean.subtitle(2048, true, tr), "To free: 2.0 GB")
        compare(Clean.subtitle(10, false, tr), "To free: 10 MB  \u2022  without items that need administrator")
        compare(Clean.statusLine(false, "", tr), "Cleaning... ")
        compare(Clean.statusLine(true, "Steam cache", tr), "Stopping…")
        compare(Clean.reclaimedText(300.4, 0, tr), "Reclaimed 300 MB of space")
        compare(Clean.reclaimedText(10, 2048, tr), "Reclaimed 10 MB of space  \u2022  to the Recycle Bin: 2.0 GB")
    }

    function test_admin_badge_data() {
        return [
            { tag: "both flags", info: { adminOnly: true, needsAdmin: true }, elevated: false, key: "clean.badgeAdmin" },
            { tag: "part only", info: { needsAdmin: true }, elevated: false, key: "clean.badgeAdminPart" },
            { tag: "elevated", info: { adminOnly: true }, elevated: true, key: "" },
            { tag: "not exactly true", info: { adminOnly: "true" }, elevated: false, key: "" },
            { tag: "no entry", info: undefined, elevated: false, key: "" }
        ]
    }

    function test_admin_badge(data) {
        compare(Clean.adminBadge(data.info, data.elevated), data.key)
    }

    function test_select_all_data() {
        return [
            { tag: "nothing in view", view: [], action: "none" },
            { tag: "all checked, risky among them", view: [{ checked: true, danger: true }, { checked: true }],
              action: "clear" },
            { tag: "a risky row, even checked", view: [{ checked: true, danger: true }, { checked: false }],
              action: "warn" },
            { tag: "no risky row", view: [{ checked: false }, { checked: true }], action: "check" },
            { tag: "danger not exactly true", view: [{ checked: false, danger: 1 }], action: "check" }
        ]
    }

    function test_select_all(data) {
        compare(Clean.selectAllAction(data.view), data.action)
    }

    // ---- Disk Cleanup ----

    readonly property var items: [
        { id: "previousInstallations", state: "ready", risk: "danger", defaultChecked: false, bytes: gib(3) },
        { id: "tempSetup", state: "ready", risk: "safe", defaultChecked: true, bytes: gib(1) },
        { id: "upgradeDiscarded", state: "unknown", risk: "caution", defaultChecked: false, bytes: -1 },
        { id: "memoryDump", state: "empty", risk: "safe", defaultChecked: true, bytes: 0 },
        { id: "setupLogs", state: "scanning", lastScanState: "ready", risk: "safe", defaultChecked: true, bytes: 5 }
    ]

    function test_rest_group_data() {
        return [
            { tag: "pending before a scan", info: { state: "pending" }, rest: true },
            { tag: "scanning after empty", info: { state: "scanning", lastScanState: "empty" }, rest: true },
            { tag: "scanning after ready", info: { state: "scanning", lastScanState: "ready" }, rest: false },
            { tag: "needsAdmin", info: { state: "needsAdmin" }, rest: true },
            { tag: "failed", info: { state: "failed" }, rest: false },
            { tag: "no state", info: {}, rest: false }
        ]
    }

    function test_rest_group(data) {
        compare(Clean.wclIsRest(data.info), data.rest)
    }

    function test_selection() {
        compare(Clean.wclSelectedIds(items, true, {}), ["tempSetup"], "safe items start ticked")
        compare(Clean.wclSelectedIds(items, false, { previousInstallations: true }), [], "no selection without elevation")
        let choices = Clean.wclToggled({}, "upgradeDiscarded", false)
        choices = Clean.wclToggled(choices, "tempSetup", true)
        compare(Clean.wclSelectedIds(items, true, choices), ["upgradeDiscarded"])
        compare(Clean.wclToggled(choices, "tempSetup", true).tempSetup, true, "toggled again: an explicit true")
        compare(Clean.wclSelection(true, ["memoryDump"], items, true, choices), ["memoryDump"], "a running purge's ids")
        const index = Clean.wclIndex(items)
        verify(Clean.wclHasRisk(index, ["tempSetup", "previousInstallations"], "danger"))
        verify(!Clean.wclHasRisk(index, ["upgradeDiscarded", "nope", "toString"], "danger"))
        compare(Clean.wclUnknownCount(index, ["tempSetup", "upgradeDiscarded", "nope"]), 2)
        compare(Clean.wclItem(index, "tempSetup").id, "tempSetup")
        compare(Clean.wclItem(index, "constructor"), {}, "only the handlers' own ids")
        compare(Clean.wclFoundIds(items), ["previousInstallations", "tempSetup", "upgradeDiscarded"])
        compare(Clean.wclRestCount(items), 1)
    }

    function test_size_text_data() {
        return [
            { tag: "known", bytes: gib(1.5), unknown: 0, text: "1.5 GB" },
            { tag: "known and unknown", bytes: gib(1), unknown: 1, text: "1.0 GB + items of unknown size" },
            { tag: "only unknown", bytes: 0, unknown: 2, text: "size unknown" },
            { tag: "empty", bytes: 0, unknown: 0, text: "0 MB" }
        ]
    }

    function test_size_text(data) {
        compare(Clean.wclSizeText(data.bytes, data.unknown, bytesText, tr), data.text)
    }

    function test_chip_and_reason_data() {
        return [
            { tag: "no item", info: {}, chip: "Waiting", reason: "" },
            { tag: "scanning with a size", info: { state: "scanning", bytes: gib(2) }, chip: "2.0 GB", reason: "" },
            { tag: "scanning without", info: { state: "scanning", bytes: -1 }, chip: "Scanning…", reason: "" },
            { tag: "unknown", info: { state: "unknown", bytes: -1 }, chip: "-", reason: "no size" },
            { tag: "purging half", info: { state: "purging", fraction: 0.5 }, chip: "50%", reason: "" },
            { tag: "purging, no share", info: { state: "purging", fraction: -1 }, chip: "Removing…", reason: "" },
            { tag: "purged, nothing measured", info: { state: "purged", freedBytes: -1 }, chip: "Removed",
              reason: "Removed" },
            { tag: "purged 3 GiB", info: { state: "purged", freedBytes: gib(3) }, chip: "Removed",
              reason: "Removed \u2022 freed 3.0 GB (measured)" },
            { tag: "nothing", info: { state: "nothing" }, chip: "No files", reason: "nothing" },
            { tag: "strange", info: { state: "odd" }, chip: "-", reason: "" }
        ]
    }

    function test_chip_and_reason(data) {
        compare(Clean.wclChip(data.info, bytesText, tr), data.chip)
        compare(Clean.wclReason(data.info, bytesText, tr), data.reason)
    }

    function test_purge_request_data() {
        return [
            { tag: "not elevated: the blocker is not asked", elevated: false, blocker: "game", alive: false,
              selection: ["a"], code: "needsAdmin", asked: 0 },
            { tag: "a game runs", elevated: true, blocker: "game", alive: false, selection: ["a"], code: "game", asked: 1 },
            { tag: "a handler still works", elevated: true, blocker: "", alive: true, selection: ["a"],
              code: "previousStillRunning", asked: 1 },
            { tag: "nothing selected", elevated: true, blocker: "", alive: false, selection: [], code: "nothingSelected",
              asked: 1 },
            { tag: "clear", elevated: true, blocker: "", alive: false, selection: ["a"], code: "", asked: 1 }
        ]
    }

    function test_purge_request(data) {
        let asked = 0
        const code = Clean.wclRequestCode(data.elevated, function () { ++asked; return data.blocker }, data.alive,
                                          data.selection)
        compare(code, data.code)
        compare(asked, data.asked)
    }

    function test_summary_data() {
        const base = { count: 14, scanning: false, purging: false, scanned: true, elevated: true,
                       foundIds: ["a", "b"], foundBytes: 10, sizeText: "1.0 GB" }
        function with_(changes) {
            const s = Object.assign({}, base)
            return Object.assign(s, changes)
        }
        return [
            { tag: "no handlers", s: with_({ count: 0, scanning: true }), text: "no handlers" },
            { tag: "scanning", s: with_({ scanning: true }), text: "Scanning…" },
            { tag: "purging", s: with_({ purging: true }), text: "Removing…" },
            { tag: "not scanned", s: with_({ scanned: false }), text: "click scan" },
            { tag: "not elevated, some bytes", s: with_({ elevated: false }), text: "partial 1.0 GB" },
            { tag: "not elevated, none", s: with_({ elevated: false, foundBytes: 0 }), text: "need admin" },
            { tag: "nothing found", s: with_({ foundIds: [], foundBytes: 0 }), text: "nothing found" },
            { tag: "all unknown", s: with_({ foundBytes: 0 }), text: "found 2, no size" },
            { tag: "found", s: base, text: "found 1.0 GB • 2" }
        ]
    }

    function test_summary(data) {
        compare(Clean.wclSummary(data.s, tr), data.text)
    }

    function test_notice() {
        compare(Clean.wclNoticeCode("game", "busy"), "game", "the page's own refusal wins")
        compare(Clean.wclNoticeCode("", "scanCancelled"), "scanCancelled")
        verify(!Clean.wclNoticeShown("game", true, false), "hidden while busy")
        verify(!Clean.wclNoticeShown("previousStillRunning", false, true), "the background banner says it")
        verify(Clean.wclNoticeShown("previousStillRunning", false, false))
        verify(Clean.wclNoticeIsError("unknownItem") && Clean.wclNoticeIsError("startFailed"))
        verify(!Clean.wclNoticeIsError("game"))
    }

    function test_result_panel() {
        compare(Clean.wclResultView({}, false, false).shown, false, "no purge yet")
        const failed = Clean.wclResultView({ items: [], failed: 1, measuredBytes: -1 }, false, false)
        verify(failed.shown && failed.stopped)
        compare(failed.titleKey, "wcl.res.title", "a failure the user did not stop is titled finished")
        verify(!failed.measured)
        const cancelled = Clean.wclResultView({ items: [], wasCancelled: true, measuredBytes: 0 }, false, false)
        compare(cancelled.titleKey, "wcl.res.titleStopped")
        verify(cancelled.measured)
        verify(!Clean.wclResultView({ items: [] }, true, false).shown, "closed by the user")
        verify(!Clean.wclResultView({ items: [] }, false, true).shown, "hidden during a purge")
    }

    function test_confirmation() {
        compare(Clean.wclConfirmLabel(["a", "b"], 0, gib(1.5), bytesText, tr), "Remove 1.5 GB")
        compare(Clean.wclConfirmLabel(["a", "b"], 1, gib(1), bytesText, tr), "Remove 2 items")
        verify(Clean.wclConfirmEnabled(["a"], false, false))
        verify(!Clean.wclConfirmEnabled(["a"], true, false))
        verify(Clean.wclConfirmEnabled(["a"], true, true))
        verify(!Clean.wclConfirmEnabled([], false, true))
        verify(Clean.wclLongRun(["driverPackages"]) && !Clean.wclLongRun(["upgradeDiscarded"]))
    }

    function test_component_cleanup_button() {
        verify(Clean.dismEnabled(false, false, false, "idle"))
        verify(!Clean.dismEnabled(true, false, false, ""))
        verify(!Clean.dismEnabled(false, true, false, ""))
        verify(!Clean.dismEnabled(false, false, true, ""))
        verify(!Clean.dismEnabled(false, false, false, "cleaning"))
    }

    function test_fill_replaces_once() {
        compare(Clean.fill("%1 and %1, %2", ["a", "<b>"]), "a and %1, <b>")
        compare(PageHelpers.fmtSize(1200), "1.2 GB")
    }
}
