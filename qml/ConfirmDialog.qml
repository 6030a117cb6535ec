import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts

// A modal yes-or-no question of the shell. However it closes (the confirm button, Cancel,
// Escape, a press outside, or being closed by code) it reports exactly one outcome through
// settled: true only when it was accepted.
Dialog {
    id: dialog

    property string bodyText
    property string cancelText
    property string confirmText
    property bool _accepted: false

    signal settled(bool confirmed)

    modal: true
    parent: T.Overlay.overlay
    anchors.centerIn: parent

    onAboutToShow: _accepted = false
    onAccepted: _accepted = true
    onClosed: settled(_accepted)

    background: Rectangle {
        radius: 14
        color: window.bgCard
        border.color: window.borderActive
    }

    header: Text {
        text: dialog.title
        color: window.textPrimary
        font.bold: true
        font.pixelSize: 16
        padding: 18
        bottomPadding: 4
    }

    contentItem: Text {
        text: dialog.bodyText
        color: window.textSecondary
        font.pixelSize: 12
        wrapMode: Text.WordWrap
        lineHeight: 1.25
        lineHeightMode: Text.ProportionalHeight
    }

    footer: RowLayout {
        spacing: 10

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "cancelButton"
            Layout.bottomMargin: 14
            text: dialog.cancelText
            onClicked: dialog.reject()
        }
        Button {
            objectName: "confirmButton"
            Layout.bottomMargin: 14
            Layout.rightMargin: 14
            text: dialog.confirmText
            onClicked: dialog.accept()
        }
    }
}
