import QtQuick
import QtQuick.Layouts
import "../components"
import "../palette.js" as Palette

// The reset confirmation: a dimmed layer over the whole page with a card asking once more.
// "Yes" closes it first and then resets; the reset shows itself through the settings.
ModalDialog {
    id: resetDialog
    objectName: "resetDialog"

    function show() {
        visible = true
    }

    function hide() {
        visible = false
    }

    anchors.fill: parent
    z: 9999
    color: Qt.rgba(0, 0, 0, 0.7)

    Rectangle {
        objectName: "resetCard"
        anchors.centerIn: parent
        width: 380
        height: dialogCol.implicitHeight + 36
        radius: 18
        color: window.bgCard
        border.width: 1
        border.color: window.borderActive

        // Takes the card's clicks so that they don't reach the background.
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: dialogCol
            anchors.fill: parent
            anchors.margins: 22
            spacing: 14
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                radius: 14
                color: Palette.withAlpha(window.warning, 0.15)
                border.width: 1
                border.color: Palette.withAlpha(window.warning, 0.35)
                VectorIcon { anchors.centerIn: parent; width: 28; height: 28; kind: "warning"; tint: window.warningText }
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: window.tr("set.resetConfirm")
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 14
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: window.tr("lbl.undoWarn")
                textFormat: Text.PlainText
                color: window.textMuted
                font.pixelSize: 11
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                spacing: 10
                LayoutRepeater {
                    model: [{ key: "set.no", yes: false }, { key: "set.yes", yes: true }]
                    Rectangle {
                        objectName: modelData.yes ? "resetYes" : "resetNo"
                        Layout.preferredWidth: 110
                        Layout.preferredHeight: 38
                        radius: 10
                        color: modelData.yes ? (btnMa.containsMouse ? window.danger : Palette.withAlpha(window.danger, 0.8))
                                             : (btnMa.containsMouse ? window.bgCardHover : window.bgCardAlt)
                        border.width: modelData.yes ? 0 : 1
                        border.color: window.borderActive
                        scale: btnMa.pressed ? 0.95 : 1
                        Behavior on color {
                            enabled: !window.themeSwitching
                            ColorAnimation { duration: 120 }
                        }
                        Behavior on scale { NumberAnimation { duration: 80 } }
                        Text {
                            anchors.centerIn: parent
                            text: window.tr(modelData.key)
                            textFormat: Text.PlainText
                            color: modelData.yes ? window.dangerInk : window.textPrimary
                            font.pixelSize: 12
                            font.bold: true
                        }
                        PressArea {
                            id: btnMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                resetDialog.hide()
                                if (modelData.yes)
                                    backend.resetAllSettings()
                            }
                        }
                    }
                }
            }
        }
    }
}
