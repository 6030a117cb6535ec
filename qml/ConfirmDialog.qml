import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "components"

// A modal yes-or-no question of the shell, centred on the window over a dimmed veil. However it
// closes (the confirm button, Cancel, Escape, a click beside it, or being closed by code) it
// reports exactly one outcome through settled: true only when it was accepted.
ModalDialog {
    id: dialog

    property string title
    property string bodyText
    property string cancelText
    property string confirmText
    property real cardWidth: 440
    property bool _accepted: false

    signal settled(bool confirmed)

    function accept() {
        _accepted = true
        close()
    }

    function reject() {
        close()
    }

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.5)
    fadeMs: 0
    onShown: _accepted = false
    onHidden: settled(_accepted)

    Rectangle {
        objectName: dialog.objectName + "Card"
        anchors.centerIn: parent
        width: dialog.cardWidth
        height: column.implicitHeight
        radius: 14
        color: window.bgCard
        border.color: window.borderActive

        // Clicks on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Text {
                Layout.fillWidth: true
                text: dialog.title
                color: window.textPrimary
                font.bold: true
                font.pixelSize: 16
                padding: 18
                bottomPadding: 4
            }

            Text {
                Layout.fillWidth: true
                Layout.margins: 12
                text: dialog.bodyText
                color: window.textSecondary
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                lineHeight: 1.25
                lineHeightMode: Text.ProportionalHeight
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                Item {
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "cancelButton"
                    Layout.bottomMargin: 14
                    text: dialog.cancelText
                    // The style presses a button with Space; Return and Enter press it too.
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: dialog.reject()
                }
                Button {
                    objectName: "confirmButton"
                    Layout.bottomMargin: 14
                    Layout.rightMargin: 14
                    text: dialog.confirmText
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: dialog.accept()
                }
            }
        }
    }
}
