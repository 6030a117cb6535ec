import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/components"

// The one-click card and dialog inside a real shell window on the fake services: what the card
// shows and calls in each state, its compact form, and the dialog's modes, keys, focus and calls.
// One window serves every test; init puts the fakes and the window back to where a user finds them.
TestCase {
    id: testCase

    // How long a wait for a state may take: generous, because the suite runs on machines whose
    // cores are all busy; a wait ends as soon as the state is there.
    readonly property int patience: 60000
    name: "QuickOptimize"
    when: windowShown

    // The card reaches the shell as `window`.
    property var window: null
    property var card: null

    Component {
        id: cardComponent
        QuickOptimizeCard {
            x: 300
            y: 120
            width: 700
        }
    }

    function initTestCase() {
        resetFakes()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
    }

    function cleanupTestCase() {
        resetFakes()
        teardown.release(window)
    }

    function resetFakes() {
        backend.reset()
        windowsTools.reset()
        netTools.reset()
        overlayHelper.reset()
        autoClicker.reset()
    }

    function init() {
        resetFakes()
        window.selectedPage = 0
        if (window.visibility === Window.Minimized)
            window.showNormal()
        window.requestActivate()
        tryCompare(window, "active", true, testCase.patience)
        dialog().visible = false
        window.contentItem.forceActiveFocus()
        backend.clearCalls()
    }

    function cleanup() {
        if (card) {
            card.destroy()
            card = null
        }
        dialog().visible = false
    }

    function part(name) {
        const found = findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function dialog() {
        return part("quickOptimizeDialog")
    }

    function inDialog(name) {
        const found = findChild(dialog(), name)
        verify(found !== null, "no dialog item " + name)
        return found
    }

    function inCard(name) {
        const found = findChild(card, name)
        verify(found !== null, "no card item " + name)
        return found
    }

    // Waits until every layout below the item has placed what it holds: the rows a card's
    // repeaters make come once the card is complete, and take their places at the next polish.
    function laidOut(item) {
        if (isPolishScheduled(item))
            verify(waitForItemPolished(item))
        for (let i = 0; i < item.children.length; ++i)
            laidOut(item.children[i])
    }

    function makeCard(compact) {
        card = cardComponent.createObject(window.contentItem, { compact: compact === true })
        verify(card !== null)
        laidOut(card)
        return card
    }

    function item(id, state, extra) {
        const it = { id: id, nameKey: "qopt.i." + id, descKey: "qopt.i." + id + ".d", state: state, effect: "now",
                     machineWide: false, advanced: false, manualRecord: false }
        for (const name in extra)
            it[name] = extra[name]
        return it
    }

    function readyPlan(changes) {
        const gaming = [item("responsiveness", "run"), item("mouse", "active"), item("usb", "run")]
        const desktop = [item("widgets", "run"), item("finishSetup", "unavailable")]
        const p = { ready: true, checking: false, toRun: 3, active: 1, unavailable: 1, restorePoint: "soft",
                    estimateSec: 20,
                    groups: [{ key: "gaming", titleKey: "qopt.g.gaming", toRun: 2, active: 1, items: gaming },
                             { key: "desktop", titleKey: "qopt.g.desktop", toRun: 1, active: 0, items: desktop }] }
        for (const name in changes)
            p[name] = changes[name]
        return p
    }

    function callNames() {
        return backend.calls.map(function (c) { return c.name })
    }

    // ---- card: call to action ----

    function test_cardReadyWithEmptyPlanOpensTheConfirmation() {
        makeCard()
        compare(card.ctaState, "ready")
        const cta = inCard("qoptCardRun")
        verify(cta.enabled)
        compare(inCard("qoptCardRunLabel").text, "OPTIMIZE")
        compare(inCard("qoptCardRunIcon").kind, "rocket")
        verify(inCard("qoptChipChecking").visible)
        verify(inCard("qoptChipUndo").visible)
        verify(!inCard("qoptChipToRun").visible)
        verify(!inCard("qoptChipActive").visible)
        verify(!inCard("qoptChipRestore").visible)

        mouseMove(cta)
        tryCompare(cta, "scale", 1.015, testCase.patience)
        mouseClick(cta)
        verify(dialog().visible)
        compare(dialog().mode, "confirm")
        compare(backend.callCount("refreshQuickOptimizationPlan"), 1)
    }

    function test_cardAllInPlaceOffersTheList() {
        backend.quickOptimizationPlan = { ready: true, toRun: 0, active: 7, restorePoint: "hard" }
        backend.isOptimizing = true
        makeCard()
        compare(card.ctaState, "allActive")
        const cta = inCard("qoptCardRun")
        verify(!cta.enabled)
        compare(cta.opacity, 0.42)
        compare(inCard("qoptCardRunLabel").text, "ALL IN PLACE")
        compare(inCard("qoptCardRunIcon").kind, "check")
        compare(inCard("qoptChipActive").text, "7 already in place")
        verify(!inCard("qoptChipToRun").visible)
        verify(!inCard("qoptChipRestore").visible)
        verify(!inCard("qoptCardBusy").visible)
        mouseClick(cta)
        verify(!dialog().visible, "a disabled call does nothing")
        mouseClick(inCard("qoptCardShowList"))
        verify(dialog().visible)
        compare(dialog().mode, "confirm")
    }

    function test_cardNotesAndChipsByPlan() {
        backend.quickOptimizationPlan = { ready: true, toRun: 3, restorePoint: "hard" }
        makeCard()
        compare(inCard("qoptChipToRun").text, "3 changes")
        compare(inCard("qoptChipRestore").text, "Windows restore point")
        backend.appLanguage = "pl"
        compare(inCard("qoptChipToRun").text, "3 zmiany")
        backend.appLanguage = "en"

        backend.undoWorking = true
        compare(card.ctaState, "busy")
        verify(inCard("qoptCardBusy").visible)
        verify(!inCard("qoptCardRun").enabled)
        backend.undoWorking = false

        backend.quickOptimizationPlan = { catalogueUnavailable: true }
        backend.systemChangeRunning = true
        compare(card.ctaState, "unavailable")
        verify(inCard("qoptCardUnavailable").visible)
        verify(!inCard("qoptCardBusy").visible)
        verify(!inCard("qoptChipChecking").visible)
        verify(inCard("qoptChipUndo").visible)
    }

    // ---- card: a run, its result and undo ----

    function test_cardFollowsARun() {
        makeCard()
        backend.quickOptimization = { active: true, stage: "catalogue", stageDone: 3, stageTotal: 12, done: 3,
                                      total: 4, currentNameKey: "qopt.i.mouse" }
        backend.quickOptimizing = true
        verify(!inCard("qoptCardRun").visible)
        verify(!inCard("qoptChips").visible)
        verify(inCard("qoptCardRunning").visible)
        compare(inCard("qoptCardStage").text, "Windows settings: 3 of 12")
        compare(inCard("qoptCardCurrent").text, "1:1 mouse without acceleration")
        compare(inCard("qoptCardProgress").value, 0.75)
        verify(inCard("qoptCardSpin").running)

        mouseClick(inCard("qoptCardCancel"))
        compare(backend.callCount("cancelQuickOptimization"), 1)
        backend.quickOptimization = { active: true, stage: "catalogue", cancelRequested: true, done: 3, total: 4 }
        compare(inCard("qoptCardStage").text, "Stopping…")
        verify(!inCard("qoptCardCancel").enabled)
        compare(inCard("qoptCardCancel").opacity, 0.45)
        mouseClick(inCard("qoptCardCancel"))
        compare(backend.callCount("cancelQuickOptimization"), 1, "a disabled cancel does nothing")

        // The spinner rests while nobody can see it.
        window.showMinimized()
        tryCompare(inCard("qoptCardSpin"), "running", false, testCase.patience)
        compare(inCard("qoptCardRunIconSpin").rotation, 0)
        window.showNormal()
        tryCompare(inCard("qoptCardSpin"), "running", true, testCase.patience)
    }

    function test_cardResultButtons() {
        backend.quickOptimization = { result: { reason: "partial", applied: 5, failed: 1, failedNameKeys: ["adv.s.usb"],
                                                effect: "restart", restorePoint: "hard",
                                                restorePointName: "Before <i>one click</i>" } }
        makeCard()
        const box = inCard("qoptCardResult")
        verify(box.visible)
        compare(inCard("qoptCardResultHeadline").text, "5 applied, 1 failed.")
        verify(Qt.colorEqual(box.tint, window.warning))
        compare(inCard("qoptCardLine_failed").text, "Failed: USB selective suspend off (plugged in)")
        verify(inCard("qoptCardUndoPaths").visible)

        const undo = inCard("qoptCardUndo")
        verify(!undo.enabled)
        compare(undo.opacity, 0.45)
        mouseClick(undo)
        verify(!dialog().visible, "a disabled undo does nothing")
        backend.canUndoQuick = true
        verify(undo.enabled)
        mouseMove(undo)
        const tip = inCard("qoptCardUndoTip")
        tryCompare(tip, "visible", true, testCase.patience)
        verify(tip.text.indexOf("“Before <i>one click</i>”") > 0)
        compare(tip.contentItem.textFormat, Text.PlainText)
        mouseClick(undo)
        verify(dialog().visible)
        compare(dialog().mode, "undo")
        // The pointer has not moved, yet the tooltip does not stay drawn over the dialog.
        verify(!tip.visible, "the undo tooltip hides when the dialog opens")
        dialog().hide()

        mouseClick(inCard("qoptCardDetails"))
        compare(dialog().mode, "details")
        dialog().hide()

        mouseClick(inCard("qoptCardDismiss"))
        compare(backend.callCount("dismissQuickOptimizationResult"), 1)
        backend.quickOptimization = { result: { reason: "done", applied: 5, undone: true, dismissed: true,
                                                at: "2025-03-05T14:07:09" } }
        verify(!box.visible)
        verify(inCard("qoptCardLastRun").visible)
        compare(inCard("qoptCardLastRunTime").text, "Last run: 05.03.2025 14:07")
        mouseClick(inCard("qoptCardUndoLink"))
        compare(dialog().mode, "undo")
        dialog().hide()
        backend.canUndoQuick = false
        verify(!inCard("qoptCardLastRun").visible)
    }

    // ---- card: compact form ----

    function test_compactForm() {
        makeCard(true)
        verify(!inCard("qoptCardFrame").visible)
        verify(!inCard("qoptManualHint").visible)
        verify(inCard("qoptCompact").visible)
        const button = inCard("qoptCompactRun")

        backend.quickOptimization = { active: true, stage: "preflight", point: "soft" }
        backend.quickOptimizing = true
        compare(inCard("qoptCompactText").text, "Saving a copy of the settings…")
        compare(inCard("qoptCompactLabel").text, "One click")
        verify(!button.enabled)
        compare(button.opacity, 0.42)
        verify(!inCard("qoptCardSpin").running, "the full card's spinner stays still")

        backend.quickOptimizing = false
        backend.quickOptimization = {}
        backend.quickOptimizationPlan = { ready: true, toRun: 0, active: 10 }
        compare(inCard("qoptCompactLabel").text, "Show the list of changes")
        verify(button.enabled)
        mouseClick(button)
        verify(dialog().visible)
        compare(dialog().mode, "confirm")
    }

    function test_pagesHoldTheCard() {
        window.selectedPage = 4
        const slot = part("pageSlot4")
        tryVerify(function () { return slot.item !== null && findChild(slot.item, "qoptCard") !== null }, testCase.patience)
        const compact = findChild(slot.item, "qoptCard")
        verify(compact.compact)
        tryCompare(compact, "visible", true, testCase.patience)

        window.selectedPage = 1
        const optSlot = part("pageSlot1")
        tryVerify(function () { return optSlot.item !== null && findChild(optSlot.item, "qoptCard") !== null }, testCase.patience)
        const full = findChild(optSlot.item, "qoptCard")
        verify(!full.compact)
        tryCompare(full, "visible", true, testCase.patience)
    }

    // ---- dialog: modes, keys and focus ----

    function test_detailsModeClosesOnEveryKey_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter },
            { tag: "Escape", key: Qt.Key_Escape },
        ]
    }

    function test_detailsModeClosesOnEveryKey(data) {
        backend.quickOptimization = { result: { reason: "done", items: [
            { id: "qol.disable-mouse-accel", nameKey: "qopt.i.mouse", outcome: "applied", manualRecord: true },
            { id: "advanced.usb", nameKey: "adv.s.usb", outcome: "notReached", advanced: true, manualRecord: true }] } }
        window.showQuickOptimize("details")
        compare(backend.callCount("refreshQuickOptimizationPlan"), 0)
        verify(inDialog("qoptDialogClose").activeFocus)
        verify(!inDialog("qoptDialogCancel").visible)
        verify(!inDialog("qoptDialogRun").visible)
        compare(inDialog("qoptDialogTitle").text, "Last one-click optimization")

        const applied = inDialog("qoptRow_qol.disable-mouse-accel")
        verify(Qt.colorEqual(applied.color, window.bgCardAlt))
        verify(!inDialog("qoptTags_qol.disable-mouse-accel").visible, "result items carry no effect")
        compare(inDialog("qoptManualNote_qol.disable-mouse-accel").text,
                "Recorded by a manual optimization – undo it with “Undo Pacefire changes”.")
        verify(Qt.colorEqual(inDialog("qoptRow_advanced.usb").color, "transparent"))
        compare(inDialog("qoptManualNote_advanced.usb").text,
                "Recorded by a manual optimization – undo it with “Undo advanced”.")

        dialog().confirm()
        verify(dialog().visible, "confirm does nothing in details mode")
        keyClick(data.key)
        verify(!dialog().visible)
        compare(backend.callCount("startQuickOptimization"), 0)
    }

    function test_confirmWhileCheckingFocusesCancel() {
        const opener = part("mainRow")
        opener.forceActiveFocus()
        backend.quickOptimizationPlan = { ready: false, checking: true, groups: [] }
        window.showQuickOptimize()
        compare(dialog().mode, "confirm")
        compare(backend.callCount("refreshQuickOptimizationPlan"), 1)
        verify(inDialog("qoptChecking").visible)
        verify(inDialog("qoptCheckingSpin").running)
        verify(inDialog("qoptDialogCancel").activeFocus)
        verify(!inDialog("qoptDialogRun").enabled)
        compare(inDialog("qoptDialogRun").text, "Optimize (0)")
        verify(!inDialog("qoptRestoreNote").visible)
        verify(!inDialog("qoptTimeNote").visible)

        // An empty list is no stop.
        tryCompare(inDialog("qoptList"), "scrolls", false, testCase.patience)
        keyClick(Qt.Key_Tab)
        verify(inDialog("qoptDialogCancel").activeFocus, "Tab passes over the disabled run button")

        // The plan arrives: the focus stays where it was, Return on the cancel button only closes.
        backend.quickOptimizationPlan = readyPlan()
        verify(!inDialog("qoptChecking").visible)
        verify(!inDialog("qoptCheckingSpin").running)
        verify(inDialog("qoptDialogCancel").activeFocus)
        keyClick(Qt.Key_Return)
        verify(!dialog().visible)
        compare(backend.callCount("startQuickOptimization"), 0)
        verify(opener.activeFocus, "the focus goes back to the item that had it")
    }

    function test_enterReachingTheDialogWhileCheckingChangesNothing() {
        backend.quickOptimizationPlan = readyPlan({ ready: false, checking: true })
        window.showQuickOptimize("confirm")
        inDialog("qoptGroupHeader_gaming").forceActiveFocus()
        keyClick(Qt.Key_Enter)
        verify(dialog().visible)
        compare(backend.callCount("startQuickOptimization"), 0)
        keyClick(Qt.Key_Escape)
        verify(!dialog().visible)
    }

    function test_confirmRunsTheListedChanges() {
        backend.quickOptimizationPlan = readyPlan()
        window.showQuickOptimize("confirm")
        const run = inDialog("qoptDialogRun")
        const cancel = inDialog("qoptDialogCancel")
        verify(run.activeFocus)
        compare(run.text, "Optimize (3)")
        compare(inDialog("qoptGroupCounts_gaming").text, "2 to change · 1 already in place")
        verify(findChild(dialog(), "qoptRow_responsiveness") !== null)
        verify(inDialog("qoptActiveSection").visible)
        compare(inDialog("qoptUnavailableNote").text,
                "Not available on this PC: No “Finish setting up your device” screen")
        compare(inDialog("qoptRestoreNote").key, "qopt.confirmPointSoft")
        compare(inDialog("qoptTimeNote").text, "Time: usually under a minute.")
        compare(inDialog("qoptScopeBadge_responsiveness").text, "your account")

        // Tab goes round every control of the dialog and comes back to the run button; Shift+Tab
        // goes from it to Cancel.
        const stops = []
        for (let i = 0; i < 12 && (i === 0 || !run.activeFocus); ++i) {
            keyClick(Qt.Key_Tab)
            stops.push(window.activeFocusItem.objectName)
        }
        compare(stops.slice(-4), ["qoptGroupHeader_gaming", "qoptGroupHeader_desktop", "qoptDialogCancel", "qoptDialogRun"])
        keyClick(Qt.Key_Backtab)
        verify(cancel.activeFocus)
        keyClick(Qt.Key_Tab)
        verify(run.activeFocus)

        keyClick(Qt.Key_Space)
        verify(!dialog().visible)
        compare(backend.callCount("startQuickOptimization"), 1)
        compare(backend.lastArguments("startQuickOptimization")[0], ["responsiveness", "usb", "widgets"])
    }

    function test_enterOnCancelClosesWithoutRunning() {
        backend.quickOptimizationPlan = readyPlan()
        window.showQuickOptimize("confirm")
        keyClick(Qt.Key_Backtab)
        verify(inDialog("qoptDialogCancel").activeFocus)
        keyClick(Qt.Key_Enter)
        verify(!dialog().visible)
        compare(backend.callCount("startQuickOptimization"), 0)
    }

    function test_groupHeaderKeys() {
        backend.quickOptimizationPlan = readyPlan()
        window.showQuickOptimize("confirm")
        const header = inDialog("qoptGroupHeader_gaming")
        header.forceActiveFocus()
        keyClick(Qt.Key_Return)
        verify(dialog().visible, "Return on a header toggles it and goes no further")
        compare(findChild(dialog(), "qoptRow_responsiveness"), null)
        tryCompare(inDialog("qoptGroupChevron_gaming"), "rotation", 0, testCase.patience)
        verify(findChild(dialog(), "qoptGroupHeader_gaming") !== null, "the header stays")
        keyClick(Qt.Key_Space)
        verify(findChild(dialog(), "qoptRow_responsiveness") !== null)
        tryCompare(inDialog("qoptGroupChevron_gaming"), "rotation", 90, testCase.patience)

        mouseClick(header)
        compare(findChild(dialog(), "qoptRow_responsiveness"), null)
        // A new plan builds the groups anew, expanded.
        backend.quickOptimizationPlan = readyPlan({ estimateSec: 61 })
        verify(findChild(dialog(), "qoptRow_responsiveness") !== null)
        compare(inDialog("qoptTimeNote").text, "Time: usually about 2 min (mostly the restore point).")

        inDialog("qoptGroupHeader_desktop").forceActiveFocus()
        keyClick(Qt.Key_Enter)
        verify(!dialog().visible, "keypad Enter on a header reaches the dialog and starts the run")
        compare(backend.lastArguments("startQuickOptimization")[0], ["responsiveness", "usb", "widgets"])
    }

    function test_nothingToRunOffersOnlyClose() {
        backend.quickOptimizationPlan = readyPlan({ toRun: 0, groups: [
            { key: "gaming", titleKey: "qopt.g.gaming", toRun: 0, active: 1, items: [item("mouse", "active")] },
            { key: "desktop", titleKey: "qopt.g.desktop", toRun: 0, active: 0, items: [] }] })
        window.showQuickOptimize("confirm")
        compare(inDialog("qoptDialogTitle").text, "Everything in the set is already in place")
        verify(!inDialog("qoptDialogRun").visible)
        const cancel = inDialog("qoptDialogCancel")
        compare(cancel.text, "Close")
        verify(cancel.activeFocus)
        // Past Cancel, Tab comes round to the groups' headers, which a click would fold.
        keyClick(Qt.Key_Tab)
        verify(inDialog("qoptGroupHeader_gaming").activeFocus)
        verify(!inDialog("qoptUndoNote").visible)
        dialog().takeFocus(false)
        keyClick(Qt.Key_Return)
        verify(!dialog().visible)
        compare(backend.callCount("startQuickOptimization"), 0)
    }

    function test_undoMode_data() {
        return [
            { tag: "undo possible", items: [{ id: "advanced.usb", nameKey: "adv.s.usb" },
                                            { id: "qol.disable-mouse-accel", nameKey: "qopt.i.mouse" }],
              canUndo: true, label: "Undo (2)", focus: "qoptDialogRun", undone: 1 },
            { tag: "no items", items: [], canUndo: true, label: "Undo (0)", focus: "qoptDialogCancel", undone: 0 },
            { tag: "service says no", items: [{ id: "advanced.usb", nameKey: "adv.s.usb" }], canUndo: false,
              label: "Undo (1)", focus: "qoptDialogCancel", undone: 0 },
        ]
    }

    function test_undoMode(data) {
        backend.quickOptimization = { undoItems: data.items, result: { undoEarlierOnly: false, restorePoint: "hard",
                                                                       restorePointName: "Point A" } }
        backend.canUndoQuick = data.canUndo
        window.showQuickOptimize("undo")
        compare(backend.callCount("refreshQuickOptimizationPlan"), 0)
        compare(inDialog("qoptDialogTitle").text, "Undo this optimization?")
        compare(inDialog("qoptDialogRun").text, data.label)
        verify(inDialog(data.focus).activeFocus)
        compare(inDialog("qoptPointNameNote").text,
                "Full rollback: the Windows restore point “Point A” (Restore Points page).")
        verify(!inDialog("qoptNotes").visible)
        keyClick(Qt.Key_Return)
        verify(!dialog().visible)
        compare(backend.callCount("undoQuickOptimization"), data.undone)
    }

    function test_scrimClosesTheCardDoesNot() {
        backend.quickOptimizationPlan = readyPlan()
        window.showQuickOptimize("confirm")
        const card = inDialog("qoptDialogCard")
        compare(card.width, 560)
        mouseClick(card, 10, card.height - 10)
        verify(dialog().visible)
        mouseClick(inDialog("qoptScrim"), 5, 5)
        verify(!dialog().visible)
    }

    function test_longListScrollsInsideItsBox() {
        const many = []
        for (let i = 0; i < 20; ++i)
            many.push(item("n" + i, "run"))
        backend.quickOptimizationPlan = readyPlan({ toRun: 20, groups: [
            { key: "gaming", titleKey: "qopt.g.gaming", toRun: 20, items: many },
            { key: "desktop", titleKey: "qopt.g.desktop", items: [] }] })
        window.showQuickOptimize("confirm")
        const box = inDialog("qoptListBox")
        verify(box.height <= 320 && box.height >= 120, box.height)
        verify(inDialog("qoptList").contentHeight > inDialog("qoptList").height)
        verify(inDialog("qoptDialogCard").height <= window.height - 32)

        backend.quickOptimizationPlan = readyPlan({ toRun: 0, groups: [] })
        tryCompare(box, "height", 16, testCase.patience)
    }

    // A list longer than its box is read from the keyboard too: Tab stops on it and the keys
    // scroll it, and a header Tab reaches below its fold comes into view. Keys it does not scroll
    // with still reach the dialog.
    function test_longListScrollsFromTheKeyboard_data() {
        return [{ tag: "confirm", mode: "confirm" }, { tag: "undo", mode: "undo" }]
    }

    function test_longListScrollsFromTheKeyboard(data) {
        const many = []
        const undo = []
        for (let i = 0; i < 20; ++i) {
            many.push(item("n" + i, "run"))
            undo.push({ id: "n" + i, nameKey: "qopt.i.n" + i })
        }
        backend.quickOptimizationPlan = readyPlan({ toRun: 21, groups: [
            { key: "gaming", titleKey: "qopt.g.gaming", toRun: 20, items: many },
            { key: "desktop", titleKey: "qopt.g.desktop", toRun: 1, items: [item("widgets", "run")] }] })
        backend.quickOptimization = { undoItems: undo }
        backend.canUndoQuick = true
        window.showQuickOptimize(data.mode)
        const list = inDialog("qoptList")
        verify(list.contentHeight > list.height)
        compare(list.contentY, 0)
        let presses = 0
        while (!list.activeFocus && presses++ < 8)
            keyClick(Qt.Key_Tab)
        verify(list.activeFocus, "Tab reaches the list")
        keyClick(Qt.Key_Down)
        verify(list.contentY > 0)
        keyClick(Qt.Key_End)
        compare(list.contentY, list.contentHeight - list.height)
        keyClick(Qt.Key_PageUp)
        verify(list.contentY < list.contentHeight - list.height)
        keyClick(Qt.Key_Home)
        compare(list.contentY, 0)
        if (data.mode === "confirm") {
            keyClick(Qt.Key_Tab)
            verify(inDialog("qoptGroupHeader_gaming").activeFocus)
            keyClick(Qt.Key_Tab)
            const header = inDialog("qoptGroupHeader_desktop")
            verify(header.activeFocus)
            const at = header.mapToItem(list, 0, 0)
            verify(at.y >= 0 && at.y + header.height <= list.height, "the header below the fold comes into view")
            list.forceActiveFocus()
        }
        keyClick(Qt.Key_Escape)
        verify(!dialog().visible, "Escape on the list still closes the dialog")
    }

    function test_protectionWarning_data() {
        return [
            { tag: "elevated", needsAdmin: false, staysOpen: true },
            { tag: "needs admin", needsAdmin: true, staysOpen: false },
        ]
    }

    function test_protectionWarning(data) {
        backend.systemProtectionState = "off"
        backend.quickOptimizationPlan = readyPlan({ restorePoint: "hard", needsAdmin: data.needsAdmin })
        window.showQuickOptimize("confirm")
        verify(inDialog("qoptProtectionWarning").visible)
        verify(!inDialog("qoptDialogRun").enabled)
        verify(inDialog("qoptDialogCancel").activeFocus)
        mouseClick(inDialog("qoptProtectionOn"))
        compare(backend.callCount("enableSystemProtection"), 1)
        compare(dialog().visible, data.staysOpen)
        if (!data.staysOpen)
            return
        backend.systemProtectionState = "on"
        verify(!inDialog("qoptProtectionWarning").visible)
        verify(inDialog("qoptDialogRun").enabled)
    }
}
