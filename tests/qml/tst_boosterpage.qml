import QtQuick
import QtTest

// The game booster page inside a real shell window on the fake services. Every control is
// clicked by name and the call it makes is read from the fake's record: the booster's switch
// (the active segment calls nothing), scan and export, the power plan through its confirmation
// (cancel and the backdrop call nothing, apply calls once with the dialog already hidden), the
// plan's restore, the efficiency switch, the GPU preference by state (confirmation naming the
// game, its path and both GPUs; undo at once; nothing for a Windows setting), the GPU list's
// undo, RAM boost, the kill list's editor, chips and search, frame-rate measurement with the
// overlay's controls, the benchmark and its result, the boost modes, the detected game, the
// profile rows and the found games' tiles. The session's play time follows the machine's clock
// that the service answers with, and outside names show as plain text.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "BoosterPage"
    when: windowShown

    property var window: null
    property var page: null
    property int firstScans: 0
    property int firstGpuRefreshes: 0

    function part(name) {
        const found = (page ? findChild(page, name) : null) || findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // Brings the item into the page's view, as a user scrolls to it, then clicks it.
    function click(item) {
        reveal(item)
        mouseClick(item)
    }

    function reveal(item) {
        verify(item.visible, "hidden: " + item.objectName)
        settle(item)
        const flick = part("boosterScroll").contentItem
        const y = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, Math.min(y - 160, flick.contentHeight - flick.height))
        settle(item)
    }

    // Waits until the layouts around the item have placed it.
    function settle(item) {
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
    }

    function initTestCase() {
        backend.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1200
        window.uiAnimationsEnabled = false
        tryCompare(findChild(window, "splashScreen"), "visible", false, testCase.patience)
        window.selectedPage = 2
        tryVerify(function () {
            const slot = findChild(window, "pageSlot2")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        tryVerify(function () { return findChild(window, "gbRoot") !== null }, testCase.patience)
        page = findChild(window, "gbRoot")
        tryCompare(page, "visible", true, testCase.patience)
        // The first showing asks for the automatic scan once, 250 ms later.
        tryVerify(function () { return backend.callCount("ensureGamesScanned") === 1 }, testCase.patience)
        firstScans = backend.callCount("ensureGamesScanned")
        firstGpuRefreshes = backend.callCount("refreshGpuPreferences")
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
    }

    function init() {
        backend.reset()
        page.gpuDialog.visible = false
        page.planDialog.visible = false
        page.showKillEditor = false
        page.insightHistoryOpen = false
        window.selectedPage = 2
        tryCompare(page, "visible", true, testCase.patience)
        backend.clearCalls()
    }

    function test_firstAndLaterShowing() {
        compare(firstScans, 1)
        compare(firstGpuRefreshes, 1)
        verify(page.scannedOnce)
        window.selectedPage = 0
        tryCompare(page, "visible", false, testCase.patience)
        window.selectedPage = 2
        tryCompare(page, "visible", true, testCase.patience)
        compare(backend.callCount("refreshGpuPreferences"), 1)
        // No second automatic scan is on its way.
        verify(!findChild(page, "initialGameScan").running)
        compare(backend.callCount("ensureGamesScanned"), 0)
    }

    function test_heroSwitchScanAndExport() {
        // The active segment calls nothing; the other one switches.
        click(part("autoModeOff"))
        compare(backend.callCount("toggleGameMode"), 0)
        click(part("autoModeOn"))
        compare(backend.callCount("toggleGameMode"), 1)
        verify(part("autoModeOn").active)
        click(part("autoModeOn"))
        compare(backend.callCount("toggleGameMode"), 1)
        compare(part("activeModeBadge").text, "WAITING")
        compare(part("shieldStateLine").text, window.tr("booster.waiting"))

        click(part("scanGamesBtn"))
        compare(backend.callCount("scanForGames"), 1)
        backend.scanningGames = true
        click(part("scanGamesBtn"))
        compare(backend.callCount("scanForGames"), 1)
        verify(part("scanStrip").visible)
        backend.scanningGames = false
        click(part("exportProfilesBtn"))
        compare(backend.callCount("exportGameProfiles"), 1)

        compare(part("statProfiles").text, "0")
        compare(part("statMode").text, "BAL")
        backend.boostMode = "competitive"
        compare(part("statMode").text, "COMP")
        backend.detectedGame = "<b>Doom</b>"
        compare(part("detectionLine").text, "Game detected: <b>Doom</b>")
        compare(part("detectionLine").textFormat, Text.PlainText)
    }

    function test_shieldWhileBoosting() {
        backend.gameModeActive = true
        backend.gameModeStatus = "boosting"
        backend.boosterPolicy = "aggressive"
        backend.gamePriorityApplied = false
        backend.gameQosApplied = true
        backend.ecoBackgroundProcesses = 2
        compare(part("activeModeBadge").text, "ACTIVE")
        compare(part("shieldPolicy").text, "Hardcore")
        compare(part("shieldStateLine").text, "Game priority: unchanged \u2022 Game HighQoS: Windows does not throttle the game")
        verify(part("shieldCounts").visible)
        compare(part("shieldCounts").text, "Helpers in efficiency mode: 2 \u2022 Low memory priority: 0 \u2022 Lower CPU priority: 0")
        backend.shieldStatus = "noEco"
        compare(part("shieldNote").text, window.tr("booster.noEco"))
        compare(part("shieldNote").color, window.warning)
        // The switch still calls with the opposite of the stored value.
        click(part("ecoSwitch"))
        compare(backend.lastArguments("setEcoHelpersEnabled"), [false])
        verify(!part("ecoSwitch").isOn)
        compare(part("ecoKnob").x, 3)
        click(part("ecoSwitch"))
        compare(backend.lastArguments("setEcoHelpersEnabled"), [true])
        compare(part("ecoKnob").x, 23)
    }

    function test_powerPlanConfirmation() {
        const dialog = page.planDialog
        verify(!part("planRestore").visible)
        compare(part("planButtonText").text, "Activate Pacefire plan")
        click(part("planButton"))
        verify(dialog.visible)
        click(dialog.cancelButton)
        verify(!dialog.visible)
        click(part("planButton"))
        mouseClick(dialog, 5, 5)
        verify(!dialog.visible)
        compare(backend.callCount("createPacefirePowerPlan"), 0)

        click(part("planButton"))
        let hiddenAtCall = false
        const watch = function () { hiddenAtCall = !dialog.visible }
        backend.callsChanged.connect(watch)
        click(dialog.okButton)
        backend.callsChanged.disconnect(watch)
        compare(backend.callCount("createPacefirePowerPlan"), 1)
        verify(hiddenAtCall)

        backend.pacefirePowerPlanReady = true
        backend.powerPlanCanRestore = true
        compare(part("planButtonText").text, "Pacefire plan active")
        click(part("planButton"))
        verify(!dialog.visible)
        click(part("planRestore"))
        compare(backend.callCount("restorePreviousPowerPlan"), 1)
    }

    function test_sessionClockIsTheMachines() {
        compare(part("sessionLine").text, window.tr("booster.noSession"))
        backend.nowMs = 1700000125000
        backend.gameSessionReport = { game: "<i>CS2</i>", active: true, startedMs: 1700000000000, seconds: 3,
                                      peakBackground: 7, peakEco: 3, memShield: 5 }
        tryCompare(part("sessionLine"), "text",
                   "Current: <i>CS2</i> \u2022 2 min 5 s \u2022 Peak lowered: 7 \u2022 Peak in efficiency mode: 3 \u2022 Low memory priority: 5",
                   testCase.patience)
        compare(part("sessionLine").textFormat, Text.PlainText)
        // The machine's clock moves, the engine's does not matter.
        backend.nowMs = 1700000185000
        tryCompare(part("sessionLine"), "text",
                   "Current: <i>CS2</i> \u2022 3 min 5 s \u2022 Peak lowered: 7 \u2022 Peak in efficiency mode: 3 \u2022 Low memory priority: 5",
                   testCase.patience)
        verify(part("insightsRunning").visible)
        compare(part("insightsRunning").text, "Measuring: <i>CS2</i>. The result appears when the session ends.")
        verify(part("insightsEmpty").visible)
        backend.gameSessionReport = { game: "CS2", active: false, startedMs: 1700000000000, seconds: 61 }
        compare(part("sessionLine").text.indexOf("Last session: CS2 \u2022 1 min 1 s"), 0)
    }

    function test_sessionTools() {
        click(part("tool-startup"))
        compare(backend.lastArguments("openGamingSettings"), ["startup"])
        compare(window.selectedPage, 2)
        window.windowsToolsTab = 2
        click(part("tool-windowsTab"))
        compare(window.windowsToolsTab, 0)
        compare(window.selectedPage, 9)
    }

    function test_insights() {
        backend.sessionHistory = [
            { game: "<b>Doom</b>", startedMs: 0, seconds: 75, cpuAvg: 45, cpuPeak: 98, ramAvg: -1, gpuAvg: -1, gpuPeak: -1,
              thermalPercent: -1, background: [{ exe: "<i>chrome</i>", cpu: 4.5 }], hints: ["noData"] },
            { game: "Old", seconds: -1 },
            { game: "Older", seconds: 10, hints: ["thermalThrottle"], thermalPercent: 12 }
        ]
        const last = part("insightsLast")
        compare(findChild(last, "insightHeading").text, "<b>Doom</b> \u2022 1 min 15 s")
        compare(findChild(last, "insightHeading").textFormat, Text.PlainText)
        compare(findChild(last, "insightBackground").text, "Top background CPU users (average): <i>chrome</i> 4.5%")
        verify(findChild(last, "insightHint-noData") !== null)
        const metrics = []
        for (const child of findChildren(last, "insightMetric"))
            metrics.push(child.text)
        compare(metrics, ["avg 45% \u2022 peak 98%", "avg N/A \u2022 peak N/A", "avg N/A \u2022 peak N/A",
                          "avg N/A \u2022 peak N/A", "N/A", "N/A"])
        verify(!part("insightsEmpty").visible)
        verify(part("insightsToggleHistory").visible)
        compare(findChild(part("insightsToggleHistory"), "toggleLabel").text, "Show history (2)")
        click(part("insightsToggleHistory"))
        verify(page.insightHistoryOpen)
        tryCompare(testCase, "historyRows", 2)
        click(part("insightsClear"))
        verify(!page.insightHistoryOpen)
        compare(backend.callCount("clearSessionHistory"), 1)
        verify(part("insightsEmpty").visible)
    }

    property int historyRows: page ? findChildren(page, "insightsHistoryRow").length : 0

    function findChildren(root, name) {
        const found = []
        const walk = function (item) {
            if (!item)
                return
            if (item.objectName === name)
                found.push(item)
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i)
                walk(kids[i])
        }
        walk(root)
        return found
    }

    function test_gpuByState() {
        backend.hardwareGpus = ["Intel(R) UHD Graphics", "NVIDIA <b>RTX</b>"]
        backend.gpuPreferenceStates = { "C:\\G\\doom.exe": "off", "C:\\G\\cs2.exe": "ours", "C:\\G\\w.exe": "windows" }
        backend.gameProfiles = [
            { name: "Doom & <b>Eternal</b>", exePath: "C:\\G\\doom.exe", profile: "fps" },
            { name: "CS2", exePath: "C:\\G\\cs2.exe", profile: "competitive" },
            { name: "Win", exePath: "C:\\G\\w.exe" },
            { name: "NoPath", exePath: "", profile: "balanced" }
        ]
        verify(!part("gpuPrefProfile-NoPath").visible)
        compare(findChild(part("profileCard-NoPath"), "currentProfileLbl").text, "BALANCED")
        compare(findChild(part("profileCard-Win"), "currentProfileLbl").text, "FPS")

        // "off": the confirmation names the game, its path and both GPUs; cancel calls nothing.
        const dialog = page.gpuDialog
        click(part("gpuPrefProfile-Doom & <b>Eternal</b>"))
        verify(dialog.visible)
        compare(findChild(dialog, "gpuConfirmTitle").text, "Use the high-performance GPU for Doom & <b>Eternal</b>?")
        compare(findChild(dialog, "gpuConfirmTitle").textFormat, Text.PlainText)
        compare(dialog.bullets[1].indexOf("C:\\G\\doom.exe") > 0, true)
        compare(dialog.bullets[2], "GPUs found: Intel(R) UHD Graphics, NVIDIA <b>RTX</b>. Windows decides which one counts as \"high performance\".")
        click(dialog.cancelButton)
        verify(!dialog.visible)
        click(part("gpuPrefProfile-Doom & <b>Eternal</b>"))
        let hiddenAtCall = false
        const watch = function () { hiddenAtCall = !dialog.visible }
        backend.callsChanged.connect(watch)
        click(dialog.okButton)
        backend.callsChanged.disconnect(watch)
        verify(hiddenAtCall)
        compare(backend.callCount("setGameHighPerformanceGpu"), 1)
        compare(backend.lastArguments("setGameHighPerformanceGpu"), ["C:\\G\\doom.exe"])

        // "ours" undoes at once; "windows" does nothing.
        click(part("gpuPrefProfile-CS2"))
        verify(!dialog.visible)
        compare(backend.lastArguments("undoGameHighPerformanceGpu"), ["C:\\G\\cs2.exe"])
        click(part("gpuPrefProfile-Win"))
        verify(!dialog.visible)
        compare(backend.callCount("undoGameHighPerformanceGpu"), 1)
        compare(backend.callCount("setGameHighPerformanceGpu"), 1)

        // The list of what the program set, with its undo.
        verify(!part("gpuPreferenceList").visible)
        backend.gpuPreferenceEntries = [{ exePath: "C:\\G\\cs2.exe", name: "cs2", state: "changed" }]
        verify(part("gpuPreferenceList").visible)
        compare(part("gpuPrefLabel").text, "C:\\G\\cs2.exe (changed outside Pacefire)")
        click(part("gpuPrefUndo-cs2"))
        compare(backend.callCount("undoGameHighPerformanceGpu"), 2)
    }

    function test_profileRows() {
        backend.gameProfiles = [{ name: "CS2", exePath: "", profile: "fps" }]
        verify(!part("profilesEmpty").visible)
        compare(part("profilesCount").text, "1")
        click(part("profileChip-CS2-streaming"))
        compare(backend.lastArguments("setGameProfile"), ["CS2", "streaming"])
        verify(part("profileChip-CS2-streaming").active)
        click(part("profileChip-CS2-streaming"))
        compare(backend.callCount("setGameProfile"), 2)
        click(part("profileArm-CS2"))
        compare(backend.lastArguments("optimizeGame"), ["CS2"])
        click(part("profileRemove-CS2"))
        compare(backend.lastArguments("removeGameProfile"), ["CS2"])
        verify(part("profilesEmpty").visible)
        backend.appLanguage = "pl"
        backend.gameProfiles = [{ name: "CS2", profile: "smooth" }]
        compare(findChild(part("profileChip-CS2-smooth"), "profileChipLabel").text, "PŁYNNY")
        verify(part("profileChip-CS2-smooth").active)
        compare(findChild(part("profileCard-CS2"), "currentProfileLbl").text, "SMOOTH")
        backend.appLanguage = "en"
    }

    function test_foundGames() {
        verify(!part("foundGamesHeader").visible)
        backend.gpuPreferenceStates = { "C:\\G\\a.exe": "other" }
        backend.gameProfiles = [{ name: "Has", profile: "fps" }]
        backend.scannedGames = [
            { name: "Has", platform: "Steam", coverColor: "#1b2838", exePath: "" },
            { name: "<b>New</b>", platform: "", coverColor: "", exePath: "C:\\G\\a.exe" }
        ]
        verify(part("foundGamesHeader").visible)
        compare(part("foundGamesCount").text, "2")
        verify(!part("gpuPrefGame-Has").visible)
        verify(part("gpuPrefGame-<b>New</b>").visible)
        compare(findChild(part("gameCard-<b>New</b>"), "gameTitle").textFormat, Text.PlainText)
        verify(!findChild(part("gameCard-<b>New</b>"), "platformLbl").parent.visible)

        click(part("gameCard-Has"))
        compare(backend.callCount("setGameProfile"), 0)
        click(part("gameCard-<b>New</b>"))
        compare(backend.lastArguments("setGameProfile"), ["<b>New</b>", "fps"])
        verify(part("profileCard-<b>New</b>").visible)

        // The boost button shows under the pointer.
        const tile = part("gameCard-Has")
        reveal(tile)
        mouseMove(tile, tile.width / 2, 40)
        tryCompare(part("optimizeFoundGame-Has"), "visible", true)
        settle(part("optimizeFoundGame-Has"))
        tryVerify(function () { return part("optimizeFoundGame-Has").width > 0 })
        mouseClick(part("optimizeFoundGame-Has"))
        compare(backend.lastArguments("optimizeGame"), ["Has"])

        click(part("gpuPrefGame-<b>New</b>"))
        verify(page.gpuDialog.visible)
        compare(page.gpuDialog.gameName, "<b>New</b>")
        compare(page.gpuDialog.exePath, "C:\\G\\a.exe")
    }

    function test_modesAndDetectedGame() {
        verify(!part("detectedGameCard").visible)
        for (const mode of ["fps", "competitive", "streaming", "smooth"])
            verify(!part("mode-" + mode).active)
        click(part("mode-streaming"))
        compare(backend.lastArguments("setBoostMode"), ["streaming"])
        verify(part("mode-streaming").active)
        backend.detectedGame = "CS2"
        backend.gameModeStatus = "armed"
        verify(part("detectedGameCard").visible)
        click(part("applyProfileBtn"))
        compare(backend.lastArguments("optimizeGame"), ["CS2"])
        backend.gameModeStatus = "boosting"
        verify(part("detectedActive").visible)
        verify(!part("applyProfileBtn").visible)
    }

    // A mode card shows its title and description whole, at a roomy window and at the narrowest
    // the minimum size allows, in both languages: the descriptions were cut after a line and a
    // half at every size ("Helpers lower, in efficiency m…").
    function test_modeTextsWhole() {
        const width = window.width
        // The page's right edge keeps its distance from the window's (the sidebar, left of it,
        // widens with the longer language).
        const scroll = part("boosterScroll")
        const rightOf = function () { return scroll.mapToItem(null, scroll.width, 0).x }
        const gap = window.width - rightOf()
        for (const language of ["en", "pl"]) {
            backend.appLanguage = language
            for (const w of [1600, 1100, window.minimumWidth]) {
                window.width = w
                tryVerify(function () { return rightOf() === w - gap }, testCase.patience, "the page at " + w)
                for (const mode of ["fps", "competitive", "streaming", "smooth"]) {
                    const card = part("mode-" + mode)
                    reveal(card)
                    for (const key of ["modeTitle", "modeDescription"]) {
                        const text = findChild(card, key)
                        const where = language + " at " + w + ": " + mode + " " + key
                        verify(!text.truncated, where + " is cut: " + text.text)
                        const box = text.mapToItem(card, 0, 0)
                        verify(box.y + text.height <= card.height - 8, where + " is drawn past its card")
                        verify(text.contentHeight <= text.height + 0.5, where + " overflows its box")
                    }
                    compare(card.height, part("mode-fps").height, "the cards keep one height")
                }
            }
        }
        window.width = width
        tryVerify(function () { return rightOf() === width - gap }, testCase.patience)
        backend.appLanguage = "en"
    }

    function test_ramAndKillList() {
        backend.ramUsage = 0.81
        compare(part("ramPill").text, "81%")
        compare(part("ramPill").color, window.danger)
        click(part("ramBoostBtn"))
        compare(backend.callCount("boostRAM"), 1)
        backend.boostingRam = true
        click(part("ramBoostBtn"))
        compare(backend.callCount("boostRAM"), 1)
        compare(part("ramStatus").text, "Trimming working sets...")
        backend.boostingRam = false
        backend.ramBoostStatus = "done"
        backend.ramBoostFreedMb = 600.4
        backend.ramBoostAvailableGainMb = -37.6
        compare(part("ramStatus").text, "Moved 600 MB out of working sets • available memory \u221238 MB (Windows reloads pages on demand)")

        backend.killList = ["chrome"]
        compare(part("killCount").text, "1")
        click(part("killChip-chrome"))
        compare(backend.lastArguments("removeKillListItem"), ["chrome"])
        compare(part("killCount").text, "0")

        backend.runningProcessesForKill = [
            { name: "dropbox", inList: true, running: true, ramMb: 120.6, efficiency: true },
            { name: "chrome", inList: false, running: false, ramMb: 0, efficiency: false }
        ]
        click(part("killEdit"))
        verify(page.showKillEditor)
        compare(backend.callCount("refreshRunningProcessesForKill"), 1)
        click(part("killRow-dropbox"))
        compare(backend.lastArguments("removeKillListItem"), ["dropbox"])
        click(part("killRow-chrome"))
        compare(backend.lastArguments("addKillListItem"), ["chrome"])
        const search = part("killSearchInput")
        search.text = "  DROP "
        verify(findChild(page, "killRow-chrome") === null)
        verify(part("killRow-dropbox").visible)
        search.text = "zzz"
        verify(!part("killEmpty").visible)
        search.text = ""
        click(part("killEdit"))
        verify(!page.showKillEditor)
    }

    function test_fpsAndOverlay() {
        compare(part("fpsPill").text, "\u2014")
        compare(part("fpsOverlayState").text, "\u2022 " + window.tr("overlay.state.off"))
        verify(!part("fpsOverlay-toggle").active)
        click(part("fpsMeasureBtn"))
        compare(backend.callCount("startFpsMeasurement"), 1)
        backend.fpsMeasuring = true
        backend.fpsSampleFrames = 1234
        backend.realFps = 143.6
        backend.fpsSampleAvg = 59.6
        backend.fpsSampleMin = 58.4
        backend.fpsSampleMax = 61.5
        backend.displayRefreshHz = 143.9
        compare(part("fpsPill").text, "144 FPS")
        compare(part("fpsSummary").text, "1234 frames • live min 58 / max 62 FPS")
        compare(findChild(part("fpsFigure-fpsreal.refresh"), "fpsFigureValue").text, "144 Hz")
        compare(findChild(part("fpsFigure-fpsreal.low01"), "fpsFigureValue").text, "\u2014")
        compare(part("fpsDesc").text, window.tr("fpsreal.running"))
        tryCompare(window, "fpsOverlayVisible", true)
        click(part("fpsOverlay-toggle"))
        verify(!window.fpsOverlayVisible)
        click(part("fpsOverlay-lock"))
        compare(overlayHelper.locked, true)
        click(part("fpsOverlayOpacity-60"))
        compare(overlayHelper.opacity, 0.6)
        verify(part("fpsOverlayOpacity-60").selected)
        click(part("fpsMeasureBtn"))
        compare(backend.callCount("stopFpsMeasurement"), 1)
        backend.fpsMeasuring = false
        backend.fpsUnsupported = true
        compare(part("fpsDesc").text, window.tr("fpsreal.unsupported"))
        compare(part("fpsDesc").color, window.warning)
        overlayHelper.locked = false
        overlayHelper.opacity = 1
    }

    function test_benchmark() {
        verify(!part("benchResultCard").visible)
        click(part("benchBtn"))
        compare(backend.callCount("runBenchmark"), 1)
        backend.benchmarkRunning = true
        backend.benchmarkStep = "Running: <b>D3D</b>"
        compare(part("benchDesc").text, "WinSAT: Running: <b>D3D</b>")
        verify(part("benchStrip").visible)
        click(part("benchBtn"))
        compare(backend.callCount("runBenchmark"), 1)
        backend.benchmarkResults = { done: true, ok: true, systemScore: 5.94, cpuScore: 9 }
        backend.benchmarkRunning = false
        verify(part("benchResultCard").visible)
        compare(findChild(part("benchScore-cpuScore"), "scoreLabel").text, "CPU 9.0")
        compare(findChild(part("benchScore-systemScore"), "scoreLabel").text, "Overall 5.9")
        click(part("benchReport"))
        compare(backend.callCount("openBenchmarkReport"), 1)
        backend.benchmarkResults = { done: true }
        compare(part("benchHeader").text, window.tr("bench.failed"))
        verify(!part("benchReport").visible)
        verify(!part("benchOutsideScale").visible)
        // The card says the cause the notice of the report gave.
        backend.benchmarkResults = { done: true, ok: false, failure: "reportTooLarge" }
        compare(part("benchHeader").text, "The benchmark report is far larger than it can be, so Pacefire did not read it and shows no results.")
        backend.benchmarkResults = { done: true, ok: false, failure: "scoresOutsideScale", outsideScale: ["cpuScore"] }
        compare(part("benchHeader").text, window.tr("bench.failedOutsideScale"))
        compare(part("benchOutsideScale").text, "Outside the WinSAT scale 1.0–9.9, so unreadable and not shown: CPU")
        backend.benchmarkResults = { done: true, ok: true, cpuScore: 7.5, outsideScale: ["memoryScore"] }
        compare(part("benchHeader").text, window.tr("bench.done"))
        verify(part("benchOutsideScale").visible)
        compare(findChild(part("benchScore-cpuScore"), "scoreLabel").text, "CPU 7.5")
    }

    // The confirmations follow a change of language while they are shown; outside names stay.
    function test_dialogsInPolish() {
        backend.hardwareGpus = ["A", "B"]
        backend.gpuPreferenceStates = { "C:\\G\\x.exe": "other" }
        backend.gameProfiles = [{ name: "X", exePath: "C:\\G\\x.exe", profile: "fps" }]
        click(part("gpuPrefProfile-X"))
        const gpu = page.gpuDialog
        verify(gpu.visible)
        const okWidth = gpu.okButton.width
        backend.appLanguage = "pl"
        compare(findChild(gpu, "gpuConfirmTitle").text, "Używać GPU o wysokiej wydajności w X?")
        compare(gpu.bullets[2], "Wykryte GPU: A, B. Który z nich jest „wysokiej wydajności”, decyduje Windows.")
        tryVerify(function () { return gpu.okButton.width !== okWidth })
        click(gpu.cancelButton)
        compare(backend.callCount("setGameHighPerformanceGpu"), 0)

        click(part("planButton"))
        const plan = page.planDialog
        verify(plan.visible)
        compare(part("planButtonText").text, "Włącz plan Pacefire")
        mouseClick(plan, 5, 5)
        verify(!plan.visible)
        compare(backend.callCount("createPacefirePowerPlan"), 0)
        compare(part("activeModeBadge").text, "WYŁ")
        compare(findChild(part("exportProfilesBtn"), "exportLabel").text, "Eksportuj profile")
        backend.appLanguage = "en"
    }
}
