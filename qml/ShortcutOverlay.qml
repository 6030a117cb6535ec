import QtQuick
import QtQuick.Layouts
import "shortcuts.js" as Shortcuts
import "components"

// The keyboard-shortcut help: a veil over the window with the list in a card. Ctrl+/, Escape or
// a click on the veil closes it.
ModalDialog {
    id: overlay

    color: Qt.rgba(2 / 255, 6 / 255, 18 / 255, 0.86)
    // The help asks nothing: the other shortcuts keep working behind it, the page ones too.
    holdsWindow: false

    Rectangle {
        anchors.centerIn: parent
        width: 380
        height: shortcutCol.implicitHeight + 40
        radius: 18
        color: window.bgCard
        border.width: 1
        border.color: window.borderActive

        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: shortcutCol
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 10

            Text {
                text: window.tr("shortcut.title")
                font.pixelSize: 16
                font.bold: true
                color: window.textPrimary
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: window.borderSubtle
            }

            Repeater {
                model: Shortcuts.helpRows(window.tr, window.lang)

                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12

                    Rectangle {
                        Layout.preferredHeight: 26
                        Layout.preferredWidth: scKeyLbl.implicitWidth + 16
                        radius: 6
                        color: window.bgCardAlt
                        border.width: 1
                        border.color: window.borderSubtle

                        Text {
                            id: scKeyLbl
                            anchors.centerIn: parent
                            text: modelData.key
                            font.family: window.fontData
                            font.pixelSize: 11
                            font.bold: true
                            color: window.neonGreenText
                        }
                    }

                    Text {
                        Layout.fillWidth: true
                        text: modelData.label
                        font.pixelSize: 12
                        color: window.textSecondary
                    }
                }
            }
        }
    }
}
