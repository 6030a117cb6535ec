import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/components/quickOptimize.js" as Rules
import "qrc:/qt/qml/Pacefire/palette.js" as Palette

// The one-click card's and dialog's decisions without a window: the call-to-action state, the
// plural rule, the stage, result and undo texts, the time notes, the dialog's flags, lists, notes
// and buttons. Texts come from the real catalogue, so the keys are checked too.
TestCase {
    name: "QuickOptimizeRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    function item(id, state, extra) {
        const it = { id: id, nameKey: "qopt.i." + id, state: state }
        for (const name in extra)
            it[name] = extra[name]
        return it
    }

    // A ready plan with the given changes; groups hold the items given per group.
    function plan(changes, gaming, desktop) {
        const p = { ready: true, checking: false, toRun: 0, active: 0, restorePoint: "none",
                    groups: [{ key: "gaming", titleKey: "qopt.g.gaming", items: gaming || [] },
                             { key: "desktop", titleKey: "qopt.g.desktop", items: desktop || [] }] }
        for (const name in changes)
            p[name] = changes[name]
        return p
    }

    // ---- call to action ----

    function test_ctaState_data() {
        return [
            { tag: "empty plan, nothing busy", running: false, plan: {}, busy: false, state: "ready" },
            { tag: "null plan", running: false, plan: null, busy: false, state: "ready" },
            { tag: "empty plan while busy", running: false, plan: {}, busy: true, state: "busy" },
            { tag: "all in place", running: false, plan: { ready: true, toRun: 0, active: 7 }, busy: false,
              state: "allActive" },
            { tag: "all in place while busy", running: false, plan: { ready: true, toRun: 0 }, busy: true,
              state: "allActive" },
            { tag: "ready without toRun", running: false, plan: { ready: true }, busy: false, state: "allActive" },
            { tag: "toRun 0 not ready", running: false, plan: { ready: false, toRun: 0 }, busy: false,
              state: "ready" },
            { tag: "ready is not exactly true", running: false, plan: { ready: 1, toRun: 0 }, busy: false,
              state: "ready" },
            { tag: "unavailable while busy", running: false, plan: { catalogueUnavailable: true }, busy: true,
              state: "unavailable" },
            { tag: "unavailable beats all in place", running: false,
              plan: { catalogueUnavailable: true, ready: true, toRun: 0 }, busy: false, state: "unavailable" },
            { tag: "running beats all", running: true, plan: { catalogueUnavailable: true }, busy: true,
              state: "running" },
            { tag: "changes to run", running: false, plan: { ready: true, toRun: 3 }, busy: false, state: "ready" },
        ]
    }

    function test_ctaState(data) {
        compare(Rules.ctaState(data.running, data.plan, data.busy), data.state)
    }

    function test_ctaLookByState_data() {
        return [
            { tag: "running", state: "running", label: "Working...", icon: "speed", opens: false },
            { tag: "unavailable", state: "unavailable", label: "OPTIMIZE", icon: "rocket", opens: false },
            { tag: "allActive", state: "allActive", label: "ALL IN PLACE", icon: "check", opens: true },
            { tag: "busy", state: "busy", label: "OPTIMIZE", icon: "rocket", opens: false },
            { tag: "ready", state: "ready", label: "OPTIMIZE", icon: "rocket", opens: true },
        ]
    }

    function test_ctaLookByState(data) {
        compare(en(Rules.ctaLabelKey(data.state)), data.label)
        compare(Rules.ctaIcon(data.state), data.icon)
        compare(Rules.opensDialog(data.state), data.opens)
    }

    function test_eachBusyFlagAloneIsBusy() {
        for (let i = 0; i < 6; ++i) {
            const flags = [false, false, false, false, false, false]
            flags[i] = true
            verify(Rules.anyBusy(flags), "flag " + i)
            compare(Rules.ctaState(false, { ready: true, toRun: 2 }, Rules.anyBusy(flags)), "busy")
        }
        verify(!Rules.anyBusy([false, undefined, null, 1, "true", {}]), "only exactly true counts")
    }

    function test_pluralCategory_data() {
        const rows = []
        for (const n of [1])
            rows.push({ tag: String(n), n: n, form: "one" })
        for (const n of [2, 3, 4, 22, 23, 24, 102])
            rows.push({ tag: String(n), n: n, form: "few" })
        for (const n of [0, 5, 11, 12, 13, 14, 21, 25, 111, 112, 113, 114, 212])
            rows.push({ tag: String(n), n: n, form: "many" })
        return rows
    }

    function test_pluralCategory(data) {
        compare(Rules.plural(function (key) { return key + "=%1" }, "qopt.chip.toRun", data.n),
                "qopt.chip.toRun." + data.form + "=" + data.n)
    }

    function test_changesChipTexts() {
        compare(Rules.plural(en, "qopt.chip.toRun", 1), "1 change")
        compare(Rules.plural(en, "qopt.chip.toRun", 22), "22 changes")
        compare(Rules.plural(pl, "qopt.chip.toRun", 22), "22 zmiany")
        compare(Rules.plural(pl, "qopt.chip.toRun", 12), "12 zmian")
        compare(Rules.plural(pl, "qopt.chip.toRun", 21), "21 zmian")
    }

    function test_chips_data() {
        return [
            { tag: "empty plan", plan: {}, changes: false, inPlace: false, checking: true, restore: "" },
            { tag: "all in place", plan: { ready: true, toRun: 0, active: 7 }, changes: false, inPlace: true,
              checking: false, restore: "" },
            { tag: "hard point", plan: { ready: true, toRun: 3, restorePoint: "hard" }, changes: true,
              inPlace: false, checking: false, restore: "qopt.chip.restoreHard" },
            { tag: "soft point", plan: { ready: true, toRun: 3, restorePoint: "soft" }, changes: true,
              inPlace: false, checking: false, restore: "qopt.chip.restoreSoft" },
            { tag: "no point", plan: { ready: true, toRun: 3, restorePoint: "none" }, changes: true,
              inPlace: false, checking: false, restore: "" },
            { tag: "point but nothing to run", plan: { ready: true, toRun: 0, restorePoint: "hard" },
              changes: false, inPlace: false, checking: false, restore: "" },
            { tag: "not ready yet", plan: { ready: false, toRun: 3, active: 2, restorePoint: "hard" },
              changes: false, inPlace: false, checking: true, restore: "" },
            { tag: "unavailable", plan: { catalogueUnavailable: true }, changes: false, inPlace: false,
              checking: false, restore: "" },
        ]
    }

    function test_chips(data) {
        const chips = Rules.chips(data.plan)
        compare(chips.changes, data.changes)
        compare(chips.inPlace, data.inPlace)
        compare(chips.checking, data.checking)
        compare(chips.restoreKey, data.restore)
    }

    function test_resultAndLastRunVisibility_data() {
        return [
            { tag: "no result", running: false, result: null, canUndo: true, showResult: false, lastRun: false },
            { tag: "fresh result", running: false, result: { reason: "done" }, canUndo: true, showResult: true,
              lastRun: false },
            { tag: "dismissed, undo possible", running: false, result: { dismissed: true }, canUndo: true,
              showResult: false, lastRun: true },
            { tag: "dismissed, no undo", running: false, result: { dismissed: true }, canUndo: false,
              showResult: false, lastRun: false },
            { tag: "during a run", running: true, result: { dismissed: true }, canUndo: true, showResult: false,
              lastRun: false },
        ]
    }

    function test_resultAndLastRunVisibility(data) {
        compare(Rules.showResult(data.running, data.result), data.showResult)
        compare(Rules.showLastRun(data.running, data.result, data.canUndo), data.lastRun)
    }

    // ---- progress, result, undo ----

    function test_stageText_data() {
        return [
            { tag: "catalogue", run: { stage: "catalogue", stageDone: 3, stageTotal: 12 },
              en: "Windows settings: 3 of 12", pl: "Ustawienia Windows: 3 z 12" },
            { tag: "catalogue without counts", run: { stage: "catalogue" }, en: "Windows settings: 0 of 0" },
            { tag: "advanced", run: { stage: "advanced", stageDone: 1, stageTotal: 4 }, en: "Advanced steps: 1 of 4" },
            { tag: "cancel in catalogue", run: { stage: "catalogue", cancelRequested: true }, en: "Stopping…" },
            { tag: "cancel in finishing", run: { stage: "finishing", cancelRequested: true },
              en: "Finishing the current change…" },
            { tag: "cancel in preflight", run: { stage: "preflight", cancelRequested: true, point: "soft" },
              en: "Stopping…" },
            { tag: "cancel without stage", run: { cancelRequested: true }, en: "Stopping…" },
            { tag: "preflight soft", run: { stage: "preflight", point: "soft" }, en: "Saving a copy of the settings…" },
            { tag: "preflight hard", run: { stage: "preflight", point: "hard" },
              en: "Creating a restore point… (usually 20–60 s)" },
            { tag: "preflight none", run: { stage: "preflight", point: "none" },
              en: "Creating a restore point… (usually 20–60 s)" },
            { tag: "preflight without point", run: { stage: "preflight" },
              en: "Creating a restore point… (usually 20–60 s)" },
            { tag: "idle", run: { stage: "idle" }, en: "Working..." },
            { tag: "no stage", run: {}, en: "Working..." },
            { tag: "unknown stage", run: { stage: "warming" }, en: "Working..." },
        ]
    }

    function test_stageText(data) {
        compare(Rules.stageText(en, data.run), data.en)
        if (data.pl)
            compare(Rules.stageText(pl, data.run), data.pl)
    }

    function test_progress_data() {
        return [
            { tag: "no total", run: { done: 3, total: 0 }, value: 0 },
            { tag: "half", run: { done: 2, total: 4 }, value: 0.5 },
            { tag: "a third, unrounded", run: { done: 1, total: 3 }, value: 1 / 3 },
            { tag: "more done than total", run: { done: 5, total: 4 }, value: 1 },
            { tag: "missing done", run: { total: 4 }, value: 0 },
            { tag: "empty", run: {}, value: 0 },
        ]
    }

    function test_progress(data) {
        compare(Rules.progress(data.run), data.value)
    }

    function test_resultHeadlineAndTint_data() {
        return [
            { tag: "no result", result: null, text: "", tint: "textSecondary" },
            { tag: "undone failed run", result: { reason: "failed", failed: 3, undone: true },
              text: "The changes of this optimization were undone.", tint: "textSecondary" },
            { tag: "done", result: { reason: "done", applied: 7 }, text: "Done: 7 applied.", tint: "neonGreen" },
            { tag: "partial", result: { reason: "partial", applied: 5, failed: 2 }, text: "5 applied, 2 failed.",
              tint: "warning" },
            { tag: "failed", result: { reason: "failed", failed: 4 },
              text: "None of the changes could be applied (4).", tint: "danger" },
            { tag: "cancelled", result: { reason: "cancelled", applied: 4, notReached: 7 },
              text: "Stopped: 4 applied, 7 skipped.", tint: "warning" },
            { tag: "interrupted", result: { reason: "interrupted", applied: 2 },
              text: "Not finished because Pacefire was closed. At least 2 applied.", tint: "warning" },
            { tag: "point failed soft", result: { reason: "point_failed", restorePoint: "soft" },
              text: "Nothing was changed: the settings copy could not be saved.", tint: "danger" },
            { tag: "point failed hard", result: { reason: "point_failed", restorePoint: "hard" },
              text: "Nothing was changed: Windows did not create a restore point.", tint: "danger" },
            { tag: "busy", result: { reason: "busy" },
              text: "Nothing was changed: another task began meanwhile. Start it again.", tint: "warning" },
            { tag: "nothing", result: { reason: "nothing" },
              text: "Everything in the set is already in place – nothing was changed.", tint: "textSecondary" },
            { tag: "refused", result: { reason: "refused" },
              text: "The optimization did not start – see the notification.", tint: "warning" },
            { tag: "unknown reason", result: { reason: "exploded" },
              text: "The optimization did not start – see the notification.", tint: "warning" },
            { tag: "missing counts", result: { reason: "done" }, text: "Done: 0 applied.", tint: "neonGreen" },
        ]
    }

    function test_resultHeadlineAndTint(data) {
        compare(Rules.resultHeadline(en, data.result), data.text)
        compare(Rules.resultTint(data.result), data.tint)
    }

    function test_resultLines_data() {
        const undoPaths = "You can also undo every Pacefire change with “Undo Pacefire changes” (Optimization) "
                + "and “Undo advanced” (Advanced), or with the restore point."
        const undoPathsNoPoint = "You can also undo every Pacefire change with “Undo Pacefire changes” "
                + "(Optimization) and “Undo advanced” (Advanced)."
        return [
            { tag: "no result", result: null, lines: [] },
            { tag: "in place and laptop", result: { active: 3, skippedBattery: 2 },
              lines: [["active", "Already in place: 3", "textSecondary", false],
                      ["battery", "Skipped on a laptop: 2", "textSecondary", false]] },
            { tag: "failed names in order", result: { failed: 2, failedNameKeys: ["qopt.i.mouse", "adv.s.usb"] },
              lines: [["failed", "Failed: 1:1 mouse without acceleration, USB selective suspend off (plugged in)",
                       "danger", true]] },
            { tag: "failed without names", result: { failed: 1 }, lines: [["failed", "Failed: ", "danger", true]] },
            { tag: "failed name without text", result: { failed: 1, failedNameKeys: ["qopt.i.gone"] },
              lines: [["failed", "Failed: qopt.i.gone", "danger", true]] },
            { tag: "restart effect", result: { applied: 2, effect: "restart", restorePoint: "hard" },
              lines: [["effect", "Some changes take effect after you restart the PC.", "warning", true],
                      ["undoPaths", undoPaths, "textMuted", true]] },
            { tag: "sign-out effect, no point", result: { applied: 1, effect: "signOut", restorePoint: "none" },
              lines: [["effect", "Some changes take effect after you sign out.", "warning", true],
                      ["undoPaths", undoPathsNoPoint, "textMuted", true]] },
            { tag: "restart with nothing applied", result: { applied: 0, effect: "restart" }, lines: [] },
            { tag: "effect now", result: { applied: 1, effect: "now", restorePoint: "soft" },
              lines: [["undoPaths", undoPaths, "textMuted", true]] },
            { tag: "undone run has no effect line", result: { applied: 1, effect: "restart", undone: true,
                                                          restorePoint: "none" },
              lines: [["undoPaths", undoPathsNoPoint, "textMuted", true]] },
        ]
    }

    function test_resultLines(data) {
        const lines = Rules.resultLines(en, data.result)
        compare(lines.length, data.lines.length)
        for (let i = 0; i < lines.length; ++i)
            compare([lines[i].id, lines[i].text, lines[i].tint, lines[i].wrap], data.lines[i])
    }

    function test_resultTime_data() {
        return [
            { tag: "empty", result: { at: "" }, text: "—" },
            { tag: "missing", result: {}, text: "—" },
            { tag: "no result", result: null, text: "—" },
            { tag: "no date", result: { at: "yesterday-ish" }, text: "yesterday-ish" },
            { tag: "local time", result: { at: "2025-03-05T14:07:09" }, text: "05.03.2025 14:07" },
            { tag: "local time with milliseconds", result: { at: "2025-12-31T09:05:59.900" },
              text: "31.12.2025 09:05" },
        ]
    }

    function test_resultTime(data) {
        compare(Rules.resultTime(data.result), data.text)
        compare(TextLookup.fillMarker(en("qopt.lastRun"), 1, Rules.resultTime(data.result)), "Last run: " + data.text)
    }

    function test_undoTooltip_data() {
        const undo = en("qopt.undo.t")
        const earlier = en("qopt.undoEarlier.t")
        return [
            { tag: "plain", result: { restorePoint: "none" }, text: undo },
            { tag: "hard point with name", result: { restorePoint: "hard", restorePointName: "Pacefire 1" },
              text: undo + " Full rollback: the Windows restore point “Pacefire 1” (Restore Points page)." },
            { tag: "hard point without name", result: { restorePoint: "hard", restorePointName: "" }, text: undo },
            { tag: "soft point with name", result: { restorePoint: "soft", restorePointName: "x" }, text: undo },
            { tag: "earlier, manual, hard point", result: { undoEarlierOnly: true, undoEarlierCause: "manual",
                                                           restorePoint: "hard", restorePointName: "P" },
              text: earlier + " " + en("qopt.undoEarlier.manual") },
            { tag: "earlier, nothing", result: { undoEarlierOnly: true, undoEarlierCause: "nothing" },
              text: earlier + " The last optimization applied nothing." },
            { tag: "earlier, undone", result: { undoEarlierOnly: true, undoEarlierCause: "undone" },
              text: earlier + " The last optimization's changes are already undone." },
            { tag: "earlier, other cause", result: { undoEarlierOnly: true, undoEarlierCause: "weird" },
              text: earlier },
            { tag: "name with markers stays as it is", result: { restorePoint: "hard", restorePointName: "%2 $&" },
              text: undo + " Full rollback: the Windows restore point “%2 $&” (Restore Points page)." },
        ]
    }

    function test_undoTooltip(data) {
        compare(Rules.undoTooltip(en, data.result), data.text)
    }

    function test_compactStrip_data() {
        return [
            { tag: "running", running: true, state: "running", run: { stage: "catalogue", stageDone: 1, stageTotal: 6 },
              text: "Windows settings: 1 of 6", label: "One click", enabled: false },
            { tag: "unavailable", running: false, state: "unavailable", run: {},
              text: "The optimization catalogue is unavailable.", label: "One click", enabled: false },
            { tag: "busy", running: false, state: "busy", run: {}, text: "Wait until the current Pacefire task finishes.",
              label: "One click", enabled: false },
            { tag: "all in place", running: false, state: "allActive", run: {}, text: en("adv.quickHint"),
              label: "Show the list of changes", enabled: true },
            { tag: "ready", running: false, state: "ready", run: {}, text: en("adv.quickHint"), label: "One click",
              enabled: true },
        ]
    }

    function test_compactStrip(data) {
        compare(Rules.compactText(en, data.running, data.state, data.run), data.text)
        compare(en(Rules.compactLabelKey(data.state)), data.label)
        compare(Rules.opensDialog(data.state), data.enabled)
    }

    // ---- dialog ----

    function test_openMode_data() {
        return [
            { tag: "details", requested: "details", mode: "details" },
            { tag: "undo", requested: "undo", mode: "undo" },
            { tag: "confirm", requested: "confirm", mode: "confirm" },
            { tag: "other word", requested: "Undo", mode: "confirm" },
            { tag: "empty", requested: "", mode: "confirm" },
            { tag: "missing", requested: undefined, mode: "confirm" },
        ]
    }

    function test_openMode(data) {
        compare(Rules.openMode(data.requested), data.mode)
    }

    function test_dialogFlags_data() {
        const ready = plan({ toRun: 2, restorePoint: "hard" })
        return [
            { tag: "missing plan", mode: "confirm", plan: null, checking: true, canRun: false, nothingToRun: false },
            { tag: "ready with changes", mode: "confirm", plan: ready, checking: false, canRun: true,
              nothingToRun: false },
            { tag: "still checking", mode: "confirm", plan: plan({ toRun: 2, checking: true }), checking: true,
              canRun: false, nothingToRun: false },
            { tag: "not ready", mode: "confirm", plan: plan({ toRun: 2, ready: false }), checking: true,
              canRun: false, nothingToRun: false },
            { tag: "nothing to run", mode: "confirm", plan: plan({ toRun: 0 }), checking: false, canRun: false,
              nothingToRun: true, closeOnly: true },
            { tag: "nothing to run outside confirm", mode: "undo", plan: plan({ toRun: 0 }), checking: false,
              canRun: false, nothingToRun: false },
            { tag: "another account", mode: "confirm", plan: plan({ toRun: 2, otherUser: true }), checking: false,
              canRun: false, nothingToRun: false },
            { tag: "protection off with a hard point", mode: "confirm", plan: ready, protection: "off",
              checking: false, canRun: false, nothingToRun: false, protectionOff: true },
            { tag: "protection unknown", mode: "confirm", plan: ready, protection: "unknown", checking: false,
              canRun: true, nothingToRun: false },
            { tag: "protection off with a soft point", mode: "confirm", plan: plan({ toRun: 2, restorePoint: "soft" }),
              protection: "off", checking: false, canRun: true, nothingToRun: false },
            { tag: "a one-click run in progress", mode: "confirm", plan: ready, quickOptimizing: true,
              checking: false, canRun: false, nothingToRun: false },
            { tag: "unavailable catalogue", mode: "confirm", plan: { catalogueUnavailable: true, ready: false },
              checking: false, canRun: false, nothingToRun: false },
            { tag: "details", mode: "details", plan: ready, checking: false, canRun: false, nothingToRun: false,
              closeOnly: true },
        ]
    }

    function test_dialogFlags(data) {
        const state = Rules.dialogState(data.mode, data.plan, {}, data.quickOptimizing === true, false,
                                        data.protection || "on")
        compare(state.checking, data.checking)
        compare(state.canRun, data.canRun)
        compare(state.nothingToRun, data.nothingToRun)
        compare(state.closeOnly, data.closeOnly === true)
        compare(state.protectionOff, data.protectionOff === true)
    }

    function test_undoFlags_data() {
        const items = [{ id: "advanced.usb", nameKey: "adv.s.usb" }]
        return [
            { tag: "undo possible", mode: "undo", items: items, canUndoQuick: true, canUndo: true, focus: "run" },
            { tag: "no undo items", mode: "undo", items: [], canUndoQuick: true, canUndo: false, focus: "cancel" },
            { tag: "missing undo items", mode: "undo", items: undefined, canUndoQuick: true, canUndo: false,
              focus: "cancel" },
            { tag: "service says no", mode: "undo", items: items, canUndoQuick: false, canUndo: false,
              focus: "cancel" },
            { tag: "not undo mode", mode: "confirm", items: items, canUndoQuick: true, canUndo: false,
              focus: "cancel" },
            { tag: "details", mode: "details", items: items, canUndoQuick: true, canUndo: false, focus: "close" },
        ]
    }

    function test_undoFlags(data) {
        const state = Rules.dialogState(data.mode, {}, { undoItems: data.items }, false, data.canUndoQuick, "on")
        compare(state.canUndo, data.canUndo)
        compare(Rules.firstFocus(data.mode, state.canRun, state.canUndo), data.focus)
    }

    function test_headings_data() {
        return [
            { tag: "details", mode: "details", result: { undoEarlierOnly: true }, nothing: false,
              title: "Last one-click optimization", desc: "" },
            { tag: "undo", mode: "undo", result: null, nothing: false, title: "Undo this optimization?",
              desc: "qopt.undoDesc" },
            { tag: "undo earlier", mode: "undo", result: { undoEarlierOnly: true }, nothing: false,
              title: "Undo earlier one-click changes?", desc: "qopt.undoDesc" },
            { tag: "confirm", mode: "confirm", result: null, nothing: false, title: "Apply the recommended set?",
              desc: "qopt.confirmDesc" },
            { tag: "all in place", mode: "confirm", result: null, nothing: true,
              title: "Everything in the set is already in place", desc: "qopt.confirmAllActiveDesc" },
        ]
    }

    function test_headings(data) {
        const keys = Rules.headingKeys(data.mode, data.result, data.nothing)
        compare(en(keys.title), data.title)
        compare(keys.desc, data.desc)
    }

    function test_rootKeys() {
        compare(Rules.rootKeyAction(Qt.Key_Escape, false), "hide")
        compare(Rules.rootKeyAction(Qt.Key_Return, false), "confirm")
        compare(Rules.rootKeyAction(Qt.Key_Enter, false), "confirm")
        compare(Rules.rootKeyAction(Qt.Key_Return, true), "hide")
        compare(Rules.rootKeyAction(Qt.Key_Enter, true), "hide")
        compare(Rules.rootKeyAction(Qt.Key_Space, false), "")
    }

    function test_planLists() {
        const p = plan({ toRun: 3, unavailable: 2 },
                       [item("g1", "run"), item("g2", "active"), item("g3", "unavailable"), item("g4", "run")],
                       [item("d1", "battery"), item("d2", "run"), item("d3", "unavailable")])
        compare(Rules.runIds(p), ["g1", "g4", "d2"])
        compare(Rules.activeRows(p).map(function (it) { return it.id }), ["g2", "g3", "d1", "d3"])
        compare(Rules.groupRunRows(p.groups[1]).map(function (it) { return it.id }), ["d2"])
        const names = { "qopt.i.g3": "Third", "qopt.i.d3": "Last, really" }
        compare(Rules.unavailableNames(function (key) { return names[key] }, p), "Third, Last, really")
        compare(Rules.unavailableNames(en, plan({}, [item("g1", "run")])), "")
        compare(Rules.runIds(null), [])
        compare(Rules.runIds({ groups: [{ key: "gaming" }] }), [])
    }

    function test_groupCounts() {
        compare(Rules.groupCounts(en, { toRun: 2, active: 3 }), "2 to change · 3 already in place")
        compare(Rules.groupCounts(pl, { active: 4 }), "do zmiany: 0 · już działa: 4")
    }

    function test_rowStates_data() {
        return [
            { tag: "run", state: "run", text: "will change", tint: "neonGreen", icon: "bolt" },
            { tag: "applied", state: "applied", text: "applied", tint: "neonGreen", icon: "bolt" },
            { tag: "active", state: "active", text: "already in place", tint: "textSecondary", icon: "check" },
            { tag: "battery", state: "battery", text: "skipped (laptop)", tint: "warning", icon: "info" },
            { tag: "notReached", state: "notReached", text: "skipped (stopped)", tint: "warning", icon: "info" },
            { tag: "failed", state: "failed", text: "failed", tint: "danger", icon: "warning" },
            { tag: "reverted", state: "reverted", text: "undone", tint: "neonCyan", icon: "info" },
            { tag: "undo", state: "undo", text: "will be undone", tint: "neonCyan", icon: "undo" },
            { tag: "unavailable", state: "unavailable", text: "not available", tint: "textMuted", icon: "warning" },
            { tag: "unknown", state: "pending", text: "qopt.state.pending", tint: "textMuted", icon: "info" },
            { tag: "inherited name", state: "toString", text: "qopt.state.toString", tint: "textMuted", icon: "info" },
        ]
    }

    function test_rowStates(data) {
        compare(Rules.stateKey(data.state), "qopt.state." + data.state)
        compare(en(Rules.stateKey(data.state)), data.text)
        compare(Rules.stateTint(data.state), data.tint)
        compare(Rules.stateIcon(data.state), data.icon)
    }

    function test_rowTags_data() {
        return [
            { tag: "now, own account", item: { id: "a", effect: "now", machineWide: false, manualRecord: false },
              state: "run", muted: false, shown: true, scope: "your account", effect: "", badge: false, note: "" },
            { tag: "restart, whole PC", item: { id: "a", effect: "restart", machineWide: true }, state: "run",
              muted: false, shown: true, scope: "whole PC", effect: "after restart", badge: false, note: "" },
            { tag: "sign-out", item: { id: "a", effect: "signOut" }, state: "run", muted: false, shown: true,
              scope: "your account", effect: "after sign-out", badge: false, note: "" },
            { tag: "run with manual record", item: { id: "a", effect: "now", manualRecord: true }, state: "run",
              muted: false, shown: true, scope: "your account", effect: "", badge: true, note: "" },
            { tag: "applied catalogue change with manual record", item: { id: "a", manualRecord: true },
              state: "applied", muted: false, shown: false, badge: false,
              note: "Recorded by a manual optimization – undo it with “Undo Pacefire changes”." },
            { tag: "muted advanced step with manual record", item: { id: "advanced.usb", manualRecord: true,
                                                                     advanced: true, effect: "now" },
              state: "notReached", muted: true, shown: false, badge: false,
              note: "Recorded by a manual optimization – undo it with “Undo advanced”." },
            { tag: "effect key of any value", item: { effect: "" }, state: "run", muted: false, shown: true,
              scope: "your account", effect: "", badge: false, note: "" },
            { tag: "no effect key", item: { id: "a" }, state: "run", muted: false, shown: false, badge: false,
              note: "" },
        ]
    }

    function test_rowTags(data) {
        const tags = Rules.rowTags(data.item, data.state, data.muted)
        compare(tags.shown, data.shown)
        if (data.shown) {
            compare(en(tags.scopeKey), data.scope)
            compare(tags.effectKey === "" ? "" : en(tags.effectKey), data.effect)
        }
        compare(tags.manualBadge, data.badge)
        const note = Rules.manualNoteKey(data.item, data.state)
        compare(note === "" ? "" : en(note), data.note)
    }

    function test_rowDescriptionAndMuting() {
        compare(Rules.rowDescKey({ descKey: "qopt.i.mouse.d" }, false), "qopt.i.mouse.d")
        compare(Rules.rowDescKey({ descKey: "qopt.i.mouse.d" }, true), "")
        compare(Rules.rowDescKey({}, false), "")
        verify(!Rules.detailsMuted("applied"))
        verify(!Rules.detailsMuted("failed"))
        for (const outcome of ["notReached", "reverted", "active", "battery", "unavailable", undefined])
            verify(Rules.detailsMuted(outcome), String(outcome))
    }

    function test_undoNote_data() {
        const allManual = en("qopt.confirmUndoAllManual")
        const partial = en("qopt.confirmUndoPartial")
        return [
            { tag: "all manual with a point", plan: { manualRecords: 2, toRun: 2, restorePoint: "hard" },
              checking: false, text: allManual + " The restore point also undoes everything." },
            { tag: "all manual, soft point", plan: { manualRecords: 3, toRun: 2, restorePoint: "soft" },
              checking: false, text: allManual + " The restore point also undoes everything." },
            { tag: "partial without point", plan: { manualRecords: 1, toRun: 3, restorePoint: "none" },
              checking: false, text: partial },
            { tag: "no manual, no point", plan: { toRun: 3, restorePoint: "none" }, checking: false,
              text: "Undo everything with “Undo this optimization”." },
            { tag: "no manual, a point", plan: { toRun: 3, restorePoint: "soft" }, checking: false,
              text: "Undo everything with “Undo this optimization” or the restore point." },
            { tag: "checking", plan: { manualRecords: 2, toRun: 2, restorePoint: "none" }, checking: true,
              text: "Undo everything with “Undo this optimization” or the restore point." },
        ]
    }

    function test_undoNote(data) {
        compare(Rules.undoNoteText(en, data.plan, data.checking), data.text)
    }

    function test_restoreNoteKey_data() {
        return [
            { tag: "hard", plan: { restorePoint: "hard", restorePointReason: "settingOff" }, key: "qopt.confirmPointHard" },
            { tag: "soft", plan: { restorePoint: "soft" }, key: "qopt.confirmPointSoft" },
            { tag: "setting off", plan: { restorePoint: "none", restorePointReason: "settingOff" },
              key: "qopt.confirmPointOff" },
            { tag: "recorded", plan: { restorePoint: "none", restorePointReason: "recorded" },
              key: "qopt.confirmPointNone" },
            { tag: "anything else", plan: {}, key: "qopt.confirmPointNone" },
        ]
    }

    function test_restoreNoteKey(data) {
        compare(Rules.restoreNoteKey(data.plan), data.key)
        verify(en(data.key) !== data.key)
    }

    function test_timeNote_data() {
        return [
            { tag: "none", seconds: undefined, text: "Time: usually under a minute." },
            { tag: "59", seconds: 59, text: "Time: usually under a minute." },
            { tag: "60", seconds: 60, text: "Time: usually about 1 min (mostly the restore point)." },
            { tag: "61", seconds: 61, text: "Time: usually about 2 min (mostly the restore point)." },
            { tag: "90", seconds: 90, text: "Time: usually about 2 min (mostly the restore point)." },
            { tag: "120", seconds: 120, text: "Time: usually about 2 min (mostly the restore point)." },
            { tag: "121", seconds: 121, text: "Time: usually about 3 min (mostly the restore point)." },
        ]
    }

    function test_timeNote(data) {
        compare(Rules.timeNoteText(en, data.seconds), data.text)
    }

    function test_notes_data() {
        return [
            { tag: "unavailable catalogue", plan: { catalogueUnavailable: true, unavailable: 2 },
              shown: ["catalogue"] },
            { tag: "checking", plan: { ready: false, toRun: 3 }, shown: ["undo"] },
            { tag: "ready with changes", plan: plan({ toRun: 3, unavailable: 1, battery: true }),
              shown: ["laptop", "unavailable", "restore", "time", "undo"] },
            { tag: "nothing to run", plan: plan({ toRun: 0 }), shown: [] },
            { tag: "blocked", plan: plan({ toRun: 1, restorePoint: "hard", needsAdmin: true, otherUser: true }),
              protection: "off", shown: ["restore", "protection", "admin", "otherUser", "time", "undo"] },
        ]
    }

    function test_notes(data) {
        const state = Rules.dialogState("confirm", data.plan, {}, false, false, data.protection || "on")
        const notes = Rules.notes(data.plan, state)
        const shown = []
        for (const name of ["laptop", "catalogue", "unavailable", "restore", "protection", "admin", "otherUser",
                            "time", "undo"]) {
            if (notes[name])
                shown.push(name)
        }
        compare(shown, data.shown)
    }

    function test_pointNameNote_data() {
        const hard = { restorePoint: "hard", restorePointName: "Pacefire <b>x</b>" }
        return [
            { tag: "undo mode", mode: "undo", result: hard,
              text: "Full rollback: the Windows restore point “Pacefire <b>x</b>” (Restore Points page)." },
            { tag: "details mode", mode: "details", result: hard,
              text: "Full rollback: the Windows restore point “Pacefire <b>x</b>” (Restore Points page)." },
            { tag: "confirm mode", mode: "confirm", result: hard, text: "" },
            { tag: "soft point", mode: "undo", result: { restorePoint: "soft", restorePointName: "x" }, text: "" },
            { tag: "empty name", mode: "undo", result: { restorePoint: "hard", restorePointName: "" }, text: "" },
            { tag: "earlier only", mode: "undo", result: { restorePoint: "hard", restorePointName: "x",
                                                           undoEarlierOnly: true }, text: "" },
            { tag: "no result", mode: "undo", result: null, text: "" },
        ]
    }

    function test_pointNameNote(data) {
        compare(Rules.pointNameNote(en, data.mode, data.result), data.text)
    }

    function test_footerButtons_data() {
        return [
            { tag: "confirm", mode: "confirm", nothing: false, plan: { toRun: 3 }, items: [], run: true,
              runText: "Optimize (3)", cancel: "Cancel" },
            { tag: "confirm before the plan", mode: "confirm", nothing: false, plan: {}, items: [], run: true,
              runText: "Optimize (0)", cancel: "Cancel" },
            { tag: "nothing to run", mode: "confirm", nothing: true, plan: { toRun: 0 }, items: [], run: false,
              runText: "Optimize (0)", cancel: "Close" },
            { tag: "undo", mode: "undo", nothing: false, plan: { toRun: 3 }, items: [{}, {}], run: true,
              runText: "Undo (2)", cancel: "Cancel" },
            { tag: "undo without items", mode: "undo", nothing: false, plan: {}, items: [], run: true,
              runText: "Undo (0)", cancel: "Cancel" },
            { tag: "details", mode: "details", nothing: false, plan: {}, items: [], run: false,
              runText: "Optimize (0)", cancel: "Cancel" },
        ]
    }

    function test_footerButtons(data) {
        compare(Rules.runButtonShown(data.mode, data.nothing), data.run)
        compare(Rules.runButtonText(en, data.mode, data.plan, data.items), data.runText)
        compare(en(Rules.cancelTextKey(data.nothing)), data.cancel)
    }

    // WCAG contrast of two colours given as "#rrggbb".
    function contrast(a, b) {
        function luminance(hex) {
            const channel = function (i) {
                const c = parseInt(hex.substr(1 + 2 * i, 2), 16) / 255
                return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
            }
            return 0.2126 * channel(0) + 0.7152 * channel(1) + 0.0722 * channel(2)
        }
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The gold text of the card (the changes chip, the compact button) reads clearly on the
    // card of either theme.
    function test_goldTextContrast() {
        compare(Rules.goldText(true), Rules.gold)
        verify(contrast(Rules.goldText(true), Palette.colour("bgCard", true)) >= 4.5)
        verify(contrast(Rules.goldText(false), Palette.colour("bgCard", false)) >= 4.5,
               "light theme: " + contrast(Rules.goldText(false), Palette.colour("bgCard", false)))
        verify(contrast(Rules.gold, Palette.colour("bgCard", false)) < 4.5, "the bright gold alone is too pale there")
    }

    function test_goldTint() {
        const c = Rules.goldTint(0.35)
        fuzzyCompare(c.r, 1.0, 0.001)
        fuzzyCompare(c.g, 0.78, 0.001)
        fuzzyCompare(c.b, 0.25, 0.001)
        fuzzyCompare(c.a, 0.35, 0.001)
    }
}
