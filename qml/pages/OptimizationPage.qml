import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "optimization.js" as Rules
import "../palette.js" as Palette
import "../pageHelpers.js" as PageHelpers
import "../components"
import "../components/values.js" as Values

// Page 1: the tweak catalogue by category with the user's selection, the run controls of a
// selective optimization, the tweak-guard notice, the one-click card and the optimization log.
// The root holds the two list models built from the catalogue and the selection's bookkeeping;
// its sections reach them through the id optRoot. The page changes nothing itself: it stores the
// selection and asks the service to start, cancel or undo.
Item {
    id: optRoot
    objectName: "optRoot"

    // The category in view ("all" shows every tweak), set by the category strip.
    property string activeCategory: "all"
    // Checked rows of every category, and whether the view is not empty and all of it checked.
    property int checkedTotal: 0
    property bool allSelectedInView: false
    // Indexes of the task rows in view, ascending; recomputed only when the category or the
    // models change.
    property var _filteredCache: []
    // How many recounts ran: a burst of row changes (a select-all) must cost one.
    property int recountCount: 0

    // The entrance, 0 to 1, that the page's parts fade and slide in by (as Values.opacity shows it;
    // the animation drives pageEntry).
    property real pageEntry: window.uiAnimationsEnabled ? 0 : 1
    readonly property real pageEntryProgress: Values.opacity(pageEntry)
    property real pulseValue: 0
    // The stretch of the list whose cards draw their content (PageHelpers.drawnStretch).
    readonly property var _drawn: PageHelpers.drawnStretch(optScroll.contentItem.contentY, optScroll.height)
    readonly property real drawnTop: _drawn.top
    readonly property real drawnBottom: _drawn.bottom

    readonly property ListModel taskModel: ListModel {}
    // The rows a rebuild has still to add to taskModel (see _addPendingRows), and whether the
    // rows are being rebuilt, which is no change of the user's to save.
    property var _pendingRows: []
    property bool _rebuilding: false
    readonly property bool rowsPending: _pendingRows.length > 0
    // The catalogue as the models were last built from it.
    property list<var> _catalogueCategories
    property list<var> _catalogueTweaks
    readonly property ListModel categoryModel: ListModel {}
    // The number of tweaks as the page counts them: the rows of the task model.
    readonly property int tweakCount: taskModel.count

    function categoryIcon(key) {
        return Rules.categoryIcon(key)
    }

    function riskUi(risk) {
        return Rules.riskUi(risk)
    }

    function impactUi(risk) {
        return Rules.impactUi(risk)
    }

    function polishDescription(tweak) {
        return Rules.polishDescription(tweak)
    }

    function categoryDescriptionPl(category) {
        return Rules.categoryDescriptionPl(category)
    }

    function isDefaultTweak(category, riskRaw) {
        return Rules.isDefaultTweak(category, riskRaw)
    }

    function hasSavedSelection() {
        return Rules.hasSavedSelection(Rules.savedList(backend.settingsMap))
    }

    function _checkedAt(index) {
        return taskModel.get(index).checked === true
    }

    function checkedCount() {
        let count = 0
        for (let i = 0; i < taskModel.count; ++i) {
            if (_checkedAt(i))
                ++count
        }
        return count
    }

    function filteredIndices() {
        const categories = []
        for (let i = 0; i < taskModel.count; ++i)
            categories.push(taskModel.get(i).category)
        return Rules.filteredIndices(categories, activeCategory)
    }

    function selectedTweakIds() {
        const ids = []
        for (let i = 0; i < taskModel.count; ++i) {
            if (_checkedAt(i))
                ids.push(taskModel.get(i).tweakId)
        }
        // The rows of a rebuild still to be added keep their checks too.
        for (const row of _pendingRows) {
            if (row.checked === true)
                ids.push(row.tweakId)
        }
        return ids
    }

    function recountSelection() {
        ++recountCount
        const counts = Rules.selectionCounts(taskModel.count, _checkedAt, _filteredCache)
        checkedTotal = counts.checkedTotal
        allSelectedInView = counts.allSelectedInView
    }

    function saveSelection() {
        backend.setSelections("optimization", selectedTweakIds())
    }

    // Both models again from the catalogue. A selection change whose save is still pending is
    // stored first and the rows are restored from it, so the rebuild cannot lose it.
    function rebuildFromPlaybook() {
        let saved
        if (optimizationSelectionSaveTimer.running) {
            optimizationSelectionSaveTimer.stop()
            const pending = selectedTweakIds()
            backend.setSelections("optimization", pending)
            saved = [Rules.selectionMarker].concat(pending)
        } else {
            saved = Rules.savedList(backend.settingsMap)
        }
        _catalogueCategories = backend.playbookCategories
        _catalogueTweaks = backend.playbookTweaks
        rowFill.stop()
        _filteredCache = []
        _rebuilding = true
        for (const chip of _keptRows(categoryModel, Rules.categoryRows(_catalogueCategories)))
            categoryModel.append(chip)
        _pendingRows = _keptRows(taskModel, Rules.taskRows(_catalogueTweaks, saved))
        _rebuilding = false
        _addPendingRows()
    }

    // Brings the model's first rows in line with rows, in place, so that their cards stay (a card
    // made or destroyed costs far more than one whose fields change), drops the rows past them,
    // and returns the rows still to be added.
    function _keptRows(model, rows) {
        const kept = Math.min(model.count, rows.length)
        for (let i = 0; i < kept; ++i)
            model.set(i, rows[i])
        if (model.count > rows.length)
            model.remove(rows.length, model.count - rows.length)
        return rows.slice(kept)
    }

    // Adds the rebuild's rows, each of which makes a card: as many as fit in a few milliseconds
    // per pass of the event loop (one at least), so that a catalogue of 170 tweaks is not 170
    // cards made in one frame. The view and the counts follow once all are in.
    function _addPendingRows() {
        const started = Date.now()
        const rows = _pendingRows
        let added = 0
        while (added < rows.length && (added === 0 || Date.now() - started < 4)) {
            taskModel.append(rows[added])
            ++added
        }
        _pendingRows = rows.slice(added)
        if (_pendingRows.length > 0) {
            rowFill.start()
            return
        }
        _filteredCache = filteredIndices()
        recountSelection()
    }

    // A theme colour given as [name, alpha]; null is transparent.
    function tone(pair) {
        return Palette.tone(window, pair)
    }

    function alpha(colour, value) {
        return Palette.withAlpha(colour, value)
    }

    Component.onCompleted: rebuildFromPlaybook()
    on_FilteredCacheChanged: Qt.callLater(optRoot.recountSelection)

    Connections {
        target: backend
        // A catalogue update that keeps the number of tweaks keeps the models and the checks.
        function onPlaybookChanged() {
            const tweaks = backend.playbookTweaks
            const count = tweaks ? tweaks.length : 0
            const rows = taskModel.count + optRoot._pendingRows.length
            if (rows === 0 || rows !== count)
                optRoot.rebuildFromPlaybook()
        }
    }

    // Every change of a row's fields (a check on a card, a select-all) recounts once at the end
    // of this pass of the event loop and saves the whole selection 160 ms after the last one.
    Connections {
        target: taskModel
        function onDataChanged() {
            if (optRoot._rebuilding)
                return
            optimizationSelectionSaveTimer.restart()
            Qt.callLater(optRoot.recountSelection)
        }
    }

    Timer {
        id: rowFill
        interval: 0
        onTriggered: optRoot._addPendingRows()
    }

    Timer {
        id: optimizationSelectionSaveTimer
        objectName: "optimizationSelectionSaveTimer"
        interval: 160
        onTriggered: optRoot.saveSelection()
    }

    NumberAnimation on pageEntry {
        id: pageEntryAnim
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.OutCubic
        running: window.uiAnimationsEnabled && optRoot.pageEntry < 1
    }

    Connections {
        target: window
        function onUiAnimationsEnabledChanged() {
            if (!window.uiAnimationsEnabled)
                optRoot.pageEntry = 1
        }
    }

    AmbientLoop {
        running: window.ambientAnimations && optRoot.visible
        onValueChanged: optRoot.pulseValue = value
    }

    PageScroll {
        id: optScroll
        objectName: "optScroll"

        OptimizationHero {
            Layout.fillWidth: true
            Layout.preferredHeight: 180
        }

        TweakGuardNotice {
            Layout.fillWidth: true
        }

        QuickOptimizeCard {
            Layout.fillWidth: true
            opacity: optRoot.pageEntryProgress
            transform: Translate { y: (1 - optRoot.pageEntryProgress) * 14 }
        }

        CategoryStrip {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            host: optRoot
            categories: optRoot.categoryModel
            labelFor: function (row) { return window.lang === "pl" ? row.labelPl : row.labelEn }
            arrowScrollDuration: 300
            arrowScrollEasing: Easing.OutCubic
            onPicked: function (key) {
                optRoot.activeCategory = key
                optRoot._filteredCache = optRoot.filteredIndices()
            }
        }

        TaskListHeader {
            Layout.fillWidth: true
            Layout.topMargin: 4
        }

        LayoutRepeater {
            model: optRoot.taskModel
            TaskCard {}
        }

        OptimizationLogPanel {
            Layout.fillWidth: true
            Layout.topMargin: 8
        }

        Item {
            Layout.preferredHeight: 40
        }
    }

    SelectAllWarnDialog {
        id: selectAllWarnDialog
        objectName: "selectAllWarnDialog"
        anchors.fill: parent
        z: 9999
    }
}
