import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/pages/recovery.js" as Rec

// The recovery page's rules without a window: the protection pill, the kinds and counts, the
// filter, what a card shows and offers for well-formed and malformed entries, and the texts.
// Texts come from the real catalogue, so the keys are checked too.
TestCase {
    name: "RecoveryRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    readonly property var points: [
        { key: "soft:/a.json", type: "soft", name: "A", seq: -1, deletable: true },
        { key: "hard:7", type: "hard", name: "W", seq: 7, deletable: false },
        { key: "hard:8", type: "system", name: "S", seq: 8 },
        { key: "x", type: "other" },
        { name: "no type" },
        { key: "soft:/b.json", type: "soft" }
    ]

    function test_protection_data() {
        return [
            { tag: "on", state: "on", shown: "on", tone: "neonGreen", text: "System protection enabled", blinks: false },
            { tag: "off", state: "off", shown: "off", tone: "danger", text: "System protection disabled", blinks: true },
            { tag: "checking", state: "checking", shown: "checking", tone: "textMuted", text: "Checking protection…", blinks: false },
            { tag: "unknown", state: "unknown", shown: "unknown", tone: "textMuted", text: "Protection status unknown", blinks: false },
            { tag: "empty", state: "", shown: "unknown", tone: "textMuted", text: "Protection status unknown", blinks: false },
            { tag: "missing", state: undefined, shown: "unknown", tone: "textMuted", text: "Protection status unknown", blinks: false },
            { tag: "odd case", state: "ON", shown: "unknown", tone: "textMuted", text: "Protection status unknown", blinks: false }
        ]
    }

    function test_protection(data) {
        compare(Rec.protectionState(data.state), data.shown)
        const look = Rec.protectionLook(data.state)
        compare(look.tone, data.tone)
        compare(en(look.textKey), data.text)
        compare(look.blinks, data.blinks)
        compare(look.known, data.shown === "on" || data.shown === "off")
    }

    function test_counts() {
        compare(Rec.total(points), 6)
        // "system" is a Windows point; other or no types count in the total only.
        compare(Rec.hardCount(points), 2)
        compare(Rec.softCount(points), 2)
        for (const missing of [undefined, null, []]) {
            compare(Rec.total(missing), 0)
            compare(Rec.hardCount(missing), 0)
            compare(Rec.softCount(missing), 0)
        }
    }

    function test_filter_data() {
        return [
            { tag: "all", category: "all", indexes: [0, 1, 2, 3, 4, 5], positions: [0, 1, 2, 3, 4, 5] },
            { tag: "soft", category: "soft", indexes: [0, 5], positions: [0, -1, -1, -1, -1, 1] },
            { tag: "hard takes system", category: "hard", indexes: [1, 2], positions: [-1, 0, 1, -1, -1, -1] },
            { tag: "unknown category", category: "mine", indexes: [], positions: [-1, -1, -1, -1, -1, -1] }
        ]
    }

    function test_filter(data) {
        const kinds = Rec.kinds(points)
        compare(kinds.length, points.length)
        const positions = Rec.shownPositions(kinds, data.category)
        compare(positions, data.positions)
        compare(Rec.shownCount(positions), data.indexes.length)
        compare(Rec.kinds(undefined), [])
        compare(Rec.shownPositions(Rec.kinds(undefined), "all"), [])
        compare(Rec.shownCount(undefined), 0)
        // Only snapshots present and the Windows chip active: nothing shown, the list not empty.
        compare(Rec.shownPositions(Rec.kinds([points[0]]), "hard"), [-1])
    }

    // The cards' column: each card one height, the page's spacing between two, none after the
    // last; a place of -1 (a hidden card) stands at the top; the stretch takes a card that only
    // touches it.
    function test_cardPlaces_data() {
        return [
            { tag: "first", place: 0, count: 1, top: 0, height: 80 },
            { tag: "third", place: 2, count: 3, top: 192, height: 272 },
            { tag: "hidden", place: -1, count: 0, top: 0, height: 0 }
        ]
    }

    function test_cardPlaces(data) {
        compare(Rec.cardTop(data.place, 80, 16), data.top)
        compare(Rec.cardsHeight(data.count, 80, 16), data.height)
        verify(Rec.onStretch(data.top, 80, data.top - 10, data.top + 10))
        verify(Rec.onStretch(100, 80, 180, 400), "its bottom edge on the stretch")
        verify(Rec.onStretch(400, 80, 0, 400), "its top edge on the stretch")
        verify(!Rec.onStretch(401, 80, 0, 400))
        verify(!Rec.onStretch(0, 80, 81, 400))
    }

    function test_texts() {
        compare(Rec.heroSubtitle([], en("rec.none"), en("rec.available")), "No points - create first")
        compare(Rec.heroSubtitle(undefined, en("rec.none"), en("rec.available")), "No points - create first")
        compare(Rec.heroSubtitle(points.slice(0, 3), en("rec.none"), en("rec.available")), "3 point(s) available")
        compare(Rec.fill(en("rec.shown"), 0), "0 shown")
        compare(Rec.fill(pl("rec.shown"), 2), "Pokazano: 2")
        compare(Rec.deleteNote("pl"), "Usunięcie jest trwałe i punkt może się przydać przy awarii systemu.")
        compare(Rec.deleteNote("en"), "This cannot be undone and the point may help recover Windows after a failure.")
        compare(Rec.deleteNote("de"), Rec.deleteNote("en"))
        compare(en(Rec.restoreTitleKey(true)), "Restore Windows to this point?")
        compare(en(Rec.restoreTitleKey(false)), "Are you sure you want to restore this point?")
        compare(Rec.chips.map(function (c) { return en(c.labelKey) }), ["All", "Settings (Pacefire)", "Windows"])
    }

    // What a card shows and offers. The page acts by key only, so an entry without a key offers
    // nothing; a Windows point needs a positive sequence number to be restored.
    function test_card_data() {
        return [
            { tag: "snapshot", entry: { key: "soft:/a", type: "soft", seq: -1, deletable: true },
              badge: "SOFT", icon: "clock", accent: "neonGreen", restore: true, del: true },
            { tag: "windows point", entry: { key: "hard:3", type: "hard", seq: 3, deletable: false },
              badge: "HARD", icon: "shield", accent: "warning", restore: true, del: false },
            { tag: "system is windows", entry: { key: "hard:4", type: "system", seq: 4 },
              badge: "HARD", icon: "shield", accent: "warning", restore: true, del: false },
            { tag: "windows seq 0", entry: { key: "hard:0", type: "hard", seq: 0, deletable: false },
              badge: "HARD", icon: "shield", accent: "warning", restore: false, del: false },
            { tag: "windows without seq", entry: { key: "hard:x", type: "hard" },
              badge: "HARD", icon: "shield", accent: "warning", restore: false, del: false },
            { tag: "other type, deletable", entry: { key: "k", type: "odd", deletable: true },
              badge: "-", icon: "clock", accent: "neonGreen", restore: false, del: true },
            { tag: "deletable not boolean", entry: { key: "k", type: "", deletable: "true" },
              badge: "-", icon: "clock", accent: "neonGreen", restore: false, del: false },
            { tag: "snapshot without key", entry: { type: "soft", deletable: true },
              badge: "SOFT", icon: "clock", accent: "neonGreen", restore: false, del: false },
            { tag: "windows without key", entry: { type: "hard", seq: 9 },
              badge: "HARD", icon: "shield", accent: "warning", restore: false, del: false },
            { tag: "empty entry", entry: {},
              badge: "-", icon: "clock", accent: "neonGreen", restore: false, del: false }
        ]
    }

    function test_card(data) {
        const info = Rec.card({ data: data.entry, index: 4 }, 1)
        compare(info.badge, data.badge)
        compare(info.icon, data.icon)
        compare(info.accent, data.accent)
        compare(Rec.restoreOffered(info), data.restore)
        compare(Rec.deleteOffered(info), data.del)
        compare(info.realIndex, 4)
    }

    function test_cardFields() {
        // A bare entry (no data) is the point itself, at its own index or the shown position.
        const bare = Rec.card({ key: "soft:/x", type: "soft", index: 6 }, 2)
        compare(bare.point.key, "soft:/x")
        compare(bare.realIndex, 6)
        compare(Rec.card({ key: "soft:/y", type: "soft" }, 2).realIndex, 2)
        const empty = Rec.card({ data: {}, index: 0 }, 0)
        compare(empty.name, "")
        compare(empty.date, "")
        compare(empty.pointKey, "")
        compare(Rec.shownName(empty.name, en("rec.unknown")), "Unknown")
        compare(Rec.shownName(undefined, pl("rec.unknown")), "Nieznany")
        compare(Rec.shownName("<b>x</b>", "Unknown"), "<b>x</b>")
        // A key of another type is no key.
        compare(Rec.card({ data: { key: 5, type: "soft" }, index: 0 }, 0).pointKey, "")
    }

    function test_note_data() {
        return [
            { tag: "windows ignores notes", point: { notes: "mine" }, hard: true, note: "Windows System Restore – restarts the PC" },
            { tag: "default notes", point: { notes: "Playbook settings snapshot" }, hard: false, note: "Snapshot of the optimization settings" },
            { tag: "no notes", point: {}, hard: false, note: "Snapshot of the optimization settings" },
            { tag: "empty notes", point: { notes: "" }, hard: false, note: "Snapshot of the optimization settings" },
            { tag: "own notes verbatim", point: { notes: "Before <i>driver</i>" }, hard: false, note: "Before <i>driver</i>" }
        ]
    }

    function test_note(data) {
        compare(Rec.noteText(data.point, data.hard, en("rec.hardNote"), en("rec.softNote")), data.note)
    }

    function test_entryProgress() {
        compare(Rec.entryProgress(1, 0), 1)
        compare(Rec.entryProgress(1, 11), 1)
        compare(Rec.entryProgress(0, 0), 0)
        fuzzyCompare(Rec.entryProgress(1 / 3, 0), 1, 1e-9)
        // From the ninth card on, all start at 0.32.
        compare(Rec.entryProgress(0.32, 8), 0)
        compare(Rec.entryProgress(0.32, 11), 0)
        fuzzyCompare(Rec.entryProgress(0.42, 11), 0.3, 1e-9)
        fuzzyCompare(Rec.entryProgress(0.2, 1), 0.48, 1e-9)
    }

    function test_heroColumns() {
        compare(Rec.heroColumns(300, 438, 800), 2)
        compare(Rec.heroColumns(300, 438, 756), 2)
        compare(Rec.heroColumns(300, 438, 755), 1)
    }

    function test_deleteWaitsForARestoreJob() {
        verify(Rec.deleteEnabled(false))
        verify(!Rec.deleteEnabled(true))
    }
}
