import QtQuick
import QtTest

// The dashboard and the optimization page inside a real shell window on the fake services: the
// selection model (default rule, saved selection, stores and saves, select-all costing one recount
// and one save, a rebuild that keeps a pending change), the run controls, the task cards' run
// status, and the dashboard's tweak-guard card, disk cards and log. One window serves every test;
// init puts the fakes and the pages back to where a user finds them.
TestCase {
    id: testCase

    // How long a wait for a state may take: generous, because the suite runs on machines whose
    // cores are all busy; a wait ends as soon as the state is there.
    readonly property int patience: 60000
    name: "Pages"
    when: windowShown

    property var window: null
    property var opt: null
    property var dash: null

    // Four tweaks in two categories; sorted by name they are a, b, c, d.
    readonly property var tweaks: [
        { id: "perf.b", name: "b boost", category: "performance", risk: "optional", description: "B" },
        { id: "perf.a", name: "a tune", category: "performance", risk: "safe", description: "A" },
        { id: "sec.c", name: "c lock", category: "security", risk: "safe", description: "C", reversible: false },
        { id: "perf.d", name: "d risky", category: "performance", risk: "high", description: "D" },
    ]
    readonly property var categories: [
        { key: "all", label: "All", count: 4 },
        { key: "performance", label: "Performance", count: 3 },
        { key: "security", label: "Security", count: 1 },
    ]

    SignalSpy {
        id: glideSteps
        signalName: "shownChanged"
    }

    SignalSpy {
        id: shimmerSteps
        signalName: "posChanged"
    }

    SignalSpy {
        id: ambientTickSpy
        signalName: "ambientMsChanged"
    }

    Component {
        id: hostComponent
        Item {}
    }

    SignalSpy {
        id: undoSpy
        target: backend
        signalName: "confirmUndoRequested"
    }

    function initTestCase() {
        backend.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        // Tall enough for every section and card without scrolling.
        window.height = 1900
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        window.selectedPage = 1
        // Both pages are created by asynchronous loaders: wait until each is built, repeaters
        // filled, before holding on to it.
        for (const index of [0, 1]) {
            tryVerify(function () {
                const slot = findChild(window, "pageSlot" + index)
                return slot !== null && slot.status === Loader.Ready
            }, testCase.patience)
        }
        tryVerify(function () { return findChild(window, "optRoot") !== null }, testCase.patience)
        tryVerify(function () { return findChild(window, "dashRoot") !== null }, testCase.patience)
        opt = findChild(window, "optRoot")
        dash = findChild(window, "dashRoot")
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
    }

    function init() {
        // A test that ended while the window was minimised leaves it shown again.
        if (!window.renderActive)
            window.showNormal()
        window.height = 1900
        backend.reset()
        // Entry animations would only delay what the tests look at.
        window.uiAnimationsEnabled = false
        opt.activeCategory = "all"
        part("selectAllWarnDialog").hide()
        window.selectedPage = 1
        tryCompare(opt, "visible", true, testCase.patience)
        undoSpy.clear()
    }

    function part(name) {
        const found = findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function inPage(page, name) {
        const found = findChild(page, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // Waits until the layouts above the item have placed it: an item that was just shown or
    // created may not be in its place before the next polish.
    function settle(item) {
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
    }

    // Clicks once the item is in its place.
    function click(item, x, y) {
        settle(item)
        mouseClick(item, x, y)
    }

    function loadCatalogue(saved) {
        if (saved !== undefined)
            backend.settingsMap = { optimizationSelections: saved }
        backend.playbookTweaks = []
        if (backend.playbookCategories.length === 0)
            backend.playbookCategories = categories
        backend.playbookCount = tweaks.length
        backend.playbookTweaks = tweaks
        // The page may still be loading on a busy machine.
        tryCompare(opt.taskModel, "count", tweaks.length, 20000)
        backend.clearCalls()
    }

    function checks() {
        const result = []
        for (let i = 0; i < opt.taskModel.count; ++i)
            result.push(opt.taskModel.get(i).checked)
        return result
    }

    function card(id) {
        return inPage(opt, "taskCard_" + id)
    }

    // ---- selection model ----

    function test_defaultRuleOnFirstUse() {
        loadCatalogue()
        compare(opt.selectedTweakIds(), ["perf.a", "perf.b"])
        compare(opt.checkedTotal, 2)
        compare(inPage(opt, "counterTxt").text, "2/4")
        compare(inPage(opt, "optSelectedFigure").value, "2/4")
        verify(!opt.hasSavedSelection())
        compare(backend.callCount("setSelections"), 0, "building the rows saves nothing")
        verify(!card("sec.c").isChecked)
        verify(inPage(card("sec.c"), "noUndoChip").visible)
        verify(inPage(card("perf.d"), "restartChip").visible)
        verify(!inPage(card("perf.a"), "noUndoChip").visible)
    }

    function test_savedSelectionRestores() {
        loadCatalogue(["__initialized__", "sec.c", "gone"])
        compare(opt.selectedTweakIds(), ["sec.c"])
        loadCatalogue(["__initialized__"])
        compare(opt.checkedTotal, 0, "only the marker: nothing checked, no default")
    }

    function test_checkStoresAtOnceAndSavesOnce() {
        loadCatalogue()
        click(inPage(card("perf.d"), "taskCheck"))
        compare(backend.callCount("setSelection"), 1, "a click on the box toggles once")
        compare(backend.lastArguments("setSelection"), ["optimization", "perf.d", true])
        click(card("perf.a"), 300, 20)
        compare(backend.lastArguments("setSelection"), ["optimization", "perf.a", false])
        tryCompare(opt, "checkedTotal", 2, testCase.patience)
        tryVerify(function () { return backend.callCount("setSelections") === 1 }, testCase.patience)
        compare(backend.lastArguments("setSelections"), ["optimization", ["perf.b", "perf.d"]])
        compare(backend.settingsMap.optimizationSelections, ["__initialized__", "perf.b", "perf.d"])
        verify(opt.hasSavedSelection())
    }

    function test_selectAllCostsOneRecountAndOneSave() {
        loadCatalogue(["__initialized__"])
        wait(0) // the recount the rebuild deferred
        const recountsBefore = opt.recountCount
        click(inPage(opt, "selectAllButton"))
        const dialog = part("selectAllWarnDialog")
        verify(dialog.visible, "checking everything asks first")
        compare(opt.checkedTotal, 0)
        click(inPage(dialog, "selectAllWarnConfirm"))
        verify(!dialog.visible)
        compare(checks(), [true, true, true, true])
        tryVerify(function () { return backend.callCount("setSelections") === 1 }, testCase.patience)
        compare(opt.recountCount - recountsBefore, 1, "four row changes, one recount")
        compare(opt.checkedTotal, 4)
        verify(opt.allSelectedInView)
        compare(inPage(opt, "selectAllLabel").text, "Deselect all")
        compare(backend.lastArguments("setSelections")[1].length, 4)
        compare(backend.callCount("setSelection"), 0, "the rows are saved as a whole")
        verify(!findChild(opt, "optimizationSelectionSaveTimer").running, "one save: none on its way")
        compare(backend.callCount("setSelections"), 1)
    }

    function test_selectAllInOneCategory() {
        loadCatalogue()
        click(inPage(opt, "categoryChip_security"))
        compare(opt._filteredCache, [2])
        verify(!card("perf.a").visible)
        compare(inPage(opt, "totalCountTxt").text, "1")
        click(inPage(opt, "selectAllButton"))
        click(part("selectAllWarnScrim"), 5, 5)
        verify(!part("selectAllWarnDialog").visible)
        compare(checks(), [true, true, false, false], "dismissing changes nothing")
        click(inPage(opt, "selectAllButton"))
        click(inPage(part("selectAllWarnDialog"), "selectAllWarnConfirm"))
        tryVerify(function () { return opt.allSelectedInView }, testCase.patience)
        // Every task in view checked: a click clears exactly them, without asking.
        click(inPage(opt, "selectAllButton"))
        verify(!part("selectAllWarnDialog").visible)
        compare(checks(), [true, true, false, false])
        tryCompare(opt, "checkedTotal", 2, testCase.patience)
        compare(inPage(opt, "counterTxt").text, "2/4")
    }

    // A change still waiting for its save survives the catalogue being rebuilt.
    function test_rebuildKeepsAPendingChange() {
        loadCatalogue(["__initialized__", "perf.a"])
        click(inPage(opt, "selectAllButton"))
        click(inPage(part("selectAllWarnDialog"), "selectAllWarnConfirm"))
        compare(backend.callCount("setSelections"), 0)
        const grown = tweaks.concat([{ id: "net.e", name: "e net", category: "network", risk: "safe" }])
        backend.playbookCount = grown.length
        backend.playbookTweaks = grown
        compare(opt.taskModel.count, 5)
        compare(opt.selectedTweakIds(), ["perf.a", "perf.b", "sec.c", "perf.d"])
        compare(backend.lastArguments("setSelections"), ["optimization", ["perf.a", "perf.b", "sec.c", "perf.d"]])
        compare(opt.checkedTotal, 4)
    }

    function test_sameSizeCatalogueKeepsTheRows() {
        loadCatalogue()
        opt.taskModel.setProperty(3, "checked", true)
        const renamed = tweaks.map(function (t) { return Object.assign({}, t, { name: "z " + t.name }) })
        backend.playbookTweaks = renamed
        compare(opt.taskModel.get(0).name, "a tune")
        verify(opt.taskModel.get(3).checked)
    }

    // The page glides by whole wheel notches; over the category strip the wheel moves the chips.
    function test_wheelScrolling() {
        const many = [{ key: "all", label: "All", count: 4 }]
        for (let i = 0; i < 14; ++i)
            many.push({ key: "cat" + i, label: "Category number " + i, count: 0 })
        backend.playbookCategories = many
        loadCatalogue()
        window.height = 700
        const flick = inPage(opt, "optScroll").contentItem
        const strip = inPage(opt, "catFlickable")
        tryVerify(function () { return flick.contentHeight > flick.height }, testCase.patience)
        mouseWheel(inPage(opt, "optimizationHero"), 100, 100, 0, -120)
        tryCompare(flick, "contentY", 100, testCase.patience)
        mouseWheel(strip, 100, 10, 0, -120)
        tryCompare(strip, "contentX", 120, testCase.patience)
        compare(flick.contentY, 100, "the strip takes the wheel")
    }

    // A card far from the view keeps its place and height but leaves its content out of the
    // scene graph; scrolling to it draws its content before the frame that shows it.
    function test_cardsFarFromTheViewDrawNothing() {
        const catalogue = []
        for (let i = 0; i < 60; ++i)
            catalogue.push({ id: "perf.t" + (100 + i), name: "t" + (100 + i), category: "performance", risk: "safe", description: "T" })
        backend.playbookTweaks = []
        backend.playbookCategories = categories
        backend.playbookCount = catalogue.length
        backend.playbookTweaks = catalogue
        tryCompare(opt.taskModel, "count", catalogue.length, 20000)
        window.height = 700
        const flick = inPage(opt, "optScroll").contentItem
        const first = card("perf.t100")
        const last = card("perf.t159")
        const content = function (c) { return findChild(c, "taskCheck").parent }
        tryVerify(function () { return flick.contentHeight > 4 * flick.height }, testCase.patience)
        flick.contentY = 0
        tryVerify(function () { return content(first).visible && !content(last).visible }, testCase.patience)
        const lastY = last.y
        compare(last.height, 86, "a card off the drawn stretch keeps its height")
        // A select-all changes the look of the cards near the view only: the far one draws no
        // face and keeps the look it had.
        const lastFace = findChild(last, "taskFace")
        const lastBox = findChild(last, "taskCheck")
        verify(!lastFace.visible, "a far card draws no face")
        const look = function () { return [String(lastFace.color), String(lastFace.border.color), String(lastBox.color)] }
        const firstBox = findChild(first, "taskCheck")
        const tickAll = function (value) {
            for (let i = 0; i < opt.taskModel.count; ++i)
                opt.taskModel.setProperty(i, "checked", value)
        }
        tickAll(false)
        tryVerify(function () { return firstBox.color.a === 0 }, testCase.patience)
        const farLook = look()
        tickAll(true)
        tryVerify(function () { return Qt.colorEqual(firstBox.color, window.neonGreen) }, testCase.patience)
        compare(look(), farLook, "a far card is not repainted for a tick")
        flick.contentY = flick.contentHeight - flick.height
        // Bindings, not a later frame: the content is there as soon as the view moves.
        verify(content(last).visible, "the card scrolled into view draws its content")
        verify(lastFace.visible)
        verify(!content(first).visible, "the card scrolled out of reach draws none")
        compare(last.y, lastY, "no card moves when another's content comes or goes")
        verify(Qt.colorEqual(lastBox.color, window.neonGreen), "the tick shows at once, without a fade: " + lastBox.color)
        // Near the view a tick fades.
        opt.taskModel.setProperty(opt.taskModel.count - 1, "checked", false)
        verify(Qt.colorEqual(lastBox.color, window.neonGreen), "the box fades out of its tick")
        tryVerify(function () { return lastBox.color.a === 0 }, testCase.patience)
        flick.contentY = 0
        verify(content(first).visible)
        loadCatalogue()
    }

    // ---- run controls ----

    function test_startRunsTheSelection() {
        loadCatalogue()
        const start = inPage(opt, "optStartButton")
        compare(inPage(opt, "optStartLabel").text, "Start now")
        verify(!inPage(opt, "optCancelButton").visible)
        click(start)
        compare(backend.callCount("startOptimizationChecked"), 1)
        compare(backend.lastArguments("startOptimizationChecked"), [["perf.a", "perf.b"]])

        backend.isOptimizing = true
        compare(inPage(opt, "optStartLabel").text, "Working...")
        compare(inPage(opt, "optStartIcon").kind, "speed")
        verify(inPage(opt, "optCancelButton").visible)
        click(start)
        compare(backend.callCount("startOptimizationChecked"), 1, "start cannot be used while the run goes on")
        click(inPage(opt, "optCancelButton"))
        compare(backend.callCount("cancelOptimization"), 1)

        backend.optimizationPreflight = true
        compare(inPage(opt, "optStartLabel").text, "RESTORE POINT\u2026")
        backend.isOptimizing = false
        verify(inPage(opt, "optCancelButton").visible, "cancel stays while the preflight runs")
        backend.optimizationPreflight = false
        backend.optimizationDone = true
        verify(!inPage(opt, "optCancelButton").visible)
        compare(inPage(opt, "optStartLabel").text, "Restart")
        compare(inPage(opt, "optStartIcon").kind, "undo")
        click(start)
        compare(backend.callCount("startOptimizationChecked"), 2, "a finished run can be started again")
    }

    function test_startNeedsASelectionAndAQuietSystem() {
        loadCatalogue(["__initialized__"])
        const start = inPage(opt, "optStartButton")
        tryVerify(function () { return start.opacity < 1 }, testCase.patience)
        click(start)
        backend.undoWorking = true
        opt.taskModel.setProperty(0, "checked", true)
        tryCompare(opt, "checkedTotal", 1, testCase.patience)
        click(start)
        backend.undoWorking = false
        backend.quickOptimizing = true
        click(start)
        compare(backend.callCount("startOptimizationChecked"), 0)
        verify(!inPage(opt, "optCancelButton").visible)
    }

    function test_undoPillAsksTheShell() {
        loadCatalogue()
        const pill = inPage(opt, "optUndoAction")
        verify(!pill.visible)
        backend.canUndo = true
        verify(pill.visible)
        compare(inPage(opt, "optUndoLabel").text, "Undo Pacefire changes")
        click(pill)
        compare(undoSpy.count, 1)
        const dialog = part("confirmUndoDialog")
        tryCompare(dialog, "opened", true, testCase.patience)
        compare(backend.callCount("undoLastOptimization"), 0, "the shell confirms before anything is reverted")
        dialog.close()
        tryCompare(dialog, "visible", false, testCase.patience)
        backend.canUndo = false
        backend.undoWorking = true
        verify(pill.visible)
        compare(pill.opacity, 0.6)
        compare(inPage(opt, "optUndoLabel").text, "Undoing\u2026")
        click(pill)
        compare(undoSpy.count, 1, "no undo while one runs")
    }

    function test_cardsFollowTheRun() {
        loadCatalogue()
        backend.taskStatus = { "perf.a": "working", "perf.b": "done", "sec.c": "error", "3": "cancelled", completed: 1, total: 4 }
        compare(inPage(card("perf.a"), "taskBadgeText").text, "IN PROGRESS...")
        compare(inPage(card("perf.b"), "taskBadgeText").text, "FINISHED")
        compare(inPage(card("perf.b"), "taskStatusIcon").kind, "check")
        compare(inPage(card("sec.c"), "taskBadgeText").text, "FAILED")
        compare(inPage(card("perf.d"), "taskBadgeText").text, "SKIPPED", "a status under the row index counts")
        compare(window.playbookDoneCount, 1)
        compare(inPage(opt, "optCompletedFigure").value, "1/4")
        compare(inPage(opt, "optProgressPercent").text, "25%")
        backend.taskStatus = {}
        compare(inPage(card("perf.a"), "taskBadgeText").text, "PENDING")
        compare(inPage(card("perf.a"), "taskBadge").border.width, 1)
        compare(inPage(card("perf.a"), "taskStatusIcon").rotation, 0)
    }

    // The progress bar's glow breathes with the page's pulse, and at its low point, at 0, it is
    // hidden: with the pulse stopped there (animations off) it would stay drawn at 0.
    function test_progressGlowHiddenAtThePulsesLowPoint() {
        loadCatalogue()
        backend.taskStatus = { "perf.b": "done", completed: 1, total: 4 }
        const glow = inPage(opt, "optProgressGlow")
        opt.pulseValue = 0.5
        verify(glow.visible)
        opt.pulseValue = 0
        verify(!glow.visible)
        backend.taskStatus = {}
    }

    function test_descriptionsByLanguage() {
        loadCatalogue()
        compare(inPage(card("perf.a"), "taskDescription").text, "A")
        backend.appLanguage = "pl"
        compare(inPage(card("perf.a"), "taskDescription").text, opt.categoryDescriptionPl("performance"))
        compare(inPage(card("perf.a"), "taskBadgeText").text, "OCZEKUJE")
        compare(inPage(opt, "categoryChip_performance").children.length > 0, true)
    }

    // The log panel shows each entry's own outcome, not the same check for all.
    function test_optimizationLogPanelIcons() {
        verify(!inPage(opt, "optLogPanel").visible)
        backend.optimizationLog = [
            { id: 1, name: "Tweak one", status: "done", time: "10:00:00", completed: 1, total: 3 },
            { id: 2, name: "Tweak two", status: "error", time: "10:00:01", completed: 2, total: 3 },
            { id: 3, name: "CANCELLED", status: "cancelled", time: "10:00:02", applied: 2, skipped: 1 },
        ]
        const panel = inPage(opt, "optLogPanel")
        verify(panel.visible)
        compare(inPage(panel, "optLogCounter").text, "3 entries")
        const list = inPage(panel, "optLogList")
        tryCompare(list, "count", 3, testCase.patience)
        const kinds = []
        for (let i = 0; i < 3; ++i) {
            list.currentIndex = i
            kinds.push(findChild(list.currentItem, "logStatusIcon").kind)
        }
        compare(kinds, ["check", "warning", "warning"])
    }

    // ---- dashboard ----

    function showDashboard() {
        window.selectedPage = 0
        tryCompare(dash, "visible", true, testCase.patience)
    }

    // A statistics sample that moves a bar or the ring by less than a pixel draws nothing: what
    // they show stays where it is (so no glide starts and the ring is not painted again), while a
    // change that can be seen is followed. Minimised, the window follows at once instead of
    // gliding, which shows what a sample changes without waiting for a glide.
    function test_subPixelSamplesDrawNothing() {
        showDashboard()
        const ring = inPage(dash, "scoreRing")
        const bar = inPage(inPage(dash, "dashCpuTile"), "tileBar")
        const track = bar.parent
        verify(track.width > 100)
        backend.cpuUsage = 0.5
        backend.systemHealth = 0.5
        tryVerify(function () { return Math.abs(bar.width - track.width * 0.5) < 0.01 }, testCase.patience)
        tryVerify(function () { return Math.abs(ring.animHealth - 0.5) < 1e-6 }, testCase.patience)
        const barWidth = bar.width
        window.showMinimized()
        tryCompare(window, "renderActive", false, testCase.patience)

        backend.cpuUsage = 0.5 + 0.5 / track.width
        backend.systemHealth = 0.5 + 0.5 / (2 * Math.PI * ring.outerRadius)
        compare(bar.width, barWidth, "half a pixel leaves the bar where it is")
        verify(Math.abs(ring.animHealth - 0.5) < 1e-6, "half a pixel leaves the ring where it is")

        backend.cpuUsage = 0.5 + 3 / track.width
        backend.systemHealth = 0.55
        verify(Math.abs(bar.width - (barWidth + 3)) < 0.01, "three pixels move the bar")
        verify(Math.abs(ring.animHealth - 0.55) < 1e-6, "a visible change moves the ring")
        window.showNormal()
        tryCompare(window, "renderActive", true, testCase.patience)

        // Shown, a change glides in whole pixels: at most one step, so one frame, for each pixel
        // (a frame a busy machine draws late takes the pixels it missed in one step).
        glideSteps.target = bar.barGlide
        glideSteps.clear()
        backend.cpuUsage = 0.5 + 9 / track.width
        tryVerify(function () { return Math.abs(bar.width - (barWidth + 9)) < 0.01 }, testCase.patience)
        verify(glideSteps.count >= 1 && glideSteps.count <= 6, "six pixels, at most six steps: " + glideSteps.count)
    }

    function test_tweakGuardCard() {
        showDashboard()
        const cardItem = inPage(dash, "tweakGuardCard")
        verify(!cardItem.visible)
        backend.tweakGuard = { state: "ok", working: 3, lastCheckMs: 0, unknownCount: 2 }
        verify(cardItem.visible)
        compare(inPage(cardItem, "tweakGuardHeadline").text, "3 watched Pacefire changes still work")
        compare(inPage(cardItem, "tweakGuardDetail").text, "Last check: \u2014  \u00b7  Cannot be read right now: 2")
        click(inPage(cardItem, "tweakGuardCheck"))
        compare(backend.callCount("checkTweakGuardNow"), 1)
        backend.tweakGuard = { state: "ok", working: 3, checking: true }
        compare(inPage(cardItem, "tweakGuardCheck").text, "Checking\u2026")
        click(inPage(cardItem, "tweakGuardCheck"))
        compare(backend.callCount("checkTweakGuardNow"), 1, "no second check while one runs")

        backend.elevated = false
        backend.tweakGuard = { state: "drift", guarded: 7, driftCount: 3,
                               drift: [{ id: "a", name: "Alpha" }, { id: "b", name: "" }],
                               advancedDrift: [{ id: "hags", nameKey: "adv.s.hags" }] }
        compare(inPage(cardItem, "tweakGuardHeadline").text, "Windows or another program reverted 3 of 7 Pacefire changes")
        verify(!inPage(cardItem, "tweakGuardCheck").visible)
        verify(inPage(cardItem, "tweakGuardAdvanced").visible)
        compare(inPage(cardItem, "tweakGuardToggleLabel").text, "Show changes (2)")
        verify(findChild(cardItem, "tweakGuardListName") === null, "the rows exist only while the list is open")
        click(inPage(cardItem, "tweakGuardToggleList"))
        compare(inPage(cardItem, "tweakGuardToggleLabel").text, "Hide list")
        const names = []
        const collect = function (item) {
            if (item.objectName === "tweakGuardListName")
                names.push(item.text)
            for (let i = 0; i < item.children.length; ++i)
                collect(item.children[i])
        }
        collect(inPage(cardItem, "tweakGuardList"))
        compare(names, ["Alpha", "b"])
        backend.isOptimizing = true
        verify(inPage(cardItem, "tweakGuardBusyNote").visible)
        click(inPage(cardItem, "tweakGuardRestore"))
        compare(backend.callCount("restoreTweakGuardDrift"), 0, "no restore while a run goes on")
        click(inPage(cardItem, "tweakGuardDismiss"))
        compare(backend.callCount("dismissTweakGuardDrift"), 1)
        backend.isOptimizing = false
        click(inPage(cardItem, "tweakGuardRestore"))
        compare(backend.callCount("restoreTweakGuardDrift"), 1)
        click(inPage(cardItem, "tweakGuardAdvancedOpen"))
        compare(window.selectedPage, 4)
        showDashboard()

        backend.tweakGuard = { state: "dismissed", working: 0, driftCount: 2 }
        compare(inPage(cardItem, "tweakGuardHeadline").text, "0 watched Pacefire changes still work")
        compare(inPage(cardItem, "tweakGuardDismissedLine").text, "Dismissed reverted changes: 2")
        click(inPage(cardItem, "tweakGuardUndismiss"))
        compare(backend.callCount("undismissTweakGuardDrift"), 1)
    }

    // What the card shows arrives while the page holding it is hidden and at another width, and
    // the page is shown at its width again: the card's rows are arranged as a card made with that
    // content would be, its action row too (restore, dismiss, the list's toggle at its end).
    function test_tweakGuardCardFilledWhileHidden() {
        const host = hostComponent.createObject(window.contentItem, { width: 900, height: 700 })
        const page = Qt.createComponent("qrc:/qt/qml/Pacefire/pages/DashboardPage.qml").createObject(host, { width: 900, height: 700 })
        verify(page !== null)
        waitForRendering(window.contentItem)
        host.visible = false
        backend.tweakGuard = { state: "ok", working: 7, lastCheckMs: 0 }
        waitForRendering(window.contentItem)
        page.width = 0
        waitForRendering(window.contentItem)
        backend.tweakGuard = { state: "drift", guarded: 7, driftCount: 5, buildFrom: "22631.2861", buildTo: "22631.4317",
                               drift: [{ id: "a", name: "Alpha" }, { id: "b", name: "Beta" }], advancedDrift: [] }
        waitForRendering(window.contentItem)
        host.visible = true
        page.width = 900
        const card = inPage(page, "tweakGuardCard")
        const places = []
        for (const name of ["tweakGuardRestore", "tweakGuardDismiss", "tweakGuardToggleList"]) {
            const item = inPage(card, name)
            settle(item)
            const at = item.mapToItem(card, 0, 0)
            places.push({ name: name, left: at.x, right: at.x + item.width })
        }
        host.destroy()
        for (let i = 0; i < places.length; ++i) {
            verify(places[i].right - places[i].left >= 1, places[i].name + " has no width")
            if (i > 0)
                verify(places[i].left >= places[i - 1].right,
                       places[i].name + " at " + places[i].left + " stands over " + places[i - 1].name + " up to " + places[i - 1].right)
        }
    }

    function test_tweakGuardNoticeOnTheOptimizationPage() {
        const notice = inPage(opt, "tweakGuardNotice")
        verify(!notice.visible)
        backend.tweakGuard = { state: "drift", guarded: 1, drift: [{ id: "a" }], advancedDrift: [] }
        verify(notice.visible)
        compare(inPage(notice, "tweakGuardNoticeHint").hintKey, "guard.opt.hintOne")
        verify(!inPage(notice, "tweakGuardNoticeAdvanced").visible)
        backend.optimizationPreflight = true
        click(inPage(notice, "tweakGuardNoticeRestore"))
        compare(backend.callCount("restoreTweakGuardDrift"), 0)
        compare(inPage(notice, "tweakGuardNoticeRestore").opacity, 0.45)
        backend.optimizationPreflight = false
        click(inPage(notice, "tweakGuardNoticeRestore"))
        compare(backend.callCount("restoreTweakGuardDrift"), 1)
        click(inPage(notice, "tweakGuardNoticeShow"))
        compare(window.selectedPage, 0)
    }

    // The first sight of the dashboard scans the disks with the system information, unless the
    // disks are known or a disk scan runs.
    function test_firstShowScansTheDisks_data() {
        const disk = { name: "Fast", smart: "Good" }
        return [
            { tag: "first start", disks: [], scanning: false, diskScans: 1 },
            { tag: "disks known", disks: [disk], scanning: false, diskScans: 0 },
            { tag: "disk scan under way", disks: [], scanning: true, diskScans: 0 },
        ]
    }

    function test_firstShowScansTheDisks(data) {
        backend.diskHealthData = data.disks
        backend.scanningDisks = data.scanning
        backend.clearCalls()
        showDashboard()
        tryVerify(function () { return backend.callCount("scanDetailedSystemInfo") > 0 }, testCase.patience)
        compare(backend.callCount("scanDiskHealth"), data.diskScans)
    }

    function test_diskCards() {
        showDashboard()
        verify(!inPage(dash, "diskGrid").visible)
        verify(!inPage(dash, "diskScanError").visible)
        // A scan whose answer was too large to read lists nothing, and says so.
        backend.diskHealthError = "answerTooLarge"
        verify(inPage(dash, "diskScanError").visible)
        compare(inPage(dash, "diskScanError").text, "The disk scan's answer is too large to read, so no disks are shown.")
        backend.diskHealthError = ""
        verify(!inPage(dash, "diskScanError").visible)
        backend.diskHealthData = [
            { name: "Fast", sizeGb: "477", smart: "Warning", mediaType: "SSD", busType: "NVMe", driveLetters: "C",
              readErrors: "0", writeErrors: "N/A", temp: "N/A", detailsNeedAdmin: true, wear: "N/A", powerOnHours: "N/A" },
            { smart: "Good" },
        ]
        const grid = inPage(dash, "diskGrid")
        verify(grid.visible)
        compare(grid.columns, 2)
        const cards = []
        for (let i = 0; i < grid.children.length; ++i) {
            if (grid.children[i].objectName === "diskCard")
                cards.push(grid.children[i])
        }
        compare(cards.length, 2)
        compare(inPage(cards[0], "diskHealthLbl").text, "Health: Caution")
        compare(inPage(cards[0], "diskTemperature").text, "Details require administrator")
        verify(!inPage(cards[0], "diskWear").visible)
        verify(!inPage(cards[0], "diskErrors").visible)
        // Nothing the scan left out reads "undefined".
        compare(inPage(cards[1], "diskSize").text, "N/A")
        compare(inPage(cards[1], "diskName").text, "N/A")
        compare(inPage(cards[1], "diskTemperature").text, "No data")
        verify(!inPage(cards[1], "diskVolumes").visible)

        click(inPage(dash, "diskRefresh"))
        compare(backend.callCount("scanDiskHealth"), 1)
        backend.scanningDisks = true
        compare(inPage(dash, "diskScanText").text, "Scanning...")
        click(inPage(dash, "diskRefresh"))
        compare(backend.callCount("scanDiskHealth"), 1, "no second scan while one runs")
    }

    function test_dashboardLog() {
        showDashboard()
        compare(inPage(dash, "dashLogPanel").height, 92)
        verify(inPage(dash, "dashLogEmpty").visible)
        verify(!inPage(dash, "logClear").visible)
        verify(!inPage(dash, "reportExport").visible)
        backend.optimizationLog = [
            { id: 1, name: "Tweak one", status: "done", time: "10:00:00", completed: 1, total: 3 },
            { id: 2, name: "Tweak two", status: "error", time: "10:00:01", completed: 2, total: 3 },
            { id: 3, name: "CANCELLED", status: "cancelled", time: "10:00:02", applied: 2, skipped: 1 },
        ]
        tryCompare(dash, "optLogErrorCount", 1, testCase.patience)
        compare(dash.optLogDoneCount, 1)
        compare(inPage(dash, "logDoneCounter").text, "Completed: 1")
        compare(inPage(dash, "logErrorCounter").text, "\u00b7 errors: 1")
        const list = inPage(dash, "dashLogList")
        list.currentIndex = 2
        compare(findChild(list.currentItem, "logRowText").text, "Cancelled")
        compare(findChild(list.currentItem, "logRowDot").color, window.warning)
        list.currentIndex = 1
        compare(findChild(list.currentItem, "logStatusIcon").kind, "warning")
        compare(findChild(list.currentItem, "logRowDot").color, window.danger)
        click(inPage(dash, "logClear"))
        click(inPage(dash, "logExport"))
        compare([backend.callCount("clearOptimizationLog"), backend.callCount("exportOptimizationLog")], [1, 1])
        backend.lastPerformanceReport = { generatedAt: "2026-12-16T19:20:11" }
        click(inPage(dash, "reportExport"))
        compare(backend.callCount("exportPerformanceReport"), 1)
        backend.optimizationLog = []
        tryCompare(dash, "optLogDoneCount", 0, testCase.patience)
        verify(!inPage(dash, "logErrorCounter").visible)
    }

    function test_heroButtons() {
        showDashboard()
        backend.appliedChangesCount = 7
        compare(inPage(dash, "dashAppliedFigure").value, "7")
        const quick = inPage(dash, "qoptDashRun")
        backend.systemChangeRunning = true
        compare(quick.mode, "busy")
        click(quick)
        verify(!part("quickOptimizeDialog").visible)
        backend.quickOptimizationPlan = { ready: true, toRun: 0 }
        compare(inPage(dash, "qoptDashLabel").text, "ALL IN PLACE")
        click(quick)
        verify(part("quickOptimizeDialog").visible)
        compare(part("quickOptimizeDialog").mode, "confirm")
        part("quickOptimizeDialog").visible = false
        click(inPage(dash, "dashFullBoost"))
        compare(window.selectedPage, 1)
    }

    // A pointer resting on the full optimization button sweeps its highlight on the window's
    // ambient clock: it moves at the clock's ticks and at no frame between them, and it rests
    // where the ambient motion rests.
    function test_heroShimmerStepsOnTheAmbientClock() {
        showDashboard()
        window.uiAnimationsEnabled = true
        window.requestActivate()
        tryCompare(window, "ambientAnimations", true, testCase.patience)
        const button = inPage(dash, "dashFullBoost")
        const shimmer = inPage(dash, "dashFullBoostShimmer")
        mouseMove(button, button.width / 2, button.height / 2)
        tryCompare(shimmer, "sweeping", true, testCase.patience)
        shimmerSteps.target = shimmer
        ambientTickSpy.target = window
        shimmerSteps.clear()
        ambientTickSpy.clear()
        tryVerify(function () { return ambientTickSpy.count >= 25 }, testCase.patience)
        verify(shimmerSteps.count > 0, "the highlight sweeps")
        verify(shimmerSteps.count <= ambientTickSpy.count + 1, shimmerSteps.count + " steps for " + ambientTickSpy.count + " ticks")
        tryVerify(function () { return shimmer.pos > -0.1 && shimmer.pos < 1 }, testCase.patience)
        verify(shimmer.visible, "the highlight on the button shows")
        window.uiAnimationsEnabled = false
        verify(!shimmer.sweeping, "animations off stop the sweep")
        verify(shimmer.visible, "a stopped highlight stays where it is")
        window.uiAnimationsEnabled = true
        verify(shimmer.sweeping)
        compare(shimmer.pos, -0.2, "a new sweep starts from the left")
        // Off the button's left edge the highlight shows nothing, and the overlay is out of the scene.
        verify(!shimmer.visible)
        mouseMove(dash, 5, 5)
        tryCompare(shimmer, "sweeping", false, testCase.patience)
    }
}
