import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import "textLookup.js" as TextLookup
import "palette.js" as Palette
import "navigation.js" as Navigation
import "mirror.js" as Mirror
import "toasts.js" as Toasts
import "feedbackPrompt.js" as FeedbackPrompt
import "shortcuts.js" as Shortcuts
import "pageHelpers.js" as PageHelpers
import "refreshTrial.js" as RefreshTrialText
import "components"
import "components/values.js" as Values

// The one application window. Pages, dialogs and components live in its context and reach the
// shell through its id, `window`: the palette and fonts, the motion switches, the copies of the
// service's state, the shared list models and the functions below. The services are reached
// only through the root-context properties; the shell reacts to their signals and polls nothing.
ApplicationWindow {
    id: window

    width: 1100
    height: 680
    minimumWidth: 980
    minimumHeight: 620
    flags: Qt.Window | Qt.FramelessWindowHint
    title: qsTr("Pacefire")
    visible: true
    color: "transparent"

    // ---- Theme -------------------------------------------------------------------------------

    property string theme: backend.appTheme
    readonly property bool isDark: Palette.isDarkTheme(theme)
    // True only inside applyTheme: colour behaviours stay off so that a switch repaints at once.
    property bool themeSwitching: false

    readonly property color bgBase: Palette.colour("bgBase", isDark)
    readonly property color bgSidebar: Palette.colour("bgSidebar", isDark)
    readonly property color bgCard: Palette.colour("bgCard", isDark)
    readonly property color bgCardAlt: Palette.colour("bgCardAlt", isDark)
    readonly property color bgCardHover: Palette.colour("bgCardHover", isDark)
    readonly property color bgElevated: Palette.colour("bgElevated", isDark)
    readonly property color borderSubtle: Palette.colour("borderSubtle", isDark)
    readonly property color borderLight: Palette.colour("borderLight", isDark)
    readonly property color borderActive: Palette.colour("borderActive", isDark)
    readonly property color neonGreen: Palette.colour("neonGreen", isDark)
    readonly property color neonGreenDim: Palette.colour("neonGreenDim", isDark)
    readonly property color neonCyan: Palette.colour("neonCyan", isDark)
    readonly property color neonCyanDim: Palette.colour("neonCyanDim", isDark)
    readonly property color danger: Palette.colour("danger", isDark)
    readonly property color warning: Palette.colour("warning", isDark)
    readonly property color neonGreenText: Palette.colour("neonGreenText", isDark)
    readonly property color neonCyanText: Palette.colour("neonCyanText", isDark)
    readonly property color dangerText: Palette.colour("dangerText", isDark)
    readonly property color warningText: Palette.colour("warningText", isDark)
    readonly property color dangerInk: Palette.colour("dangerInk", isDark)
    readonly property color focusRing: Palette.colour("focusRing", isDark)
    readonly property color textPrimary: Palette.colour("textPrimary", isDark)
    readonly property color textSecondary: Palette.colour("textSecondary", isDark)
    readonly property color textMuted: Palette.colour("textMuted", isDark)
    readonly property color textFaint: Palette.colour("textFaint", isDark)
    readonly property color progressTrack: Palette.colour("progressTrack", isDark)
    readonly property color iconDefault: Palette.colour("iconDefault", isDark)
    readonly property color accentInk: Palette.colour("accentInk", isDark)
    readonly property color warningInk: Palette.colour("warningInk", isDark)
    readonly property color shade: Palette.colour("shade", isDark)
    readonly property color glare: Palette.colour("glare", isDark)
    readonly property color confettiGold: Palette.colour("confettiGold", isDark)
    readonly property color confettiOrange: Palette.colour("confettiOrange", isDark)
    readonly property color confettiViolet: Palette.colour("confettiViolet", isDark)

    readonly property string fontDisplay: "Segoe UI"
    readonly property string fontData: "Consolas"

    // ---- Motion switches ---------------------------------------------------------------------

    // One-off transitions; follows the setting uiAnimations.
    property bool uiAnimationsEnabled: true
    // Timers, spinners, progress animations and redraws run only while the window can be seen.
    readonly property bool renderActive: visible && visibility !== Window.Minimized
    // Looping decorations also need the focus and the animation setting.
    readonly property bool ambientAnimations: uiAnimationsEnabled && renderActive && active
    // The clock the looping decorations step on (AmbientLoop): about 25 steps a second, all in
    // the same frames, while ambientAnimations is true.
    property real ambientMs: 0

    // A mandatory update blocks the window; kept equal to the service's updateRequired.
    property bool updateBlocked: backend.updateRequired

    onRenderActiveChanged: {
        _syncUiActive()
        _armToastTimer()
        if (renderActive)
            continueViewWarmup()
    }

    // The shade of the theme a text or glyph in colour `c` is drawn in (see palette.js).
    function textTone(c) {
        return Palette.textTone(c, isDark)
    }

    function applyTheme(code) {
        themeSwitching = true
        try {
            backend.setAppTheme(code)
        } finally {
            themeSwitching = false
        }
    }

    function _offers(service, method) {
        return !!service && typeof service[method] === "function"
    }

    function _syncUiActive() {
        if (_offers(backend, "setUiActive"))
            backend.setUiActive(renderActive)
    }

    // The window never closes itself: it hides to the tray, or asks the application to quit,
    // which the service refuses while a system change runs. Where the desktop shows no tray icon
    // a hidden window could not be brought back: it is minimised instead.
    onClosing: function (close) {
        close.accepted = false
        if (!backend.minimizeToTray)
            backend.requestQuit()
        else if (backend.trayAvailable === false)
            window.showMinimized()
        else
            window.visible = false
    }

    // ---- UI text lookup ------------------------------------------------------------------------

    // The interface language, "pl" or "en", mirrored from the service.
    property string lang: backend.appLanguage
    readonly property Translations translationsData: Translations {}
    property var _trCache: ({})

    function tr(key) {
        return TextLookup.lookup(translationsData.data, _trCache, lang, key)
    }

    // ---- Navigation and start-up -----------------------------------------------------------------

    property int selectedPage: 0
    property int preloadThrough: 0
    property bool initialPageReady: false
    property bool splashMinDone: false
    property bool autoPinPending: true
    property int windowsToolsTab: 0

    // The sidebar's entries: titleKey, iconKey, page.
    readonly property ListModel navModel: ListModel {
        Component.onCompleted: {
            for (const entry of Navigation.navEntries)
                append(entry)
        }
    }

    onSelectedPageChanged: backend.trackScreenView(selectedPage)

    function loaderForPage(index) {
        switch (index) {
        case 0: return dashboardLoader
        case 1: return optimizationLoader
        case 2: return gameBoosterLoader
        case 3: return cleaningLoader
        case 4: return advancedLoader
        case 5: return recoveryLoader
        case 7: return settingsLoader
        case 8: return repairLoader
        case 9: return windowsToolsLoader
        case 10: return playerToolsLoader
        case 11: return autoClickerLoader
        }
        return null
    }

    function continueViewWarmup() {
        if (initialPageReady && preloadThrough < Navigation.lastWarmupPage)
            viewWarmupTimer.restart()
    }

    function _warmupStep() {
        // Hidden or minimised, the warm-up rests; showing the window resumes it.
        if (!renderActive)
            return
        const slot = loaderForPage(preloadThrough)
        let status = "none"
        if (slot)
            status = slot.status === Loader.Ready || slot.status === Loader.Error ? "settled" : "loading"
        const step = Navigation.warmupStep(preloadThrough, status)
        if (step === "wait") {
            viewWarmupTimer.restart()
        } else if (step === "advance") {
            preloadThrough = preloadThrough + 1
            viewWarmupTimer.restart()
        }
    }

    function maybeHideSplash() {
        if (splashMinDone && initialPageReady && shellLayer.status === Loader.Ready)
            splashScreen.opacity = 0
    }

    function getPageTitle() {
        return tr(Navigation.titleKey(selectedPage))
    }

    function getPageSubtitle() {
        return tr(Navigation.subtitleKey(selectedPage))
    }

    // The start-up code places the window: only it knows the area each screen lets windows use.
    Component.onCompleted: {
        // Start-up must reach the splash hand-off whatever the services offer, so the calls below
        // are made only where the service has them.
        if (_offers(backend, "takeReturnPage"))
            selectedPage = Navigation.pageFromReturn(selectedPage, backend.takeReturnPage())
        if (windowsTools.afterInstall === true)
            selectedPage = Navigation.Page.WindowsTools
        if (_offers(backend, "trackScreenView"))
            backend.trackScreenView(selectedPage)
        uiAnimationsEnabled = Mirror.settingOn(backend.settingsMap, "uiAnimations")
        _syncOptimizationLog(_optimizationLog)
        if (_offers(backend, "checkForUpdates"))
            backend.checkForUpdates()
        splashTimer.start()
        _syncUiActive()
    }

    // After the first frame, not in it: the handler runs in the frame's own signal.
    Connections {
        target: window
        enabled: !shellLayer.active
        function onFrameSwapped() { Qt.callLater(window.buildShellLayer) }
    }

    Timer {
        id: ambientClock
        interval: 40
        repeat: true
        running: window.ambientAnimations
        onTriggered: window.ambientMs = Date.now()
    }

    Timer {
        id: viewWarmupTimer
        interval: 90
        onTriggered: window._warmupStep()
    }

    Timer {
        id: restorePointsStartupRefresh
        interval: 2500
        running: window.initialPageReady && window.renderActive && !window.restorePointsLoaded
        onTriggered: backend.refreshRestorePoints()
    }

    Timer {
        id: autoPinTimer
        interval: 3000
        repeat: true
        running: window.autoPinPending && window.visible && window.active
                 && window.visibility !== Window.Minimized && !splashScreen.visible && !window.updateBlocked
        onTriggered: {
            // A service without the offer has nothing more to do.
            if (!window._offers(windowsTools, "autoPinIfElevated") || windowsTools.autoPinIfElevated() === true)
                window.autoPinPending = false
        }
    }

    // ---- Backend state mirror --------------------------------------------------------------------

    // A service's list is copied into a `list<var>`: a `var` would hold a reference that reads the
    // service's property again at every index a page takes of it (Qt 6.4). A map arrives as a
    // script object, a copy already.
    property real systemHealth: backend.systemHealth
    property bool gpuTempAvailable: backend.gpuTempAvailable
    property string scheduleInterval: backend.scheduleInterval
    property string scheduleNextRun: backend.scheduleNextRun
    property string scheduleLastRun: backend.scheduleLastRun
    property bool scheduleEnabled: backend.scheduleEnabled
    property bool isOptimizing: backend.isOptimizing
    property bool optimizationDone: backend.optimizationDone
    property var taskStatus: backend.taskStatus
    property bool advancedOptimizing: backend.advancedOptimizing
    property var advancedTaskStatus: backend.advancedTaskStatus
    property var lastPerformanceReport: backend.lastPerformanceReport
    property bool restoreWorking: backend.restoreWorking
    property bool restoreDone: backend.restoreDone
    property list<var> restorePoints: backend.restorePoints
    property bool cleanWorking: backend.cleanWorking
    property real cleanedMb: backend.cleanedMb
    property string boostMode: backend.boostMode
    property list<var> gameProfiles: backend.gameProfiles
    property list<var> scannedGames: backend.scannedGames
    property bool gameModeActive: backend.gameModeActive
    property string detectedGame: backend.detectedGame
    property bool fpsMeasuring: backend.fpsMeasuring
    property real realFps: backend.realFps
    property real fpsSampleMin: backend.fpsSampleMin
    property real fpsSampleAvg: backend.fpsSampleAvg
    property real fpsSampleMax: backend.fpsSampleMax
    property int fpsSampleFrames: backend.fpsSampleFrames
    property bool fpsUnsupported: backend.fpsUnsupported
    property bool benchmarkRunning: backend.benchmarkRunning
    property var benchmarkResults: backend.benchmarkResults
    property list<var> runningProcessesForKill: backend.runningProcessesForKill
    property list<var> diskHealthData: backend.diskHealthData
    property string diskHealthError: backend.diskHealthError
    property list<var> diskDriveLetters: backend.diskDriveLetters
    property bool scanningDisks: backend.scanningDisks
    property list<var> systemInfoDetailed: backend.systemInfoDetailed
    property string systemInfoError: backend.systemInfoError
    property list<var> netDiagResults: backend.netDiagResults
    property bool netDiagRunning: backend.netDiagRunning

    property bool restorePointsLoaded: false
    property bool _notificationsEnabled: Mirror.settingOn(backend.settingsMap, "notifications")

    readonly property bool latencyAvailable: backend.latencyAvailable === true
    readonly property string footprintText: Mirror.footprintText(backend.selfCpuPercent, backend.selfMemoryMb)
    readonly property list<var> _playbookTweaks: backend.playbookTweaks
    readonly property var _playbookIdSet: Mirror.idSet(_playbookTweaks)
    readonly property int playbookDoneCount: Mirror.playbookDoneCount(taskStatus, _playbookIdSet, backend.playbookCount)
    readonly property int advancedDoneCount: Mirror.doneCount(advancedTaskStatus, null)

    // The optimization log as the dashboard and the optimization page list it, and the copy of
    // the service's log it is brought in line with.
    readonly property ListModel optLogModel: ListModel {}
    property list<var> _optimizationLog: backend.optimizationLog

    function _logRow(entry) {
        return Mirror.logRow(entry)
    }

    function _syncOptimizationLog(log) {
        Mirror.syncLog(optLogModel, log)
    }

    Connections {
        target: backend
        function onSystemHealthChanged() { window.systemHealth = backend.systemHealth }
        function onScheduleIntervalChanged() { window.scheduleInterval = backend.scheduleInterval }
        function onScheduleNextRunChanged() { window.scheduleNextRun = backend.scheduleNextRun }
        function onScheduleLastRunChanged() { window.scheduleLastRun = backend.scheduleLastRun }
        function onScheduleEnabledChanged() { window.scheduleEnabled = backend.scheduleEnabled }
        function onAppLanguageChanged() { window.lang = backend.appLanguage }
        function onAppThemeChanged() { window.theme = backend.appTheme }
        function onIsOptimizingChanged() { window.isOptimizing = backend.isOptimizing }
        function onOptimizationDoneChanged() { window.optimizationDone = backend.optimizationDone }
        function onTaskStatusChanged() { window.taskStatus = backend.taskStatus }
        function onAdvancedOptimizingChanged() { window.advancedOptimizing = backend.advancedOptimizing }
        function onAdvancedTaskStatusChanged() { window.advancedTaskStatus = backend.advancedTaskStatus }
        function onPerformanceReportChanged() { window.lastPerformanceReport = backend.lastPerformanceReport }
        function onRestoreWorkingChanged() { window.restoreWorking = backend.restoreWorking }
        function onRestoreDoneChanged() { window.restoreDone = backend.restoreDone }
        function onRestorePointsChanged() {
            window.restorePoints = backend.restorePoints
            window.restorePointsLoaded = true
        }
        function onCleanWorkingChanged() { window.cleanWorking = backend.cleanWorking }
        function onCleanedMbChanged() { window.cleanedMb = backend.cleanedMb }
        function onBoostModeChanged() { window.boostMode = backend.boostMode }
        function onGameProfilesChanged() { window.gameProfiles = backend.gameProfiles }
        function onScannedGamesChanged() { window.scannedGames = backend.scannedGames }
        function onGameModeActiveChanged() { window.gameModeActive = backend.gameModeActive }
        function onDetectedGameChanged() { window.detectedGame = backend.detectedGame }
        function onFpsMeasuringChanged() { window.fpsMeasuring = backend.fpsMeasuring }
        function onRealFpsChanged() { window.realFps = backend.realFps }
        function onFpsSampleChanged() {
            window.fpsSampleMin = backend.fpsSampleMin
            window.fpsSampleAvg = backend.fpsSampleAvg
            window.fpsSampleMax = backend.fpsSampleMax
            window.fpsSampleFrames = backend.fpsSampleFrames
        }
        function onFpsUnsupportedChanged() { window.fpsUnsupported = backend.fpsUnsupported }
        function onBenchmarkRunningChanged() { window.benchmarkRunning = backend.benchmarkRunning }
        function onBenchmarkResultsChanged() { window.benchmarkResults = backend.benchmarkResults }
        function onRunningProcessesForKillChanged() { window.runningProcessesForKill = backend.runningProcessesForKill }
        function onDiskHealthDataChanged() {
            window.diskHealthData = backend.diskHealthData
            window.diskHealthError = backend.diskHealthError
        }
        function onDiskDriveLettersChanged() { window.diskDriveLetters = backend.diskDriveLetters }
        function onScanningDisksChanged() { window.scanningDisks = backend.scanningDisks }
        function onSystemInfoDetailedChanged() {
            window.systemInfoDetailed = backend.systemInfoDetailed
            window.systemInfoError = backend.systemInfoError
        }
        function onNetDiagResultsChanged() { window.netDiagResults = backend.netDiagResults }
        function onNetDiagRunningChanged() { window.netDiagRunning = backend.netDiagRunning }
        function onOptimizationLogChanged() {
            window._optimizationLog = backend.optimizationLog
            window._syncOptimizationLog(window._optimizationLog)
        }
        function onSettingsChanged() {
            window.uiAnimationsEnabled = Mirror.settingOn(backend.settingsMap, "uiAnimations")
            window._notificationsEnabled = Mirror.settingOn(backend.settingsMap, "notifications")
        }
        function onConfirmCleanDownloadsRequested(items, checked) { window.shellPart("confirmCleanPart").open() }
        function onConfirmUndoRequested() { window.shellPart("confirmUndoPart").open() }
        // Every operation that needs administrator rights gets the same answer; the page is
        // remembered before the user decides, so a restart reopens it.
        function onAdminRequired(operation) {
            backend.saveReturnPage(window.selectedPage)
            window.showToast(window.tr("lbl.adminRequired"), "error", false, undefined,
                             function () { return window.tr("lbl.adminRequired") })
            window.shellPart("adminElevatePart").visible = true
        }
    }

    // ---- Toasts ------------------------------------------------------------------------------------

    property string toastMessage: ""
    property string toastType: "success"
    property bool toastVisible: false
    property bool toastHasAction: false
    property var toastQueue: []
    // The question in view that covers the toast (ModalDialog's overToasts), the last shown; the
    // toast then lies in its bed, under its veil.
    readonly property Item toastCover: {
        for (let i = _dialogsInView.length - 1; i >= 0; --i) {
            const dialog = _dialogsInView[i]
            if (dialog && dialog.visible && dialog.overToasts === true && dialog.toastBed)
                return dialog
        }
        return null
    }
    // How the toast on screen says its text in the language of the moment; null for a text the
    // caller composed.
    property var _toastTextNow: null

    // textNow, optional: a function that gives the text in the window's language as it is when
    // called, for a text the window itself makes (a notification code, a catalogue key). The
    // toast then says it in the language of the moment it shows, and again when the language
    // changes while it shows, rather than in the one it arrived in.
    function showToast(msg, type, hasAction, important, textNow) {
        const gate = Toasts.admit(msg, type, important, _notificationsEnabled)
        if (!gate.show)
            return
        if (toastVisible) {
            toastQueue = toastQueue.concat([{ msg: msg, type: gate.type, hasAction: !!hasAction, textNow: textNow }])
            if (Toasts.inProgress(toastMessage))
                _closeToast()
            return
        }
        _showToastNow(msg, gate.type, !!hasAction, textNow)
    }

    function _showToastNow(msg, type, hasAction, textNow) {
        _toastTextNow = typeof textNow === "function" ? textNow : null
        toastMessage = Toasts.messageText(_toastTextNow ? _toastTextNow() : msg)
        toastType = type ? type : "success"
        toastHasAction = hasAction
        toastVisible = true
        toastTimer.interval = Toasts.duration(toastType, toastMessage)
        _armToastTimer()
    }

    onLangChanged: {
        if (_toastTextNow)
            toastMessage = Toasts.messageText(_toastTextNow())
    }

    function _processToastQueue() {
        // Work under way that something already follows is over.
        let first = 0
        while (first < toastQueue.length - 1 && Toasts.inProgress(toastQueue[first].msg))
            ++first
        if (first >= toastQueue.length)
            return
        const next = toastQueue[first]
        toastQueue = toastQueue.slice(first + 1)
        _showToastNow(next.msg, next.type, next.hasAction, next.textNow)
    }

    // A toast counts down while it is on screen, the pointer is elsewhere and the window can be
    // seen; each new count starts from the toast's full time.
    function _armToastTimer() {
        if (!toastVisible)
            return
        if (toastContainer.hovered || !renderActive)
            toastTimer.stop()
        else
            toastTimer.restart()
    }

    function _toastTimedOut() {
        toastVisible = false
        toastHasAction = false
        _processToastQueue()
    }

    function _closeToast() {
        toastVisible = false
        toastTimer.stop()
        _processToastQueue()
    }

    Timer {
        id: toastTimer
        objectName: "toastTimer"
        interval: 5000
        onTriggered: window._toastTimedOut()
    }

    Connections {
        target: backend
        function onNotificationReady(message, type) {
            const shown = Toasts.notification(message, type, window.lang, window.tr)
            window.showToast(shown.text, shown.type, shown.hasAction, undefined,
                             function () { return Toasts.notification(message, type, window.lang, window.tr).text })
        }
    }

    // ---- Dialog hosting, frame-rate overlay, confetti ------------------------------------------------

    // A dialog covers the pages: their tooltips hide, as the dialog's backdrop takes no hover and
    // would leave one drawn over the dialog until the pointer moved.
    readonly property bool dialogOpen: _shown(quickOptimizeDialog) || _shown(feedbackDialog) || _shown(adminElevateDialog)
                                       || _shown(confirmCleanDialog) || _shown(confirmUndoDialog)

    // The parts of the dialog layer (shellLayer below); null until it is built.
    readonly property Item shortcutOverlay: shellLayer.item ? shellLayer.item.shortcutOverlayPart : null
    readonly property Item adminElevateDialog: shellLayer.item ? shellLayer.item.adminElevatePart : null
    readonly property Item quickOptimizeDialog: shellLayer.item ? shellLayer.item.quickOptimizePart : null
    readonly property Item feedbackDialog: shellLayer.item ? shellLayer.item.feedbackPart : null
    readonly property var confirmCleanDialog: shellLayer.item ? shellLayer.item.confirmCleanPart : null
    readonly property var confirmUndoDialog: shellLayer.item ? shellLayer.item.confirmUndoPart : null

    function _shown(part) {
        return !!part && part.visible
    }

    // Starts building the dialog layer in the background; the splash waits for it.
    function buildShellLayer() {
        shellLayer.active = true
    }

    // A part of the dialog layer for a request that comes before the layer is built (a service's
    // signal while the splash is up): the layer is then finished at once.
    function shellPart(name) {
        if (!shellLayer.item) {
            shellLayer.active = true
            shellLayer.asynchronous = false
        }
        return shellLayer.item[name]
    }

    property bool fpsOverlayVisible: false
    readonly property bool fpsOverlayLocked: overlayHelper.locked
    readonly property real fpsOverlayOpacity: overlayHelper.opacity
    readonly property bool fpsOverlayHotkey: overlayHelper.hotkeyRegistered

    function showQuickOptimize(mode) {
        shellPart("quickOptimizePart").open(mode ? mode : "confirm")
    }

    function showFeedback(mode) {
        shellPart("feedbackPart").open(mode === "prompt" ? "prompt" : "manual")
    }

    function feedbackPromptBlocked() {
        return FeedbackPrompt.anyBlocks([
            !window.visible,
            !window.active,
            window.visibility === Window.Minimized,
            splashScreen.visible,
            window.updateBlocked,
            _shown(feedbackDialog),
            _shown(quickOptimizeDialog),
            _shown(adminElevateDialog),
            _shown(confirmCleanDialog),
            _shown(confirmUndoDialog),
            _shown(shortcutOverlay),
            refreshTrialBanner.visible,
            sidebar.statusPopupVisible,
            windowsTools.busy === true,
            netTools.busy === true
        ]) || feedbackOtherDialogOpen()
    }

    function feedbackOtherDialogOpen() {
        if (T.Overlay.overlay && FeedbackPrompt.popupLayerHit(T.Overlay.overlay.children))
            return true
        const slot = loaderForPage(selectedPage)
        if (slot && slot.item && FeedbackPrompt.pageOverlayHit(slot.item.children))
            return true
        return FeedbackPrompt.windowPopupHit(window.contentItem.children)
    }

    function setFpsOverlayLocked(locked) {
        overlayHelper.locked = locked
    }

    function setFpsOverlayOpacity(value) {
        overlayHelper.opacity = value
    }

    function resetFpsOverlayPosition() {
        overlayHelper.resetPosition()
    }

    Shortcut {
        sequence: "Ctrl+F12"
        onActivated: window.fpsOverlayVisible = !window.fpsOverlayVisible
    }

    Connections {
        target: backend
        function onFpsMeasuringChanged() { window.fpsOverlayVisible = backend.fpsMeasuring }
    }

    Connections {
        target: backend
        function onOptimizationDoneChanged() {
            if (backend.optimizationDone === true && backend.quickOptimizing !== true)
                confettiEffect.burst()
        }
        function onQuickOptimizationFinished(result) {
            if (FeedbackPrompt.quickRunCelebrates(result))
                confettiEffect.burst()
        }
    }

    Connections {
        target: backend
        function onFeedbackPromptRequested() {
            if (!window.feedbackPromptBlocked())
                window.showFeedback("prompt")
        }
    }

    Connections {
        target: splashScreen
        function onVisibleChanged() {
            if (!splashScreen.visible)
                backend.feedbackUiReady()
        }
    }

    // ---- Keyboard focus ----------------------------------------------------------------------------

    // The dialogs in view, the last shown last. One that holds the window keeps the page as it is
    // until it closes: the sidebar lies under its veil and the page shortcuts wait.
    property var _dialogsInView: []
    readonly property bool dialogHoldsWindow: _dialogsInView.some(function (d) { return !!d && d.holdsWindow === true })

    function noteDialogInView(dialog, inView) {
        const others = _dialogsInView.filter(function (d) { return !!d && d !== dialog })
        _dialogsInView = inView ? others.concat([dialog]) : others
    }

    // Where the keyboard's focus goes when the item that had it is no longer there for the user
    // (hidden with its page or by itself, destroyed, or in a dialog that closed or left with its
    // page): the last dialog in view, else the shown page's entry in the sidebar, whose ring shows
    // that the keys go on from there. A focus a click had given goes back to the window, with no
    // ring; the next Tab starts at the first control.
    function focusLiveControl(keyboard) {
        for (let i = _dialogsInView.length - 1; i >= 0; --i) {
            const dialog = _dialogsInView[i]
            if (dialog && dialog.visible) {
                dialog.takeFocus(keyboard)
                return
            }
        }
        const entry = keyboard ? sidebar.entryOf(selectedPage) : null
        if (entry && entry.visible && entry.enabled) {
            entry.forceActiveFocus(Qt.TabFocusReason)
            return
        }
        // Up to the nearest scope that shows, the window's own at most: each hidden holder lets
        // go of the focus, which then passes to its scope.
        let item = activeFocusItem
        while (item && item !== contentItem && !item.visible) {
            item.focus = false
            if (activeFocusItem === item)
                break
            item = activeFocusItem
        }
    }

    // Qt Quick leaves the focus on an item that hides and hands it on to the enclosing scope of
    // one that is destroyed, even where that is hidden: the keys then go where nothing can be
    // seen. Looked at once the change has settled, so that a dialog that closes gives the focus
    // back first.
    function _keepFocusLive() {
        const item = activeFocusItem
        if (item && !item.visible)
            focusLiveControl(item.activeFocusOnTab === true && item.visualFocus !== false)
    }

    onActiveFocusItemChanged: Qt.callLater(_keepFocusLive)

    Connections {
        target: window.activeFocusItem
        ignoreUnknownSignals: true
        function onVisibleChanged() { Qt.callLater(window._keepFocusLive) }
    }

    // ---- Keyboard shortcuts ------------------------------------------------------------------------

    // The page shortcuts (and the cleaning search's) wait while a required update blocks the
    // window or a dialog holds it; the others only for the update.
    readonly property bool pageKeysOn: !updateBlocked && !dialogHoldsWindow

    Shortcut { sequence: "Ctrl+1"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.Dashboard }
    Shortcut { sequence: "Ctrl+2"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.Optimization }
    Shortcut { sequence: "Ctrl+3"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.GameBooster }
    Shortcut { sequence: "Ctrl+4"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.Cleaning }
    Shortcut { sequence: "Ctrl+5"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.Advanced }
    Shortcut { sequence: "Ctrl+6"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.Recovery }
    Shortcut { sequence: "Ctrl+8"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.Settings }
    Shortcut { sequence: "Ctrl+9"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.Repair }
    Shortcut { sequence: "Ctrl+0"; enabled: window.pageKeysOn; onActivated: window.selectedPage = Navigation.Page.WindowsTools }
    Shortcut { sequence: "Ctrl+R"; enabled: !window.updateBlocked; onActivated: backend.refreshStats() }
    Shortcut {
        sequence: "Ctrl+T"
        enabled: !window.updateBlocked
        onActivated: window.applyTheme(Shortcuts.otherTheme(window.isDark))
    }
    Shortcut {
        sequence: "Ctrl+/"
        enabled: !window.updateBlocked
        onActivated: {
            const overlay = window.shellPart("shortcutOverlayPart")
            overlay.visible = !overlay.visible
        }
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: window.pageKeysOn && window.selectedPage === Navigation.Page.Cleaning
        onActivated: {
            const page = cleaningLoader.item
            if (page && typeof page.focusSearch === "function")
                page.focusSearch()
        }
    }

    // ---- Required-update overlay -----------------------------------------------------------------

    Connections {
        target: backend
        function onUpdateRequiredChanged() { window.updateBlocked = backend.updateRequired }
        function onUpdateCheckFinished() {
            window.updateBlocked = backend.updateRequired
            window.maybeHideSplash()
        }
    }

    // ---- Refresh-rate trial banner -----------------------------------------------------------------

    Connections {
        target: windowsTools
        function onRefreshFinished(code, hz) {
            if (window.selectedPage === Navigation.Page.WindowsTools)
                return
            const result = RefreshTrialText.outcome(code, hz, window.lang)
            window.showToast(result.text, result.type, false, undefined,
                             function () { return RefreshTrialText.outcome(code, hz, window.lang).text })
        }
    }

    // ---- Shared page models and helpers ---------------------------------------------------------

    // The advanced optimization steps, copied once: the list is constant.
    property list<var> _advancedSteps
    readonly property ListModel advTaskModel: ListModel {
        Component.onCompleted: {
            window._advancedSteps = backend.advancedSteps
            for (const step of window._advancedSteps)
                append(step)
        }
    }

    // The cleanable locations with the user's selection, kept for the window's life.
    readonly property ListModel cleanModel: ListModel {
        Component.onCompleted: {
            for (const row of PageHelpers.cleanRows)
                append(row)
        }
    }

    function fmtSize(mb) {
        return PageHelpers.fmtSize(mb)
    }

    function scrollPageByWheel(event, flick, anim) {
        const step = PageHelpers.wheelScroll(event.pixelDelta.y, event.angleDelta.y, flick.contentY,
                                             flick.contentHeight, flick.height, anim.running, anim.to)
        if (step.pass) {
            event.accepted = false
            return
        }
        anim.stop()
        if (step.immediate) {
            flick.contentY = step.target
            return
        }
        anim.from = flick.contentY
        anim.to = step.target
        anim.start()
    }

    // ---- Items, bottom first ----------------------------------------------------------------------

    component PageLoading: Rectangle {
        id: loadingOverlay
        color: window.bgBase
        opacity: 0.96

        ColumnLayout {
            anchors.centerIn: parent
            spacing: 12

            BusyIndicator {
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                Layout.alignment: Qt.AlignHCenter
                running: loadingOverlay.visible && window.renderActive
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: window.lang === "pl" ? "Ładowanie widoku…" : "Loading view…"
                color: window.textSecondary
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }

    // One page slot: created asynchronously the first time it is needed, then kept. A slot names
    // its page's document rather than holding it inline, so that the page's types load with the
    // page, off the GUI thread, and not with the window.
    component PageSlot: KeptLoader {
        id: slot
        required property int pageIndex

        objectName: "pageSlot" + pageIndex
        asynchronous: true
        wanted: Navigation.slotActive(pageIndex, window.selectedPage, window.preloadThrough)

        // The stack sizes only the page it shows. A page built ahead is given the stack's size
        // as it starts to build, so that it is laid out once, at the size it will show at, and
        // not again at its first showing. It does not follow the window's size while hidden:
        // laying out every hidden page at each step of a resize costs more than it saves.
        function fitToStack() {
            if (parent && parent.width > 0 && parent.height > 0) {
                width = parent.width
                height = parent.height
            }
        }
        onActiveChanged: {
            if (active)
                fitToStack()
        }
        Component.onCompleted: {
            if (active)
                fitToStack()
        }

        // Made only while the page builds: most slots never show it.
        Loader {
            anchors.fill: parent
            z: 20
            active: slot.status === Loader.Loading
            sourceComponent: PageLoading {}
        }
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 18
        clip: true
        color: window.bgBase
        Behavior on color {
            enabled: !window.themeSwitching
            ColorAnimation { duration: 300 }
        }

        CardInterior {}
        Rectangle {
            x: -260
            y: -300
            width: 700
            height: 700
            radius: 350
            color: window.neonGreen
            opacity: window.isDark ? 0.05 : 0.03
        }
        Rectangle {
            x: background.width - 280
            y: background.height - 320
            width: 600
            height: 600
            radius: 300
            color: window.neonCyan
            opacity: window.isDark ? 0.045 : 0.025
        }
    }

    RowLayout {
        id: mainRow
        objectName: "mainRow"
        anchors.fill: parent
        spacing: 0
        enabled: !window.updateBlocked

        Sidebar {
            id: sidebar
            objectName: "sidebar"
            Layout.preferredWidth: Math.max(272, neededWidth)
            Layout.fillHeight: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            TitleBar {
                id: customTitleBar
                objectName: "customTitleBar"
                Layout.preferredHeight: 34
                Layout.fillWidth: true
            }

            HeaderBar {
                objectName: "headerBar"
                Layout.preferredHeight: 76
                Layout.fillWidth: true
            }

            StackLayout {
                id: mainStack
                objectName: "mainStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: window.selectedPage

                property real fade: 1
                opacity: Values.opacity(fade)
                NumberAnimation on fade {
                    id: fadeAnim
                    from: 0
                    to: 1
                    duration: 180
                    easing.type: Easing.OutCubic
                }

                onCurrentIndexChanged: {
                    if (!window.uiAnimationsEnabled || !window.renderActive)
                        return
                    fade = 0
                    fadeAnim.start()
                }

                PageSlot {
                    id: dashboardLoader
                    pageIndex: Navigation.Page.Dashboard
                    source: "pages/DashboardPage.qml"
                    onStatusChanged: {
                        if (status !== Loader.Ready && status !== Loader.Error)
                            return
                        window.initialPageReady = true
                        window.maybeHideSplash()
                        window.continueViewWarmup()
                    }
                }
                PageSlot {
                    id: optimizationLoader
                    pageIndex: Navigation.Page.Optimization
                    source: "pages/OptimizationPage.qml"
                }
                PageSlot {
                    id: gameBoosterLoader
                    pageIndex: Navigation.Page.GameBooster
                    source: "pages/GameBoosterPage.qml"
                }
                PageSlot {
                    id: cleaningLoader
                    pageIndex: Navigation.Page.Cleaning
                    source: "pages/CleaningPage.qml"
                }
                PageSlot {
                    id: advancedLoader
                    pageIndex: Navigation.Page.Advanced
                    source: "pages/AdvancedOptimizationPage.qml"
                }
                PageSlot {
                    id: recoveryLoader
                    pageIndex: Navigation.Page.Recovery
                    source: "pages/RecoveryPage.qml"
                }
                // Index 6 names no page; the placeholder keeps the later slots at their indexes.
                Item {}
                PageSlot {
                    id: settingsLoader
                    pageIndex: Navigation.Page.Settings
                    source: "pages/SettingsPage.qml"
                }
                PageSlot {
                    id: repairLoader
                    pageIndex: Navigation.Page.Repair
                    source: "pages/RepairPage.qml"
                }
                PageSlot {
                    id: windowsToolsLoader
                    pageIndex: Navigation.Page.WindowsTools
                    source: "pages/WindowsToolsPage.qml"
                }
                PageSlot {
                    id: playerToolsLoader
                    pageIndex: Navigation.Page.PlayerTools
                    source: "pages/PlayerToolsPage.qml"
                }
                PageSlot {
                    id: autoClickerLoader
                    pageIndex: Navigation.Page.AutoClicker
                    source: "pages/AutoClickerPage.qml"
                }
            }
        }
    }

    // Closes the sidebar's status popup on a click anywhere right of the sidebar, and keeps that
    // click from the page below.
    MouseArea {
        id: popupDismissArea
        objectName: "popupDismissArea"
        anchors.fill: parent
        anchors.leftMargin: sidebar.width
        z: 9000
        visible: sidebar.statusPopupVisible
        onClicked: sidebar.statusPopupVisible = false
    }

    // The dialogs and overlays the first frame never shows, built just after it (or once the
    // splash's minimum time is up, for a window that starts hidden) and before the splash leaves,
    // so that they cost the opening nothing; the shell reaches them through the properties below.
    Loader {
        id: shellLayer
        objectName: "shellLayer"
        anchors.fill: parent
        z: 9998
        active: false
        asynchronous: true
        onStatusChanged: window.maybeHideSplash()

        source: "ShellLayer.qml"
    }

    // The toast's place over the window's layers. While a question covers the toast, the toast
    // lies in the question's bed instead, under its veil.
    Item {
        id: toastSlot
        anchors.fill: parent
        z: 99998

        ToastBox {
            id: toastContainer
            objectName: "toastContainer"
            parent: window.toastCover ? window.toastCover.toastBed : toastSlot
            z: 99998
            topInset: customTitleBar.height
            onHoveredChanged: window._armToastTimer()
        }
    }

    RefreshTrialBanner {
        id: refreshTrialBanner
        objectName: "refreshTrialBanner"
        z: 99998
    }

    ConfettiEffect {
        id: confettiEffect
        objectName: "confettiEffect"
        anchors.fill: parent
    }

    SplashScreen {
        id: splashScreen
        objectName: "splashScreen"
        anchors.fill: parent
        z: 99999

        Timer {
            id: splashTimer
            interval: 500
            onTriggered: {
                window.splashMinDone = true
                window.buildShellLayer()
                window.maybeHideSplash()
            }
        }
    }
}
