import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"

// Asked before a startup entry is turned off. The entry waiting here is the one whose button was
// clicked; its id is what goes to the service, even when a rescan replaced the list meanwhile.
ModalDialog {
    id: startupConfirm
    objectName: "startupConfirm"

    required property Item page
    readonly property var entry: page.pendingStartupItem
    readonly property string entryName: entry && entry.name !== undefined ? String(entry.name) : ""
    readonly property string entryCommand: entry && entry.command !== undefined && entry.command !== null ? String(entry.command) : ""

    function accept() {
        if (page.pendingStartupItem)
            backend.toggleStartupItem(page.pendingStartupItem.id, false)
        page.pendingStartupItem = null
        close()
    }

    function reject() {
        page.pendingStartupItem = null
        close()
    }

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.5)
    fadeMs: 0
    hidesOnDismiss: false
    onDismissed: reject()

    Rectangle {
        objectName: "startupConfirmCard"
        anchors.centerIn: parent
        width: Math.min(startupConfirm.page.width - 40, 520)
        height: cardColumn.implicitHeight
        radius: 14
        color: window.bgCard
        border.width: 1
        border.color: window.borderSubtle

        // Clicks on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Text {
                objectName: "startupConfirmTitle"
                Layout.fillWidth: true
                text: startupConfirm.page.trArgs("startup.confirmTitle", [startupConfirm.entryName])
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: window.textPrimary
                font.pixelSize: 15
                font.bold: true
                leftPadding: 18
                rightPadding: 18
                topPadding: 18
                bottomPadding: 4
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 18
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: window.tr("startup.confirmBody")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: window.textPrimary
                    font.pixelSize: 12
                }
                Text {
                    objectName: "startupConfirmCommand"
                    visible: startupConfirm.entryCommand !== ""
                    Layout.fillWidth: true
                    text: startupConfirm.entryCommand
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    color: window.textMuted
                    font.pixelSize: 10
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Item { Layout.fillWidth: true }
                OutlineButton {
                    objectName: "startupConfirmCancel"
                    Layout.bottomMargin: 14
                    text: window.tr("startup.cancel")
                    onClicked: startupConfirm.reject()
                }
                OutlineButton {
                    objectName: "startupConfirmDisable"
                    Layout.bottomMargin: 14
                    Layout.rightMargin: 14
                    text: window.tr("startup.disable")
                    ink: window.danger
                    onClicked: startupConfirm.accept()
                }
            }
        }
    }
}
