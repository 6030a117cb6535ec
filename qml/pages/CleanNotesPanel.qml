import QtQuick
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"

// Under the summary card: what the last run skipped and why, until the user closes it or the
// next run starts; and the offer to clean the shader caches once after a graphics driver change.
ColumnLayout {
    id: notesRoot

    // Bound to the conditions, not to the children's visible, which follows this item's own.
    readonly property bool notesShown: cleanRoot.showNotes && !window.cleanWorking && backend.cleanNotes.length > 0
    readonly property bool bannerShown: backend.shaderResetSuggested === true

    // Hidden with both banners, so the page column keeps one gap instead of two.
    visible: notesShown || bannerShown
    spacing: 16

    Rectangle {
        id: notesPanel
        objectName: "cleanNotesPanel"
        Layout.fillWidth: true
        Layout.preferredHeight: notesCol.implicitHeight + 24
        visible: notesRoot.notesShown
        radius: 12
        color: cleanRoot.alpha(window.warning, 0.06)
        border.width: 1
        border.color: cleanRoot.alpha(window.warning, 0.28)

        ColumnLayout {
            id: notesCol
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 12
            anchors.leftMargin: 18
            anchors.rightMargin: 12
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                VectorIcon {
                    Layout.preferredWidth: 13
                    Layout.preferredHeight: 13
                    kind: "warning"
                    tint: window.warningText
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("clean.notesTitle")
                    color: window.textPrimary
                    font.pixelSize: 12
                    font.bold: true
                }
                Rectangle {
                    objectName: "cleanNotesClose"
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    radius: 6
                    color: closeNotesMa.containsMouse ? window.bgCardHover : "transparent"
                    VectorIcon {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        kind: "close"
                        tint: window.textSecondary
                    }
                    PressArea {
                        id: closeNotesMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: cleanRoot.showNotes = false
                    }
                }
            }

            LayoutRepeater {
                objectName: "cleanNoteLines"
                model: notesPanel.visible ? backend.cleanNotes : []
                Text {
                    required property var modelData
                    Layout.fillWidth: true
                    text: Rules.noteLine(modelData, cleanRoot.nameKeys, window.tr)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: window.textSecondary
                    font.pixelSize: 11
                }
            }
        }
    }

    Rectangle {
        objectName: "shaderResetBanner"
        Layout.fillWidth: true
        Layout.preferredHeight: shaderResetRow.implicitHeight + 30
        visible: notesRoot.bannerShown
        radius: 14
        color: cleanRoot.alpha(window.neonCyan, 0.06)
        border.width: 1
        border.color: cleanRoot.alpha(window.neonCyan, 0.3)

        RowLayout {
            id: shaderResetRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 18
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 10
                color: cleanRoot.alpha(window.neonCyan, 0.15)
                VectorIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    kind: "chip"
                    tint: window.neonCyanText
                }
            }
            Column {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    width: parent.width
                    text: window.tr("clean.shaderReset")
                    wrapMode: Text.WordWrap
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.bold: true
                }
                Text {
                    width: parent.width
                    text: window.tr("clean.shaderResetD")
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: window.textSecondary
                    font.pixelSize: 11
                }
            }
            ActionButton {
                objectName: "shaderResetDismiss"
                text: window.tr("clean.shaderResetDismiss")
                onClicked: backend.dismissShaderResetSuggestion()
            }
            ActionButton {
                objectName: "shaderResetSelect"
                primary: true
                iconKind: "check"
                text: window.tr("clean.shaderResetSelect")
                onClicked: cleanRoot.selectShaderItems()
            }
        }
    }
}
