import QtQuick
import QtQuick.Layouts
import "components"
import "palette.js" as Palette

// Offers the restart as administrator after an operation was refused for lack of rights: a
// click beside the card, Cancel and Escape close it alike.
ModalDialog {
    id: dialog

    color: Qt.rgba(1 / 255, 4 / 255, 12 / 255, 0.92)
    // The window's shortcuts keep working behind it; changing the page with them leaves the page
    // it remembered for the restart as it was.
    holdsWindow: false

    Rectangle {
        id: card
        objectName: "adminCard"
        anchors.centerIn: parent
        width: 510
        height: adminCol.implicitHeight + 36
        radius: 24
        color: window.bgCard
        border.width: 1.5
        border.color: Palette.withAlpha(window.warning, 0.42)

        MouseArea {
            anchors.fill: parent
        }

        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 5
            radius: 3
            color: window.warning
        }

        ColumnLayout {
            id: adminCol
            anchors.fill: parent
            anchors.margins: 28
            spacing: 18

            // The texts wrap inside the card: the Polish title and button label are longer than
            // the English ones, and nothing may run past the card's edge.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 56
                    Layout.preferredHeight: 56
                    radius: 17
                    color: Palette.withAlpha(window.warning, 0.15)

                    VectorIcon {
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                        kind: "warning"
                        tint: window.warningText
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        Layout.fillWidth: true
                        text: window.lang === "pl" ? "DOSTĘP SYSTEMOWY" : "SYSTEM ACCESS"
                        wrapMode: Text.WordWrap
                        font.pixelSize: 9
                        font.weight: 900
                        font.letterSpacing: 1.1
                        color: window.warningText
                    }
                    Text {
                        objectName: "adminTitleText"
                        Layout.fillWidth: true
                        text: window.tr("lbl.adminRequired")
                        wrapMode: Text.WordWrap
                        font.pixelSize: 19
                        font.weight: 700
                        color: window.textPrimary
                    }
                    Text {
                        objectName: "adminBodyText"
                        Layout.maximumWidth: 280
                        text: window.tr("lbl.adminDesc")
                        font.pixelSize: 12
                        lineHeight: 1.35
                        wrapMode: Text.WordWrap
                        color: window.textSecondary
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: window.borderSubtle
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(52, infoRow.implicitHeight + 24)
                radius: 11
                color: Palette.withAlpha(window.warning, 0.07)
                border.width: 1
                border.color: Palette.withAlpha(window.warning, 0.18)

                RowLayout {
                    id: infoRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 9

                    VectorIcon {
                        width: 17
                        height: 17
                        Layout.preferredWidth: 17
                        Layout.preferredHeight: 17
                        kind: "shield"
                        tint: window.warningText
                    }
                    // The restarted program keeps its rights until it is closed, and the refused
                    // operation does not run again by itself: the text says both.
                    Text {
                        objectName: "adminInfoText"
                        Layout.fillWidth: true
                        text: window.lang === "pl"
                              ? "Windows pokaże bezpieczne okno UAC. Pacefire uruchomi się ponownie jako administrator i pozostanie nim do zamknięcia."
                              : "Windows will show the secure UAC prompt. Pacefire restarts as administrator and stays elevated until you close it."
                        font.pixelSize: 10
                        wrapMode: Text.WordWrap
                        color: window.textSecondary
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                Item {
                    Layout.fillWidth: true
                }

                Rectangle {
                    objectName: "adminCancelButton"
                    Layout.preferredWidth: Math.max(110, cancelLabel.implicitWidth + 32)
                    Layout.preferredHeight: 38
                    radius: 10
                    border.width: 1
                    border.color: window.borderSubtle
                    color: adminCancelMa.containsMouse ? window.bgCardHover : "transparent"

                    Text {
                        id: cancelLabel
                        anchors.centerIn: parent
                        text: window.tr("rec.cancel")
                        font.pixelSize: 12
                        font.weight: 600
                        color: window.textSecondary
                    }

                    PressArea {
                        id: adminCancelMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dialog.visible = false
                    }
                }

                Rectangle {
                    objectName: "adminRestartButton"
                    Layout.preferredWidth: Math.max(180, restartLabel.implicitWidth + 32)
                    Layout.preferredHeight: 38
                    radius: 10
                    color: "transparent"
                    GradientFill {
                        colors: [window.warning, Palette.withAlpha(window.warning, 0.7)]
                    }

                    Text {
                        id: restartLabel
                        anchors.centerIn: parent
                        text: window.tr("lbl.restartAsAdmin")
                        font.pixelSize: 12
                        font.weight: 700
                        color: window.warningInk
                    }

                    PressArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            try {
                                backend.requestAdminElevation()
                            } finally {
                                dialog.visible = false
                            }
                        }
                    }
                }
            }
        }
    }
}
