import QtQuick
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../palette.js" as Palette
import "../pageHelpers.js" as PageHelpers
import "../components"
import "../components/values.js" as Values

// Page 3: the cleaning catalogue as cards with sizes, categories and search, the user's selection
// (kept across restarts), the clean run with its confirmation, progress, notes and reclaimed
// space, and Windows' own Disk Cleanup handlers with the component-store cleanup. The root holds
// the page's state and functions; its sections reach them through the id cleanRoot. The page
// changes nothing itself: it asks the services and shows what they report.
Item {
    id: cleanRoot
    objectName: "cleanRoot"

    property string activeCategory: "all"
    property string searchQuery: ""
    property var _filteredCache: []
    property bool _restoring: true
    property var _effective: ({})
    property int _effectiveCount: 0
    property int _checkedCount: 0
    // How many rows in view there are and are checked, counted with the selection: once after a
    // burst of ticks (select-all ticks every row), never once per row.
    property var _viewState: Rules.selectAllState([])
    property real _checkedMb: 0
    property real _trashMb: 0
    property real _totalMb: 0
    property var _oneShotShader: []
    // The notes of the run that ended last, as the run's end judged them.
    property list<var> _runNotes
    readonly property bool elevated: backend.isAdmin()
    readonly property var catalogue: backend.cleanCatalogue
    // The text keys of the rows' names (Rules.nameKeys): the rows' names never change.
    readonly property var nameKeys: Rules.nameKeys(PageHelpers.cleanRows)
    // The measured sizes, read once per change for every card.
    readonly property var cleanSizes: backend.cleanSizes
    property bool _initialScanDone: false
    property bool showReclaimedMessage: false
    property bool showNotes: false
    // How many recounts ran: a burst of ticks must cost one.
    property int recountCount: 0

    // The entrance, 0 to 1, that the page's parts fade and slide in by (as Values.opacity shows it;
    // the animation drives pageEntry).
    property real pageEntry: window.uiAnimationsEnabled ? 0 : 1
    readonly property real pageEntryProgress: Values.opacity(pageEntry)
    property real pulseValue: 0
    // The stretch of the list whose cards draw their content (PageHelpers.drawnStretch): a
    // select-all or a filter then changes what the cards in sight show, and only the frames of
    // the others.
    readonly property var _drawn: PageHelpers.drawnStretch(scrollRoot.contentItem.contentY, scrollRoot.height)
    readonly property real drawnTop: _drawn.top
    readonly property real drawnBottom: _drawn.bottom

    // Windows Disk Cleanup: the user's choices per handler, the rest group, the page's notice.
    property var wclChecked: ({})
    property bool wclShowRest: false
    property string wclNotice: ""
    property bool wclResultHidden: false
    readonly property list<var> wclItems: windowsCleanup.items
    readonly property list<string> wclRunIds: windowsCleanup.runIds
    readonly property var wclById: Rules.wclIndex(wclItems)
    readonly property int wclCount: wclItems.length
    readonly property var wclSelection: Rules.wclSelection(windowsCleanup.purging, wclRunIds, wclItems,
                                                            windowsCleanup.elevated, wclChecked)
    readonly property bool wclSelectionHasDanger: wclHasRisk(wclSelection, "danger")
    readonly property int wclRestCount: Rules.wclRestCount(wclItems)
    readonly property var wclFoundIds: Rules.wclFoundIds(wclItems)
    readonly property real wclFoundBytes: windowsCleanup.selectionBytes(wclFoundIds)
    readonly property bool wclLocked: windowsCleanup.busy || windowsCleanup.purgeAlive

    readonly property ListModel categoryModel: ListModel {
        ListElement { key: "all"; labelKey: "clean.catAll"; icon: "grid" }
        ListElement { key: "basic"; labelKey: "clean.catBasic"; icon: "check" }
        ListElement { key: "system"; labelKey: "clean.catSystem"; icon: "cpu" }
        ListElement { key: "browsers"; labelKey: "clean.catBrowsers"; icon: "wifi" }
        ListElement { key: "gaming"; labelKey: "clean.catGaming"; icon: "gamepad" }
        ListElement { key: "apps"; labelKey: "clean.catApps"; icon: "list" }
        ListElement { key: "danger"; labelKey: "clean.catDanger"; icon: "warning" }
    }

    function alpha(colour, value) {
        return Palette.withAlpha(colour, value)
    }

    function rows() {
        const list = []
        for (let i = 0; i < cleanModel.count; ++i)
            list.push(cleanModel.get(i))
        return list
    }

    function matches(category, name, label) {
        return Rules.matches(activeCategory, searchQuery, category, name, label)
    }

    function _refilter() {
        const list = rows()
        _filteredCache = Rules.filteredIndices(list, activeCategory, searchQuery, window.tr)
        _viewState = Rules.viewState(list, _filteredCache)
    }

    function _recount() {
        recountCount += 1
        const list = rows()
        const counted = Rules.recount(list)
        _viewState = Rules.viewState(list, _filteredCache)
        _effective = counted.effective
        _effectiveCount = counted.runNames.length
        _checkedCount = counted.checkedCount
        _checkedMb = backend.cleanSelectionMb(counted.runNames)
        _trashMb = backend.cleanSelectionTrashMb(counted.runNames)
        _totalMb = backend.cleanSelectionMb(counted.allNames)
    }

    function _save() {
        backend.setSelections("cleaning", Rules.savedNames(rows(), _oneShotShader))
    }

    function selectShaderItems() {
        const picked = Rules.shaderPicks(rows(), catalogue, _oneShotShader)
        for (const i of picked.picks)
            cleanModel.setProperty(i, "checked", true)
        _oneShotShader = picked.oneShot
        activeCategory = "all"
        _refilter()
    }

    function displayName(name) {
        return Rules.displayName(nameKeys, name, window.tr)
    }

    function noteText(kind, count) {
        return Rules.noteText(kind, count, window.tr)
    }

    function formatSize(mb) {
        return Rules.formatSize(mb)
    }

    function focusSearch() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    function _maybeInitialScan() {
        if (!visible || _initialScanDone)
            return
        _initialScanDone = true
        initialSizeScan.start()
        wclInitialScan.start()
    }

    // Ticks the rows in view, or clears them, asking first when a risky row is among them.
    function selectAllInView() {
        const view = _filteredCache.map(function (i) { return cleanModel.get(i) })
        const action = Rules.selectAllAction(view)
        const setAll = function (value) {
            for (const i of cleanRoot._filteredCache)
                cleanModel.setProperty(i, "checked", value)
        }
        if (action === "clear")
            setAll(false)
        else if (action === "check")
            setAll(true)
        else if (action === "warn")
            cleanSelectAllWarnDialog.show(function () { setAll(true) })
    }

    // ---- Windows Disk Cleanup ----

    function wclSelectable(state) {
        return Rules.wclSelectable(state)
    }

    function wclIsRest(info) {
        return Rules.wclIsRest(info)
    }

    function wclItem(id) {
        return Rules.wclItem(wclById, id)
    }

    function wclIsChecked(id, byDefault) {
        return Rules.wclIsChecked(wclChecked, id, byDefault)
    }

    function wclToggle(id, byDefault) {
        wclChecked = Rules.wclToggled(wclChecked, id, byDefault)
    }

    function wclSelectedIds(items) {
        return Rules.wclSelectedIds(items, windowsCleanup.elevated, wclChecked)
    }

    function wclHasRisk(ids, risk) {
        return Rules.wclHasRisk(wclById, ids, risk)
    }

    function wclUnknownCount(ids) {
        return Rules.wclUnknownCount(wclById, ids)
    }

    function wclFormatBytes(bytes) {
        return windowsCleanup.formatBytes(bytes)
    }

    function wclSizeText(ids) {
        return Rules.wclSizeText(windowsCleanup.selectionBytes(ids), wclUnknownCount(ids), wclFormatBytes, window.tr)
    }

    function wclName(id) {
        return Rules.wclName(id, window.tr)
    }

    function wclChip(info) {
        return Rules.wclChip(info, wclFormatBytes, window.tr)
    }

    function wclReason(info) {
        return Rules.wclReason(info, wclFormatBytes, window.tr)
    }

    function wclNoticeText(code) {
        return code ? window.tr("wcl.block." + code) : ""
    }

    function wclRequestPurge() {
        const code = Rules.wclRequestCode(windowsCleanup.elevated, function () { return windowsCleanup.purgeBlocker() },
                                          windowsCleanup.purgeAlive, wclSelection)
        wclNotice = code
        if (code === "")
            wclConfirmDialog.show(wclSelection)
        else
            wclRevealNotice()
    }

    // A refusal of Remove, the page's own or the service's after the confirmation, is told in the
    // card's notice row, above the handler rows: with the list open it lies out of view of the
    // purge bar the user clicked.
    function wclRevealNotice() {
        scrollRoot.revealWhenPlaced(wclCard.noticeRow)
    }

    Component.onCompleted: {
        const settings = backend.settingsMap
        const saved = settings ? settings.cleaningSelections : undefined
        const checks = Rules.restoredChecks(saved, rows().map(function (row) { return row.name }))
        if (checks !== null) {
            for (let i = 0; i < checks.length; ++i) {
                if (cleanModel.get(i).checked !== checks[i])
                    cleanModel.setProperty(i, "checked", checks[i])
            }
        }
        _restoring = false
        _refilter()
        _recount()
        _maybeInitialScan()
    }
    onVisibleChanged: _maybeInitialScan()

    Connections {
        target: cleanModel
        function onDataChanged() {
            Qt.callLater(cleanRoot._recount)
            if (!cleanRoot._restoring)
                cleaningSelectionSaveTimer.restart()
        }
    }

    Connections {
        target: window
        function onCleanWorkingChanged() {
            if (window.cleanWorking) {
                cleanRoot.showNotes = false
                return
            }
            cleanRoot._runNotes = backend.cleanNotes
            const end = Rules.runEnd(cleanRoot._runNotes, window.cleanedMb, backend.cleanTrashedMb)
            cleanRoot.showNotes = end.showNotes
            if (end.reclaimed) {
                cleanRoot.showReclaimedMessage = true
                reclaimedMessageTimer.restart()
            }
        }
        function onLangChanged() {
            cleanRoot._refilter()
        }
        function onUiAnimationsEnabledChanged() {
            if (!window.uiAnimationsEnabled)
                cleanRoot.pageEntry = 1
        }
    }

    Connections {
        target: backend
        function onCleanSizesChanged() {
            Qt.callLater(cleanRoot._recount)
        }
        function onShaderResetSuggestedChanged() {
            if (backend.shaderResetSuggested || cleanRoot._oneShotShader.length === 0)
                return
            const taken = cleanRoot._oneShotShader
            cleanRoot._oneShotShader = []
            for (const i of Rules.shaderReleases(cleanRoot.rows(), taken))
                cleanModel.setProperty(i, "checked", false)
        }
    }

    Connections {
        target: windowsCleanup
        function onPurgeFinished() {
            cleanRoot.wclResultHidden = false
        }
        function onStateChanged() {
            if (windowsCleanup.busy)
                cleanRoot.wclNotice = ""
        }
    }

    Timer {
        id: initialSizeScan
        objectName: "initialSizeScan"
        interval: 150
        onTriggered: backend.refreshCleanSizes()
    }

    Timer {
        id: wclInitialScan
        objectName: "wclInitialScan"
        interval: 700
        onTriggered: {
            if (!windowsCleanup.scanned && !windowsCleanup.busy)
                windowsCleanup.scan()
        }
    }

    Timer {
        id: reclaimedMessageTimer
        objectName: "cleanReclaimedTimer"
        interval: 6500
        onTriggered: cleanRoot.showReclaimedMessage = false
    }

    Timer {
        id: cleaningSelectionSaveTimer
        objectName: "cleaningSelectionSaveTimer"
        interval: 160
        onTriggered: cleanRoot._save()
    }

    NumberAnimation on pageEntry {
        id: cleanEntryAnim
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.OutCubic
        running: window.uiAnimationsEnabled && cleanRoot.pageEntry < 1
    }

    AmbientLoop {
        running: window.ambientAnimations && cleanRoot.visible
        onValueChanged: cleanRoot.pulseValue = value
    }

    PageScroll {
        id: scrollRoot
        objectName: "cleanScroll"

        CleaningSummaryCard {
            Layout.fillWidth: true
        }

        CleanNotesPanel {
            Layout.fillWidth: true
        }

        WindowsCleanupCard {
            id: wclCard
            Layout.fillWidth: true
        }

        // Leftovers of uninstalled Steam games, below Windows' own handlers.
        GameLeftoversCard {
            Layout.fillWidth: true
        }

        CleaningSearchField {
            id: searchBox
            Layout.fillWidth: true
        }

        CategoryStrip {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            host: cleanRoot
            categories: cleanRoot.categoryModel
            labelFor: function (row) { return window.tr(row.labelKey) }
            accentFor: function (key) { return key === "danger" ? window.danger : window.neonCyan }
            arrowScrollDuration: 400
            arrowScrollEasing: Easing.OutQuint
            onPicked: function (key) {
                cleanRoot.activeCategory = key
                cleanRoot._refilter()
            }
        }

        CleaningToolbar {
            Layout.fillWidth: true
            Layout.topMargin: 4
        }

        LayoutRepeater {
            id: cleanCards
            objectName: "cleanCards"
            model: cleanModel
            CleanItemCard {}
        }

        Item {
            Layout.preferredHeight: 40
        }
    }

    property alias searchField: searchBox.input

    CleanConfirmDialog {
        id: cleanConfirmDialog
        objectName: "cleanConfirmDialog"
        anchors.fill: parent
        z: 9999
    }

    SelectAllWarnDialog {
        id: cleanSelectAllWarnDialog
        objectName: "cleanSelectAllWarnDialog"
        anchors.fill: parent
        z: 9999
        descKey: "clean.selectAllWarnDesc"
        confirmKey: "clean.selectAllBtn"
    }

    WclConfirmDialog {
        id: wclConfirmDialog
        anchors.fill: parent
        z: 9999
    }

    DismConfirmDialog {
        id: dismConfirmDialog
        anchors.fill: parent
        z: 9999
    }
}
