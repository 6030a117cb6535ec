import QtQuick
import QtQuick.Layouts
import "booster.js" as Rules
import "../components"

// Asks before the program's own power plan becomes the active Windows plan: what it changes on
// mains power and on battery, the power and noise it may cost, and that the previous plan can
// be restored.
ModalDialog {
    id: planConfirm
    objectName: "planConfirm"

    readonly property Item cancelButton: planCancel
    readonly property Item okButton: planOk

    anchors.fill: parent
    z: 200
    color: Qt.rgba(window.shade.r, window.shade.g, window.shade.b, 0.7)
    fadeMs: 0

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(520, planConfirm.width - 48)
        height: Math.min(planConfirm.height - 48, planConfirmCol.implicitHeight + 40)
        radius: 18
        color: window.bgCard
        border.width: 1
        border.color: window.warning
        clip: true

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: planConfirmCol
            anchors.top: parent.top
            anchors.topMargin: 20
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 48
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: window.tr("booster.planConfirmTitle")
                color: window.textPrimary
                font.pixelSize: 16
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            LayoutRepeater {
                model: Rules.planBulletKeys
                RowLayout {
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        Layout.preferredWidth: 7
                        Layout.preferredHeight: 7
                        Layout.topMargin: 5
                        Layout.alignment: Qt.AlignTop
                        radius: 3.5
                        color: window.warning
                    }
                    Text {
                        Layout.fillWidth: true
                        text: window.tr(modelData)
                        color: window.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: window.tr("booster.planConfirmUndo")
                color: window.textSecondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 10
                Item { Layout.fillWidth: true }
                Rectangle {
                    id: planCancel
                    Layout.preferredHeight: 38
                    Layout.preferredWidth: planCancelLbl.implicitWidth + 28
                    radius: 10
                    color: planCancelMa.containsMouse ? window.bgElevated : "transparent"
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: planCancelLbl
                        anchors.centerIn: parent
                        text: window.tr("rec.cancel")
                        color: window.textSecondary
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: planCancelMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: planConfirm.visible = false
                    }
                }
                Rectangle {
                    id: planOk
                    Layout.preferredHeight: 38
                    Layout.preferredWidth: planOkLbl.implicitWidth + 28
                    radius: 10
                    color: window.warning
                    Text {
                        id: planOkLbl
                        anchors.centerIn: parent
                        text: window.tr("booster.planConfirmBtn")
                        color: window.warningInk
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    PressArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            planConfirm.visible = false
                            backend.createPacefirePowerPlan()
                        }
                    }
                }
            }
        }
    }
}
