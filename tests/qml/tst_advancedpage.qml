import QtQuick
import QtTest

// The advanced optimization page inside a real shell window on the fake services, with the
// built-in table of steps on a PC without an NVMe drive: the counts and the two lists, each
// card's status, the start going through the confirmation's "apply" mode, the undo through its
// "undo" mode, a backdrop click that calls nothing, and the stop button during the preflight.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "AdvancedPage"
    when: windowShown

    property var window: null
    property var adv: null

    readonly property var table: [
        ["mmcss", "gamepad", "low"], ["netthrottle", "wifi", "low"], ["fso", "monitor", "medium"], ["hags", "chip", "medium"],
        ["aspm", "bolt", "low"], ["cpumin", "cpu", "medium"], ["usb", "speed", "low"], ["usb3lpm", "tune", "low"],
        ["disksleep", "disk", "low"], ["epp", "thermo", "medium"], ["nvme", "storage", "low"]
    ]

    function steps() {
        return table.map(function (row) {
            const key = "adv.s." + row[0]
            return { id: row[0], nameKey: key, descKey: key + ".d", tooltipKey: key + ".t", naKey: key + ".na",
                     iconKey: row[1], risk: row[2], applicable: row[0] !== "nvme" }
        })
    }

    // Items by name, in the page first: what its repeaters and loaders make is found from there.
    function part(name) {
        const found = (adv ? findChild(adv, name) : null) || findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function click(item) {
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        mouseClick(item)
    }

    function initTestCase() {
        backend.reset()
        // The shell copies the steps once, when the window is made.
        backend.advancedSteps = steps()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1900
        window.uiAnimationsEnabled = false
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        window.selectedPage = 4
        // The page is built asynchronously: its object exists before its repeaters are filled.
        tryVerify(function () {
            const slot = findChild(window, "pageSlot4")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        tryVerify(function () { return findChild(window, "advRoot") !== null }, testCase.patience)
        adv = findChild(window, "advRoot")
        tryCompare(adv, "visible", true, testCase.patience)
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
    }

    function init() {
        const kept = backend.advancedSteps
        backend.reset()
        backend.advancedSteps = kept
        part("advConfirm").visible = false
        backend.clearCalls()
    }

    function test_countsAndLists() {
        compare(adv.applicableCount, 10)
        compare(adv.safeTasksCount(), 6)
        compare(adv.riskyTasksCount(), 4)
        compare(part("advDoneCount").text, "0/10")
        compare(part("advSafeCount").text, "6")
        compare(part("advRiskyCount").text, "4")
        compare(part("advSafeHeaderCount").text, "6")
        compare(part("advRiskyHeaderCount").text, "4")
        // Every step has its card, the one that does not apply too.
        for (let i = 0; i < 11; ++i)
            verify(findChild(adv, "advTask" + i) !== null, "no card " + i)
        const nvme = part("advTask10")
        compare(nvme.status, "na")
        compare(nvme.opacity, 0.75)
        compare(findChild(nvme, "advTaskPill").text, "N/A")
        compare(nvme.taskTooltip, "Not for this PC: no NVMe drive on the Windows driver (e.g. SATA, Intel RST/VMD)")
        compare(findChild(part("advTask0"), "advTaskPill").text, "PENDING")
        compare(part("advStartLabel").text, "Start now")
        verify(!part("advUndoAction").visible)
        verify(!part("advStopButton").visible)
    }

    function test_statusesFollowTheRun() {
        backend.advancedTaskStatus = { "0": "done", "1": "working", "2": "error", "10": "done" }
        compare(part("advTask0").status, "done")
        compare(findChild(part("advTask0"), "advTaskPill").text, "FINISHED")
        compare(findChild(part("advTask1"), "advTaskPill").text, "IN PROGRESS...")
        compare(findChild(part("advTask2"), "advTaskPill").text, "FAILED")
        // A step that does not apply stays N/A; the shell counts every "done".
        compare(part("advTask10").status, "na")
        compare(part("advDoneCount").text, "2/10")
        const all = {}
        for (let i = 0; i < 10; ++i)
            all[String(i)] = "done"
        backend.advancedTaskStatus = all
        compare(part("advStartLabel").text, "Restart")
        // The bar grows to full over half a second.
        tryCompare(part("advProgressFill"), "width", part("advProgressFill").parent.width, testCase.patience)
    }

    // The progress bar's glow breathes with the page's pulse, and at its low point, at 0, it is
    // hidden: with the pulse stopped there (animations off) it would stay drawn at 0.
    function test_progressGlowHiddenAtThePulsesLowPoint() {
        backend.advancedTaskStatus = { "0": "done" }
        const glow = part("advProgressGlow")
        adv.pulseValue = 0.5
        verify(glow.visible)
        adv.pulseValue = 0
        verify(!glow.visible)
    }

    function test_startGoesThroughTheConfirmation() {
        const dialog = part("advConfirm")
        click(part("startBtnMa"))
        verify(dialog.visible)
        compare(dialog.mode, "apply")
        compare(backend.callCount("startAdvancedOptimization"), 0)
        // The list shows the ten steps that apply.
        const column = part("advConfirmStepsCol")
        let rows = 0
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i].visible && column.children[i].implicitHeight > 0)
                ++rows
        }
        compare(rows, 10)
        // A click on the backdrop closes it without a call.
        mouseClick(dialog, 5, 5)
        verify(!dialog.visible)
        compare(backend.callCount("startAdvancedOptimization"), 0)

        click(part("startBtnMa"))
        click(part("advConfirmOk"))
        verify(!dialog.visible)
        compare(backend.callCount("startAdvancedOptimization"), 1)
    }

    function test_undoGoesThroughTheConfirmation() {
        backend.canUndoAdvanced = true
        verify(part("advUndoAction").visible)
        click(part("advUndoMa"))
        const dialog = part("advConfirm")
        verify(dialog.visible)
        compare(dialog.mode, "undo")
        verify(!part("advConfirmSteps").visible)
        click(part("advConfirmOk"))
        verify(!dialog.visible)
        compare(backend.callCount("undoAdvancedOptimization"), 1)
        compare(backend.callCount("startAdvancedOptimization"), 0)
        // While a one-click run lasts the undo action does not react.
        backend.quickOptimizing = true
        verify(!part("advUndoMa").enabled)
        verify(!part("startBtnMa").enabled)
    }

    function test_stopDuringThePreflight() {
        backend.advancedPreflight = true
        compare(part("advStartLabel").text, "RESTORE POINT…")
        verify(!part("startBtnMa").enabled)
        verify(part("advStopButton").visible)
        click(part("advStopMa"))
        click(part("advStopMa"))
        compare(backend.callCount("cancelAdvancedOptimization"), 2)
        backend.advancedPreflight = false
        backend.advancedOptimizing = true
        compare(part("advStartLabel").text, "Working...")
        verify(part("advStopButton").visible)
        backend.advancedOptimizing = false
        verify(!part("advStopButton").visible)
    }
}
