import QtQuick
import QtQuick.Layouts
import "recovery.js" as Rules
import "../pageHelpers.js" as PageHelpers
import "../components"
import "../components/values.js" as Values

// Page 5: whether Windows System Protection is on, the program's settings snapshots and the
// Windows restore points newest first, filtered by kind, with the two ways to make a point and,
// on each card, restoring or deleting it after an inline confirmation. The root holds the
// page-wide state its sections read through the id recRoot; every change goes through the
// service and every outcome comes back as its state and notifications.
Item {
    id: recRoot
    objectName: "recRoot"

    // True once the first load has been started; never reset.
    property bool _initialScanDone: false
    readonly property string protectionState: Rules.protectionState(backend.systemProtectionState)
    property real pulseValue: 0
    // The entrance, 0 to 1, that the page's parts fade and slide in by (as Values.opacity shows it;
    // the animation drives pageEntry).
    property real pageEntry: window.uiAnimationsEnabled ? 0 : 1
    readonly property real pageEntryProgress: Values.opacity(pageEntry)
    // "all", "soft" or "hard".
    property string activeCategory: "all"
    // Each point's kind, read once per list: a chip filters these words, not the points.
    readonly property var _kinds: Rules.kinds(window.restorePoints)
    // Each point's place among the filtered ones (-1: filtered out), for the cards, which are
    // made once per list and only shown or hidden by a chip.
    readonly property var _shownPositions: Rules.shownPositions(_kinds, activeCategory)
    readonly property int _shownCount: Rules.shownCount(_shownPositions)
    // The stretch of the list whose cards draw their content (PageHelpers.drawnStretch): a chip
    // that shows or hides 180 cards then changes 180 cards' frames, not all that is in them.
    readonly property var _drawn: PageHelpers.drawnStretch(recScroll.contentItem.contentY, recScroll.height)
    readonly property real drawnTop: _drawn.top
    readonly property real drawnBottom: _drawn.bottom

    function _maybeInitialScan() {
        if (!visible || _initialScanDone)
            return
        _initialScanDone = true
        initialRestoreScan.start()
    }

    function refreshProtection() {
        if (typeof backend.refreshSystemProtection === "function")
            backend.refreshSystemProtection()
    }

    function hardPointsCount() {
        return Rules.hardCount(window.restorePoints)
    }

    function softPointsCount() {
        return Rules.softCount(window.restorePoints)
    }

    Component.onCompleted: _maybeInitialScan()
    onVisibleChanged: _maybeInitialScan()

    Timer {
        id: initialRestoreScan
        objectName: "initialRestoreScan"
        interval: 150
        onTriggered: {
            backend.refreshRestorePoints()
            recRoot.refreshProtection()
        }
    }

    Connections {
        target: window
        function onRestoreDoneChanged() {
            if (window.restoreDone && recRoot._initialScanDone)
                recRoot.refreshProtection()
        }
        function onUiAnimationsEnabledChanged() {
            if (!window.uiAnimationsEnabled)
                recRoot.pageEntry = 1
        }
    }

    AmbientLoop {
        running: window.ambientAnimations && recRoot.visible
        onValueChanged: recRoot.pulseValue = value
    }

    NumberAnimation on pageEntry {
        id: recPageEntryAnim
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.OutCubic
        running: window.uiAnimationsEnabled && recRoot.pageEntry < 1
    }

    PageScroll {
        id: recScroll
        objectName: "recScroll"

        RecoveryHero {
            Layout.fillWidth: true
        }

        RecoveryAdminWarning {
            Layout.fillWidth: true
        }

        RecoverySuccessBanner {
            id: successBanner
            objectName: "successBanner"
            Layout.fillWidth: true
        }

        RecoveryListHeader {
            Layout.fillWidth: true
        }

        // The cards, each at its place among the points the chip leaves, in the page's spacing.
        // They are placed by this column rather than by the page's layout, and a card off the
        // stretch the page draws is not shown at all: a chip that shows or hides 180 points then
        // moves the few cards near the view, not 180 cards through the page's layout and the
        // scene graph.
        Item {
            id: pointColumn
            objectName: "pointColumn"
            readonly property int cardHeight: 80
            readonly property real cardSpacing: recScroll.sectionSpacing
            Layout.fillWidth: true
            Layout.preferredHeight: Rules.cardsHeight(recRoot._shownCount, cardHeight, cardSpacing)
            visible: recRoot._shownCount > 0

            Repeater {
                objectName: "pointRepeater"
                model: window.restorePoints || []
                delegate: RestorePointCard {}
            }
        }

        RecoveryEmptyState {
            Layout.fillWidth: true
            Layout.topMargin: 4
        }

        Item {
            Layout.preferredHeight: 40
        }
    }
}
