import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/pages"
import "qrc:/qt/qml/Pacefire/components"

// The Windows tools page on the fake service, a fresh page per test laid over a real shell window:
// the first scan (once, also when the service refuses it from inside run, and after the service
// becomes idle), the live re-reads on showing, the tabs both ways, every control that changes
// the system clicked by name and confirmed (nothing runs before the apply button, the option
// box ticked again on every request), the busy service disabling them, the refresh trial's own
// banner, the banners by action with undo lines, the pin tip, the card's details toggle and the
// button's looks, the Steam / Epic links, and bad service maps.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "WindowsToolsPage"
    when: windowShown

    property var window: null
    property var page: null

    readonly property var display60: ({ device: "\\\\.\\DISPLAY1", name: "<b>Monitor A</b>", adapter: "GPU", primary: true,
                                        width: 1920, height: 1080, hz: 60, maxHz: 144, canImprove: true, batteryInfo: false, restoreHz: 0 })
    readonly property var displayKept: ({ device: "\\\\.\\DISPLAY2", name: "Side", primary: false, width: 2560, height: 1440, hz: 144,
                                          maxHz: 144, canImprove: false, batteryInfo: false, restoreHz: 60 })

    Component {
        id: pageFactory
        WindowsToolsPage {}
    }

    Component {
        id: buttonFactory
        TintedButton {}
    }

    function part(name) {
        const found = findChild(page, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // Brings the item into the page's view, as a user scrolls to it, then clicks it.
    function click(item) {
        verify(item.visible, "hidden: " + item.objectName)
        verify(item.enabled, "disabled: " + item.objectName)
        waitForPolish(item)
        const flick = part("toolsScroll").contentItem
        const y = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, Math.min(y - 160, flick.contentHeight - flick.height))
        waitForPolish(item)
        mouseClick(item)
    }

    function waitForPolish(item) {
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
    }

    function clickDialog(name) {
        const item = part(name)
        tryCompare(item, "visible", true)
        mouseClick(item)
    }

    function createPage(visible) {
        page = pageFactory.createObject(window.contentItem, { visible: visible !== false, z: 100000,
                                                              width: window.contentItem.width, height: window.contentItem.height })
        verify(page !== null)
        return page
    }

    function initTestCase() {
        backend.reset()
        windowsTools.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1200
        window.uiAnimationsEnabled = false
        // The shell's own pin offer would call the service once, seconds after the window
        // becomes active, in the middle of whichever test runs then.
        window.autoPinPending = false
        tryCompare(findChild(window, "splashScreen"), "visible", false, testCase.patience)
    }

    function cleanupTestCase() {
        teardown.release(window)
        windowsTools.reset()
        backend.reset()
    }

    function init() {
        windowsTools.reset()
        window.lang = "en"
        window.windowsToolsTab = 0
    }

    function cleanup() {
        if (page)
            page.destroy()
        page = null
        wait(0)
    }

    function test_firstScanOnceOnShowing() {
        createPage()
        compare(windowsTools.callCount("run"), 1)
        compare(windowsTools.lastArguments("run"), ["scan", false])
        verify(page.scanned)
        compare(windowsTools.callCount("refreshGaming"), 1)
        compare(windowsTools.callCount("refreshDisplays"), 1)
        compare(windowsTools.callCount("refreshPinState"), 0)
        // Leaving and coming back re-reads the live settings but scans no more.
        page.visible = false
        page.visible = true
        compare(windowsTools.callCount("refreshGaming"), 2)
        compare(windowsTools.callCount("refreshDisplays"), 2)
        windowsTools.changed()
        wait(0)
        compare(windowsTools.callCount("run"), 1)
        click(part("scanButton"))
        compare(windowsTools.callCount("scan"), 1)
    }

    // The service refuses the scan and announces it with `changed` before run returns: the page
    // must neither recurse into run from that announcement nor retry without end.
    function test_firstScanRefusedFromInsideRun() {
        windowsTools.runResult = false
        windowsTools.runAnnounces = true
        createPage()
        compare(windowsTools.callCount("run"), 1)
        verify(!page.scanned)
        wait(50)
        windowsTools.changed()
        wait(50)
        compare(windowsTools.callCount("run"), 1)
        page.visible = false
        page.visible = true
        compare(windowsTools.callCount("run"), 1)
        // The header's button still scans on demand.
        click(part("scanButton"))
        compare(windowsTools.callCount("scan"), 1)
    }

    function test_firstScanWaitsForIdleService() {
        windowsTools.busy = true
        createPage()
        compare(windowsTools.callCount("run"), 0)
        verify(!part("scanButton").enabled)
        windowsTools.busy = false
        tryCompare(page, "scanned", true)
        compare(windowsTools.callCount("run"), 1)
        compare(windowsTools.lastArguments("run"), ["scan", false])
    }

    function test_hiddenPageWaitsForItsFirstShowing() {
        createPage(false)
        compare(windowsTools.callCount("run"), 0)
        compare(windowsTools.callCount("refreshGaming"), 0)
        windowsTools.pinTipVisible = true
        page.visible = true
        compare(windowsTools.callCount("run"), 1)
        compare(windowsTools.callCount("refreshGaming"), 1)
        compare(windowsTools.callCount("refreshPinState"), 1)
    }

    function test_tabsFollowTheWindowBothWays() {
        window.windowsToolsTab = 1
        createPage()
        compare(page.tab, 1)
        verify(part("windowsTab").visible)
        verify(!part("gamingTab").visible)
        click(part("tab-3"))
        compare(page.tab, 3)
        compare(window.windowsToolsTab, 3)
        verify(part("gpuTab").visible)
        window.windowsToolsTab = 2
        compare(page.tab, 2)
        verify(part("launchersTab").visible)
        for (let i = 0; i < 4; ++i)
            compare(findChild(part("tab-" + i), "tabLabel").font.bold, i === 2)
        compare(part("tab-0").border.width, 0)
        compare(part("tab-2").border.width, 1)
    }

    // Every control that changes the system opens the confirmation first and runs only on apply.
    function test_controlsGoThroughConfirmation_data() {
        const allBackups = ["onedriveStartup", "classicMenu", "taskbarLeft", "extensions", "gamebarDvr", "gameMode", "bgRecord", "windowed"]
        return [
            { tag: "onedrive", tab: 1, button: "apply-onedrive", call: ["run", ["onedriveOff", true]] },
            { tag: "onedrive undo", tab: 1, backups: allBackups, button: "undo-onedrive", call: ["run", ["onedriveUndo", true]] },
            { tag: "xbox", tab: 1, button: "apply-xbox", call: ["run", ["xboxRemove", true]], danger: true },
            { tag: "game bar with capture", tab: 1, button: "apply-gamebar", call: ["run", ["gamebarRemove", true]], danger: true, option: true },
            { tag: "game bar alone", tab: 1, button: "apply-gamebar", call: ["run", ["gamebarRemoveOnly", true]], danger: true, option: true,
              clearOption: true },
            { tag: "game bar capture only", tab: 1, state: { gamebarInstalled: false, captureHooks: true }, button: "capture-gamebar",
              call: ["run", ["gamebarRemove", true]] },
            { tag: "game bar undo", tab: 1, backups: allBackups, button: "undo-gamebar", call: ["run", ["gamebarHooksUndo", true]] },
            { tag: "classic menu", tab: 1, button: "apply-classicMenu", call: ["run", ["classicMenu", true]] },
            { tag: "classic menu undo", tab: 1, backups: allBackups, button: "undo-classicMenu", call: ["run", ["classicMenuUndo", true]] },
            { tag: "taskbar", tab: 1, button: "apply-taskbarLeft", call: ["run", ["taskbarLeft", true]] },
            { tag: "taskbar undo", tab: 1, backups: allBackups, button: "undo-taskbarLeft", call: ["run", ["taskbarLeftUndo", true]] },
            { tag: "extensions", tab: 1, button: "apply-extensions", call: ["run", ["extensions", true]] },
            { tag: "extensions undo", tab: 1, backups: allBackups, button: "undo-extensions", call: ["run", ["extensionsUndo", true]] },
            { tag: "undo all", tab: 1, backups: allBackups, button: "undoAll", call: ["run", ["undoAll", true]] },
            { tag: "game mode", tab: 0, gaming: { gameMode: "off" }, button: "apply-gameMode", call: ["run", ["gameModeOn", true]] },
            { tag: "game mode undo", tab: 0, backups: allBackups, button: "undo-gameMode", call: ["run", ["gameModeUndo", true]] },
            { tag: "background recording", tab: 0, gaming: { bgRecording: "on" }, button: "apply-bgRecord", call: ["run", ["bgRecordOff", true]] },
            { tag: "background recording undo", tab: 0, backups: allBackups, button: "undo-bgRecord", call: ["run", ["bgRecordUndo", true]] },
            { tag: "windowed games", tab: 0, gaming: { windowed: "default" }, button: "apply-windowed", call: ["run", ["windowedOn", true]] },
            { tag: "windowed games undo", tab: 0, backups: allBackups, button: "undo-windowed", call: ["run", ["windowedUndo", true]] },
            { tag: "display refresh", tab: 0, displays: true, button: "set-display-0", call: ["applyBestRefresh", ["\\\\.\\DISPLAY1", true]] }
        ]
    }

    function test_controlsGoThroughConfirmation(data) {
        windowsTools.inventory = { state: data.state || {}, backups: data.backups || [] }
        windowsTools.gaming = data.gaming || {}
        if (data.displays)
            windowsTools.displays = [display60]
        window.windowsToolsTab = data.tab
        createPage()
        windowsTools.clearCalls()
        const dialog = part("confirmation")

        // Cancelling calls nothing and forgets the request.
        click(part(data.button))
        tryCompare(dialog, "opened", true)
        compare(windowsTools.calls.length, 0)
        verify(page.pendingAction !== "" || page.pendingDevice !== "")
        clickDialog("confirmCancel")
        tryCompare(dialog, "visible", false)
        compare(windowsTools.calls.length, 0)
        compare(page.pendingAction, "")
        compare(page.pendingDevice, "")

        click(part(data.button))
        tryCompare(dialog, "opened", true)
        compare(part("confirmBadge").kind, data.danger ? "warning" : "info")
        compare(part("confirmApply").danger, data.danger === true)
        verify(part("confirmChangesHeading").visible)
        const box = part("optionBox")
        compare(box.visible, data.option === true)
        verify(box.checked)
        if (data.clearOption)
            mouseClick(box)
        compare(box.checked, !data.clearOption)
        clickDialog("confirmApply")
        tryCompare(dialog, "visible", false)
        compare(windowsTools.calls.length, 1)
        compare(windowsTools.callCount(data.call[0]), 1)
        compare(windowsTools.lastArguments(data.call[0]), data.call[1])
        compare(page.pendingAction, "")
        compare(page.pendingDevice, "")

        // The next request ticks the option again, whatever the user chose last time.
        if (data.option) {
            click(part(data.button))
            tryCompare(dialog, "opened", true)
            verify(part("optionBox").checked)
            clickDialog("confirmCancel")
            tryCompare(dialog, "visible", false)
        }
    }

    function test_busyServiceDisablesChangesNotLinks() {
        windowsTools.inventory = { state: { gamebarInstalled: false, captureHooks: true }, backups: ["onedrive", "gameMode"] }
        windowsTools.gaming = { gameMode: "off" }
        windowsTools.displays = [display60]
        windowsTools.busy = true
        window.windowsToolsTab = 1
        createPage()
        const disabled = ["apply-onedrive", "undo-onedrive", "capture-gamebar", "undoAll", "apply-extensions", "scanButton",
                          "apply-gameMode", "undo-gameMode"]
        disabled.forEach(function (name) { verify(!part(name).enabled, name) })
        const enabled = ["link-onedrive", "reinstall-gamebar", "reinstall-edge", "open-gameMode", "set-display-0", "refreshDisplays"]
        enabled.forEach(function (name) { verify(part(name).enabled, name) })
        windowsTools.busy = false
        disabled.forEach(function (name) { verify(part(name).enabled, name) })
    }

    function test_windowsTabCards() {
        windowsTools.inventory = { state: { windows11: false, xboxInstalled: false, extensions: true }, backups: ["onedriveStartup", "onedrive", "mystery"] }
        window.windowsToolsTab = 1
        createPage()
        verify(!part("card-classicMenu").visible)
        verify(!part("card-taskbarLeft").visible)
        compare(part("card-xbox").pill2, "Not installed")
        verify(!part("apply-xbox").visible)
        verify(part("reinstall-xbox").visible)
        compare(part("card-extensions").pill2, "Shown")
        compare(part("apply-extensions").text, "Shown")
        compare(part("apply-extensions").iconKind, "check")
        verify(!part("apply-extensions").enabled)
        compare(part("card-onedrive").pill, "Changed by Pacefire")
        compare(part("savedChanges").text, "Saved changes: OneDrive startup")
        window.lang = "pl"
        compare(part("savedChanges").text, "Zapisane zmiany: Autostart OneDrive")
        compare(part("card-onedrive").pill, "Zmienione przez Pacefire")
        windowsTools.inventory = { state: {}, backups: ["mystery"] }
        compare(part("savedChanges").text, "Pacefire nie ma teraz zapisanych zmian.")
        verify(!part("undoAll").enabled)
        verify(part("card-classicMenu").visible)
    }

    function test_bannersShowTheirOwnActions() {
        window.windowsToolsTab = 0
        createPage()
        verify(!part("headerBanner").visible)
        windowsTools.statusCode = "alreadySet"
        windowsTools.statusKind = "info"
        windowsTools.statusAction = "gameModeOn"
        const rowBanner = findChild(part("row-gameMode"), "bannerMessage").parent.parent
        verify(rowBanner.visible)
        verify(!part("headerBanner").visible)
        compare(rowBanner.tint, window.neonCyan)
        windowsTools.statusCode = "undo.partial"
        windowsTools.statusKind = "error"
        windowsTools.statusAction = "gameModeUndo"
        windowsTools.statusItems = [{ id: "gameMode", code: "undo.done" }, { id: "gameModeAllow", code: "undo.conflict", detail: "x" }]
        verify(rowBanner.visible)
        compare(rowBanner.tint, window.danger)
        compare(findChild(rowBanner, "bannerMessage").text, "Some changes were undone. Details below.")
        const lines = []
        const column = findChild(rowBanner, "bannerColumn")
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i]
            if (child.objectName === "bannerItem")
                lines.push(child.text)
        }
        compare(lines, ["• Game Mode: undone",
                        "• Game Mode (system allow): The setting changed outside Pacefire. The newer change was not overwritten."])
        // A script error's text is shown as it is, never as markup.
        windowsTools.statusCode = "startFailed"
        windowsTools.statusKind = "error"
        windowsTools.statusAction = "scan"
        windowsTools.statusDetail = "<b>denied</b>"
        verify(part("headerBanner").visible)
        verify(!rowBanner.visible)
        compare(findChild(part("headerBanner"), "bannerMessage").text, "Could not start PowerShell.")
        windowsTools.statusCode = "failed"
        compare(findChild(part("headerBanner"), "bannerMessage").text, "The task did not finish.\n<b>denied</b>")
        compare(findChild(part("headerBanner"), "bannerMessage").textFormat, Text.PlainText)
    }

    function test_refreshTrialOnThePage() {
        windowsTools.displays = [display60, displayKept]
        createPage()
        compare(findChild(page, "displayName-0").text, "<b>Monitor A</b>  • primary")
        compare(findChild(page, "displayName-0").textFormat, Text.PlainText)
        compare(findChild(page, "displayMode-0").text, "1920 × 1080 • 60 Hz  (max 144 Hz)")
        verify(!part("set-display-1").visible)
        click(part("restore-display-1"))
        compare(windowsTools.lastArguments("restoreRefresh"), ["\\\\.\\DISPLAY2"])
        verify(!part("confirmation").visible)

        verify(!part("refreshCountdown").visible)
        windowsTools.refreshTrial = { device: display60.device, name: "Monitor A", oldHz: 60, newHz: 144 }
        windowsTools.refreshCountdown = 12
        windowsTools.refreshPending = true
        verify(part("refreshCountdown").visible)
        compare(part("refreshCountdownText").text, "Keep the new refresh rate (144\u00a0Hz)? Reverting in 12\u00a0s")
        windowsTools.refreshCountdown = 11
        compare(part("refreshCountdownText").text, "Keep the new refresh rate (144\u00a0Hz)? Reverting in 11\u00a0s")
        verify(!part("set-display-0").enabled)
        verify(!part("restore-display-1").enabled)
        windowsTools.busy = true
        mouseClick(part("refreshKeep"))
        compare(windowsTools.callCount("keepRefresh"), 1)
        mouseClick(part("refreshRevert"))
        compare(windowsTools.callCount("revertRefresh"), 1)
        windowsTools.refreshPending = false
        verify(!part("refreshCountdown").visible)
    }

    function test_pinTip() {
        windowsTools.pinTipVisible = true
        createPage()
        verify(part("pinTip").visible)
        verify(!part("pinRequest").visible)
        verify(part("pinTipText").text.indexOf("Right-click") === 0)
        windowsTools.pinState = "notPinned"
        verify(part("pinRequest").visible)
        verify(part("pinTipText").text.indexOf("Click the button below") === 0)
        windowsTools.pinBusy = true
        verify(!part("pinRequest").enabled)
        windowsTools.pinBusy = false
        click(part("pinRequest"))
        compare(windowsTools.callCount("requestPin"), 1)
        click(part("pinDismiss"))
        compare(windowsTools.callCount("dismissPinTip"), 1)
        windowsTools.pinTipVisible = false
        verify(!part("pinTip").visible)
    }

    function test_gpuTab() {
        window.windowsToolsTab = 3
        createPage()
        verify(part("gpuHint").visible)
        verify(part("nvidiaCard").visible && part("amdCard").visible && part("intelCard").visible)
        verify(!part("driverCheck").visible)
        windowsTools.inventory = { gpus: [{ name: "NVIDIA GeForce RTX 4070", vendor: "nvidia", driver: "32.0.15.6094", geforceVersion: "560.94",
                                            driverDate: "" }], driverCheck: "driver.wuOffers", driverUpdates: ["NVIDIA - Display - 32.0.15.7000"] }
        verify(!part("gpuHint").visible)
        verify(!part("amdCard").visible)
        compare(part("gpuDriver-0").text, "Installed driver: 560.94 (32.0.15.6094)")
        verify(!part("gpuDate-0").visible)
        verify(part("lastDriverCheck").visible)
        click(part("driverCheck"))
        compare(windowsTools.lastArguments("run"), ["driverCheck", false])
        verify(!part("confirmation").visible)
        windowsTools.statusCode = "running"
        windowsTools.statusKind = "progress"
        windowsTools.statusAction = "driverCheck"
        verify(!part("lastDriverCheck").visible)
        verify(part("banner-driverCheck").visible)
    }

    // A card with details starts collapsed (chevron down); a click on the toggle shows the text and
    // points the chevron up, a second hides it again, and the card's height follows.
    function test_cardDetailsToggle() {
        window.windowsToolsTab = 1
        createPage()
        const card = part("card-onedrive")
        const toggle = findChild(card, "detailsToggle")
        const chevron = findChild(card, "detailsChevron")
        const details = findChild(card, "detailsText")
        verify(toggle.visible)
        verify(!details.visible)
        compare(chevron.rotation, 90)
        compare(findChild(card, "detailsLabel").text, "Details")
        const collapsed = card.height
        click(toggle)
        verify(details.visible)
        verify(details.text.indexOf("Files stay on disk") === 0, details.text)
        compare(chevron.rotation, -90)
        tryVerify(() => card.height > collapsed + details.height, testCase.patience, "the card grows with its details")
        window.lang = "pl"
        compare(findChild(card, "detailsLabel").text, "Szczegóły")
        click(toggle)
        verify(!details.visible)
        compare(chevron.rotation, 90)
        tryCompare(card, "height", collapsed)
        // A card without details has no toggle.
        compare(part("card-taskbarLeft").more, "")
        verify(!findChild(part("card-taskbarLeft"), "detailsToggle").visible)
    }

    // Danger wins over accent in label, fill and border; hovering changes only the fill; a button
    // waiting for the service keeps its fill and border at 60 % opacity with a muted label.
    function test_buttonLook_data() {
        const alpha = (name, a) => Qt.rgba(window[name].r, window[name].g, window[name].b, a)
        return [
            { tag: "plain", props: {}, tint: window.textPrimary, fill: window.bgCardAlt, hovered: window.bgCardHover,
              border: window.borderSubtle, opacity: 1 },
            { tag: "accent", props: { accent: true }, tint: window.neonCyan, fill: alpha("neonCyan", 0.12), hovered: alpha("neonCyan", 0.22),
              border: alpha("neonCyan", 0.45), opacity: 1 },
            { tag: "danger over accent", props: { accent: true, danger: true }, tint: window.danger, fill: alpha("danger", 0.12),
              hovered: alpha("danger", 0.22), border: alpha("danger", 0.55), opacity: 1 },
            { tag: "waiting for the busy service", busy: true, props: { danger: true, needsWorker: true }, tint: window.textMuted,
              fill: alpha("danger", 0.12), border: alpha("danger", 0.55), opacity: 0.6 },
            { tag: "busy service, no worker needed", busy: true, props: { accent: true }, tint: window.neonCyan,
              fill: alpha("neonCyan", 0.12), hovered: alpha("neonCyan", 0.22), border: alpha("neonCyan", 0.45), opacity: 1 }
        ]
    }

    function test_buttonLook(data) {
        windowsTools.busy = data.busy === true
        createPage()
        const button = buttonFactory.createObject(page, Object.assign({ text: "Go", iconKind: "check", x: 40, y: 40, z: 10 }, data.props))
        verify(button !== null)
        waitForRendering(button)
        mouseMove(page, 1, 1)
        verify(!button.hovered)
        compare(button.tint, data.tint)
        compare(button.contentItem.children[1].color, data.tint)
        compare(button.background.color, data.fill)
        compare(button.background.border.color, data.border)
        compare(button.background.opacity, data.opacity)
        compare(button.contentItem.opacity, 1)
        if (data.hovered !== undefined) {
            mouseMove(button, button.width / 2, button.height / 2)
            tryCompare(button, "hovered", true)
            compare(button.background.color, data.hovered)
            compare(button.background.border.color, data.border)
            mouseMove(page, 1, 1)
        }
        button.destroy()
    }

    // The Steam / Epic tab's links pass their destinations to the service and need no idle worker;
    // "Cleaning" shows the cleaning page.
    function test_launcherLinks_data() {
        return [
            { tag: "windows update", button: "open-windowsUpdate", destination: "windowsUpdate" },
            { tag: "network status", button: "open-network", destination: "network" },
            { tag: "steam settings", button: "open-steam", destination: "steam" },
            { tag: "valve guide", button: "open-steamHelp", destination: "steamHelp" },
            { tag: "open epic", button: "open-epic", destination: "epic" },
            { tag: "epic guide", button: "open-epicHelp", destination: "epicHelp" },
            { tag: "cleaning", button: "openCleaning", page: 3 }
        ]
    }

    function test_launcherLinks(data) {
        window.selectedPage = 0
        window.windowsToolsTab = 2
        windowsTools.busy = true
        createPage()
        windowsTools.clearCalls()
        click(part(data.button))
        verify(!part("confirmation").visible)
        if (data.page !== undefined) {
            compare(window.selectedPage, data.page)
            compare(windowsTools.callCount("open"), 0)
        } else {
            compare(windowsTools.callCount("open"), 1)
            compare(windowsTools.lastArguments("open"), [data.destination])
            compare(window.selectedPage, 0)
        }
        compare(windowsTools.callCount("run"), 0)
        window.selectedPage = 0
    }

    // The plan the user types survives a tab switch.
    function test_typedPlanStays() {
        window.windowsToolsTab = 2
        createPage()
        const field = part("bandwidth")
        compare(field.text, "500")
        click(field)
        field.selectAll()
        keyClick("1")
        keyClick("0")
        keyClick("0")
        keyClick("0")
        compare(field.text, "1000")
        verify(part("planConversion").text.indexOf("Theoretical maximum: 125.0 MB/s") === 0, part("planConversion").text)
        click(part("tab-0"))
        click(part("tab-2"))
        compare(field.text, "1000")
        verify(part("planConversion").text.indexOf("Theoretical maximum: 125.0 MB/s") === 0, part("planConversion").text)
    }

    // Service maps with missing fields or values of another type show "-" and the generic texts,
    // never "undefined" or NaN.
    function test_badServiceMaps() {
        windowsTools.inventory = { state: null, backups: "x", gpus: [null, { vendor: 7 }], adapters: [{}], disks: [{ drive: "C:", freeGB: "lots" }] }
        windowsTools.gaming = { gameMode: 3 }
        windowsTools.displays = [{ device: "\\\\.\\DISPLAY9", hz: -1, maxHz: NaN }]
        windowsTools.statusCode = "brandNew"
        windowsTools.statusKind = "info"
        windowsTools.statusAction = "scan"
        createPage()
        const texts = []
        function collect(item) {
            if (item.text !== undefined && item.visible)
                texts.push(String(item.text))
            for (let i = 0; i < item.children.length; ++i)
                collect(item.children[i])
        }
        for (let tab = 0; tab < 4; ++tab) {
            page.setTab(tab)
            collect(page)
        }
        texts.forEach(function (text) {
            verify(text.indexOf("undefined") < 0 && text.indexOf("NaN") < 0 && text.indexOf("null") < 0, text)
        })
        compare(findChild(part("headerBanner"), "bannerMessage").text, "Done.")
        compare(findChild(page, "displayMode-0").text, "- × - • - Hz")
        compare(findChild(part("row-gameMode"), "rowValue").text, "…")
    }
}
