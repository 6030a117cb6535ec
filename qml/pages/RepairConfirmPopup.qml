import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "../palette.js" as Palette

// Asked before a repair that changes the system: what the tool will do, whether it carries a
// risk, the restore point advice where it matters and the note when administrator rights are
// missing. Only Run starts the tool, after the popup has closed.
ModalDialog {
    id: confirmPopup
    objectName: "repairConfirm"

    required property Item page
    property string action: ""
    property string titlePl: ""
    property string titleEn: ""
    readonly property bool risky: page.toolIsRisky(action)
    readonly property color tint: risky ? window.warning : window.neonCyan
    // Elevation does not change while the program runs; read when the popup opens.
    property bool elevated: true

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.6)
    fadeMs: 0
    onShown: elevated = backend.isAdmin()

    Rectangle {
        objectName: "repairConfirmCard"
        anchors.centerIn: parent
        width: Math.min(560, confirmPopup.page.width - 48)
        height: cardColumn.implicitHeight
        radius: 18
        color: window.bgCard
        border.width: 1
        border.color: confirmPopup.risky ? window.warning : window.borderActive

        // Clicks on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 22
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 12
                        color: Palette.withAlpha(confirmPopup.tint, 0.15)
                        VectorIcon {
                            objectName: "repairConfirmIcon"
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            kind: confirmPopup.risky ? "warning" : "info"
                            tint: window.textTone(confirmPopup.tint)
                        }
                    }
                    Text {
                        objectName: "repairConfirmTitle"
                        Layout.fillWidth: true
                        text: window.tr("repair.confirmTitle").split("%1").join(window.lang === "pl" ? confirmPopup.titlePl
                                                                                                     : confirmPopup.titleEn)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: window.textPrimary
                        font.pixelSize: 16
                        font.bold: true
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("repair.confirmIntro")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: window.textSecondary
                    font.pixelSize: 12
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: effectList.implicitHeight + 20
                    radius: 10
                    color: window.bgCardAlt
                    border.width: 1
                    border.color: confirmPopup.risky ? Palette.withAlpha(window.warning, 0.5) : window.borderSubtle
                    ColumnLayout {
                        id: effectList
                        objectName: "effectList"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 10
                        spacing: 6
                        LayoutRepeater {
                            objectName: "effectRepeater"
                            model: confirmPopup.page.toolEffects(confirmPopup.action)
                            RowLayout {
                                objectName: "effectRow"
                                Layout.fillWidth: true
                                spacing: 8
                                Rectangle {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.topMargin: 5
                                    Layout.preferredWidth: 6
                                    Layout.preferredHeight: 6
                                    radius: 3
                                    color: confirmPopup.tint
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: window.tr(modelData)
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: window.textPrimary
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
                Text {
                    objectName: "repairRestoreHint"
                    visible: confirmPopup.action === "full" || confirmPopup.action === "registryDefaults"
                    Layout.fillWidth: true
                    text: window.tr("repair.restorePointHint")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: window.warningText
                    font.pixelSize: 11
                }
                Text {
                    objectName: "repairAdminNote"
                    visible: !confirmPopup.elevated
                    Layout.fillWidth: true
                    text: window.tr("repair.adminNote")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: window.textMuted
                    font.pixelSize: 11
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 10
                    Item { Layout.fillWidth: true }
                    Rectangle {
                        objectName: "repairConfirmCancel"
                        Layout.preferredHeight: 38
                        Layout.preferredWidth: cancelText.implicitWidth + 28
                        radius: 10
                        color: cancelMa.containsMouse ? window.bgElevated : "transparent"
                        border.width: 1
                        border.color: window.borderSubtle
                        Text {
                            id: cancelText
                            anchors.centerIn: parent
                            text: window.tr("rec.cancel")
                            textFormat: Text.PlainText
                            color: window.textSecondary
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        MouseArea {
                            id: cancelMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: confirmPopup.close()
                        }
                    }
                    Rectangle {
                        objectName: "repairConfirmRun"
                        Layout.preferredHeight: 38
                        Layout.preferredWidth: runText.implicitWidth + 28
                        radius: 10
                        color: confirmPopup.tint
                        opacity: runMa.containsMouse ? 0.88 : 1
                        Text {
                            id: runText
                            anchors.centerIn: parent
                            text: window.tr("repair.confirmRun")
                            textFormat: Text.PlainText
                            color: "#06140d"
                            font.pixelSize: 12
                            font.bold: true
                        }
                        MouseArea {
                            id: runMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                const action = confirmPopup.action
                                confirmPopup.close()
                                confirmPopup.page.runConfirmed(action)
                            }
                        }
                    }
                }
            }
        }
    }
}
