import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/pages/gameLeftovers.js" as Rules

// The game leftovers card's rules without a window: sizes and counts in both languages, names
// and drives from damaged service maps, the selection and its totals, the status, drives and
// notes lines and the wording of a clean run's report. Texts come from the real catalogue.
TestCase {
    name: "GameLeftoversRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)
    readonly property real kib: 1024
    readonly property real mib: 1024 * 1024
    readonly property real gib: 1024 * 1024 * 1024

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    function item(id, kind, bytes, extra) {
        const it = { id: id, kind: kind, path: id, bytes: bytes, safe: kind !== "folder" }
        for (const k in extra || {})
            it[k] = extra[k]
        return it
    }

    function test_fmt_data() {
        return [
            { tag: "missing", v: undefined, en: "0 B", pl: "0 B" },
            { tag: "null", v: null, en: "0 B", pl: "0 B" },
            { tag: "zero", v: 0, en: "0 B", pl: "0 B" },
            { tag: "negative", v: -5, en: "0 B", pl: "0 B" },
            { tag: "not a number", v: "lots", en: "0 B", pl: "0 B" },
            { tag: "numeric text", v: "2048", en: "2.0 KB", pl: "2,0 KB" },
            { tag: "object", v: { a: 1 }, en: "0 B", pl: "0 B" },
            { tag: "infinite", v: Infinity, en: "0 B", pl: "0 B" },
            { tag: "1023", v: 1023, en: "1023 B", pl: "1023 B" },
            { tag: "1023.5 rounds up", v: 1023.5, en: "1024 B", pl: "1024 B" },
            { tag: "1024", v: 1024, en: "1.0 KB", pl: "1,0 KB" },
            { tag: "1536", v: 1536, en: "1.5 KB", pl: "1,5 KB" },
            { tag: "99.95 KB", v: 99.95 * 1024, en: "100.0 KB", pl: "100,0 KB" },
            { tag: "150 KB", v: 150 * 1024, en: "150 KB", pl: "150 KB" },
            { tag: "just under 1 MB", v: 1048575, en: "1024 KB", pl: "1024 KB" },
            { tag: "1.5 GiB", v: 1.5 * 1024 * 1024 * 1024, en: "1.5 GB", pl: "1,5 GB" },
            { tag: "1024 TB", v: Math.pow(1024, 5), en: "1024 TB", pl: "1024 TB" },
            { tag: "beyond TB", v: Math.pow(1024, 6), en: "1048576 TB", pl: "1048576 TB" }
        ]
    }

    function test_fmt(data) {
        compare(Rules.fmt(data.v, "en"), data.en)
        compare(Rules.fmt(data.v, "pl"), data.pl)
    }

    function test_plural_data() {
        const rows = []
        for (const n of [1])
            rows.push({ tag: "pl " + n, lang: "pl", n: n, text: n + " element" })
        for (const n of [2, 3, 4, 22, 103])
            rows.push({ tag: "pl " + n, lang: "pl", n: n, text: n + " elementy" })
        for (const n of [0, 5, 11, 12, 13, 14, 21, 112, 114])
            rows.push({ tag: "pl " + n, lang: "pl", n: n, text: n + " elementów" })
        rows.push({ tag: "en 1", lang: "en", n: 1, text: "1 item" })
        for (const n of [0, 2, 5, 21])
            rows.push({ tag: "en " + n, lang: "en", n: n, text: n + " items" })
        return rows
    }

    function test_plural(data) {
        const tr = data.lang === "pl" ? pl : en
        compare(Rules.plural(tr, data.lang, data.n, "gleft.items"), data.text)
    }

    function test_gamesPhrase() {
        compare(Rules.gamesPhrase(en, 1), "1 game")
        compare(Rules.gamesPhrase(en, 0), "0 games")
        compare(Rules.gamesPhrase(pl, 5), "5 grach")
    }

    function test_gameName_data() {
        return [
            { tag: "name", e: { name: "Dota 2", appid: 570, path: "C:\\x" }, text: "Dota 2" },
            { tag: "empty name, app id", e: { name: "", appid: 570 }, text: "Steam AppID 570" },
            { tag: "app id as text", e: { appid: "570" }, text: "Steam AppID 570" },
            { tag: "app id not a number", e: { appid: "abc", path: "D:\\Games\\Old" }, text: "D:\\Games\\Old" },
            { tag: "nothing", e: { name: "", appid: 0 }, text: "" },
            { tag: "not a map", e: undefined, text: "" },
            { tag: "name not text", e: { name: 42, appid: 0, path: "p" }, text: "p" }
        ]
    }

    function test_gameName(data) {
        compare(Rules.gameName(en, data.e), data.text)
    }

    function test_driveOf_data() {
        return [
            { tag: "drive given", it: { drive: "E:", path: "C:\\x" }, drive: "E:" },
            { tag: "lower-case letter", it: { path: "d:\\SteamLibrary\\x" }, drive: "D:" },
            { tag: "network path", it: { path: "\\\\nas\\games\\steamapps\\x" }, drive: "\\\\nas\\games" },
            { tag: "no letter, no backslash", it: { path: "relative" }, drive: "relative" },
            { tag: "empty path", it: { path: "" }, drive: "" },
            { tag: "no path", it: {}, drive: "" },
            { tag: "one character", it: { path: "C" }, drive: "C" }
        ]
    }

    function test_driveOf(data) {
        compare(Rules.driveOf(data.it), data.drive)
    }

    // Two games: one with caches on C: and D: and its folder, one with a Workshop item on D:.
    readonly property var groups: [
        { key: "app:10", appid: 10, name: "Alpha", items: [
            item("C:\\cache\\10", "shader", 300 * mib, { drive: "C:" }),
            item("D:\\lib\\dl\\10", "download", 100 * mib),
            item("D:\\lib\\common\\Alpha", "folder", 2 * gib)] },
        { key: "app:20", appid: 20, name: "", items: [
            item("D:\\lib\\workshop\\20", "workshop", 250 * mib),
            item("E:\\broken", "shader", "NaN")] }
    ]

    function test_totals_defaults() {
        const t = Rules.totals(en, groups, {})
        compare(t.count, 4)
        compare(t.folders, 0)
        compare(t.safeBytes, 650 * mib)
        compare(t.folderBytes, 0)
        compare(t.ids, ["C:\\cache\\10", "D:\\lib\\dl\\10", "D:\\lib\\workshop\\20", "E:\\broken"])
        compare(t.drives, [{ drive: "D:", bytes: 350 * mib }, { drive: "C:", bytes: 300 * mib }, { drive: "E:", bytes: 0 }])
        compare(t.deleteRows[2], { name: "Steam AppID 20", kind: "workshop", bytes: 250 * mib })
        compare(t.binRows, [])
    }

    function test_totals_mixed_selection() {
        const choices = { "D:\\lib\\common\\Alpha": true, "C:\\cache\\10": false, "E:\\broken": false }
        const t = Rules.totals(en, groups, choices)
        compare(t.count, 3)
        compare(t.folders, 1)
        compare(t.safeBytes, 350 * mib)
        compare(t.folderBytes, 2 * gib)
        compare(t.ids, ["D:\\lib\\dl\\10", "D:\\lib\\common\\Alpha", "D:\\lib\\workshop\\20"])
        compare(t.binRows, [{ name: "Alpha", kind: "folder", bytes: 2 * gib }])
        compare(t.drives, [{ drive: "D:", bytes: 350 * mib }])
        compare(Rules.drivesText(en, "en", t),
                "The selection frees space on: D: 350 MB  Game folders (2.0 GB) go to the Recycle Bin and free space only once it is emptied.")
        compare(Rules.selectionText(en, "en", t), "Selected: 350 MB to delete  \u2022  2.0 GB to the Recycle Bin")
        verify(Rules.foldersConfirmed(t))
    }

    function test_totals_nothing_or_folders_only() {
        const none = Rules.totals(en, groups, { "C:\\cache\\10": false, "D:\\lib\\dl\\10": false,
                                                "D:\\lib\\workshop\\20": false, "E:\\broken": false })
        compare(none.count, 0)
        compare(none.ids, [])
        compare(none.drives, [])
        verify(!Rules.drivesVisible(true, none))
        verify(!Rules.canRequestClean(none, false, false))
        compare(Rules.selectionText(en, "en", none), "Nothing selected")

        const folders = Rules.totals(en, groups, { "C:\\cache\\10": false, "D:\\lib\\dl\\10": false,
                                                   "D:\\lib\\workshop\\20": false, "E:\\broken": false,
                                                   "D:\\lib\\common\\Alpha": true })
        compare(folders.drives, [])
        verify(Rules.drivesVisible(true, folders))
        compare(Rules.drivesText(en, "en", folders),
                "Game folders (2.0 GB) go to the Recycle Bin and free space only once it is emptied.")
        compare(Rules.selectionText(en, "en", folders), "Selected: 2.0 GB to the Recycle Bin")
    }

    function test_totals_caches_only_do_not_confirm_folders() {
        const t = Rules.totals(en, groups, {})
        verify(!Rules.foldersConfirmed(t))
        verify(Rules.canRequestClean(t, false, false))
        verify(!Rules.canRequestClean(t, true, false))
        verify(!Rules.canRequestClean(t, false, true))
    }

    function test_totals_zero_sized_safe_item_names_delete_part() {
        const t = Rules.totals(en, [{ key: "k", items: [item("a", "shader", 0)] }], {})
        compare(Rules.selectionText(en, "en", t), "Selected: 0 B to delete")
    }

    function test_totals_damaged_service_maps() {
        const t = Rules.totals(en, [null, { key: "x", items: "junk" }, { key: "y", items: [null, { id: "z", safe: true }] }], null)
        compare(t.count, 1)
        compare(t.ids, ["z"])
        compare(t.safeBytes, 0)
        compare(Rules.totals(en, undefined, {}).count, 0)
    }

    // The card's figures come from per-game sums: they equal the full walk's in every figure,
    // and a change sums again only the games it touches.
    function test_summedTotals_data() {
        return [
            { tag: "defaults", choices: {} },
            { tag: "mixed", choices: { "D:\\lib\\common\\Alpha": true, "C:\\cache\\10": false, "E:\\broken": false } },
            { tag: "folders only", choices: { "C:\\cache\\10": false, "D:\\lib\\dl\\10": false,
                                              "D:\\lib\\workshop\\20": false, "E:\\broken": false,
                                              "D:\\lib\\common\\Alpha": true } },
            { tag: "damaged maps", choices: null,
              groups: [null, { key: "x", items: "junk" }, { key: "y", items: [null, { id: "z", safe: true }] }] },
        ]
    }

    function test_summedTotals(data) {
        const list = data.groups || groups
        const full = Rules.totals(en, list, data.choices)
        const summed = Rules.summedTotals(Rules.allGroupSums(data.choices, list))
        for (const key of ["count", "folders", "safeBytes", "folderBytes", "drives"])
            compare(summed[key], full[key], key)
        compare(Rules.selectionText(en, "en", summed), Rules.selectionText(en, "en", full))
        compare(Rules.drivesText(en, "en", summed), Rules.drivesText(en, "en", full))
    }

    function test_resummedTouchesOnlyItsGames() {
        const sums = Rules.allGroupSums({}, groups)
        const positions = Rules.groupPositions(groups)
        compare(Rules.positionsOf(positions, ["D:\\lib\\workshop\\20", "E:\\broken", "nowhere"]), [1])
        const choices = { "D:\\lib\\workshop\\20": false }
        const next = Rules.resummed(sums, choices, groups, [1])
        verify(next[0] === sums[0], "the other game keeps its sums")
        compare(next[1].checked, 1)
        compare(Rules.summedTotals(next).safeBytes, Rules.totals(en, groups, choices).safeBytes)
        // A list of another length is summed in full.
        compare(Rules.resummed(sums, {}, groups.slice(1), [0]).length, 1)
    }

    function test_toggledGroup() {
        const g = groups[0]
        // Shader and download ticked, folder not: one click clears the game.
        let c = Rules.toggledGroup({}, g)
        compare(Rules.checkedInGroup(c, g), 0)
        // The next ticks only what is deleted for good.
        c = Rules.toggledGroup(c, g)
        compare(Rules.checkedInGroup(c, g), 2)
        verify(!Rules.itemChecked(c, g.items[2]))
        compare(Rules.groupMark(Rules.checkedInGroup(c, g), g.items.length), "some")

        const onlyFolder = { key: "dir:x", items: [item("F:\\Old", "folder", 10)] }
        c = Rules.toggledGroup({}, onlyFolder)
        verify(Rules.itemChecked(c, onlyFolder.items[0]))
        c = Rules.toggledGroup(c, onlyFolder)
        verify(!Rules.itemChecked(c, onlyFolder.items[0]))
    }

    function test_selection_maps_are_replaced() {
        const before = { a: true }
        const after = Rules.withEntries(before, ["b"], false)
        verify(after !== before)
        compare(before, { a: true })
        compare(after, { a: true, b: false })
        const open = Rules.toggledExpanded({}, "app:1")
        compare(open, { "app:1": true })
        compare(Rules.toggledExpanded(open, "app:1"), { "app:1": false })
    }

    function test_summaryText_data() {
        const one = [{ key: "a" }]
        return [
            { tag: "cleaning", s: { cleaning: true, phase: "cleaning", progress: 0.426 }, text: "Cleaning leftovers… 43%" },
            { tag: "scanning", s: { phase: "scanning", scanning: true, progress: 0.5 }, text: "Scanning Steam libraries… 50%" },
            { tag: "preparing", s: { phase: "idle", scanning: true }, text: "Preparing the Steam library scan…" },
            { tag: "no steam", s: { phase: "noSteam", groups: one }, text: "Steam not found" },
            { tag: "error", s: { phase: "error" }, text: "Could not read the Steam library list" },
            { tag: "found", s: { phase: "ready", groups: one, summary: { totalBytes: 1536 } }, text: "Found 1.5 KB from 1 game" },
            { tag: "found, damaged total", s: { phase: "ready", groups: [1, 2], summary: { totalBytes: "x" } }, text: "Found 0 B from 2 games" },
            { tag: "empty", s: { phase: "ready", groups: [] }, text: "No leftovers of uninstalled games" }
        ]
    }

    function test_summaryText(data) {
        compare(Rules.summaryText(en, "en", data.s), data.text)
    }

    function test_kindChips() {
        compare(Rules.kindChips({ kinds: { folder: 5, shader: 7, download: 0, workshop: "x" } }),
                [{ kind: "shader", bytes: 7 }, { kind: "folder", bytes: 5 }])
        compare(Rules.kindChips({}), [])
        compare(Rules.kindChips(undefined), [])
    }

    function test_notes() {
        const summary = { notes: ["incomplete", "weird"], skipped: [{ path: "X:\\Lib", reason: "missing" }, { path: "Y:\\J", reason: "odd" }] }
        compare(Rules.notes(en, "scanning", summary), [])
        compare(Rules.notes(en, "ready", summary), [
            en("gleft.note.incomplete"), "gleft.note.weird", "Library not available: X:\\Lib", "gleft.note.skipped.odd"])
        compare(Rules.notes(en, "ready", { notes: "junk" }), [])
        // Thousands of skipped libraries: the first ones named, the rest counted on one line.
        const many = []
        for (let i = 0; i < 20000; ++i)
            many.push({ path: "C:\\Lib\\" + i, reason: "missing" })
        const lines = Rules.notes(en, "ready", { skipped: many })
        compare(lines.length, Rules.skippedLinesShown + 1)
        compare(lines[Rules.skippedLinesShown - 1], "Library not available: C:\\Lib\\" + (Rules.skippedLinesShown - 1))
        compare(lines[Rules.skippedLinesShown], "Libraries skipped besides those listed: " + (20000 - Rules.skippedLinesShown))
        compare(Rules.notes(en, "ready", { skipped: many.slice(0, Rules.skippedLinesShown) }).length, Rules.skippedLinesShown)
    }

    function test_emptyText() {
        compare(Rules.emptyText(en, "ready", { libraries: 3 }), "The checked Steam libraries (3) are clean.")
        compare(Rules.emptyText(en, "ready", {}), "The checked Steam libraries (0) are clean.")
        compare(Rules.emptyText(en, "noSteam", {}), en("gleft.noSteamD"))
        compare(Rules.emptyText(en, "error", {}), en("gleft.errorD"))
    }

    function test_result_data() {
        const f = function (reason) { return { name: "Alpha", appid: 10, kind: "shader", reason: reason, count: 3 } }
        return [
            { tag: "none", r: {}, text: "", warn: false, retry: false },
            { tag: "no state", r: { freedBytes: 5 }, text: "", warn: false, retry: false },
            { tag: "done", r: { state: "done", freedBytes: 1.5 * gib }, text: "Reclaimed 1.5 GB", warn: false, retry: false },
            { tag: "done with bin", r: { state: "done", freedBytes: 1.5 * gib, recycledBytes: 350 * mib },
              text: "Reclaimed 1.5 GB  \u2022  350 MB moved to the Recycle Bin", warn: false, retry: false },
            { tag: "bin only", r: { state: "done", recycledBytes: 350 * mib }, text: "Moved to the Recycle Bin: 350 MB", warn: false, retry: false },
            { tag: "partial", r: { state: "done", freedBytes: 1.5 * gib, failures: [f("locked"), f("denied")] },
              text: "Reclaimed 1.5 GB", warn: false, retry: false },
            { tag: "a folder deleted for good", r: { state: "done", freedBytes: 7.2 * mib, recycledBytes: 857 * kib, failures: [f("deletedForGood")] },
              text: "Reclaimed 7.2 MB  \u2022  857 KB moved to the Recycle Bin", warn: false, retry: false },
            { tag: "nothing, one failure", r: { state: "done", failures: [f("locked")] }, text: "Nothing was removed", warn: true, retry: false },
            { tag: "cancelled", r: { state: "cancelled" }, text: "Stopped  \u2022  Nothing was removed", warn: false, retry: false },
            { tag: "stopped", r: { state: "stopped", code: "steamRunning", freedBytes: 500 * mib },
              text: "Steam was started – cleaning stopped  \u2022  Reclaimed 500 MB", warn: true, retry: true },
            { tag: "refused changed", r: { state: "refused", code: "changed" }, text: en("gleft.refused.changed"), warn: true, retry: false },
            { tag: "refused busy", r: { state: "refused", code: "busy" }, text: en("gleft.refused.busy"), warn: true, retry: true },
            { tag: "refused game", r: { state: "refused", code: "gameRunning" }, text: en("gleft.refused.gameRunning"), warn: true, retry: true },
            { tag: "refused empty code", r: { state: "refused", code: "" }, text: en("gleft.refused.generic"), warn: true, retry: false },
            { tag: "refused unknown code", r: { state: "refused", code: "weird" }, text: en("gleft.refused.generic"), warn: true, retry: false },
            { tag: "damaged sizes", r: { state: "done", freedBytes: "x", recycledBytes: null }, text: "Nothing was removed", warn: false, retry: false }
        ]
    }

    function test_result(data) {
        compare(Rules.resultText(en, "en", data.r), data.text)
        compare(Rules.resultWarn(data.r), data.warn)
        compare(Rules.resultRetry(data.r), data.retry)
    }

    function test_result_polish_comma() {
        compare(Rules.resultText(pl, "pl", { state: "done", freedBytes: 1.5 * gib }), "Odzyskano 1,5 GB")
    }

    function test_failureText() {
        compare(Rules.failureText(en, { name: "Alpha", appid: 10, kind: "shader", reason: "locked", count: 3 }),
                "Alpha (Shader cache): files in use: 3")
        compare(Rules.failureText(en, { name: "", appid: 570, kind: "folder", reason: "strange", count: 1 }),
                "Steam AppID 570 (Game folder): strange")
        compare(Rules.failureText(en, { path: "C:\\x", kind: "workshop", reason: "locked", count: "many" }),
                "C:\\x (Workshop): files in use: 0")
        // A game folder the shell deleted instead of recycling is named in both languages.
        const deleted = { name: "Old Game", appid: 0, kind: "folder", reason: "deletedForGood", count: 1 }
        compare(Rules.failureText(en, deleted), "Old Game (Game folder): deleted for good – Windows did not move it to the Recycle Bin")
        compare(Rules.failureText(pl, deleted), "Old Game (" + pl("gleft.kind.folder") + "): usunięty na stałe – Windows nie przeniósł go do Kosza")
        const six = []
        for (let i = 0; i < 6; ++i)
            six.push({ name: "G" + i, kind: "shader", reason: "locked", count: i })
        const lines = Rules.failureLines(en, { failures: six })
        compare(lines.lines.length, 4)
        compare(lines.lines[0], "\u2022  G0 (Shader cache): files in use: 0")
        compare(lines.more, "…and 2 more")
        compare(Rules.failureLines(en, { failures: six.slice(0, 4) }).more, "")
    }

    function test_fill_keeps_dollar_signs() {
        compare(Rules.fill("Found %1 and %1", "$& $1"), "Found $& $1 and %1")
    }
}
