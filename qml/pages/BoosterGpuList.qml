import QtQuick
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules

// The games whose GPU preference the program set to high performance, each with its undo; an
// entry changed outside the program since says so. Hidden while there is none.
Rectangle {
    id: gpuList
    objectName: "gpuPreferenceList"

    readonly property list<var> entries: backend.gpuPreferenceEntries

    visible: entries.length > 0
    implicitHeight: gpuColumn.implicitHeight + 28
    Layout.preferredHeight: implicitHeight
    radius: 16
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle

    ColumnLayout {
        id: gpuColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 8

        RowLayout {
            spacing: 8
            VectorIcon {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                kind: "chip"
                tint: window.neonGreenText
            }
            Text {
                text: window.tr("gpuPref.listTitle")
                color: window.textPrimary
                font.pixelSize: 12
                font.weight: Font.Bold
            }
        }
        LayoutRepeater {
            model: gpuList.entries
            RowLayout {
                id: gpuRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "gpuPrefLabel"
                    Layout.fillWidth: true
                    text: Rules.gpuListLabel(window.tr, gpuRow.modelData)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: gpuRow.modelData.state === "changed" ? window.warningText : window.textSecondary
                    font.pixelSize: 11
                }
                Rectangle {
                    objectName: "gpuPrefUndo-" + Rules.text(gpuRow.modelData.name)
                    Layout.preferredHeight: 26
                    Layout.preferredWidth: undoLabel.implicitWidth + 20
                    radius: 7
                    color: gpuUndoMa.containsMouse ? window.bgCardHover : window.bgElevated
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: undoLabel
                        anchors.centerIn: parent
                        text: window.tr("gpuPref.undo")
                        color: window.textSecondary
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: gpuUndoMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.undoGameHighPerformanceGpu(Rules.text(gpuRow.modelData.exePath))
                    }
                }
            }
        }
    }
}
