import QtQuick
import QtTest

// The cleaning page inside a real shell window on the fake services: the first size scans wait
// until the page is shown; the search and the category strip filter together; select-all asks
// first when a risky row is in view and its warning runs the pending action once; a burst of
// ticks costs one recount and one save; a card far from the view is not repainted for a tick,
// shows it at once when it comes near, and Tab alone reaches it; the one-shot shader selection
// never reaches the saved list and is released when the suggestion ends; the clean confirmation
// sends every row; the summary card follows a run (status, cancel, notes, reclaimed line); the
// Disk Cleanup card's rows, refusals, confirmation with its acknowledgement, and result; the
// component cleanup asks for administrator rights first.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "CleaningPage"
    when: windowShown

    property var window: null
    property var page: null

    function gib(n) {
        return n * 1073741824
    }

    function part(name) {
        const found = (page ? findChild(page, name) : null) || findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // Brings the item into the page's view, as a user scrolls to it, then clicks it.
    function click(item, x, y) {
        verify(item.visible, "hidden: " + item.objectName)
        const flick = part("cleanScroll").contentItem
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        if (top < flick.contentY || top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.max(0, Math.min(top - 160, flick.contentHeight - flick.height))
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        if (x === undefined)
            mouseClick(item)
        else
            mouseClick(item, x, y)
    }

    // Whether the item lies wholly inside the page's view.
    function inView(item) {
        const view = part("cleanScroll")
        const top = item.mapToItem(view, 0, 0).y
        return item.visible && top >= 0 && top + item.height <= view.height
    }

    function card(name) {
        return part("cleanCard-" + name)
    }

    function checked(name) {
        for (let i = 0; i < window.cleanModel.count; ++i) {
            if (window.cleanModel.get(i).name === name)
                return window.cleanModel.get(i).checked
        }
        return undefined
    }

    function setChecks(value) {
        for (let i = 0; i < window.cleanModel.count; ++i)
            window.cleanModel.setProperty(i, "checked", value)
    }

    // Whether one of the page's first scans is on its way.
    function scanPending() {
        return findChild(page, "initialSizeScan").running || findChild(page, "wclInitialScan").running
    }

    function setSearch(text) {
        part("cleaningSearch").text = text
    }

    function initTestCase() {
        backend.reset()
        // The page reads the elevation once: this one runs without administrator rights.
        backend.elevated = false
        windowsCleanup.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1200
        window.uiAnimationsEnabled = false
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        tryVerify(function () {
            const slot = findChild(window, "pageSlot3")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        page = findChild(window, "cleanRoot")
        verify(page !== null)
        verify(!page.visible)
        // A hidden page scans nothing, nor has a scan on its way.
        verify(!scanPending(), "a hidden page starts no scan")
        compare(backend.callCount("refreshCleanSizes"), 0, "a hidden page scans nothing")
        compare(windowsCleanup.callCount("scan"), 0)
        window.selectedPage = 3
        tryCompare(page, "visible", true, testCase.patience)
        tryVerify(function () { return backend.callCount("refreshCleanSizes") === 1 }, testCase.patience)
        tryVerify(function () { return windowsCleanup.callCount("scan") === 1 }, testCase.patience)
        window.selectedPage = 0
        window.selectedPage = 3
        tryCompare(page, "visible", true, testCase.patience)
        verify(!scanPending(), "showing the page again starts no scan")
        compare(backend.callCount("refreshCleanSizes"), 1, "showing the page again starts no scan")
        compare(windowsCleanup.callCount("scan"), 1)
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
        windowsCleanup.reset()
        windowsTools.reset()
    }

    function init() {
        windowsCleanup.reset()
        windowsTools.reset()
        part("cleanConfirmDialog").hide()
        part("cleanSelectAllWarnDialog").hide()
        part("wclConfirm").hide()
        part("dismConfirm").hide()
        setSearch("")
        page.activeCategory = "all"
        page._refilter()
        page.wclNotice = ""
        page.wclChecked = {}
        part("cleanScroll").contentItem.contentY = 0
        window.selectedPage = 3
        tryCompare(page, "visible", true, testCase.patience)
        wait(0)
        backend.clearCalls()
        windowsCleanup.clearCalls()
        windowsTools.clearCalls()
    }

    function test_searchAndCategoryFilterTogether() {
        compare(part("cleanListedCount").text, String(window.cleanModel.count))
        setSearch("temp")
        verify(card("Pliki tymczasowe").visible)
        verify(!card("Kosz").visible)
        const listed = page._filteredCache.length
        verify(listed > 0)
        compare(part("cleanListedCount").text, String(listed))
        click(part("categoryChip_system"))
        compare(page.activeCategory, "system")
        verify(!card("Pliki tymczasowe").visible, "basic row out of the system category")
        compare(part("cleaningSearch").text, "temp", "the category keeps the query")
        setSearch("<b>")
        compare(part("cleanListedCount").text, "0", "markup matches literally: nothing")
        setSearch("   ")
        verify(card("Windows Update").visible, "blanks filter like an empty query")
        verify(part("cleaningSearchClear").visible)
        click(part("cleaningSearchClear"))
        compare(part("cleaningSearch").text, "")
        verify(!part("cleaningSearch").activeFocus)
        click(part("categoryChip_danger"))
        verify(!card("Historia przeglądarek").visible, "a risky row of another category is not listed")
        verify(card("Folder Pobrane").visible)
        // A search typed in one language is counted against the names in the other.
        click(part("categoryChip_all"))
        setSearch("temporary")
        verify(card("Pliki tymczasowe").visible)
        const english = page._filteredCache.length
        verify(english > 0)
        compare(part("cleanListedCount").text, String(english))
        backend.appLanguage = "pl"
        verify(!card("Pliki tymczasowe").visible)
        compare(part("cleanListedCount").text, String(page._filteredCache.length))
        verify(page._filteredCache.length < english, "the list is filtered again in the new language")
        backend.appLanguage = "en"
        compare(part("cleanListedCount").text, String(english))
        click(part("categoryChip_danger"))
        part("cleaningSearch").forceActiveFocus()
        part("cleaningSearch").text = "pobrane"
        keyClick(Qt.Key_Escape)
        compare(part("cleaningSearch").text, "")
        verify(!part("cleaningSearch").activeFocus)
    }

    function test_selectAllAsksFirstAndRunsOnce() {
        setChecks(false)
        wait(0)
        click(part("cleanSelectAll"))
        const dialog = part("cleanSelectAllWarnDialog")
        verify(dialog.visible, "risky rows in view: ask first")
        compare(page._checkedCount, 0)
        click(findChild(dialog, "selectAllWarnScrim"), 5, 5)
        verify(!dialog.visible)
        compare(checked("Pliki tymczasowe"), false, "dismissed: nothing changed")
        click(part("cleanSelectAll"))
        const recounts = page.recountCount
        click(findChild(dialog, "selectAllWarnConfirm"))
        verify(!dialog.visible)
        verify(dialog._pendingFn === null, "the action runs once and is dropped")
        tryCompare(page, "_checkedCount", window.cleanModel.count, testCase.patience)
        compare(page.recountCount - recounts, 1, "53 row changes, one recount")
        compare(part("cleanSelectAllLabel").text, "Deselect all")
        tryVerify(function () { return backend.callCount("setSelections") === 1 }, testCase.patience)
        // Every row in view checked: a click clears them without asking.
        click(part("cleanSelectAll"))
        verify(!dialog.visible)
        tryCompare(page, "_checkedCount", 0, testCase.patience)
        // A view without risky rows is checked at once.
        click(part("categoryChip_apps"))
        click(part("cleanSelectAll"))
        verify(!dialog.visible)
        compare(checked("Cache Discord"), true)
        compare(checked("Pliki tymczasowe"), false, "rows out of view keep their state")
        tryCompare(part("cleanSelectCounter"), "text", page._filteredCache.length + "/" + window.cleanModel.count,
                   testCase.patience)
    }

    function test_burstOfTicksRecountsAndSavesOnce() {
        setChecks(false)
        tryVerify(function () { return backend.callCount("setSelections") === 1 }, testCase.patience)
        backend.clearCalls()
        const recounts = page.recountCount
        for (const name of ["Pliki tymczasowe", "Kosz", "Cache Steam", "Cache Discord", "Cache Spotify"]) {
            for (let i = 0; i < window.cleanModel.count; ++i) {
                if (window.cleanModel.get(i).name === name)
                    window.cleanModel.setProperty(i, "checked", true)
            }
        }
        compare(backend.callCount("setSelections"), 0, "nothing saved at once")
        tryCompare(page, "_checkedCount", 5, testCase.patience)
        compare(page.recountCount - recounts, 1)
        tryVerify(function () { return backend.callCount("setSelections") === 1 }, testCase.patience)
        compare(backend.lastArguments("setSelections"),
                ["cleaning", ["Pliki tymczasowe", "Kosz", "Cache Steam", "Cache Discord", "Cache Spotify"]])
        verify(!findChild(page, "cleaningSelectionSaveTimer").running, "one save per burst: none on its way")
        compare(backend.callCount("setSelections"), 1, "one save per burst")
        // A click on the card and one on its box each toggle once.
        click(card("Cache Steam"), 300, 20)
        compare(checked("Cache Steam"), false)
        click(part("cleanCheck-Cache Steam"))
        compare(checked("Cache Steam"), true)
    }

    // A select-all changes the look of the cards near the view only: a card far from it draws
    // nothing and keeps the look it had, takes its tick at once when the user scrolls to it, and a
    // tick made near the view fades.
    function test_farCardsTakeTheirTickWhenNear() {
        setChecks(false)
        const last = window.cleanModel.get(window.cleanModel.count - 1).name
        const far = card(last)
        verify(waitForItemPolished(far.parent, testCase.patience))
        verify(!far.nearView, "the last card lies far from the top of the page")
        const farFace = findChild(far, "cleanFace")
        const farBox = part("cleanCheck-" + last)
        verify(!farFace.visible, "a far card draws no face")
        const farLook = [String(farFace.color), String(farFace.border.color), String(farBox.color)]
        const first = window.cleanModel.get(0).name
        const nearBox = part("cleanCheck-" + first)
        verify(card(first).nearView)
        setChecks(true)
        // Once the near cards have faded in their ticks, the far one still looks as it did.
        tryVerify(function () { return Qt.colorEqual(nearBox.color, card(first).accent) }, testCase.patience)
        compare([String(farFace.color), String(farFace.border.color), String(farBox.color)], farLook,
                "a far card is not repainted for a tick")
        part("cleanScroll").contentItem.contentY = Math.max(0, far.y + far.parent.y - 100)
        verify(far.nearView)
        verify(farFace.visible)
        verify(Qt.colorEqual(farBox.color, far.accent), "the tick shows at once, without a fade: " + farBox.color)
        // Near the view a tick fades in from the card's look before it.
        window.cleanModel.setProperty(window.cleanModel.count - 1, "checked", false)
        verify(Qt.colorEqual(farBox.color, far.accent), "the box fades out of its tick")
        tryVerify(function () { return farBox.color.a === 0 }, testCase.patience)
    }

    // Tab alone reaches the box of the last card, far from the view when the page opens: the view
    // follows the focus and the cards it comes to draw their content.
    function test_tabReachesFarCards() {
        const last = window.cleanModel.get(window.cleanModel.count - 1).name
        const box = part("cleanCheck-" + last)
        verify(waitForItemPolished(card(last).parent, testCase.patience))
        verify(!card(last).nearView)
        const focusInBox = function () {
            for (let up = window.activeFocusItem; up; up = up.parent) {
                if (up === box)
                    return true
            }
            return false
        }
        part("cleaningSearch").forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 400 && !focusInBox(); ++i)
            keyClick(Qt.Key_Tab)
        verify(focusInBox(), "Tab reaches the last card's box")
        verify(card(last).nearView)
    }

    function test_oneShotShaderSelection() {
        setChecks(false)
        backend.cleanSizes = { "Shader Cache DirectX": 300, "Shader Cache NVIDIA/AMD": 500, "Kosz": 10 }
        backend.shaderResetSuggested = true
        window.cleanModel.setProperty(1, "checked", true) // Kosz, the user's own
        click(part("categoryChip_basic"))
        click(part("shaderResetSelect"))
        compare(page.activeCategory, "all")
        compare(checked("Shader Cache DirectX"), true)
        compare(checked("Shader Cache NVIDIA/AMD"), true)
        compare(page._oneShotShader, ["Shader Cache DirectX", "Shader Cache NVIDIA/AMD"])
        verify(inPageVisible("shaderWarnLbl", inSight(card("Shader Cache DirectX"))))
        tryCompare(page, "_checkedMb", 810, testCase.patience)
        tryVerify(function () {
            return JSON.stringify(backend.lastArguments("setSelections")) === JSON.stringify(["cleaning", ["Kosz"]])
        }, testCase.patience, "one-shot items are never saved")
        click(part("shaderResetSelect"))
        compare(page._oneShotShader.length, 2, "a second press adds nothing")
        click(part("shaderResetDismiss"))
        compare(backend.callCount("dismissShaderResetSuggestion"), 1)
        verify(!part("shaderResetBanner").visible)
        compare(checked("Shader Cache DirectX"), false, "released when the suggestion ends")
        compare(checked("Kosz"), true)
        compare(page._oneShotShader, [])
        backend.cleanSizes = {}
    }

    // The gaps down the page column from the summary section to the Disk Cleanup card: one
    // column spacing per shown section, none for a hidden notes panel or shader banner.
    function test_hiddenBannersLeaveNoSpace() {
        const summary = part("cleanSummaryCard").parent
        const wcl = part("wclCard")
        const banner = part("shaderResetBanner")
        const column = wcl.parent
        function settled() {
            tryVerify(function () { return !isPolishScheduled(column) && !isPolishScheduled(banner.parent) },
                      testCase.patience)
        }
        backend.cleanNotes = []
        backend.shaderResetSuggested = false
        settled()
        compare(wcl.y - (summary.y + summary.height), 16, "neither banner: one gap")
        backend.shaderResetSuggested = true
        settled()
        verify(banner.visible)
        const top = banner.mapToItem(column, 0, 0).y
        compare(top - (summary.y + summary.height), 16)
        compare(wcl.y - (top + banner.height), 16)
        backend.shaderResetSuggested = false
        settled()
        verify(!banner.visible)
        compare(wcl.y - (summary.y + summary.height), 16, "the card moves up again")
    }

    function inPageVisible(name, parentItem) {
        const found = findChild(parentItem, name)
        return found !== null && found.visible
    }

    // Scrolls the page so that the card is in sight: a card far from the view draws nothing, and
    // shows what it holds once the user scrolls to it.
    function inSight(cardItem) {
        verify(waitForItemPolished(cardItem.parent, testCase.patience))
        part("cleanScroll").contentItem.contentY = Math.max(0, cardItem.y + cardItem.parent.y - 100)
        return cardItem
    }

    function test_cleanConfirmationSendsEveryRow() {
        setChecks(false)
        backend.cleanSizes = { "Kosz": 700, "Folder Pobrane": 500 }
        backend.trashSizes = { "Folder Pobrane": 300 }
        window.cleanModel.setProperty(1, "checked", true)
        for (let i = 0; i < window.cleanModel.count; ++i) {
            if (window.cleanModel.get(i).name === "Folder Pobrane")
                window.cleanModel.setProperty(i, "checked", true)
        }
        tryCompare(page, "_checkedMb", 1200, testCase.patience)
        compare(part("cleanToReclaim").text, "1.2 GB")
        compare(part("cleanSelectedCount").text, "2/" + window.cleanModel.count)
        click(part("cleanButton"))
        const dialog = part("cleanConfirmDialog")
        verify(dialog.visible)
        compare(part("cleanConfirmDesc").text, "You are about to clean 2 items (1.2 GB). Continue?")
        verify(part("cleanConfirmTrash").visible)
        verify(part("cleanConfirmTrash").text.indexOf("300 MB") >= 0)
        verify(part("cleanConfirmDanger").visible, "Downloads is risky")
        verify(findChild(dialog, "cleanConfirmItem-Kosz").visible)
        verify(!findChild(dialog, "cleanConfirmItem-Pliki tymczasowe").visible)
        click(part("cleanConfirmRun"))
        verify(!dialog.visible)
        const args = backend.lastArguments("cleanSystemChecked")
        compare(args[0].length, window.cleanModel.count, "every row is sent")
        compare(args[1].filter(function (f) { return f }).length, 2)
        compare(args[0][1], "Kosz")
        compare(args[1][1], true)
        backend.cleanSizes = {}
        backend.trashSizes = {}
    }

    // The progress bar's glow breathes with the page's pulse, and at its low point, at 0, it is
    // hidden: with the pulse stopped there (animations off) it would stay drawn at 0.
    function test_progressGlowHiddenAtThePulsesLowPoint() {
        backend.cleanWorking = true
        const glow = part("cleanProgressGlow")
        page.pulseValue = 0.5
        verify(glow.visible)
        page.pulseValue = 0
        verify(!glow.visible)
        backend.cleanWorking = false
    }

    function test_cleanButtonFollowsTheRun() {
        setChecks(false)
        window.cleanModel.setProperty(0, "checked", true)
        tryCompare(page, "_effectiveCount", 1, testCase.patience)
        verify(part("cleanButton").enabled)
        windowsCleanup.purgeAlive = true
        windowsCleanup.publish()
        verify(!part("cleanButton").enabled, "an alive Disk Cleanup handler holds the button")
        windowsCleanup.purgeAlive = false
        windowsCleanup.publish()

        backend.cleanWorking = true
        backend.currentCleaningItem = "Cache Steam"
        backend.cleanProgressChanged()
        backend.currentCleaningItemChanged()
        verify(!part("cleanButton").enabled)
        compare(part("cleanButtonLabel").text, "Cleaning...")
        compare(part("cleanStatusText").text, "Cleaning... " + window.tr("cl.n33"))
        click(part("cleanCancelButton"))
        compare(backend.callCount("cancelCleaning"), 1)
        backend.cleanCancelling = true
        backend.cleanProgressChanged()
        verify(!part("cleanCancelButton").visible)
        compare(part("cleanStatusText").text, window.tr("clean.cancelling"))

        backend.cleanNotes = [{ name: "Cache Steam", kind: "locked", count: 3 }, { name: "<b>x</b>", kind: "failed", count: 1 }]
        backend.cleanedMb = 42
        backend.cleanTrashedMb = 0
        backend.cleanCancelling = false
        backend.cleanProgressChanged()
        backend.cleanWorking = false
        verify(part("cleanNotesPanel").visible)
        compare(part("cleanNoteLines").count, 2)
        verify(part("cleanReclaimedBanner").visible)
        compare(part("cleanReclaimedText").text, "Reclaimed 42 MB of space")
        compare(part("cleanButtonLabel").text, "Clean again")
        verify(part("cleanReclaimedFigure").visible)
        // The line leaves by itself 6.5 s after the run's end: its timer, fired here at once.
        const reclaimedTimer = part("cleanReclaimedTimer")
        verify(reclaimedTimer.running, "the run's end starts the line's timer")
        compare(reclaimedTimer.interval, 6500)
        reclaimedTimer.triggered()
        reclaimedTimer.stop()
        verify(!part("cleanReclaimedBanner").visible, "the line hides when its time is up")
        click(part("cleanNotesClose"))
        verify(!part("cleanNotesPanel").visible)
        backend.cleanWorking = true
        verify(!part("cleanReclaimedBanner").visible, "the line stays hidden while a new run works")
        backend.cleanNotes = []
        backend.cleanedMb = 0
        backend.cleanProgressChanged()
        backend.cleanWorking = false
        verify(!part("cleanNotesPanel").visible, "a run without notes shows none")
    }

    // The rescan is never refused: every click reaches the backend, and the button and the scan
    // bar follow whichever scan runs.
    function test_rescanFollowsTheSizeScan() {
        const rescan = part("cleanRescan")
        const bar = part("cleanScanBar")
        compare(part("cleanRescanLabel").text, "Rescan")
        verify(!bar.visible)
        click(rescan)
        compare(backend.callCount("refreshCleanSizes"), 1)
        backend.cleaningScanning = true
        compare(part("cleanRescanLabel").text, "Scanning\u2026")
        verify(bar.visible)
        click(rescan)
        compare(backend.callCount("refreshCleanSizes"), 2, "a click during a scan is passed on")
        backend.cleanWorking = true
        click(rescan)
        compare(backend.callCount("refreshCleanSizes"), 3, "and during a clean run")
        backend.cleanWorking = false
        backend.cleaningScanning = false
        compare(part("cleanRescanLabel").text, "Rescan")
        verify(!bar.visible)
    }

    readonly property var handlers: [
        { id: "previousInstallations", icon: "restore", state: "ready", lastScanState: "ready", risk: "danger",
          defaultChecked: false, bytes: gib(3) },
        { id: "tempSetup", icon: "update", state: "ready", lastScanState: "ready", risk: "safe", defaultChecked: true,
          bytes: gib(1) },
        { id: "upgradeDiscarded", icon: "folder", state: "unknown", lastScanState: "unknown", risk: "caution",
          defaultChecked: false, bytes: -1 },
        { id: "memoryDump", icon: "warning", state: "empty", lastScanState: "empty", risk: "safe", defaultChecked: true,
          bytes: 0 }
    ]

    function scanned() {
        windowsCleanup.items = handlers
        windowsCleanup.scanned = true
        windowsCleanup.publish()
    }

    function test_diskCleanupRowsAndRest() {
        windowsCleanup.items = handlers.map(function (item) {
            return { id: item.id, icon: item.icon, state: "pending", risk: item.risk, defaultChecked: item.defaultChecked }
        })
        windowsCleanup.publish()
        verify(!part("wclRow-tempSetup").visible, "before a scan every row is folded away")
        verify(!part("wclShowRest").visible)
        scanned()
        verify(part("wclRow-tempSetup").visible)
        verify(!part("wclRow-memoryDump").visible)
        compare(part("wclShowRestLabel").text, window.tr("wcl.showRest").replace("%1", "1"))
        click(part("wclShowRest"))
        verify(part("wclRow-memoryDump").visible)
        click(part("wclShowRest"))
        compare(part("wclSummary").text, window.tr("wcl.found").replace("%1", page.wclSizeText(page.wclFoundIds))
                                                                 .replace("%2", "3"))
        compare(page.wclSelection, ["tempSetup"])
        compare(part("wclSize-tempSetup").text, "1.0 GB")
        for (const item of handlers) {
            if (part("wclRow-" + item.id).visible)
                verify(!part("wclName-" + item.id).truncated, item.id + ": a name with room to spare is shown whole")
        }
        click(part("wclRow-upgradeDiscarded"))
        compare(page.wclSelection, ["tempSetup", "upgradeDiscarded"])
        compare(part("wclSelectedText").text, window.tr("wcl.selected").replace("%1", "2")
                .replace("%2", "1.0 GB" + window.tr("wcl.plusUnknown")))
        windowsCleanup.busy = true
        windowsCleanup.publish()
        click(part("wclRow-previousInstallations"))
        compare(page.wclSelection, ["tempSetup", "upgradeDiscarded"], "no toggling during a scan")
        verify(part("wclCancel").visible)
        click(part("wclCancel"))
        compare(windowsCleanup.callCount("cancel"), 1)
        windowsCleanup.busy = false
        windowsCleanup.publish()
        click(part("wclToggle"))
        verify(windowsCleanup.collapsed)
        verify(!part("wclRow-tempSetup").visible)
        verify(!part("wclPurgeBar").visible)
        click(part("wclToggle"))
        verify(part("wclRow-tempSetup").visible)
    }

    // Without administrator rights the card offers the restart and nothing can be ticked.
    function test_diskCleanupWithoutElevation() {
        scanned()
        windowsCleanup.elevated = false
        windowsCleanup.publish()
        verify(part("wclAdminBanner").visible)
        verify(!part("wclPurgeBar").visible)
        verify(!part("wclCheck-tempSetup").visible)
        compare(page.wclSelection, [], "safe items are not ticked by default without elevation")
        click(part("wclRow-previousInstallations"))
        compare(page.wclSelection, [])
        adminSpy.clear()
        click(part("wclRunAsAdmin"))
        compare(adminSpy.count, 1)
        compare(adminSpy.signalArguments[0][0], "windowsCleanup")
    }

    function test_purgeRefusalsAndConfirmation() {
        scanned()
        windowsCleanup.blocker = "game"
        click(part("wclRemove"))
        compare(page.wclNotice, "game")
        verify(part("wclNotice").visible)
        compare(part("wclNotice").text, window.tr("wcl.block.game"))
        verify(!part("wclConfirm").visible)
        click(part("wclScan"))
        compare(windowsCleanup.callCount("scan"), 1)
        verify(!part("wclNotice").visible, "a new scan clears the refusal")
        page.wclNotice = "game"
        windowsCleanup.blocker = ""
        const risky = part("wclRow-previousInstallations")
        verify(Qt.colorEqual(findChild(risky, "wclRowDesc").color, window.textSecondary))
        click(risky)
        verify(part("wclRemove").dangerous)
        verify(Qt.colorEqual(findChild(risky, "wclRowDesc").color, window.danger), "a ticked risky row warns in its description")
        compare(findChild(risky, "wclDangerLbl").text, window.tr("lbl.dangerZone"))
        compare(findChild(part("wclRow-upgradeDiscarded"), "wclCautionLbl").text, window.tr("wcl.badgeCaution"))
        click(part("wclRemove"))
        compare(page.wclNotice, "", "a clear request clears the notice")
        const dialog = part("wclConfirm")
        verify(dialog.visible)
        const strip = findChild(dialog, "wclConfirmStrip")
        verify(strip.visible, "a risky selection: the danger strip")
        compare(strip.mapToItem(dialog.card, 0, 0).y, 0, "along the card's top edge")
        compare(dialog.ids, ["previousInstallations", "tempSetup"])
        verify(part("wclConfirmAck").visible)
        verify(!part("wclConfirmRun").enabled, "risky: the acknowledgement first")
        click(part("wclConfirmRun"))
        compare(windowsCleanup.callCount("purge"), 0)
        click(part("wclConfirmAck"))
        verify(part("wclConfirmRun").enabled)
        click(part("wclConfirmAck"))
        verify(!part("wclConfirmRun").enabled)
        click(part("wclConfirmAck"))
        // A later change of the choices does not change the open dialog's list.
        page.wclToggle("tempSetup", true)
        compare(dialog.ids.length, 2)
        click(part("wclConfirmRun"))
        verify(!dialog.visible)
        compare(windowsCleanup.lastArguments("purge"), [["previousInstallations", "tempSetup"], true])
        page.wclRequestPurge()
        verify(!dialog.acknowledged, "the tick is gone at the next opening")
        dialog.hide()
        // A removal the service refuses after the confirmation is told in the notice row, which the
        // page brings into view from the bottom of the page.
        windowsCleanup.refusal = "game"
        const flick = part("cleanScroll").contentItem
        flick.contentY = flick.contentHeight - flick.height
        verify(!part("wclNotice").visible)
        page.wclRequestPurge()
        click(part("wclConfirmAck"))
        click(part("wclConfirmRun"))
        verify(part("wclNotice").visible)
        compare(part("wclNotice").text, window.tr("wcl.block.game"))
        tryVerify(function () { return inView(part("wclNotice")) }, testCase.patience)
        windowsCleanup.refusal = ""
        windowsCleanup.statusCode = ""
        windowsCleanup.publish()
        page.wclToggle("previousInstallations", false)
        page.wclToggle("tempSetup", true)
        compare(page.wclSelection, ["tempSetup"])
        page.wclRequestPurge()
        verify(dialog.visible)
        verify(!strip.visible, "a safe selection: no strip")
        verify(part("wclConfirmRun").enabled)
        dialog.hide()
    }

    function purgingDump(fraction) {
        windowsCleanup.items = handlers.map(function (item) {
            return item.id !== "memoryDump" ? item
                : Object.assign({}, item, { state: "purging", lastScanState: "ready", fraction: fraction })
        })
        windowsCleanup.publish()
    }

    function test_purgeResultAndBackgroundHandler() {
        scanned()
        windowsCleanup.purging = true
        windowsCleanup.busy = true
        windowsCleanup.runIds = ["memoryDump"]
        windowsCleanup.currentId = "memoryDump"
        windowsCleanup.lastResult = {}
        purgingDump(-1)
        compare(page.wclSelection, ["memoryDump"], "a running purge shows its own items")
        // No progress from the handler: the size pill's work icon turns, and no bar is drawn.
        const working = part("wclRow-memoryDump")
        const workIcon = findChild(working, "wclWorkIcon")
        const bar = findChild(working, "wclRowProgress")
        verify(workIcon.visible)
        tryVerify(function () { return workIcon.rotation > 0 }, testCase.patience, "the work icon turns")
        verify(!findChild(part("wclRow-tempSetup"), "wclWorkIcon").visible)
        verify(!bar.visible)
        purgingDump(0.5)
        verify(bar.visible)
        compare(bar.width, (working.width - 2) / 2)
        purgingDump(3)
        compare(bar.width, working.width - 2, "a fraction above 1 draws a full bar")
        verify(part("wclProgress").visible)
        compare(part("wclProgressText").text, window.tr("wcl.purgingNow").replace("%1", window.tr("wcl.h.memoryDump")))
        verify(!part("wclRemove").enabled)
        windowsCleanup.purging = false
        windowsCleanup.busy = false
        windowsCleanup.purgeAlive = true
        windowsCleanup.statusCode = "previousStillRunning"
        windowsCleanup.lastResult = { items: [{ id: "tempSetup", state: "purged", freedBytes: gib(3) }],
                                      measuredBytes: -1, reportedBytes: -1, timedOut: 1, stillRunning: true }
        windowsCleanup.publish()
        page.wclResultHidden = true
        windowsCleanup.purgeFinished()
        verify(part("wclResult").visible, "a purge's end shows its result")
        verify(part("wclAliveBanner").visible)
        verify(!part("wclNotice").visible, "the banner tells the same")
        verify(!part("wclScan").enabled)
        verify(!part("wclResultMeasured").visible)
        compare(part("wclResultReported").text, window.tr("wcl.res.reportedNone"))
        compare(part("wclResultTitle").text, window.tr("wcl.res.title"))
        click(part("wclResultClose"))
        verify(!part("wclResult").visible)
        windowsCleanup.purgeAlive = false
        windowsCleanup.lastResult = {}
        windowsCleanup.statusCode = ""
        windowsCleanup.publish()
    }

    function test_componentCleanupAsksForAdministratorFirst() {
        scanned()
        adminSpy.clear()
        verify(!page.elevated)
        click(part("wclDismRun"))
        compare(adminSpy.count, 1)
        compare(adminSpy.signalArguments[0][0], "components")
        verify(!part("dismConfirm").visible, "no dialog without elevation")
        verify(inPageVisible("adminLbl", inSight(card("Windows Update"))))
        verify(part("cleanSubtitle").text.indexOf(window.tr("clean.adminExcluded")) > 0)
        // The dialog itself: cancel starts nothing, run hides first and asks the tools.
        part("dismConfirm").show()
        click(part("dismConfirmCancel"))
        compare(windowsTools.callCount("run"), 0)
        part("dismConfirm").show()
        click(part("dismConfirmRun"))
        verify(!part("dismConfirm").visible)
        compare(windowsTools.lastArguments("run"), ["components", true])
        windowsTools.busy = true
        windowsTools.statusAction = "components"
        windowsTools.changed()
        compare(part("wclDismRun").text, "Running\u2026")
        compare(part("wclDismRun").iconKind, "speed")
        windowsTools.statusCode = "components.dismError"
        windowsTools.statusKind = "error"
        windowsTools.statusDetail = "<i>5</i> C:/Windows/Logs/DISM/dism.log"
        verify(!part("wclDismRun").enabled)
        compare(part("wclDismStatus").textFormat, Text.PlainText)
        verify(part("wclDismStatus").text.indexOf("<i>5</i>") >= 0)
        verify(Qt.colorEqual(part("wclDismStatus").color, window.danger))
        windowsTools.busy = false
        windowsTools.changed()
        gameLeftovers.state = "cleaning"
        gameLeftovers.changed()
        verify(!part("wclDismRun").enabled)
        gameLeftovers.state = "idle"
        gameLeftovers.changed()
        verify(part("wclDismRun").enabled)
    }

    SignalSpy {
        id: adminSpy
        target: backend
        signalName: "adminRequired"
    }
}
