import QtQuick
import QtQuick.Layouts
import "booster.js" as Rules
import "../palette.js" as Palette
import "../components"
import "../components/values.js" as Values

// Page 2: the game booster. The hero card with the booster's switch, the background shield and
// power plan, the session and its insights, the GPU preferences the program set, RAM boost and
// the kill list, frame-rate measurement with the overlay's controls and the benchmark, the
// detected game with the boost modes, the game profiles and the games the scan found. Every
// card shows the service's state and calls one service member; setting a game's GPU preference
// and activating the power plan are confirmed first.
Item {
    id: gbRoot
    objectName: "gbRoot"

    property bool showKillEditor: false
    readonly property bool animate: window.ambientAnimations && gbRoot.visible
    readonly property bool onScreen: gbRoot.visible && window.renderActive
    property bool scannedOnce: false
    property bool insightHistoryOpen: false
    // The machine's clock, which session start times come from, not the engine's.
    property real nowMs: backend.currentTimeMs()
    property real pulseValue: 0
    // The entrance, 0 to 1, that the page's parts fade and slide in by (as Values.opacity shows it;
    // the animation drives pageEntry).
    property real pageEntry: window.uiAnimationsEnabled ? 0 : 1
    readonly property real pageEntryProgress: Values.opacity(pageEntry)

    // The confirmations, for whoever drives the page.
    readonly property Item gpuDialog: gpuConfirm
    readonly property Item planDialog: planConfirm

    // The games' graphics preferences, read once per change for every tile that asks.
    readonly property var gpuStates: backend.gpuPreferenceStates

    function gpuState(exePath) {
        return Rules.gpuState(gpuStates, exePath)
    }

    function gpuTip(state) {
        return window.tr(Rules.gpuTipKey(state))
    }

    function gpuTint(state) {
        return window[Rules.gpuTintName(state)]
    }

    function gpuClicked(name, exePath) {
        const action = Rules.gpuAction(gpuState(exePath))
        if (action === "undo") {
            backend.undoGameHighPerformanceGpu(exePath)
        } else if (action === "confirm") {
            gpuConfirm.gameName = name
            gpuConfirm.exePath = exePath
            gpuConfirm.visible = true
        }
    }

    function insightValue(value, unit) {
        return Rules.insightValue(window.tr, value, unit)
    }

    function insightPair(entry, key, unit) {
        return Rules.insightPair(window.tr, entry, key, unit)
    }

    function insightShare(value) {
        return Rules.insightShare(window.tr, value)
    }

    function insightDuration(seconds) {
        return Rules.insightDuration(window.tr, seconds)
    }

    function insightHeading(entry) {
        return Rules.insightHeading(window.tr, entry)
    }

    function insightHint(entry, code) {
        return Rules.insightHint(window.tr, entry, code)
    }

    function insightBackground(entry) {
        return Rules.insightBackground(window.tr, entry)
    }

    function sessionSeconds() {
        return Rules.sessionSeconds(backend.gameSessionReport, gbRoot.nowMs)
    }

    function modeLabel(mode) {
        return window.tr(Rules.modeLabelKey(mode))
    }

    function fpsText(value) {
        return Rules.fpsText(value)
    }

    function alpha(c, a) {
        return Palette.withAlpha(c, a)
    }

    Component.onCompleted: {
        if (gbRoot.visible)
            initialGameScan.start()
    }

    onVisibleChanged: {
        if (!visible)
            return
        if (!scannedOnce)
            initialGameScan.start()
        else
            backend.refreshGpuPreferences()
    }

    onShowKillEditorChanged: {
        if (showKillEditor)
            backend.refreshRunningProcessesForKill()
    }

    Timer {
        id: initialGameScan
        objectName: "initialGameScan"
        interval: 250
        onTriggered: {
            gbRoot.scannedOnce = true
            backend.ensureGamesScanned()
            backend.refreshGpuPreferences()
        }
    }

    Timer {
        objectName: "sessionClock"
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: gbRoot.onScreen && backend.gameSessionReport.active === true
        onTriggered: gbRoot.nowMs = backend.currentTimeMs()
    }

    Timer {
        interval: 5000
        repeat: true
        running: gbRoot.showKillEditor && gbRoot.onScreen
        onTriggered: backend.refreshRunningProcessesForKill()
    }

    AmbientLoop {
        running: gbRoot.animate
        onValueChanged: gbRoot.pulseValue = value
    }

    NumberAnimation {
        id: gbPageEntryAnim
        target: gbRoot
        property: "pageEntry"
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.OutCubic
        running: window.uiAnimationsEnabled && gbRoot.pageEntry < 1
    }

    Connections {
        target: window
        function onUiAnimationsEnabledChanged() {
            if (!window.uiAnimationsEnabled)
                gbRoot.pageEntry = 1
        }
    }

    PageScroll {
        id: scrollRoot
        objectName: "boosterScroll"

        BoosterHero { Layout.fillWidth: true }
        BoosterShieldCard { Layout.fillWidth: true }
        BoosterSessionCard { Layout.fillWidth: true }
        BoosterInsightsCard { Layout.fillWidth: true }
        BoosterGpuList { Layout.fillWidth: true }
        BoosterRamKillCard { Layout.fillWidth: true }
        BoosterFpsCard { Layout.fillWidth: true }
        BoosterBenchResult { Layout.fillWidth: true }
        BoosterModes { Layout.fillWidth: true }
        BoosterProfiles { Layout.fillWidth: true }
        BoosterGamesGrid { Layout.fillWidth: true }
        Item { Layout.preferredHeight: 40 }
    }

    GpuConfirmDialog {
        id: gpuConfirm
        objectName: "gpuConfirm"
    }

    PlanConfirmDialog {
        id: planConfirm
    }
}
