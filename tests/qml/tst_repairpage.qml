import QtQuick
import QtTest

// The repair page inside a real shell window on the fake services, every tool clicked by name
// and the call it makes read from the fake's record: the diagnostic scan runs at once; the full
// repair and each quick tool first open the confirmation (what it does, its risk, the restore
// point advice where it matters, the administrator note when not elevated), Cancel, Escape and
// the dim layer call nothing and Run calls the tool; nothing starts while a repair runs, though
// the classic menu card still leads to the Windows tools, which it hides on Windows 10; result
// rows draw ok only for "ok", follow the language and show the tools' messages as plain text;
// the PRO check runs, shows its progress, cancels and draws its report.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "RepairPage"
    when: windowShown

    property var window: null
    property var page: null

    function part(name) {
        const found = (page ? findChild(page, name) : null) || findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // Brings the item into the page's view, as a user scrolls to it, then clicks it.
    function click(item) {
        verify(item.visible, "hidden: " + item.objectName)
        const flick = part("repairScroll").contentItem
        const y = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, y - 160)
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        mouseClick(item)
    }

    function rows(repeaterName) {
        const repeater = part(repeaterName)
        const list = []
        for (let i = 0; i < repeater.count; ++i)
            list.push(repeater.itemAt(i))
        return list
    }

    function openConfirm(cardName) {
        const popup = part("repairConfirm")
        click(part(cardName))
        tryCompare(popup, "opened", true, testCase.patience)
        return popup
    }

    function initTestCase() {
        backend.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1200
        window.uiAnimationsEnabled = false
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        window.selectedPage = 8
        // The page is built asynchronously: its object exists before its repeaters are filled.
        tryVerify(function () {
            const slot = findChild(window, "pageSlot8")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        tryVerify(function () { return findChild(window, "repairRoot") !== null }, testCase.patience)
        page = findChild(window, "repairRoot")
        tryCompare(page, "visible", true, testCase.patience)
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
        windowsTools.reset()
    }

    function init() {
        backend.reset()
        windowsTools.reset()
        backend.elevated = true
        part("repairConfirm").close()
        tryCompare(part("repairConfirm"), "visible", false, testCase.patience)
        window.selectedPage = 8
        tryCompare(page, "visible", true, testCase.patience)
        backend.clearCalls()
    }

    function test_diagnosticScanRunsAtOnce() {
        click(part("repairDiagnostic"))
        verify(!part("repairConfirm").visible)
        compare(backend.lastArguments("runSystemRepair"), [false])
    }

    function test_toolsConfirmFirst_data() {
        return [
            { tag: "full", card: "repairFull", action: "full", effects: 4, risky: true, hint: true, call: "runSystemRepair",
              args: [true] },
            { tag: "network", card: "repairTool-network", action: "network", effects: 3, risky: true, hint: false,
              call: "runRepairAction", args: ["network"] },
            { tag: "update", card: "repairTool-update", action: "update", effects: 2, risky: true, hint: false,
              call: "runRepairAction", args: ["update"] },
            { tag: "spooler", card: "repairTool-spooler", action: "spooler", effects: 2, risky: true, hint: false,
              call: "runRepairAction", args: ["spooler"] },
            { tag: "counters", card: "repairTool-counters", action: "counters", effects: 2, risky: false, hint: false,
              call: "runRepairAction", args: ["counters"] },
            { tag: "registryDefaults", card: "repairTool-registryDefaults", action: "registryDefaults", effects: 3, risky: true,
              hint: true, call: "runRepairAction", args: ["registryDefaults"] },
            { tag: "search", card: "repairTool-search", action: "search", effects: 1, risky: false, hint: false,
              call: "runRepairAction", args: ["search"] }
        ]
    }

    function test_toolsConfirmFirst(data) {
        // Not elevated: the confirmation says so.
        backend.elevated = false
        let popup = openConfirm(data.card)
        compare(popup.action, data.action)
        compare(rows("effectRepeater").length, data.effects)
        compare(part("repairConfirmIcon").kind, data.risky ? "warning" : "info")
        compare(part("repairRestoreHint").visible, data.hint)
        verify(part("repairAdminNote").visible)
        mouseClick(part("repairConfirmCancel"))
        tryCompare(popup, "visible", false, testCase.patience)
        compare(backend.callCount(data.call), 0)

        backend.elevated = true
        popup = openConfirm(data.card)
        verify(!part("repairAdminNote").visible)
        mouseClick(part("repairConfirmRun"))
        tryCompare(popup, "visible", false, testCase.patience)
        compare(backend.callCount(data.call), 1)
        compare(backend.lastArguments(data.call), data.args)
    }

    function test_escapeAndDimLayerClose_data() {
        return [{ tag: "Escape", escape: true }, { tag: "dim layer", escape: false }]
    }

    function test_escapeAndDimLayerClose(data) {
        const popup = openConfirm("repairTool-network")
        if (data.escape)
            keyClick(Qt.Key_Escape)
        else
            mouseClick(page, 5, 5)
        tryCompare(popup, "visible", false, testCase.patience)
        compare(backend.callCount("runRepairAction"), 0)
    }

    function test_nothingStartsWhileARepairRuns() {
        backend.repairRunning = true
        verify(part("repairBusyBanner").visible)
        compare(part("repairFull").opacity, 0.55)
        compare(part("repairDiagnostic").opacity, 0.55)
        for (const name of ["repairDiagnostic", "repairFull", "repairTool-network", "repairTool-search"])
            mouseClick(part(name))
        verify(!part("repairConfirm").visible)
        compare(backend.callCount("runSystemRepair"), 0)
        compare(backend.callCount("runRepairAction"), 0)

        // The navigation card still leads to the Windows tools.
        click(part("repairTool-classicMenu"))
        compare(window.selectedPage, 9)
        window.selectedPage = 8
        tryCompare(page, "visible", true, testCase.patience)

        // Once it has finished, the tools answer again.
        backend.repairRunning = false
        verify(!part("repairBusyBanner").visible)
        openConfirm("repairTool-update")
    }

    function test_classicMenuCard() {
        window.windowsToolsTab = 0
        click(part("repairTool-classicMenu"))
        compare(window.selectedPage, 9)
        compare(window.windowsToolsTab, 1)
        verify(!part("repairConfirm").visible)
        window.selectedPage = 8
        tryCompare(page, "visible", true, testCase.patience)
        compare(rows("toolRepeater").length, 7)
        windowsTools.inventory = { state: { windows11: false } }
        compare(rows("toolRepeater").length, 6)
        verify(findChild(page, "repairTool-classicMenu") === null)
    }

    // The classic menu card's badge stands below its description, which the card's width wraps
    // to a second line, in both languages: it covered that line ("backup and Undo.").
    function test_classicMenuBadgeBelowItsText_data() {
        return [
            { tag: "English", lang: "en" },
            { tag: "Polish", lang: "pl" },
        ]
    }

    function test_classicMenuBadgeBelowItsText(data) {
        backend.appLanguage = data.lang
        const card = part("repairTool-classicMenu")
        const badge = findChild(card, "classicMenuBadge")
        const detail = findChild(card, "toolDetail")
        for (let p = badge; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        verify(detail.lineCount > 1, "the description wraps at the card's width")
        const detailBottom = detail.mapToItem(card, 0, detail.contentHeight).y
        const badgeTop = badge.mapToItem(card, 0, 0).y
        const badgeBottom = badge.mapToItem(card, 0, badge.height).y
        verify(badgeTop >= detailBottom, "the badge at " + badgeTop + " covers the text down to " + detailBottom)
        verify(badgeBottom <= card.height - 14, "the badge ends at " + badgeBottom + " in the card's " + card.height)
        backend.appLanguage = "en"
    }

    function test_restorePointsLink() {
        click(part("repairRestorePoints"))
        compare(window.selectedPage, 5)
    }

    function test_resultRows() {
        verify(!part("repairResultsLabel").visible)
        backend.repairResults = [
            { name: "Obraz Windows (DISM)", status: "ok", message: "Operacja została zakończona." },
            { name: "Pliki systemowe (SFC)", status: "error", message: "Kod zakończenia: 2" },
            { name: "Sieć i DNS", status: "strange", message: "<b>stderr</b> of netsh", backup: "C:/Backups/net.reg" },
            { name: "<i>Unknown tool</i>" }
        ]
        verify(part("repairResultsLabel").visible)
        const list = rows("resultRepeater")
        compare(list.length, 4)
        compare(list.map(function (r) { return r.ok }), [true, false, false, false])
        verify(Qt.colorEqual(findChild(list[0], "resultDot").color, window.neonGreen))
        verify(Qt.colorEqual(findChild(list[2], "resultDot").color, window.warning))
        compare(list[0].title, window.tr("repair.r.dism"))
        compare(list[1].message, "Exit code: 2")
        compare(list[2].message, "<b>stderr</b> of netsh\n" + window.tr("repair.backupAt").split("%1").join("C:/Backups/net.reg"))
        compare(list[3].title, "<i>Unknown tool</i>")
        compare(list[3].message, "")
        // A language switch re-reads the names and messages at once.
        backend.appLanguage = "pl"
        compare(list[0].title, "Obraz Windows (DISM)")
        compare(list[1].message, "Kod zakończenia: 2")
        backend.appLanguage = "en"
        // Every text of a row is plain.
        const texts = []
        const collect = function (item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.textFormat !== undefined)
                    texts.push(child)
                collect(child)
            }
        }
        collect(list[2])
        verify(texts.length >= 2)
        for (const t of texts)
            compare(t.textFormat, Text.PlainText)
    }

    function test_proCheck() {
        verify(!part("proReportCard").visible)
        verify(!part("proCancelButton").visible)
        click(part("proRunMa"))
        compare(backend.callCount("startProOptimization"), 1)

        backend.proOptimizing = true
        backend.proTaskStatus = { cpu: "done", health: "done", clean: "running", protection: "pending" }
        compare(part("proRunLabel").text, "PRO check… 2/6")
        verify(!part("proRunMa").enabled)
        click(part("proCancelButton"))
        compare(backend.callCount("cancelProOptimization"), 1)

        backend.proOptimizing = false
        backend.proReport = {
            generatedAt: "2026-12-18 10:00", cpuPercent: 12, ramPercent: 40, healthPercent: 88, reclaimableMb: 512,
            protection: "off", diskWarnings: 1, disks: 2, windowsRestorePoints: 0, windowsPointsListed: false,
            tweaksApplied: 5, tweaksTotal: 30, undoAvailable: true, timedOut: ["disks"]
        }
        verify(part("proReportCard").visible)
        const list = rows("proReportRows")
        compare(list.length, 8)
        compare(list.map(function (r) { return r.value }),
                ["12% / 40%", "88%", window.fmtSize(512), window.tr("prem.off"), "1 / 2", window.tr("prem.needsAdmin"),
                 "5 / 30", window.tr("prem.yes")])
        verify(part("proTimeoutNotice").visible)

        // A report without its values shows them as not available, and an unknown protection
        // state as well.
        backend.proReport = { generatedAt: "2026-12-18 11:00", protection: "maybe" }
        const bare = rows("proReportRows")
        compare(bare.map(function (r) { return r.value }),
                [window.tr("prem.na"), window.tr("prem.na"), window.tr("prem.na"), window.tr("prem.na"), window.tr("prem.na"),
                 window.tr("prem.na"), window.tr("prem.na"), window.tr("prem.no")])
        verify(!part("proTimeoutNotice").visible)
    }
}
