import QtQuick
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules

// The current or last session's play time and peak counts, what the shield changes, and two
// ways to Windows' own gaming tools.
Rectangle {
    id: session
    objectName: "sessionCard"

    implicitHeight: sessionColumn.implicitHeight + 36
    Layout.preferredHeight: implicitHeight
    radius: 16
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle

    ColumnLayout {
        id: sessionColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: 12

        Text {
            text: window.tr("booster.sessionTitle")
            color: window.textPrimary
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        Text {
            objectName: "sessionLine"
            Layout.fillWidth: true
            text: Rules.sessionLine(window.tr, backend.gameSessionReport, gbRoot.sessionSeconds())
            textFormat: Text.PlainText
            color: window.textSecondary
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.fillWidth: true
            text: window.tr("booster.honest")
            color: window.textMuted
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
        Text {
            text: window.tr("booster.freeTools")
            color: window.neonGreenText
            font.pixelSize: 13
            font.weight: Font.Bold
        }
        LayoutRepeater {
            model: Rules.tools
            Rectangle {
                id: tile
                required property string modelData
                objectName: "tool-" + modelData
                Layout.fillWidth: true
                implicitHeight: tileColumn.implicitHeight + 22
                radius: 10
                color: tileMa.containsMouse ? window.bgCardHover : window.bgCardAlt
                ColumnLayout {
                    id: tileColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 11
                    spacing: 4
                    Text {
                        text: window.tr("booster.tool." + tile.modelData)
                        color: window.textPrimary
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    Text {
                        Layout.fillWidth: true
                        text: window.tr("booster.tool." + tile.modelData + "Desc")
                        color: window.textMuted
                        font.pixelSize: 11
                        wrapMode: Text.WordWrap
                    }
                }
                PressArea {
                    id: tileMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (tile.modelData === "windowsTab") {
                            window.windowsToolsTab = 0
                            window.selectedPage = 9
                        } else {
                            backend.openGamingSettings(tile.modelData)
                        }
                    }
                }
            }
        }
    }
}
