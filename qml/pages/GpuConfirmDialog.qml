import QtQuick
import QtQuick.Layouts
import "booster.js" as Rules
import "../components"

// Asks before the program sets one game's Windows GPU preference to high performance: what is
// written where, the GPUs found, when it applies and how undo works. The game's name, its path
// and the GPU names come from outside and are shown as plain text.
ModalDialog {
    id: gpuConfirm

    property string gameName: ""
    property string exePath: ""
    readonly property Item cancelButton: gpuCancel
    readonly property Item okButton: gpuOk
    readonly property list<string> hardwareGpus: backend.hardwareGpus
    readonly property var bullets: Rules.gpuConfirmBullets(window.tr, exePath, hardwareGpus)

    anchors.fill: parent
    z: 200
    color: Qt.rgba(window.shade.r, window.shade.g, window.shade.b, 0.7)
    fadeMs: 0

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(560, gpuConfirm.width - 48)
        height: Math.min(gpuConfirm.height - 48, gpuConfirmCol.implicitHeight + 40)
        radius: 18
        color: window.bgCard
        border.width: 1
        border.color: window.warning
        clip: true

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: gpuConfirmCol
            anchors.top: parent.top
            anchors.topMargin: 20
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 48
            spacing: 10

            Text {
                objectName: "gpuConfirmTitle"
                Layout.fillWidth: true
                text: Rules.gpuConfirmTitle(window.tr, gpuConfirm.gameName)
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 16
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            LayoutRepeater {
                model: gpuConfirm.bullets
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
                        objectName: "gpuConfirmBullet"
                        Layout.fillWidth: true
                        text: modelData
                        textFormat: Text.PlainText
                        color: window.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: window.tr("gpuPref.confirmUndo")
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
                    id: gpuCancel
                    objectName: "gpuConfirmCancel"
                    Layout.preferredHeight: 38
                    Layout.preferredWidth: gpuCancelLbl.implicitWidth + 28
                    radius: 10
                    color: gpuCancelMa.containsMouse ? window.bgElevated : "transparent"
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: gpuCancelLbl
                        anchors.centerIn: parent
                        text: window.tr("rec.cancel")
                        color: window.textSecondary
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: gpuCancelMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: gpuConfirm.visible = false
                    }
                }
                Rectangle {
                    id: gpuOk
                    objectName: "gpuConfirmApply"
                    Layout.preferredHeight: 38
                    Layout.preferredWidth: gpuOkLbl.implicitWidth + 28
                    radius: 10
                    color: window.warning
                    Text {
                        id: gpuOkLbl
                        anchors.centerIn: parent
                        text: window.tr("gpuPref.confirmBtn")
                        color: window.warningInk
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    PressArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            gpuConfirm.visible = false
                            backend.setGameHighPerformanceGpu(gpuConfirm.exePath)
                        }
                    }
                }
            }
        }
    }
}
