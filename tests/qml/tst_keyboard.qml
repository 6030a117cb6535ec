import QtQuick
import QtTest

// The window from the keyboard, in a real shell window on the fake services: a pressable control
// is reached with Tab and pressed with Space, Return or Enter, and shows its ring while focused;
// every dialog, confirmation and overlay holds the keyboard while it shows (it takes the focus,
// Tab and Shift+Tab go round its own controls), Escape closes it as its cancel does, and the
// focus goes back to where it was. One window serves every test.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "Keyboard"
    when: windowShown

    property var window: null

    function initTestCase() {
        backend.reset()
        windowsTools.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.uiAnimationsEnabled = false
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
        windowsTools.reset()
    }

    function init() {
        window.selectedPage = 0
        part("sidebar").statusPopupVisible = false
        window.requestActivate()
        tryCompare(window, "active", true, testCase.patience)
    }

    function part(name) {
        const found = findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // The page's root once its slot has built it.
    function page(index) {
        window.selectedPage = index
        const slot = part("pageSlot" + index)
        tryVerify(function () { return slot.status === Loader.Ready && slot.item !== null }, testCase.patience)
        tryCompare(slot.item, "visible", true, testCase.patience)
        return slot.item
    }

    function inPage(index, name) {
        const found = findChild(page(index), name)
        verify(found !== null, "no item " + name + " on page " + index)
        return found
    }

    function holds(dialog, item) {
        for (let up = item; up; up = up.parent) {
            if (up === dialog)
                return true
        }
        return false
    }

    // ---- pressable controls ----

    function test_sidebarItemsArePressedByKeys_data() {
        return [
            { tag: "Space", key: Qt.Key_Space, page: 3 },
            { tag: "Return", key: Qt.Key_Return, page: 5 },
            { tag: "Enter", key: Qt.Key_Enter, page: 8 }
        ]
    }

    function test_sidebarItemsArePressedByKeys(data) {
        const status = part("statusMa")
        const item = findChild(findChild(part("sidebar"), "navItem" + data.page), "navMa")
        verify(item !== null)
        // Shift+Tab from the status card walks up the list of pages to the item.
        status.forceActiveFocus(Qt.TabFocusReason)
        let steps = 0
        while (!item.activeFocus && steps++ < 20)
            keyClick(Qt.Key_Backtab)
        verify(item.activeFocus, "Shift+Tab reaches the sidebar's item")
        verify(findChild(item, "focusRing").visible, "the focused item shows its ring")
        keyClick(data.key)
        compare(window.selectedPage, data.page)
        keyClick(Qt.Key_Tab)
        verify(!item.activeFocus)
        verify(!findChild(item, "focusRing").visible)
    }

    function test_escapeClosesTheStatusPopup() {
        const sidebar = part("sidebar")
        part("statusMa").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        verify(sidebar.statusPopupVisible)
        keyClick(Qt.Key_Tab)
        verify(part("refreshStatusMa").activeFocus, "Tab goes on into the popup")
        keyClick(Qt.Key_Escape)
        verify(!sidebar.statusPopupVisible)
    }

    // ---- dialogs ----

    // Each dialog as a user meets it: the page it belongs to (-1: the shell's), how it opens, and
    // what its cancel is seen to do.
    function test_dialogHoldsTheKeyboard_data() {
        return [
            { tag: "shortcut help", page: -1, name: "shortcutOverlay", open: function (d) { d.visible = true } },
            { tag: "restart as administrator", page: -1, name: "adminElevateDialog",
              open: function () { backend.adminRequired("startOptimization") },
              cancelled: function () { return backend.callCount("requestAdminElevation") === 0 } },
            { tag: "Downloads question", page: -1, name: "confirmCleanDialog",
              open: function () { backend.confirmCleanDownloadsRequested(["Folder Pobrane"], [true]) },
              cancelled: function () { return backend.callCount("cancelPendingClean") === 1 && backend.callCount("startClean") === 0 } },
            { tag: "undo question", page: -1, name: "confirmUndoDialog", open: function () { backend.confirmUndoRequested() },
              cancelled: function () { return backend.callCount("undoLastOptimization") === 0 } },
            { tag: "one-click dialog", page: -1, name: "quickOptimizeDialog", open: function () { window.showQuickOptimize("confirm") },
              cancelled: function () { return backend.callCount("startQuickOptimization") === 0 } },
            { tag: "feedback", page: -1, name: "feedbackDialog", open: function () { window.showFeedback("manual") },
              cancelled: function () { return backend.callCount("sendFeedback") === 0 } },
            { tag: "select-all warning", page: 1, name: "selectAllWarnDialog", open: function (d) { d.show(null) } },
            { tag: "power plan", page: 2, name: "planConfirm", open: function (d) { d.visible = true } },
            { tag: "GPU preference", page: 2, name: "gpuConfirm", open: function (d) { d.visible = true } },
            { tag: "cleaning", page: 3, name: "cleanConfirmDialog", open: function (d) { d.show() },
              cancelled: function () { return backend.callCount("startClean") === 0 } },
            { tag: "cleaning's select-all warning", page: 3, name: "cleanSelectAllWarnDialog", open: function (d) { d.show(null) } },
            { tag: "Disk Cleanup", page: 3, name: "wclConfirm", open: function (d) { d.show([]) } },
            { tag: "component cleanup", page: 3, name: "dismConfirm", open: function (d) { d.show() } },
            { tag: "game leftovers", page: 3, name: "gleftConfirmOverlay", open: function () { inPage(3, "gameLeftoversCard").confirmVisible = true },
              cancelled: function () { return !inPage(3, "gameLeftoversCard").confirmVisible && gameLeftovers.callCount("clean") === 0 } },
            { tag: "advanced steps", page: 4, name: "advConfirm", open: function (d) { d.openFor("apply") },
              cancelled: function () { return backend.callCount("startAdvancedOptimization") === 0 } },
            { tag: "restore a point", page: 5, name: "confirmRestoreDialog", points: true,
              open: function () { inPage(5, "pointCard").openRestoreConfirmation() },
              cancelled: function () { return backend.callCount("restoreToPointByKey") === 0 } },
            { tag: "delete a point", page: 5, name: "confirmDeleteDialog", points: true,
              open: function () { inPage(5, "pointCard").openDeleteConfirmation() },
              cancelled: function () { return backend.callCount("deleteRestorePointByKey") === 0 } },
            { tag: "settings reset", page: 7, name: "resetDialog", open: function (d) { d.show() },
              cancelled: function () { return backend.callCount("resetAllSettings") === 0 } },
            { tag: "startup entry", page: 7, name: "startupConfirm", open: function (d) { d.open() },
              cancelled: function () { return backend.callCount("toggleStartupItem") === 0 } },
            { tag: "repair", page: 8, name: "repairConfirm", open: function (d) { d.page.requestTool("full", "Pełna naprawa", "Full repair") },
              cancelled: function () { return backend.callCount("runSystemRepair") === 0 } },
            { tag: "Windows tools", page: 9, name: "confirmation", open: function (d) { d.show({ action: "gameMode", title: "Game Mode" }) },
              // The window asks the service on its own meanwhile (the automatic pin, every 3 s
              // while it is active); the question only ever makes a confirmed call.
              cancelled: function () {
                  return windowsTools.calls.every(function (c) {
                      return !((c.name === "run" || c.name === "applyBestRefresh") && c.arguments[1] === true)
                  })
              } }
        ]
    }

    function test_dialogHoldsTheKeyboard(data) {
        // The recovery page's questions belong to a point's card, which makes each when it is
        // first asked for.
        if (data.points)
            backend.restorePoints = [{ key: "soft:/r/a.json", type: "soft", name: "Mine", date: "2026-12-01 10:00", seq: -1, deletable: true }]
        let dialog = data.points ? null : data.page < 0 ? part(data.name) : inPage(data.page, data.name)
        backend.clearCalls()
        windowsTools.clearCalls()
        // A key opens it: the user works with the keys, the focus on the sidebar's status card.
        const opener = part("statusMa")
        opener.forceActiveFocus(Qt.TabFocusReason)
        data.open(dialog)
        if (data.points)
            dialog = inPage(data.page, data.name)
        tryCompare(dialog, "opened", true, testCase.patience)
        verify(holds(dialog, window.activeFocusItem), "it takes the focus")
        for (let i = 0; i < 12; ++i) {
            keyClick(Qt.Key_Tab)
            verify(holds(dialog, window.activeFocusItem), "Tab " + (i + 1) + " stays inside: " + window.activeFocusItem)
        }
        for (let i = 0; i < 12; ++i) {
            keyClick(Qt.Key_Backtab)
            verify(holds(dialog, window.activeFocusItem), "Shift+Tab " + (i + 1) + " stays inside: " + window.activeFocusItem)
        }
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false, testCase.patience)
        if (data.cancelled)
            verify(data.cancelled(), "Escape does what the cancel button does")
        verify(opener.activeFocus, "the focus goes back to the item that had it")
    }

    // A dialog's buttons are pressed from the keyboard as its page's are: Tab to the shell's undo
    // question's confirm button, and each of the three keys answers it.
    function test_dialogButtonIsPressedByKeys_data() {
        return [
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter }
        ]
    }

    function test_dialogButtonIsPressedByKeys(data) {
        const dialog = part("confirmUndoDialog")
        backend.clearCalls()
        part("statusMa").forceActiveFocus(Qt.TabFocusReason)
        backend.confirmUndoRequested()
        tryCompare(dialog, "opened", true, testCase.patience)
        const confirm = findChild(dialog, "confirmButton")
        let steps = 0
        while (!confirm.activeFocus && steps++ < 10)
            keyClick(Qt.Key_Tab)
        verify(confirm.activeFocus, "Tab reaches the confirm button")
        verify(confirm.visualFocus, "it shows that it has the focus")
        keyClick(data.key)
        tryCompare(dialog, "visible", false, testCase.patience)
        compare(backend.callCount("undoLastOptimization"), 1)
    }

    // Opened with the mouse, a dialog holds the focus itself and shows no ring; the first Tab
    // enters its controls, a click beside the card closes it.
    function test_dialogOpenedWithTheMouse() {
        const dialog = part("adminElevateDialog")
        // The focus on no control: the user has not pressed a key.
        part("mainRow").forceActiveFocus()
        backend.adminRequired("runBenchmark")
        tryCompare(dialog, "opened", true, testCase.patience)
        compare(window.activeFocusItem, dialog)
        keyClick(Qt.Key_Tab)
        verify(holds(dialog, window.activeFocusItem) && window.activeFocusItem !== dialog)
        mouseClick(window.contentItem, 5, 5)
        verify(!dialog.visible)
    }

    // A page's question that is modal over the whole window: its veil and backdrop cover the
    // sidebar and the title bar too, so nothing behind it answers a click, and its card stays on
    // the page.
    function test_pageQuestionVeilsTheWindow() {
        const dialog = inPage(7, "startupConfirm")
        dialog.open()
        tryCompare(dialog, "opened", true, testCase.patience)
        const veil = dialog.backdrop.parent
        const corner = veil.mapToItem(null, 0, 0)
        compare(Qt.point(corner.x, corner.y), Qt.point(0, 0))
        compare(veil.width, window.width)
        compare(veil.height, window.height)
        const card = findChild(dialog, "startupConfirmCard")
        const centre = card.mapToItem(dialog, card.width / 2, card.height / 2)
        fuzzyCompare(centre.x, dialog.width / 2, 1)
        mouseClick(window.contentItem, 100, 300)
        verify(!dialog.visible, "a click on the sidebar answers the question as Cancel")
        compare(window.selectedPage, 7)
        compare(backend.callCount("toggleStartupItem"), 0)
    }

    // The required update has no cancel: Escape leaves it where it is.
    function test_requiredUpdateStaysOnEscape() {
        backend.updateRequired = true
        backend.updateCheckFinished()
        const overlay = part("updateOverlay")
        tryCompare(overlay, "visible", true, testCase.patience)
        verify(holds(overlay, window.activeFocusItem))
        keyClick(Qt.Key_Escape)
        verify(overlay.visible)
        backend.updateRequired = false
        backend.updateCheckFinished()
        tryCompare(overlay, "visible", false, testCase.patience)
    }
}
