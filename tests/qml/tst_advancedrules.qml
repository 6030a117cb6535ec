import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/pages/advanced.js" as Adv

// The advanced optimization page's rules without a window: applicability and counts, the run
// controls by phase, the progress, a step card's look by status and risk, and the confirmation's
// two modes. Texts come from the real catalogue.
TestCase {
    name: "AdvancedRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    // The built-in table's risks, in order.
    readonly property var risks: ["low", "low", "medium", "medium", "low", "medium", "low", "low", "low", "medium", "low"]

    function rows(lastApplies) {
        return risks.map(function (risk, i) {
            return { risk: risk, applicable: i === 10 ? lastApplies : true }
        })
    }

    function countsOf(list) {
        return Adv.counts(function (i) { return list[i] }, list.length)
    }

    function test_counts() {
        compare(countsOf(rows(true)), { applicable: 11, safe: 7, risky: 4 })
        compare(countsOf(rows(false)), { applicable: 10, safe: 6, risky: 4 })
        compare(countsOf([]), { applicable: 0, safe: 0, risky: 0 })
        // A missing applicable counts as applicable; medium, high or no risk is risky.
        compare(countsOf([{ risk: "low" }, { risk: "high" }, {}, { risk: "medium", applicable: false },
                          { risk: "low", applicable: 0 }]),
                { applicable: 4, safe: 2, risky: 2 })
        verify(Adv.stepApplies(null))
        verify(Adv.stepApplies({ applicable: undefined }))
        verify(!Adv.stepApplies({ applicable: false }))
    }

    function test_startLook_data() {
        return [
            { tag: "preflight", d: 0, a: 11, p: true, r: false, icon: "speed", label: "RESTORE POINT…", opacity: 1, spins: true },
            { tag: "running", d: 3, a: 11, p: false, r: true, icon: "speed", label: "Working...", opacity: 0.7, spins: true },
            { tag: "all done", d: 11, a: 11, p: false, r: false, icon: "undo", label: "Restart", opacity: 1, spins: false },
            { tag: "nothing applies", d: 0, a: 0, p: false, r: false, icon: "undo", label: "Restart", opacity: 1, spins: false },
            { tag: "idle", d: 2, a: 11, p: false, r: false, icon: "rocket", label: "Start now", opacity: 1, spins: false }
        ]
    }

    function test_startLook(data) {
        const look = Adv.startLook(data.d, data.a, data.p, data.r)
        compare(look.icon, data.icon)
        compare(en(look.labelKey), data.label)
        compare(look.opacity, data.opacity)
        compare(look.spins, data.spins)
    }

    function test_controlsEnabled() {
        verify(Adv.startEnabled(false, false, false, false))
        verify(!Adv.startEnabled(true, false, false, false))
        verify(!Adv.startEnabled(false, true, false, false))
        verify(!Adv.startEnabled(false, false, true, false))
        verify(!Adv.startEnabled(false, false, false, true))
        verify(Adv.startEnabled(false, false, false, undefined))

        compare(Adv.undoLook(false, false, false).visible, false)
        const undoing = Adv.undoLook(false, true, false)
        compare([undoing.visible, undoing.opacity, en(undoing.labelKey), undoing.enabled], [true, 0.6, "Undoing…", false])
        const ready = Adv.undoLook(true, false, false)
        compare([ready.visible, ready.opacity, en(ready.labelKey), ready.enabled], [true, 1, "Undo advanced", true])
        compare(Adv.undoLook(true, false, true).enabled, false)
    }

    function test_progress() {
        compare(Adv.doneText(3, 11), "3/11")
        compare(Adv.doneText(0, 0), "0/0")
        compare(Adv.progress(0, 0), 0)
        compare(Adv.progress(11, 11), 1)
        fuzzyCompare(Adv.progress(5, 10), 0.5, 1e-9)
    }

    function test_stepStatus() {
        const map = { "0": "done", "1": "working", "2": "error", "3": "" }
        compare(Adv.stepStatus(true, map, 0), "done")
        compare(Adv.stepStatus(true, map, 1), "working")
        compare(Adv.stepStatus(true, map, 2), "error")
        compare(Adv.stepStatus(true, map, 3), "pending")
        compare(Adv.stepStatus(true, map, 4), "pending")
        compare(Adv.stepStatus(true, undefined, 0), "pending")
        // A step that does not apply stays "na" whatever the map says.
        compare(Adv.stepStatus(false, map, 0), "na")
    }

    function test_riskLook() {
        compare(Adv.riskLook("high"), { colour: "danger", badgeKey: "opt.riskHigh" })
        compare(Adv.riskLook("medium"), { colour: "warning", badgeKey: "opt.riskMedium" })
        compare(Adv.riskLook("low").colour, "neonGreen")
        compare(Adv.riskLook("").colour, "neonGreen")
        compare(pl(Adv.riskLook(undefined).badgeKey), "Niskie")
    }

    function test_statusLook_data() {
        return [
            { tag: "pending", status: "pending", hovered: false, fill: ["bgCard", 1], border: ["borderSubtle", 1], opacity: 1,
              tile: ["bgElevated", 1], tint: "textSecondary", check: false, pill: null, pillBorder: 1, text: "PENDING", ink: "textMuted", note: "textMuted" },
            { tag: "pending hovered", status: "pending", hovered: true, fill: ["bgCardHover", 1], border: ["risk", 0.4], opacity: 1,
              tile: ["bgElevated", 1], tint: "textSecondary", check: false, pill: null, pillBorder: 1, text: "PENDING", ink: "textMuted", note: "textMuted" },
            { tag: "working", status: "working", hovered: true, fill: ["neonCyan", 0.06], border: ["neonCyan", 1], opacity: 1,
              tile: ["neonCyan", 0.18], tint: "neonCyan", check: false, pill: ["neonCyan", 0.15], pillBorder: 0, text: "IN PROGRESS...", ink: "neonCyan", note: "textMuted" },
            { tag: "done", status: "done", hovered: false, fill: ["neonCyan", 0.06], border: ["neonCyan", 0.35], opacity: 1,
              tile: ["neonCyan", 0.18], tint: "neonCyan", check: true, pill: ["neonCyan", 0.15], pillBorder: 0, text: "FINISHED", ink: "neonCyan", note: "textMuted" },
            { tag: "error hovered keeps its border", status: "error", hovered: true, fill: ["bgCardHover", 1], border: ["danger", 0.5], opacity: 1,
              tile: ["bgElevated", 1], tint: "textSecondary", check: false, pill: null, pillBorder: 0, text: "FAILED", ink: "danger", note: "textMuted" },
            { tag: "not applicable", status: "na", hovered: false, fill: ["bgCard", 1], border: ["borderSubtle", 1], opacity: 0.75,
              tile: ["bgElevated", 1], tint: "textSecondary", check: false, pill: null, pillBorder: 0, text: "N/A", ink: "textSecondary", note: "textSecondary" },
            { tag: "unknown status", status: "odd", hovered: false, fill: ["bgCard", 1], border: ["borderSubtle", 1], opacity: 1,
              tile: ["bgElevated", 1], tint: "textSecondary", check: false, pill: null, pillBorder: 0, text: "PENDING", ink: "textMuted", note: "textMuted" }
        ]
    }

    function test_statusLook(data) {
        const look = Adv.statusLook(data.status, data.hovered)
        compare(look.fill, data.fill)
        compare(look.border, data.border)
        compare(look.opacity, data.opacity)
        compare(look.tile, data.tile)
        compare(look.iconTint, data.tint)
        compare(look.useCheck, data.check)
        compare(look.pill, data.pill)
        compare(look.pillBorder, data.pillBorder)
        compare(en(look.pillKey), data.text)
        compare(look.pillInk, data.ink)
        compare(look.noteInk, data.note)
        compare(look.outline, data.status === "working")
    }

    function test_confirm() {
        const apply = Adv.confirmLook("apply")
        compare([en(apply.titleKey), en(apply.descKey), en(apply.okKey)],
                ["Apply the advanced optimization?", "Pacefire first creates a Windows restore point (usually 20–60 s), then changes:",
                 "Create point and apply"])
        compare([apply.showSteps, apply.border, apply.okFill, apply.okBorder, apply.okInk], [true, "warning", "warning", 0, null])
        const undo = Adv.confirmLook("undo")
        compare([en(undo.titleKey), en(undo.okKey), pl(undo.okKey)], ["Undo the advanced optimization?", "Undo advanced", "Cofnij zaawansowane"])
        compare([undo.showSteps, undo.border, undo.okFill, undo.okBorder, undo.okInk], [false, "borderActive", "bgElevated", 1, "textPrimary"])
        compare(Adv.confirmBoxWidth(1000), 580)
        compare(Adv.confirmBoxWidth(600), 552)
        compare(Adv.confirmBoxHeight(500, 300), 340)
        compare(Adv.confirmBoxHeight(300, 600), 252)
    }
}
