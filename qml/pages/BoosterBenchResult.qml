import QtQuick
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules

// The last finished benchmark of this run: the scores with a link to the report, or a failure and
// its cause; scores the report held off the scale are named as unreadable.
Rectangle {
    id: benchResultCard
    objectName: "benchResultCard"

    readonly property var results: Rules.asMap(window.benchmarkResults)
    readonly property bool succeeded: !!results.ok
    readonly property color tone: succeeded ? window.neonGreen : window.warning

    visible: Rules.benchResultShown(window.benchmarkRunning, results)
    implicitHeight: resultColumn.implicitHeight + 24
    Layout.preferredHeight: implicitHeight
    radius: 10
    color: gbRoot.alpha(tone, 0.08)
    border.width: 1
    border.color: gbRoot.alpha(tone, succeeded ? 0.25 : 0.3)

    // A positioner, not a layout, around the header row: a row nested in a layout that first
    // arranges it while the card is hidden (no result yet) is not arranged again when the card
    // shows, and the report link is left over the icon. The header row is a layout of its own.
    Column {
        id: resultColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        RowLayout {
            width: parent.width
            spacing: 8
            VectorIcon {
                Layout.preferredWidth: 15
                Layout.preferredHeight: 15
                kind: benchResultCard.succeeded ? "check" : "close"
                tint: window.textTone(benchResultCard.tone)
            }
            Text {
                objectName: "benchHeader"
                Layout.fillWidth: true
                text: window.tr(Rules.benchHeaderKey(benchResultCard.results))
                color: window.textTone(benchResultCard.tone)
                font.pixelSize: 11
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "benchReport"
                visible: benchResultCard.succeeded
                text: window.tr("bench.report")
                color: window.neonCyanText
                font.pixelSize: 10
                font.weight: Font.Bold
                PressArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: backend.openBenchmarkReport()
                }
            }
        }
        Flow {
            width: parent.width
            visible: benchResultCard.succeeded
            spacing: 8
            Repeater {
                model: Rules.scoreChips(window.tr, benchResultCard.results)
                delegate: Rectangle {
                    required property var modelData
                    objectName: "benchScore-" + modelData.key
                    height: 26
                    width: scoreLabel.implicitWidth + 20
                    radius: 7
                    color: window.bgCardAlt
                    Text {
                        id: scoreLabel
                        objectName: "scoreLabel"
                        anchors.centerIn: parent
                        text: modelData.text
                        color: window.textPrimary
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        font.family: window.fontData
                    }
                }
            }
        }
        Text {
            objectName: "benchOutsideScale"
            width: parent.width
            visible: text !== ""
            text: Rules.outsideScaleText(window.tr, benchResultCard.results)
            color: window.warningText
            font.pixelSize: 10
            wrapMode: Text.WordWrap
        }
        Text {
            width: parent.width
            visible: benchResultCard.succeeded
            text: window.tr("bench.scale")
            color: window.textMuted
            font.pixelSize: 9
            wrapMode: Text.WordWrap
        }
    }
}
