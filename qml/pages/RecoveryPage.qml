import QtQuick
import QtQuick.Layouts
import "recovery.js" as Rules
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
        // They are placed by this column rather than by the page's layout, and a place off the
        // stretch the page draws is not shown at all: a chip that shows or hides 180 points then
        // moves the few cards near the view, not 180 cards through the page's layout and the
        // scene graph. Each point has a place; only the places near the view hold a card.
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
                delegate: Item {
                    id: pointSlot

                    required property var modelData
                    required property int index

                    // The point's place among the points the chips leave shown; -1 hides it.
                    readonly property int shownIndex: recRoot._shownPositions[index] ?? -1
                    // Whether the point is shown and its place lies on the stretch of the list the
                    // page builds (the scroll's builtTop to builtBottom, in the coordinates of the
                    // page's column, which holds the cards' column). One rule over the place itself,
                    // rather than y or a second property, which a chip changes in the same pass:
                    // a place shown again would otherwise count as near at its old place for a
                    // moment, and a chip that shows 180 points would make and drop 180 cards.
                    readonly property bool nearView: Rules.placeNear(shownIndex, pointColumn.y, pointColumn.cardHeight,
                                                                     pointColumn.cardSpacing, recScroll.builtTop, recScroll.builtBottom)
                    // The point's card, while the place holds one.
                    readonly property Item card: pointFace.item

                    objectName: "pointSlot"
                    y: Rules.cardTop(shownIndex, pointColumn.cardHeight, pointColumn.cardSpacing)
                    width: pointColumn.width
                    height: pointColumn.cardHeight
                    // Follows the card alone, which follows nearView alone: never shown for a
                    // moment on a chip's way.
                    visible: card !== null

                    // An open confirmation keeps its card wherever the list is scrolled.
                    NearLoader {
                        id: pointFace
                        anchors.fill: parent
                        near: pointSlot.nearView
                        held: item !== null && item.confirming
                        sourceComponent: RestorePointCard {
                            modelData: pointSlot.modelData
                            index: pointSlot.index
                            shownIndex: pointSlot.shownIndex
                        }
                    }
                }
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
