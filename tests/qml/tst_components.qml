import QtQuick
import QtTest
import QtQuick.Layouts
import "qrc:/qt/qml/Pacefire/components"

// The shared components inside a real shell window on the fake services: the sidebar with its
// status card and popup, the header bar, the frame-rate window with the overlay helper, the
// confetti, and the cards a page places (created in the shell's context through `window`). One
// window serves every test; init puts the fakes and the window back to where a user finds them.
TestCase {
    id: testCase

    // How long a wait for a state may take: generous, because the suite runs on machines whose
    // cores are all busy; a wait ends as soon as the state is there.
    readonly property int patience: 60000
    name: "Components"
    when: windowShown

    // The components reach the shell as `window`; cards created here find it through this.
    property var window: null

    Component {
        id: infoCardComponent
        SystemInfoCard {
            width: 520
        }
    }

    // A card whose page is still being built in the background, with the system scan starting
    // or ending at the moment the card itself is complete and its rows are still being created.
    property bool loadingOnCompleted: false
    Component {
        id: backgroundInfoCardComponent
        SystemInfoCard {
            width: 520
            Component.onCompleted: backend.systemInfoLoading = testCase.loadingOnCompleted
        }
    }

    Component {
        id: statCardComponent
        StatCard {
            width: 240
            height: 138
        }
    }

    Component {
        id: glowButtonComponent
        GlowButton {}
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
        findChild(window, "sidebar").statusPopupVisible = false
        window.fpsOverlayVisible = false
        if (window.visibility === Window.Minimized)
            window.showNormal()
        window.requestActivate()
        tryCompare(window, "active", true, testCase.patience)
        overlayHelper.clearCalls()
    }

    function part(name) {
        const found = findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function sidebarPart(name) {
        const found = findChild(part("sidebar"), name)
        verify(found !== null, "no sidebar item " + name)
        return found
    }

    function statusText() {
        return sidebarPart("statusText").text
    }

    // ---- sidebar ----

    function test_navigationClosesThePopupAndSelectsThePage() {
        const sidebar = part("sidebar")
        mouseClick(sidebarPart("statusMa"))
        verify(sidebar.statusPopupVisible)
        mouseClick(sidebarPart("navItem3"))
        verify(!sidebar.statusPopupVisible)
        compare(window.selectedPage, 3)
        verify(sidebarPart("navItem3").active)
        verify(!sidebarPart("navItem0").active)

        window.selectedPage = 6
        for (const page of [0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11])
            verify(!sidebarPart("navItem" + page).active, "no item is highlighted for page 6")
    }

    function test_popupOpensClosesAndOffersRepair() {
        const sidebar = part("sidebar")
        mouseClick(sidebarPart("statusMa"))
        verify(sidebar.statusPopupVisible)
        mouseClick(sidebarPart("statusMa"))
        verify(!sidebar.statusPopupVisible, "a second click on the card closes it")

        mouseClick(sidebarPart("statusMa"))
        mouseClick(sidebarPart("refreshStatusMa"))
        compare(backend.callCount("refreshStats"), 1)
        verify(sidebar.statusPopupVisible, "refresh leaves the popup open")

        mouseClick(sidebarPart("repairStatusMa"))
        verify(!sidebar.statusPopupVisible)
        compare(window.selectedPage, 8)

        mouseClick(sidebarPart("statusMa"))
        mouseClick(part("popupDismissArea"), 400, 300)
        verify(!sidebar.statusPopupVisible, "a click right of the sidebar closes it")
        compare(window.selectedPage, 8)

        mouseClick(sidebarPart("statusMa"))
        mouseClick(sidebar, 8, 8)
        verify(!sidebar.statusPopupVisible, "a click on the sidebar beside its items closes it")
    }

    function test_statusCardFollowsTheStatistics() {
        backend.systemHealth = 0.87
        compare(statusText(), "Optimized \u00b7 87%")
        verify(!sidebarPart("warnRipple").visible)
        compare(sidebarPart("diagTitle").text, "Everything is fine")

        backend.cpuUsage = 0.8
        backend.ramUsedGb = 15
        backend.gpuTempAvailable = true
        backend.gpuTemp = 90
        compare(statusText(), "Needs attention \u00b7 3")
        compare(sidebarPart("diagTitle").text, "Issues found:")
        compare(sidebarPart("diagTitle").color, window.warning)
        verify(sidebarPart("warnRipple").visible, "the ripple runs in an active window")

        backend.appLanguage = "pl"
        compare(statusText(), "Wymaga uwagi \u00b7 3")
        backend.appLanguage = "en"

        backend.systemHealth = -0.1
        backend.cpuUsage = 0.1
        backend.ramUsedGb = 4
        backend.gpuTemp = 50
        compare(statusText(), "Optimized \u00b7 0%")
        const fill = sidebarPart("healthFill")
        tryVerify(function () { return Math.abs(fill.width - fill.parent.width * 0.04) < 0.5 }, testCase.patience, "a score of 0 still shows a sliver")
    }

    // A new sample changes the popup's rows in place: the same items, their texts following.
    function test_newSampleKeepsThePopupRows() {
        const firstRow = sidebarPart("diagRow0")
        verify(firstRow.isOk)
        backend.cpuUsage = 0.95
        compare(sidebarPart("diagRow0"), firstRow, "a new sample keeps the rows")
        verify(!firstRow.isOk)
        backend.cpuUsage = 0.1
        compare(sidebarPart("diagRow0"), firstRow)
        verify(firstRow.isOk)
    }

    function test_autoClickerBadge() {
        const badge = findChild(sidebarPart("navItem11"), "autoClickerBadge")
        verify(!badge.visible)
        autoClicker.armed = true
        verify(badge.visible)
        compare(badge.color, window.neonCyan)
        autoClicker.status = { state: "running" }
        compare(badge.color, window.neonGreen)
        verify(!findChild(sidebarPart("navItem10"), "autoClickerBadge").visible)
        autoClicker.armed = false
        verify(!badge.visible)
    }

    // ---- header bar ----

    function test_headerPill() {
        const text = findChild(part("headerBar"), "statusPillText")
        compare(text.text, "System stable")
        backend.gpuTemp = 95
        compare(text.text, "System stable", "a temperature that was not measured is no alarm")
        backend.gpuTempAvailable = true
        backend.cpuUsage = 0.9
        compare(text.text, "Issues: CPU, GPU")
        compare(text.color, window.danger)
        backend.isOptimizing = true
        compare(text.text, "Optimizing...")
        compare(text.color, window.warning)
        backend.appLanguage = "pl"
        compare(text.text, "Optymalizacja w toku...")
        compare(findChild(part("headerBar"), "headerTitle").text, "Panel główny")
        backend.appLanguage = "en"
    }

    // ---- nothing animates while the window is minimised ----

    function test_minimisedWindowStopsTheLoops() {
        backend.cpuUsage = 0.95
        const ripple = sidebarPart("warnRipple")
        const dot = findChild(part("headerBar"), "statusDot")
        verify(ripple.visible)
        tryVerify(function () { return dot.opacity < 1 }, testCase.patience, "the header's dot pulses")
        window.showMinimized()
        tryCompare(window, "renderActive", false, testCase.patience)
        verify(!ripple.visible)
        compare(dot.opacity, 1, "a stopped pulse leaves the dot at full opacity")
        window.showNormal()
        window.requestActivate()
        tryCompare(window, "ambientAnimations", true, testCase.patience)
        verify(ripple.visible)
    }

    // ---- confetti ----

    function test_confettiReplaysThePiecesAndStaysClickThrough() {
        const confetti = part("confettiEffect")
        confetti.burst()
        tryVerify(function () { return confetti.visible }, testCase.patience)
        mouseClick(sidebarPart("navItem2"))
        compare(window.selectedPage, 2, "clicks reach the controls under the burst")
        window.showMinimized()
        tryCompare(window, "renderActive", false, testCase.patience)
        compare(confetti.opacity, 0, "a burst is dropped when the window is minimised")
        confetti.burst()
        compare(confetti.opacity, 0, "and none starts while nobody can see it")
    }

    // ---- frame-rate window ----

    function test_overlayShowsThroughTheHelper() {
        const overlay = part("fpsOverlayWindow")
        compare(overlay.attached, true)
        verify(!overlay.visible)
        backend.fpsMeasuring = true
        verify(overlay.visible)
        compare(overlayHelper.callCount("prepareShow"), 1)
        window.fpsOverlayVisible = true
        overlay.syncShown()
        compare(overlayHelper.callCount("prepareShow"), 1, "showing a shown window prepares nothing")
        backend.fpsMeasuring = false
        verify(!overlay.visible)
        backend.fpsMeasuring = true
        verify(overlay.visible)
        compare(overlayHelper.callCount("prepareShow"), 2, "every new showing is prepared")
    }

    function test_overlayTexts() {
        const overlay = part("fpsOverlayWindow")
        backend.fpsMeasuring = true
        backend.realFps = 59.5
        backend.fpsSampleFrames = 120
        backend.fpsLow1 = 47.6
        backend.displayRefreshHz = 143.9
        backend.appliedChangesCount = 12
        backend.fpsSampleChanged()
        compare(findChild(overlay, "fpsFigure").text, "60 FPS")
        compare(findChild(overlay, "fpsStatus").text, "frames on screen")
        compare(findChild(overlay, "fpsChanges").text, "Changes: 12")
        compare(findChild(overlay, "fpsLowRefresh").text, "1% low: 48 \u2022 144 Hz")
        backend.fpsPaused = true
        compare(findChild(overlay, "fpsFigure").text, "FPS: \u2014")
        compare(findChild(overlay, "fpsStatus").text, "measurement paused")
    }

    function test_overlayLockAndDrag() {
        const overlay = part("fpsOverlayWindow")
        backend.fpsMeasuring = true
        verify(overlay.visible)
        const drag = findChild(overlay, "dragArea")
        tryVerify(function () { return drag.width > 0 }, testCase.patience, "the overlay window is laid out")
        mousePress(drag, 30, 20)
        mouseMove(drag, 60, 25, -1, Qt.LeftButton)
        mouseRelease(drag, 60, 25)
        compare(overlayHelper.callCount("beginDrag"), 1)
        verify(overlayHelper.callCount("dragMove") >= 1)
        compare(overlayHelper.callCount("endDrag"), 1)
        verify(!overlayHelper.dragging)

        const lockMa = findChild(overlay, "lockMa")
        mouseMove(lockMa, 5, 5)
        compare(findChild(overlay, "fpsStatus").text, "Lock position", "the status line hints at the lock")
        mouseClick(lockMa)
        verify(overlayHelper.locked)
        verify(overlay.pinned)
        verify(!drag.enabled, "a locked window cannot be dragged")
        compare(findChild(overlay, "lockButton").Accessible.name, "Unlock position")
        overlayHelper.locked = false
        verify(drag.enabled, "the lock follows the helper, whoever changes it")
        // The pointer leaves the button, so the next test finds no lock hint.
        mouseMove(lockMa, -100, 5)
    }

    // ---- system information card ----

    readonly property var scanRows: [
        { category: "OS", value: "Windows 11 Pro", detailPl: "kompilacja 22631", detailEn: "build 22631" },
        { category: "NETWORK", value: "192.168.1.20", detailPl: "Ethernet", detailEn: "Ethernet" },
        { category: "DISK", value: "<b>Samsung</b> SSD", detailPl: "", detailEn: "" },
    ]

    // Waits until every layout below the item has placed what it holds: the rows a card's
    // repeaters make come once the card is complete, and take their places at the next polish.
    function laidOut(item) {
        if (isPolishScheduled(item))
            verify(waitForItemPolished(item))
        for (let i = 0; i < item.children.length; ++i)
            laidOut(item.children[i])
    }

    function rowText(card, index, name) {
        return findChild(findChild(card, "infoRow" + index), name)
    }

    function test_infoCardMasksCopiesAndRefreshes() {
        backend.systemInfoDetailed = scanRows
        backend.diskDriveLetters = [{ letter: "C:", totalGb: "476.3", usedGb: "420.0", freeGb: "56.3", usedPct: "88" }]
        const card = createTemporaryObject(infoCardComponent, window.contentItem)
        verify(card !== null)
        laidOut(card)
        compare(rowText(card, 1, "valueText").text, "\u2022".repeat(11))
        compare(rowText(card, 2, "valueText").text, "<b>Samsung</b> SSD")
        compare(rowText(card, 2, "valueText").textFormat, Text.PlainText)

        mouseClick(findChild(card, "copyAllMa"))
        compare(backend.lastArguments("copyTextToClipboard"), ["OS: Windows 11 Pro - build 22631\nDISK: <b>Samsung</b> SSD"])
        mouseClick(findChild(findChild(card, "infoRow1"), "copyRowMa"))
        compare(backend.lastArguments("copyTextToClipboard"), ["NETWORK: 192.168.1.20"])

        mouseClick(findChild(findChild(card, "infoRow1"), "eyeMa"))
        compare(rowText(card, 1, "valueText").text, "192.168.1.20")
        mouseClick(findChild(card, "copyAllMa"))
        compare(backend.lastArguments("copyTextToClipboard"),
                ["OS: Windows 11 Pro - build 22631\nNETWORK: 192.168.1.20 - Ethernet\nDISK: <b>Samsung</b> SSD"])

        mouseClick(findChild(card, "refreshMa"))
        compare(backend.callCount("scanDetailedSystemInfo"), 1)

        const drive = findChild(card, "driveRow0")
        verify(drive.lowSpace)
        compare(findChild(drive, "driveSize").text, "420.0 / 476.3 GB \u00b7 56.3 GB free")
        compare(findChild(card, "drivesHeading").text, "DISKS:")
    }

    // The network row's show and hide glyphs are emoji: where no installed font draws them they
    // come from the icon font instead of showing as an empty box.
    function test_infoCardEyeGlyphFallsBackToTheIconFont_data() {
        return [
            { tag: "an emoji font installed", undrawable: [], shown: "\uD83D\uDC41", revealed: "\uD83D\uDE48", icon: false },
            { tag: "no emoji font", undrawable: ["\uD83D\uDC41", "\uD83D\uDE48"], shown: "visibility", revealed: "visibility_off",
              icon: true },
        ]
    }

    function test_infoCardEyeGlyphFallsBackToTheIconFont(data) {
        backend.undrawableGlyphs = data.undrawable
        backend.systemInfoDetailed = scanRows
        const card = createTemporaryObject(infoCardComponent, window.contentItem)
        const glyph = findChild(findChild(card, "infoRow1"), "eyeGlyph")
        verify(glyph !== null)
        compare(glyph.text, data.shown)
        compare(glyph.font.family === "Material Icons Outlined", data.icon)
        mouseClick(findChild(findChild(card, "infoRow1"), "eyeMa"))
        compare(glyph.text, data.revealed)
        compare(glyph.font.family === "Material Icons Outlined", data.icon)
    }

    function test_infoCardBuiltInBackground_data() {
        return [
            { tag: "the first scan starts", before: false, after: true, rowsShown: false },
            { tag: "the first scan ends", before: true, after: false, rowsShown: true }
        ]
    }

    function test_infoCardBuiltInBackground(data) {
        failOnWarning(/DelegateModel::item: index out range/)
        backend.systemInfoLoading = data.before
        testCase.loadingOnCompleted = data.after
        const holder = createTemporaryQmlObject("import QtQuick; Item { width: 600; height: 900 }", window.contentItem)
        const incubator = backgroundInfoCardComponent.incubateObject(holder, {}, Qt.Asynchronous)
        tryVerify(function () { return incubator.status !== Component.Loading }, testCase.patience)
        compare(incubator.status, Component.Ready)
        const card = incubator.object
        compare(card.initialLoading, !data.rowsShown)
        tryVerify(function () { return findChild(card, "infoRow0") !== null }, testCase.patience)
        compare(findChild(card, "infoRow0").visible, data.rowsShown)
        compare(findChild(card, "infoRow3").visible, data.rowsShown)
        card.destroy()
    }

    function test_infoCardStates() {
        backend.systemInfoLoading = true
        const card = createTemporaryObject(infoCardComponent, window.contentItem)
        verify(card.initialLoading)
        verify(!findChild(card, "infoRow0").visible, "skeleton rows stand in during the first scan")
        verify(!findChild(card, "copyAllButton").enabled)
        backend.systemInfoLoading = false
        verify(!card.initialLoading)
        compare(rowText(card, 1, "categoryText").text, "CPU:")
        compare(rowText(card, 1, "valueText").text, "20%", "placeholders show live values")
        backend.cpuUsage = 0.55
        compare(rowText(card, 1, "valueText").text, "55%")
        mouseClick(findChild(card, "copyAllMa"))
        compare(backend.callCount("copyTextToClipboard"), 0, "placeholder rows are never copied")
        compare(findChild(card, "drivesHeading").visible, true, "the drives heading shows without drives")
        verify(!findChild(card, "sysInfoError").visible)
        // The scan's own rows are missing because its answer was too large to read: said so.
        backend.systemInfoError = "answerTooLarge"
        verify(findChild(card, "sysInfoError").visible)
        compare(findChild(card, "sysInfoError").text, "The system scan's answer is too large to read, so its rows are missing.")
        backend.systemInfoError = ""
        verify(!findChild(card, "sysInfoError").visible)
    }

    // ---- stat tile and glow button ----

    function test_statCardTrend() {
        const card = createTemporaryObject(statCardComponent, window.contentItem,
                                           { value: "42", unit: "%", label: "CPU", trendPct: -12.5 })
        const pill = findChild(card, "trendPill")
        verify(pill.visible)
        compare(findChild(card, "trendText").text, "12.5%")
        compare(findChild(card, "trendText").color, window.neonGreen)
        card.trendPct = 3
        compare(findChild(card, "trendText").color, window.danger)
        card.trendPct = 0
        verify(!pill.visible)
    }

    function test_glowButton() {
        const button = createTemporaryObject(glowButtonComponent, window.contentItem, { label: "" })
        compare(button.implicitWidth, 56)
        const clicks = createTemporaryObject(clickSpy, testCase, { target: button })
        mouseClick(button, 5, 5)
        mouseClick(button, 30, 20)
        compare(clicks.count, 2)
        button.busy = true
        const sheen = findChild(button, "glowSheen")
        tryVerify(function () { return sheen.x > -sheen.width }, testCase.patience, "the sheen sweeps while busy")
        window.showMinimized()
        tryCompare(window, "renderActive", false, testCase.patience)
        compare(sheen.x, -sheen.width, "the sweep waits out of sight while minimised")
        compare(findChild(button, "glowBusyRing").rotation, 0)
    }

    Component {
        id: dividerRows
        Column {
            property alias inRow: inRow
            property alias inLayout: inLayout
            Row { Divider { id: inRow } }
            RowLayout { Divider { id: inLayout } }
        }
    }

    // A divider keeps its size in a row and in a layout, and is never taken for opaque: the
    // software scene graph leaves an opaque item out of what it repaints beneath, which splits a
    // glow drifting under it into pieces drawn through the raster engine's thread pool.
    function test_dividerIsNeverOpaque() {
        const rows = createTemporaryObject(dividerRows, window.contentItem)
        for (const divider of [rows.inRow, rows.inLayout]) {
            compare(divider.width, 1)
            compare(divider.height, 36)
            verify(divider.color.a < 1, "alpha " + divider.color.a)
            verify(divider.color.a > 0.99, "alpha " + divider.color.a)
        }
    }

    Component {
        id: keptLoaderComponent
        KeptLoader {
            asynchronous: true
        }
    }

    // Asked for and let go in one pass of the event loop, the loader goes on building; a load
    // that failed is not kept, and the next request tries again.
    function test_keptLoader() {
        const loader = createTemporaryObject(keptLoaderComponent, window.contentItem,
                                             { source: "qrc:/qt/qml/Pacefire/components/Divider.qml" })
        compare(loader.status, Loader.Null)
        loader.wanted = true
        loader.wanted = false
        verify(loader.active)
        tryCompare(loader, "status", Loader.Ready, testCase.patience)

        const failing = createTemporaryObject(keptLoaderComponent, window.contentItem,
                                              { source: "qrc:/qt/qml/Pacefire/components/NoSuchPart.qml" })
        ignoreWarning(/NoSuchPart/)
        failing.wanted = true
        tryCompare(failing, "status", Loader.Error, testCase.patience)
        failing.wanted = false
        verify(!failing.active)
        failing.source = "qrc:/qt/qml/Pacefire/components/Divider.qml"
        failing.wanted = true
        tryCompare(failing, "status", Loader.Ready, testCase.patience)
    }

    Component {
        id: clickSpy
        SignalSpy {
            signalName: "clicked"
        }
    }
}
