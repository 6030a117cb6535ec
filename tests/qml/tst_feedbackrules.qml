import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/components/feedbackDialog.js" as Rules
import "qrc:/qt/qml/Pacefire/components/splash.js" as Splash

// The feedback dialog's and the splash's rules without a window: the dialog's phases through
// opening, sending and the service's answer, the rating's bounds, when a review may be sent,
// the placeholder and error keys, the Tab cycle, the Send label, the message limit (surrogate
// pairs kept whole); the splash's status cycle, intro phases, exit, iris reach, dot grid and
// grain tile.
TestCase {
    name: "FeedbackRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function test_modeFor_data() {
        return [
            { tag: "prompt", requested: "prompt", mode: "prompt" },
            { tag: "manual", requested: "manual", mode: "manual" },
            { tag: "other word", requested: "Prompt", mode: "manual" },
            { tag: "nothing", requested: undefined, mode: "manual" }
        ]
    }

    function test_modeFor(data) {
        compare(Rules.modeFor(data.requested), data.mode)
    }

    function test_opened_data() {
        return [
            { tag: "form stays", from: "form", phase: "form", clear: false },
            { tag: "error back to the form", from: "error", phase: "form", clear: false },
            { tag: "a running send keeps running", from: "sending", phase: "sending", clear: false },
            { tag: "a sent review starts over", from: "sent", phase: "form", clear: true }
        ]
    }

    function test_opened(data) {
        const next = Rules.opened(data.from)
        compare(next.phase, data.phase)
        compare(next.clearReview, data.clear)
        compare(next.errorKey, "")
        compare(next.hoverRating, 0)
    }

    function test_ratingAfter_data() {
        return [
            { tag: "zero gives one", phase: "form", rating: 0, value: 0, result: 1 },
            { tag: "nine gives five", phase: "form", rating: 2, value: 9, result: 5 },
            { tag: "left at one keeps one", phase: "form", rating: 1, value: 0, result: 1 },
            { tag: "after an error", phase: "error", rating: 3, value: 4, result: 4 },
            { tag: "not while sending", phase: "sending", rating: 3, value: 5, result: 3 },
            { tag: "not after sending", phase: "sent", rating: 2, value: 4, result: 2 },
            { tag: "not a number", phase: "form", rating: 0, value: "x", result: 1 }
        ]
    }

    function test_ratingAfter(data) {
        compare(Rules.ratingAfter(data.phase, data.rating, data.value), data.result)
    }

    function test_canSend_data() {
        return [
            { tag: "no star", rating: 0, phase: "form", length: 0, can: false },
            { tag: "one star", rating: 1, phase: "form", length: 0, can: true },
            { tag: "six stars", rating: 6, phase: "form", length: 0, can: false },
            { tag: "negative", rating: -1, phase: "form", length: 0, can: false },
            { tag: "retry after an error", rating: 5, phase: "error", length: 10, can: true },
            { tag: "while sending", rating: 5, phase: "sending", length: 10, can: false },
            { tag: "after sending", rating: 5, phase: "sent", length: 10, can: false },
            { tag: "exactly 1000 units", rating: 4, phase: "form", length: 1000, can: true },
            { tag: "1001 units", rating: 4, phase: "form", length: 1001, can: false }
        ]
    }

    function test_canSend(data) {
        compare(Rules.canSend(data.rating, data.phase, data.length), data.can)
    }

    function test_placeholderKey_data() {
        return [
            { tag: "none", rating: 0, key: "feedback.placeholder.none" },
            { tag: "one", rating: 1, key: "feedback.placeholder.low" },
            { tag: "three", rating: 3, key: "feedback.placeholder.low" },
            { tag: "four", rating: 4, key: "feedback.placeholder.high" },
            { tag: "five", rating: 5, key: "feedback.placeholder.high" }
        ]
    }

    function test_placeholderKey(data) {
        compare(Rules.placeholderKey(data.rating), data.key)
        verify(TextLookup.lookup(catalogue, null, "pl", data.key) !== data.key)
    }

    function test_errorTextKey_data() {
        return [
            { tag: "too many", key: "tooMany", shown: "feedback.error.tooMany" },
            { tag: "unavailable", key: "unavailable", shown: "feedback.error.unavailable" },
            { tag: "network", key: "network", shown: "feedback.error.network" },
            { tag: "no answer in time", key: "timeout", shown: "feedback.error.timeout" },
            { tag: "unknown", key: "teapot", shown: "feedback.error.network" },
            { tag: "empty", key: "", shown: "feedback.error.network" }
        ]
    }

    function test_errorTextKey(data) {
        compare(Rules.errorTextKey(data.key), data.shown)
    }

    function test_finished_data() {
        return [
            { tag: "sent", phase: "sending", ok: true, key: "", next: { phase: "sent", errorKey: "" } },
            { tag: "known error", phase: "sending", ok: false, key: "tooMany", next: { phase: "error", errorKey: "tooMany" } },
            { tag: "unknown key stored as received", phase: "sending", ok: false, key: "teapot",
              next: { phase: "error", errorKey: "teapot" } },
            { tag: "empty key", phase: "sending", ok: false, key: "", next: { phase: "error", errorKey: "network" } },
            { tag: "no key", phase: "sending", ok: false, key: undefined, next: { phase: "error", errorKey: "network" } },
            { tag: "second answer after success", phase: "sent", ok: false, key: "network", next: null },
            { tag: "second answer after failure", phase: "error", ok: true, key: "", next: null },
            { tag: "no send running", phase: "form", ok: true, key: "", next: null }
        ]
    }

    function test_finished(data) {
        compare(Rules.finished(data.phase, data.ok, data.key), data.next)
    }

    function test_dismissAnswer_data() {
        return [
            { tag: "unsent prompt", mode: "prompt", phase: "form", answer: "later" },
            { tag: "prompt after an error", mode: "prompt", phase: "error", answer: "later" },
            { tag: "prompt after sending", mode: "prompt", phase: "sent", answer: "" },
            { tag: "manual", mode: "manual", phase: "form", answer: "" }
        ]
    }

    function test_dismissAnswer(data) {
        compare(Rules.dismissAnswer(data.mode, data.phase), data.answer)
    }

    function test_focusOrder() {
        compare(Rules.focusOrder(false, true), ["closeX", "starRow", "messageArea", "signatureField", "trustpilotLink",
                                                "neverLink", "laterBtn", "sendBtn"])
        compare(Rules.focusOrder(false, false)[0], "sendBtn")
        compare(Rules.focusOrder(true, true), ["closeX", "trustpilotBtn", "doneBtn"])
        compare(Rules.focusOrder(true, false), ["doneBtn", "trustpilotBtn", "closeX"])
        // The forward list is not reversed in place by asking for the backward one.
        compare(Rules.focusOrder(true, true)[0], "closeX")
    }

    function test_labels() {
        compare(Rules.sendLabelKey("form"), "feedback.send")
        compare(Rules.sendLabelKey("sending"), "feedback.sending")
        compare(Rules.sendLabelKey("error"), "feedback.retry")
        compare(Rules.counterText(0), "0/1000")
        compare(Rules.counterText(1000), "1000/1000")
    }

    function repeat(unit, n) {
        let s = ""
        for (let i = 0; i < n; ++i)
            s += unit
        return s
    }

    // The text after the cut, as the field does it.
    function trimmed(text, cursor) {
        const cut = Rules.trimRange(text, cursor, 1000)
        return cut ? text.slice(0, cut.start) + text.slice(cut.end) : text
    }

    function test_trimRange_data() {
        const old = repeat("a", 980)
        const pasted = repeat("b", 50)
        const emoji = "\uD83D\uDE00"
        return [
            { tag: "at the limit", text: repeat("a", 1000), cursor: 1000, result: repeat("a", 1000) },
            { tag: "typed at the end", text: repeat("a", 1000) + "x", cursor: 1001, result: repeat("a", 1000) },
            { tag: "typed in the middle", text: repeat("a", 500) + "x" + repeat("a", 500), cursor: 501,
              result: repeat("a", 1000) },
            { tag: "paste keeps its start", text: old.slice(0, 100) + pasted + old.slice(100), cursor: 150,
              result: old.slice(0, 100) + repeat("b", 20) + old.slice(100) },
            { tag: "cursor before the excess", text: repeat("c", 10) + repeat("a", 1000), cursor: 0,
              result: repeat("c", 10) + repeat("a", 990) },
            // 999 units and an emoji typed at the end: the pair goes whole, not its low half.
            { tag: "emoji over the limit goes whole", text: repeat("a", 999) + emoji, cursor: 1001,
              result: repeat("a", 999) },
            // Pasting "x" + emoji into 998 units: cutting 1 unit before the cursor would split it.
            { tag: "pair at the cut goes whole", text: repeat("a", 998) + "x" + emoji, cursor: 1001,
              result: repeat("a", 998) + "x" },
            { tag: "tail cut keeps pairs whole", text: repeat("a", 999) + emoji + "zz", cursor: 0,
              result: repeat("a", 999) },
            { tag: "pair inside the limit stays", text: emoji + repeat("a", 998) + "x", cursor: 1001,
              result: emoji + repeat("a", 998) }
        ]
    }

    function test_trimRange(data) {
        const result = trimmed(data.text, data.cursor)
        compare(result.length, data.result.length)
        compare(result, data.result)
        // The result never ends in, or starts with, half a pair.
        verify(!Rules.isHighSurrogate(result.charCodeAt(result.length - 1)))
    }

    // ---- splash ----

    function test_statusCycle() {
        compare(Splash.statusTexts("pl")[4], "Łączenie z usługami...")
        compare(Splash.statusTexts("en")[0], "Initializing engine...")
        compare(Splash.statusTexts("de"), Splash.statusEn)
        compare(Splash.statusPl.length, Splash.statusEn.length)
        const seen = []
        let index = 0
        for (let i = 0; i < 6; ++i) {
            seen.push(index)
            index = Splash.nextStatusIndex(index, 5)
        }
        compare(seen, [0, 1, 2, 3, 4, 0])
    }

    function test_introStep_data() {
        return [
            { tag: "before its phase", intro: 0.1, from: 0.3, span: 0.6, step: 0 },
            { tag: "halfway", intro: 0.6, from: 0.3, span: 0.6, step: 0.5 },
            { tag: "after its phase", intro: 1, from: 0.15, span: 0.6, step: 1 },
            { tag: "from the start", intro: 0.35, from: 0, span: 0.7, step: 0.5 }
        ]
    }

    function test_introStep(data) {
        fuzzyCompare(Splash.introStep(data.intro, data.from, data.span), data.step, 1e-9)
    }

    function test_exitStart_data() {
        return [
            { tag: "opaque", opacity: 1, exiting: false, animations: true, start: false, reveal: false },
            { tag: "first drop", opacity: 0, exiting: false, animations: true, start: true, reveal: true },
            { tag: "animations off", opacity: 0.9, exiting: false, animations: false, start: true, reveal: false },
            { tag: "already leaving", opacity: 0.5, exiting: true, animations: true, start: false, reveal: false }
        ]
    }

    function test_exitStart(data) {
        compare(Splash.exitStart(data.opacity, data.exiting, data.animations), { start: data.start, reveal: data.reveal })
    }

    function test_geometry() {
        // A 1100 × 680 splash: ring centre (550, 270), iris reach about 734.
        const ringCy = 680 / 2 - 70
        compare(ringCy, 270)
        fuzzyCompare(Splash.irisReach(1100, 680, ringCy), 734.0, 0.01)
        const grid = Splash.dotLattice(1100, 680, 550, ringCy, 70)
        compare(grid.cx, 550)
        compare(grid.cy, 312)
        fuzzyCompare(grid.maxR, 682, 1e-9)
        compare((grid.cx - grid.x0) % 26, 0)
        compare((grid.cy - grid.y0) % 26, 0)
        verify(grid.x0 >= 0 && grid.x0 < 26 && grid.y0 >= 0 && grid.y0 < 26)
    }

    function test_dotAlpha_data() {
        return [
            { tag: "centre", d: 0, alpha: 0 },
            { tag: "inner fade", d: 0.11, alpha: 0.16 * 0.89 * 0.89 * 0.5 },
            { tag: "ring of full dots", d: 0.22, alpha: 0.16 * 0.78 * 0.78 },
            { tag: "edge", d: 1, alpha: 0 },
            { tag: "beyond", d: 1.3, alpha: 0 }
        ]
    }

    function test_dotAlpha(data) {
        fuzzyCompare(Splash.dotAlpha(data.d), data.alpha, 1e-9)
    }

    function test_grain() {
        const groups = Splash.grainGroups()
        compare(groups.length, 4096)
        // The generator's first states 976570601, 625945574, 2071372911, 403182561.
        compare(groups.slice(0, 4), [1, 2, 3, 1])
        const counts = [0, 0, 0, 0]
        for (const k of groups)
            counts[k] += 1
        compare(counts, [1019, 1025, 1022, 1030])
    }
}
