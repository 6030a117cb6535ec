import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../../components"
import "../../pageHelpers.js" as PageHelpers
import "../inputTests.js" as Input

// The "Mouse & reflexes" tab of the player tools: the mouse polling-rate test of the inputTools
// service and a five-round reaction test run here. Both run only while the tab is on screen:
// hiding it stops the mouse test and drops an unfinished series.
Item {
    id: root
    objectName: "inputToolsRoot"

    readonly property bool pageActive: visible && window.renderActive
    readonly property var mt: inputTools.mouseTest

    readonly property int rxTotal: Input.roundsInSeries
    readonly property real rxMinHumanMs: Input.minHumanMs
    property string rxState: "idle"
    property var rxRounds: []
    property real rxGoAt: 0
    property real rxLast: 0
    readonly property real rxAverage: Input.average(rxRounds)
    readonly property real rxBest: Input.best(rxRounds)

    function t(pl, en) {
        return window.lang === "pl" ? pl : en
    }

    // A theme colour by name, or a fixed "#rrggbb" colour.
    function colour(name) {
        return name.charAt(0) === "#" ? name : window[name]
    }

    function rxBegin() {
        rxRounds = []
        rxLast = 0
        rxArm()
    }

    function rxArm() {
        rxState = "waiting"
        rxDelay.interval = Input.waitMs(Math.random())
        rxDelay.restart()
    }

    function rxEarly() {
        rxDelay.stop()
        rxState = "early"
        rxPause.interval = Input.earlyPauseMs
        rxPause.restart()
    }

    function rxPress() {
        const now = inputTools.nowMs()
        const step = Input.press(rxState, rxRounds, now, rxGoAt)
        switch (step.action) {
        case "begin":
            rxBegin()
            break
        case "early":
            rxEarly()
            break
        case "result":
        case "done":
            rxLast = step.time
            rxRounds = step.rounds
            if (step.action === "done") {
                rxState = "done"
                inputTools.saveReactionResult(rxAverage, rxBest)
            } else {
                rxState = "result"
                rxPause.interval = Input.resultPauseMs
                rxPause.restart()
            }
            break
        }
    }

    function rxAbort() {
        rxDelay.stop()
        rxPause.stop()
        if (Input.keepsOnAbort(rxState))
            return
        rxRounds = []
        rxLast = 0
        rxState = "idle"
    }

    onPageActiveChanged: {
        if (!pageActive) {
            inputTools.stopMouseTest()
            rxAbort()
        }
    }
    Component.onDestruction: inputTools.stopMouseTest()

    Connections {
        target: window
        function onActiveChanged() {
            if (!window.active)
                root.rxAbort()
        }
    }

    Timer {
        id: rxDelay
        repeat: false
        onTriggered: {
            root.rxState = "go"
            root.rxGoAt = inputTools.nowMs()
        }
    }
    Timer {
        id: rxPause
        repeat: false
        onTriggered: root.rxArm()
    }

    ScrollView {
        id: scroll
        objectName: "inputScroll"
        ScrollBar.vertical.contentItem.visible: ScrollBar.vertical.contentItem.opacity > 0
        ScrollBar.horizontal.contentItem.visible: ScrollBar.horizontal.contentItem.opacity > 0
        anchors.fill: parent
        clip: true
        // (The player tools page keeps 32 px margins outside the view.)
        contentWidth: PageHelpers.pageContentWidth(availableWidth, 64)
        // Shown for as long as the page is wider than the view, so the page tells that it goes on.
        ScrollBar.horizontal.policy: contentWidth > availableWidth + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        // The bar takes its own strip below the view rather than lie over the content, which
        // the view clips above it.
        bottomPadding: contentWidth > availableWidth + 0.5 ? ScrollBar.horizontal.height : 0
        contentItem.clip: true

        ColumnLayout {
            width: scroll.contentWidth - 10
            spacing: 16

            ToolCard {
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    IconBadge {
                        kind: "gamepad"
                        tint: window.neonGreen
                    }
                    Paragraph {
                        color: window.neonGreenText
                        font.bold: true
                        font.pixelSize: 16
                        text: root.t("MYSZ I REFLEKS", "MOUSE & REFLEXES")
                    }
                }
                Paragraph {
                    text: root.t("Dwa szybkie testy. Nic nie zmieniają w systemie i działają tylko wtedy, gdy ta karta jest otwarta.",
                                 "Two quick tests. They change nothing in Windows and run only while this tab is open.")
                }
            }
            MouseTestCard {
                panel: root
            }
            ReactionCard {
                panel: root
            }
            Item {
                implicitHeight: 12
            }
        }
    }

    FocusReveal {
        root: scroll
    }
}
