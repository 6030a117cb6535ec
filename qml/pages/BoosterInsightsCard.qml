import QtQuick
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules

// What was measured during the booster's sessions: a running line while one runs, the last
// session's averages, peaks, background apps and hints, the older sessions on request, and the
// clearing of the history. Game and process names are shown as plain text.
Rectangle {
    id: insights
    objectName: "sessionInsightsCard"

    readonly property list<var> history: backend.sessionHistory
    readonly property var report: Rules.asMap(backend.gameSessionReport)

    component InsightEntry: ColumnLayout {
        id: insightEntry
        property var entry: ({})
        spacing: 8

        Text {
            objectName: "insightHeading"
            Layout.fillWidth: true
            text: gbRoot.insightHeading(insightEntry.entry)
            textFormat: Text.PlainText
            color: window.textPrimary
            font.pixelSize: 12
            font.weight: Font.Bold
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 3
            columnSpacing: 14
            LayoutRepeater {
                model: [
                    { label: "CPU", value: gbRoot.insightPair(insightEntry.entry, "cpu", "%") },
                    { label: "RAM", value: gbRoot.insightPair(insightEntry.entry, "ram", "%") },
                    { label: window.tr("insights.gpu"), value: gbRoot.insightPair(insightEntry.entry, "gpu", "%") },
                    { label: window.tr("insights.temp"), value: gbRoot.insightPair(insightEntry.entry, "temp", "°C") },
                    { label: window.tr("insights.thermal"), value: gbRoot.insightShare(Rules.asMap(insightEntry.entry).thermalPercent) },
                    { label: window.tr("insights.power"), value: gbRoot.insightShare(Rules.asMap(insightEntry.entry).powerPercent) }
                ]
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Text {
                        text: modelData.label
                        color: window.textMuted
                        font.pixelSize: 11
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        objectName: "insightMetric"
                        text: modelData.value
                        color: window.textSecondary
                        font.pixelSize: 11
                        font.family: window.fontData
                    }
                }
            }
        }
        Text {
            objectName: "insightBackground"
            Layout.fillWidth: true
            text: gbRoot.insightBackground(insightEntry.entry)
            textFormat: Text.PlainText
            color: window.textSecondary
            font.pixelSize: 11
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Text {
            visible: Rules.hints(insightEntry.entry).length === 0
            text: window.tr("insights.noHints")
            color: window.textMuted
            font.pixelSize: 11
        }
        LayoutRepeater {
            model: Rules.hints(insightEntry.entry)
            RowLayout {
                required property string modelData
                objectName: "insightHint-" + modelData
                Layout.fillWidth: true
                spacing: 8
                Rectangle {
                    Layout.preferredWidth: 7
                    Layout.preferredHeight: 7
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 5
                    radius: 3.5
                    color: modelData === "noData" ? window.textMuted : window.neonCyan
                }
                Text {
                    Layout.fillWidth: true
                    text: gbRoot.insightHint(insightEntry.entry, modelData)
                    textFormat: Text.PlainText
                    color: window.textSecondary
                    font.pixelSize: 11
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
            }
        }
    }

    implicitHeight: insightsColumn.implicitHeight + 36
    Layout.preferredHeight: implicitHeight
    radius: 16
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle

    ColumnLayout {
        id: insightsColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: 10

        RowLayout {
            spacing: 8
            VectorIcon {
                Layout.preferredWidth: 15
                Layout.preferredHeight: 15
                kind: "speed"
                tint: window.neonCyanText
            }
            Text {
                text: window.tr("insights.title")
                color: window.textPrimary
                font.pixelSize: 13
                font.weight: Font.Black
                font.letterSpacing: 0.8
            }
        }
        Text {
            Layout.fillWidth: true
            text: window.tr("insights.desc")
            color: window.textMuted
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "insightsRunning"
            Layout.fillWidth: true
            visible: insights.report.active === true
            text: Rules.arg(window.tr("insights.running"), Rules.text(insights.report.game))
            textFormat: Text.PlainText
            color: window.neonGreenText
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "insightsEmpty"
            Layout.fillWidth: true
            visible: insights.history.length === 0
            text: window.tr("insights.empty")
            color: window.textSecondary
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: insights.history.length > 0
            spacing: 10
            Text {
                text: window.tr("insights.lastSession").toUpperCase()
                color: window.textMuted
                font.pixelSize: 10
                font.weight: Font.Bold
                font.letterSpacing: 1.2
            }
            InsightEntry {
                objectName: "insightsLast"
                Layout.fillWidth: true
                entry: insights.history.length > 0 ? insights.history[0] : ({})
            }
            Text {
                Layout.fillWidth: true
                text: window.tr("insights.hintsNote")
                color: window.textMuted
                font.pixelSize: 10
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Rectangle {
                    objectName: "insightsToggleHistory"
                    visible: insights.history.length > 1
                    Layout.preferredHeight: 30
                    Layout.preferredWidth: toggleLabel.implicitWidth + 24
                    radius: 8
                    color: toggleMa.containsMouse ? window.bgCardHover : window.bgElevated
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: toggleLabel
                        objectName: "toggleLabel"
                        anchors.centerIn: parent
                        text: Rules.historyToggleLabel(window.tr, gbRoot.insightHistoryOpen, insights.history.length)
                        color: window.textSecondary
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: toggleMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: gbRoot.insightHistoryOpen = !gbRoot.insightHistoryOpen
                    }
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    objectName: "insightsClear"
                    Layout.preferredHeight: 30
                    Layout.preferredWidth: clearLabel.implicitWidth + 24
                    radius: 8
                    color: clearMa.containsMouse ? gbRoot.alpha(window.danger, 0.15) : "transparent"
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: clearLabel
                        anchors.centerIn: parent
                        text: window.tr("insights.clear")
                        color: window.textSecondary
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: clearMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            gbRoot.insightHistoryOpen = false
                            backend.clearSessionHistory()
                        }
                    }
                }
            }
        }
        LayoutRepeater {
            model: gbRoot.insightHistoryOpen ? insights.history.slice(1) : []
            Rectangle {
                required property var modelData
                objectName: "insightsHistoryRow"
                Layout.fillWidth: true
                implicitHeight: olderEntry.implicitHeight + 20
                radius: 10
                color: window.bgCardAlt
                InsightEntry {
                    id: olderEntry
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    entry: modelData
                }
            }
        }
    }
}
