import QtQuick
import QtTest

// The feedback dialog inside a real shell window on the fake services: the prompt's answers
// per opening, the phases through a send and the service's answer (a second answer and unknown
// keys included), what sending locks, reopening after each phase, the stars by pointer and key,
// the placeholder, the message limit and counter, the signature's limit, the footer's buttons
// from the keyboard, the Tab cycle in both directions, the focus given back on closing, the
// card's size, wheel turns kept from the page behind, and the spinner.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "FeedbackDialog"
    when: windowShown

    property var win: null
    property var dlg: null

    function part(name) {
        const found = findChild(win, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function star(value) {
        const row = part("feedbackStars")
        for (let i = 0; i < row.children.length; ++i) {
            const child = row.children[i]
            for (let j = 0; j < child.children.length; ++j) {
                if (child.children[j].objectName === "feedbackStar_" + value)
                    return child.children[j]
            }
        }
        fail("no star " + value)
        return null
    }

    function answers() {
        return backend.calls.filter(function (c) { return c.name === "feedbackPromptAnswered" })
                            .map(function (c) { return c.arguments[0] })
    }

    function initTestCase() {
        backend.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        win.uiAnimationsEnabled = false
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        win.requestActivate()
        tryCompare(win, "active", true, testCase.patience)
        dlg = part("feedbackDialog")
    }

    function cleanupTestCase() {
        teardown.release(win)
    }

    // Every test starts from a closed, empty dialog in a window of the usual size.
    function init() {
        dlg.visible = false
        dlg.phase = "form"
        dlg.rating = 0
        dlg.hoverRating = 0
        dlg.errorKey = ""
        dlg.opener = null
        part("feedbackMessage").text = ""
        part("feedbackSignature").text = ""
        win.width = 1100
        win.height = 720
        backend.appLanguage = "en"
        backend.clearCalls()
    }

    function openWith(mode, rating) {
        win.showFeedback(mode)
        verify(dlg.visible)
        if (rating)
            dlg.setRating(rating)
        verify(waitForRendering(dlg))
    }

    function test_promptAnswers_data() {
        return [
            { tag: "prompt, Escape", mode: "prompt", close: "escape", answers: ["shown", "later"] },
            { tag: "prompt, scrim", mode: "prompt", close: "scrim", answers: ["shown", "later"] },
            { tag: "prompt, Later", mode: "prompt", close: "later", answers: ["shown", "later"] },
            { tag: "prompt, close button", mode: "prompt", close: "closeX", answers: ["shown", "later"] },
            { tag: "prompt, never ask", mode: "prompt", close: "never", answers: ["shown", "never"] },
            { tag: "manual, Escape", mode: "manual", close: "escape", answers: [] },
            { tag: "manual, Cancel", mode: "manual", close: "cancel", answers: [] },
            { tag: "other word opens by hand", mode: "whatever", close: "escape", answers: [] }
        ]
    }

    function test_promptAnswers(data) {
        openWith(data.mode)
        const prompt = data.mode === "prompt"
        compare(dlg.mode, prompt ? "prompt" : "manual")
        compare(part("feedbackNever").visible, prompt)
        compare(findChild(win, prompt ? "feedbackLater" : "feedbackCancel").text, prompt ? "Later" : "Cancel")
        verify(part("feedbackStars").activeFocus, "the stars take the focus on opening")
        if (data.close === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.close === "scrim")
            mouseClick(dlg, 6, 6)
        else if (data.close === "later" || data.close === "cancel")
            mouseClick(part(data.close === "later" ? "feedbackLater" : "feedbackCancel"))
        else if (data.close === "never")
            mouseClick(part("feedbackNever"))
        else
            mouseClick(part("feedbackCloseX"))
        tryCompare(dlg, "visible", false, testCase.patience)
        compare(answers(), data.answers)
    }

    function test_clickOnTheCardKeepsItOpen() {
        openWith("manual")
        const card = part("feedbackCard")
        mouseClick(card, card.width / 2, card.height - 6)
        mouseClick(card, 10, 120)
        verify(dlg.visible)
    }

    Component {
        id: wheelCatcher
        MouseArea {
            property int wheels: 0
            anchors.fill: parent
            z: 9000
            onWheel: function (wheel) { wheels += 1 }
        }
    }

    // A wheel turn over the dimmed layer or the card's empty parts scrolls nothing behind.
    function test_wheelStaysInTheDialog() {
        const behind = createTemporaryObject(wheelCatcher, win.contentItem)
        mouseWheel(win.contentItem, 6, 6, 0, -120)
        compare(behind.wheels, 1, "the catcher below the dialog layer takes wheel turns")
        openWith("manual")
        const card = part("feedbackCard")
        mouseWheel(part("feedbackScrim"), 6, 6, 0, -120)
        mouseWheel(card, card.width / 2, card.height - 6, 0, -120)
        mouseWheel(card, 10, 120, 0, -120)
        compare(behind.wheels, 1)
    }

    function test_sendingLocksTheDialog() {
        openWith("prompt", 4)
        part("feedbackMessage").text = "Świetna robota 🚀"
        part("feedbackSignature").text = "Gracz"
        backend.clearCalls()
        mouseClick(part("feedbackSend"))
        compare(dlg.phase, "sending")
        compare(backend.lastArguments("sendFeedback"), [4, "Świetna robota 🚀", "Gracz"])
        compare(part("feedbackSend").text, "Sending…")
        verify(part("feedbackSending").visible)
        verify(!part("feedbackSend").enabled)
        for (const name of ["feedbackCloseX", "feedbackStars", "feedbackMessage", "feedbackSignature",
                            "feedbackTrustpilotLink", "feedbackNever", "feedbackLater"])
            verify(!part(name).enabled, name + " stays enabled while sending")
        keyClick(Qt.Key_Escape)
        mouseClick(dlg, 6, 6)
        dlg.neverAsk()
        dlg.setRating(1)
        dlg.send()
        verify(dlg.visible)
        compare(dlg.rating, 4)
        compare(backend.callCount("feedbackPromptAnswered"), 0)
        compare(backend.callCount("sendFeedback"), 1)
        // Opening again while the send runs keeps it running.
        win.showFeedback("prompt")
        compare(dlg.phase, "sending")
    }

    function test_results_data() {
        return [
            { tag: "sent", ok: true, key: "", phase: "sent", errorKey: "", text: "" },
            { tag: "too many", ok: false, key: "tooMany", phase: "error", errorKey: "tooMany",
              text: "Too many reviews were sent recently. Please try again later." },
            { tag: "unavailable", ok: false, key: "unavailable", phase: "error", errorKey: "unavailable",
              text: "Reviews are temporarily unavailable. Try again later." },
            { tag: "unknown key", ok: false, key: "teapot", phase: "error", errorKey: "teapot",
              text: "The review could not be sent. Check your internet connection and try again." },
            { tag: "empty key", ok: false, key: "", phase: "error", errorKey: "network",
              text: "The review could not be sent. Check your internet connection and try again." }
        ]
    }

    function test_results(data) {
        openWith("manual", 5)
        part("feedbackMessage").text = "Dobre"
        dlg.send()
        backend.feedbackFinished(data.ok, data.key)
        compare(dlg.phase, data.phase)
        compare(dlg.errorKey, data.errorKey)
        verify(!part("feedbackSending").visible)
        compare(part("feedbackSending").rotation, 0)
        if (data.ok) {
            verify(part("feedbackSent").visible)
            verify(!part("feedbackForm").visible)
            compare(part("feedbackTitle").text, "Thank you for your review!")
            tryVerify(function () { return part("feedbackTrustpilot").activeFocus }, testCase.patience)
            mouseClick(part("feedbackTrustpilot"))
            compare(backend.callCount("openTrustpilotReview"), 1)
            verify(dlg.visible)
        } else {
            verify(part("feedbackError").visible)
            compare(part("feedbackErrorText").text, data.text)
            compare(part("feedbackSend").text, "Try again")
            verify(part("feedbackSend").enabled)
            compare(part("feedbackMessage").text, "Dobre")
            compare(dlg.rating, 5)
            // Try again hides the error before any answer comes.
            mouseClick(part("feedbackSend"))
            compare(dlg.phase, "sending")
            verify(!part("feedbackError").visible)
            compare(backend.callCount("sendFeedback"), 2)
        }
        // A second answer after the phase has left "sending" changes nothing.
        const phase = dlg.phase
        if (phase !== "sending") {
            backend.feedbackFinished(!data.ok, "unavailable")
            compare(dlg.phase, phase)
            compare(dlg.errorKey, data.errorKey)
        }
    }

    function test_reopen_data() {
        return [
            { tag: "after a sent review", finish: "sent", rating: 0, message: "", phase: "form" },
            { tag: "after dismissing", finish: "dismiss", rating: 4, message: "Tekst", phase: "form" },
            { tag: "after an error", finish: "error", rating: 4, message: "Tekst", phase: "form" }
        ]
    }

    function test_reopen(data) {
        openWith("prompt", 4)
        part("feedbackMessage").text = "Tekst"
        part("feedbackSignature").text = "Nick"
        if (data.finish !== "dismiss") {
            dlg.send()
            backend.feedbackFinished(data.finish === "sent", "network")
        }
        if (data.finish === "sent")
            mouseClick(part("feedbackDone"))
        else
            keyClick(Qt.Key_Escape)
        tryCompare(dlg, "visible", false, testCase.patience)
        backend.clearCalls()
        openWith("prompt")
        compare(dlg.phase, data.phase)
        compare(dlg.errorKey, "")
        compare(dlg.rating, data.rating)
        compare(part("feedbackMessage").text, data.message)
        compare(part("feedbackSignature").text, "Nick")
        verify(!part("feedbackError").visible)
        compare(answers(), ["shown"])
    }

    function test_hoverPreview() {
        openWith("manual", 2)
        mouseMove(star(5), star(5).width / 2, star(5).height / 2)
        tryCompare(dlg, "hoverRating", 5, testCase.patience)
        compare(dlg.shownRating, 5)
        compare(part("feedbackRatingLabel").text, "Great!")
        compare(dlg.placeholderKey, "feedback.placeholder.low")
        tryCompare(star(5), "scale", 1.12, testCase.patience)
        mouseMove(dlg, 6, 6)
        tryCompare(dlg, "hoverRating", 0, testCase.patience)
        compare(part("feedbackRatingLabel").text, "Could be better")
        mouseClick(star(3))
        compare(dlg.rating, 3)
        verify(part("feedbackStars").activeFocus)
    }

    function test_starKeys_data() {
        return [
            { tag: "Left from none", from: 0, key: Qt.Key_Left, rating: 1 },
            { tag: "Down from none", from: 0, key: Qt.Key_Down, rating: 1 },
            { tag: "Right from none", from: 0, key: Qt.Key_Right, rating: 1 },
            { tag: "Up from none", from: 0, key: Qt.Key_Up, rating: 1 },
            { tag: "Left at one", from: 1, key: Qt.Key_Left, rating: 1 },
            { tag: "Right at five", from: 5, key: Qt.Key_Right, rating: 5 },
            { tag: "Right", from: 3, key: Qt.Key_Right, rating: 4 },
            { tag: "digit 4", from: 1, key: Qt.Key_4, rating: 4 },
            { tag: "digit 0", from: 2, key: Qt.Key_0, rating: 2 },
            { tag: "digit 7", from: 2, key: Qt.Key_7, rating: 2 },
            { tag: "Home", from: 4, key: Qt.Key_Home, rating: 1 },
            { tag: "End", from: 2, key: Qt.Key_End, rating: 5 },
            // Some layouts give the digits only with Shift; the keypad's are digits too.
            { tag: "Shift+digit 3", from: 1, key: Qt.Key_3, modifiers: Qt.ShiftModifier, rating: 3 },
            { tag: "keypad 2", from: 4, key: Qt.Key_2, modifiers: Qt.KeypadModifier, rating: 2 },
            // A page key or another shortcut, meant for the window, never rates.
            { tag: "Ctrl+1 from none", from: 0, key: Qt.Key_1, modifiers: Qt.ControlModifier, rating: 0 },
            { tag: "Ctrl+5", from: 2, key: Qt.Key_5, modifiers: Qt.ControlModifier, rating: 2 },
            { tag: "Alt+4", from: 2, key: Qt.Key_4, modifiers: Qt.AltModifier, rating: 2 },
            { tag: "Ctrl+Shift+3", from: 0, key: Qt.Key_3, modifiers: Qt.ControlModifier | Qt.ShiftModifier, rating: 0 },
            { tag: "Ctrl+Right", from: 3, key: Qt.Key_Right, modifiers: Qt.ControlModifier, rating: 3 },
            { tag: "Ctrl+End", from: 2, key: Qt.Key_End, modifiers: Qt.ControlModifier, rating: 2 }
        ]
    }

    function test_starKeys(data) {
        openWith("manual", data.from)
        dlg.rating = data.from
        const page = win.selectedPage
        part("feedbackStars").forceActiveFocus()
        keyClick(data.key, data.modifiers === undefined ? Qt.NoModifier : data.modifiers)
        compare(dlg.rating, data.rating)
        // Send waits for a rating the user chose.
        compare(part("feedbackSend").enabled, data.rating > 0)
        verify(dlg.visible)
        compare(win.selectedPage, page)
    }

    function repeat(unit, n) {
        let s = ""
        for (let i = 0; i < n; ++i)
            s += unit
        return s
    }

    function test_messageLimit() {
        openWith("manual", 3)
        const field = part("feedbackMessage")
        const counter = part("feedbackCounter")
        compare(counter.text, "0/1000")
        verify(Qt.colorEqual(counter.color, win.textMuted))
        field.text = repeat("a", 1000)
        compare(counter.text, "1000/1000")
        verify(Qt.colorEqual(counter.color, win.warning))
        verify(dlg.canSend)
        field.forceActiveFocus()
        field.cursorPosition = 500
        keyClick(Qt.Key_X)
        compare(field.text, repeat("a", 1000))
        // A paste at position 100 of 980 characters keeps its first 20 characters.
        field.text = repeat("a", 980)
        field.cursorPosition = 100
        field.insert(100, repeat("b", 50))
        compare(field.text, repeat("a", 100) + repeat("b", 20) + repeat("a", 880))
        // An emoji that would pass the limit goes whole.
        field.text = repeat("a", 999)
        field.cursorPosition = 999
        field.insert(999, "😀")
        compare(field.text, repeat("a", 999))
        compare(counter.text, "999/1000")
        field.text = repeat("a", 998)
        field.cursorPosition = 998
        field.insert(998, "😀")
        compare(field.text, repeat("a", 998) + "😀")
    }

    function test_signature() {
        openWith("manual")
        const field = part("feedbackSignature")
        field.forceActiveFocus()
        field.insert(0, repeat("n", 40))
        compare(field.text.length, 32)
        // Return without a star sends nothing and keeps the focus.
        keyClick(Qt.Key_Return)
        compare(backend.callCount("sendFeedback"), 0)
        verify(field.activeFocus)
        dlg.setRating(2)
        keyClick(Qt.Key_Enter)
        compare(backend.callCount("sendFeedback"), 1)
    }

    function test_buttonKeys_data() {
        return [
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter }
        ]
    }

    function test_buttonKeys(data) {
        openWith("manual", 5)
        part("feedbackTrustpilotLink").forceActiveFocus()
        keyClick(data.key)
        compare(backend.callCount("openTrustpilotReview"), 1)
        part("feedbackSend").forceActiveFocus()
        keyClick(data.key)
        compare(backend.callCount("sendFeedback"), 1)
        // The focused button is now disabled: the key is taken and sends nothing more.
        keyClick(data.key)
        compare(backend.callCount("sendFeedback"), 1)
    }

    function focusedName() {
        return win.activeFocusItem ? win.activeFocusItem.objectName : ""
    }

    function tabCycle(forward, count) {
        const seen = []
        for (let i = 0; i < count; ++i) {
            keyClick(forward ? Qt.Key_Tab : Qt.Key_Backtab)
            seen.push(focusedName())
        }
        return seen
    }

    function test_tabCycle_data() {
        const formPrompt = ["feedbackStars", "feedbackMessage", "feedbackSignature", "feedbackTrustpilotLink",
                            "feedbackNever", "feedbackLater", "feedbackSend", "feedbackCloseX"]
        return [
            { tag: "prompt, forward", mode: "prompt", rating: 4, forward: true, order: formPrompt },
            { tag: "prompt, backward", mode: "prompt", rating: 4, forward: false,
              order: ["feedbackSend", "feedbackLater", "feedbackNever", "feedbackTrustpilotLink", "feedbackSignature",
                      "feedbackMessage", "feedbackStars", "feedbackCloseX"] },
            { tag: "manual without a star skips Send", mode: "manual", rating: 0, forward: true,
              order: ["feedbackStars", "feedbackMessage", "feedbackSignature", "feedbackTrustpilotLink",
                      "feedbackCancel", "feedbackCloseX", "feedbackStars"] }
        ]
    }

    function test_tabCycle(data) {
        openWith(data.mode, data.rating)
        part("feedbackCloseX").forceActiveFocus()
        compare(tabCycle(data.forward, data.order.length), data.order)
    }

    function test_tabCycleAfterSending() {
        openWith("manual", 5)
        dlg.send()
        backend.feedbackFinished(true, "")
        tryVerify(function () { return part("feedbackTrustpilot").activeFocus }, testCase.patience)
        compare(tabCycle(true, 3), ["feedbackDone", "feedbackCloseX", "feedbackTrustpilot"])
        compare(tabCycle(false, 3), ["feedbackCloseX", "feedbackDone", "feedbackTrustpilot"])
    }

    // The root itself holds the focus: no control inside it has it.
    function focusTheRoot() {
        const item = win.activeFocusItem
        if (item && item !== dlg)
            item.focus = false
        dlg.forceActiveFocus()
        compare(win.activeFocusItem, dlg)
    }

    function test_tabOnTheRoot() {
        openWith("manual")
        focusTheRoot()
        keyClick(Qt.Key_Tab)
        compare(focusedName(), "feedbackCloseX")
        focusTheRoot()
        keyClick(Qt.Key_Backtab)
        compare(focusedName(), "feedbackCancel", "Send is disabled without a star")
        dlg.setRating(3)
        focusTheRoot()
        keyClick(Qt.Key_Backtab)
        compare(focusedName(), "feedbackSend")
    }

    function test_focusReturnsToTheOpener() {
        const opener = Qt.createQmlObject("import QtQuick; Item { objectName: \"opener\"; width: 10; height: 10 }",
                                          win.contentItem)
        opener.forceActiveFocus()
        openWith("manual")
        compare(dlg.opener, opener)
        keyClick(Qt.Key_Escape)
        compare(win.activeFocusItem, opener)
        compare(dlg.opener, null)
        // An opener destroyed meanwhile: the dialog only hides.
        openWith("manual")
        opener.destroy()
        tryCompare(dlg, "opener", null, testCase.patience)
        keyClick(Qt.Key_Escape)
        verify(!dlg.visible)
    }

    function test_cardSize_data() {
        return [
            { tag: "narrow", w: 500, h: 720, cardW: 452 },
            { tag: "wide", w: 1100, h: 720, cardW: 520 },
            { tag: "low", w: 1100, h: 400, cardW: 520, cardH: 368 }
        ]
    }

    // The window has a minimum size; the dialog is sized by hand here and fills it again after.
    function test_cardSize(data) {
        openWith("prompt")
        dlg.anchors.fill = undefined
        dlg.width = data.w
        dlg.height = data.h
        const card = part("feedbackCard")
        compare(card.width, data.cardW)
        if (data.cardH !== undefined)
            compare(card.height, data.cardH)
        else
            verify(card.height < data.h - 32)
        dlg.anchors.fill = dlg.parent
    }

    function test_languageSwitch() {
        openWith("prompt", 4)
        backend.appLanguage = "pl"
        compare(part("feedbackTitle").text, "Jak Ci się podoba Pacefire?")
        compare(part("feedbackLater").text, "Później")
        compare(part("feedbackSend").text, "Wyślij")
        compare(part("feedbackRatingLabel").text, "Dobrze")
        compare(part("feedbackMessage").placeholderText, "Co podoba Ci się najbardziej? (opcjonalnie)")
    }

    function test_spinnerStopsWhenTheDialogHides() {
        openWith("manual", 5)
        dlg.send()
        const spin = part("feedbackSending")
        tryVerify(function () { return spin.rotation > 0 }, testCase.patience)
        dlg.visible = false
        compare(spin.rotation, 0)
        dlg.visible = true
        tryVerify(function () { return spin.rotation > 0 }, testCase.patience)
        backend.feedbackFinished(false, "network")
        compare(spin.rotation, 0)
        verify(!spin.visible)
    }
}
