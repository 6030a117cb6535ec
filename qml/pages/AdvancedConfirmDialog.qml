import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "advanced.js" as Rules
import "../components"

// The one way to start or undo the advanced run: a page-wide overlay with a centred box. In
// "apply" mode it lists every step that applies to this PC and confirms with a restore point
// first; in "undo" mode it confirms putting the recorded values back. OK closes it before the
// call, so a refusal arrives with the dialog gone.
ModalDialog {
    id: advConfirm

    property string mode: "apply"
    readonly property var look: Rules.confirmLook(mode)

    function openFor(m) {
        mode = m
        advStepsFlick.contentY = 0
        visible = true
    }

    objectName: "advConfirm"
    anchors.fill: parent
    z: 200
    color: Qt.rgba(0, 0, 0, 0.7)
    fadeMs: 0

    Rectangle {
        objectName: "advConfirmBox"
        anchors.centerIn: parent
        width: Rules.confirmBoxWidth(advConfirm.width)
        height: Rules.confirmBoxHeight(advConfirm.height, advConfirmCol.implicitHeight)
        radius: 18
        color: window.bgCard
        clip: true
        border.width: 1
        border.color: window[advConfirm.look.border]

        MouseArea {
            anchors.fill: parent
            onWheel: function (wheel) { wheel.accepted = true }
        }

        ColumnLayout {
            id: advConfirmCol
            anchors.fill: parent
            anchors.topMargin: 20
            anchors.bottomMargin: 20
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: window.tr(advConfirm.look.titleKey)
                color: window.textPrimary
                font.pixelSize: 16
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                text: window.tr(advConfirm.look.descKey)
                color: window.textSecondary
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
            Item {
                objectName: "advConfirmSteps"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: advStepsCol.implicitHeight
                Layout.maximumHeight: advStepsCol.implicitHeight
                Layout.minimumHeight: Math.min(advStepsCol.implicitHeight, 96)
                clip: true
                visible: advConfirm.look.showSteps

                ScrollList {
                    id: advStepsFlick
                    objectName: "advConfirmStepsList"
                    anchors.fill: parent
                    contentHeight: advStepsCol.implicitHeight
                    ScrollBar.vertical: ScrollBar {
                        contentItem.visible: contentItem.opacity > 0
                        objectName: "advConfirmStepsBar"
                        policy: advStepsFlick.contentHeight > advStepsFlick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }

                    ColumnLayout {
                        id: advStepsCol
                        objectName: "advConfirmStepsCol"
                        width: advStepsFlick.width - 12
                        spacing: 10

                        LayoutRepeater {
                            model: advConfirm.mode === "apply" ? advTaskModel : 0
                            RowLayout {
                                required property var model
                                Layout.fillWidth: true
                                spacing: 8
                                visible: model.applicable !== false

                                Rectangle {
                                    Layout.preferredWidth: 7
                                    Layout.preferredHeight: 7
                                    Layout.alignment: Qt.AlignTop
                                    Layout.topMargin: 5
                                    radius: 3.5
                                    color: model.risk === "low" ? window.neonGreen : window.warning
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 1
                                    Text {
                                        Layout.fillWidth: true
                                        text: window.tr(model.nameKey)
                                        color: window.textPrimary
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                        wrapMode: Text.WordWrap
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: window.tr(model.descKey)
                                        color: window.textMuted
                                        font.pixelSize: 10
                                        wrapMode: Text.WordWrap
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                visible: advConfirm.look.showSteps
                text: window.tr("adv.confirmNote")
                color: window.textSecondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
            }
            RowLayout {
                objectName: "advConfirmButtons"
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 10

                Item {
                    Layout.fillWidth: true
                }
                Rectangle {
                    objectName: "advConfirmCancel"
                    radius: 10
                    Layout.preferredHeight: 38
                    Layout.preferredWidth: advCancelLbl.implicitWidth + 28
                    border.width: 1
                    border.color: window.borderSubtle
                    color: advCancelMa.containsMouse ? window.bgElevated : "transparent"
                    Text {
                        id: advCancelLbl
                        anchors.centerIn: parent
                        text: window.tr("rec.cancel")
                        color: window.textSecondary
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: advCancelMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: advConfirm.visible = false
                    }
                }
                Rectangle {
                    objectName: "advConfirmOk"
                    radius: 10
                    Layout.preferredHeight: 38
                    Layout.preferredWidth: advOkLbl.implicitWidth + 28
                    color: window[advConfirm.look.okFill]
                    border.width: advConfirm.look.okBorder
                    border.color: window.borderActive
                    Text {
                        id: advOkLbl
                        anchors.centerIn: parent
                        text: window.tr(advConfirm.look.okKey)
                        color: advConfirm.look.okInk ? window[advConfirm.look.okInk] : "#1a1200"
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    PressArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            advConfirm.visible = false
                            if (advConfirm.mode === "undo")
                                backend.undoAdvancedOptimization()
                            else
                                backend.startAdvancedOptimization()
                        }
                    }
                }
            }
        }
    }
}
