import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"

// The confirmation before Windows' Disk Cleanup handlers remove files: the selection's size and
// items with their risks, the note that some take long, and for a risky selection an
// acknowledgement without which the confirm button stays disabled. It works on its own copy of
// the selection given to show().
CleanDialogFrame {
    id: dialog
    objectName: "wclConfirm"

    property var ids: []
    property bool acknowledged: false
    readonly property bool hasDanger: cleanRoot.wclHasRisk(ids, "danger")
    readonly property int unknownCount: cleanRoot.wclUnknownCount(ids)
    readonly property real totalBytes: windowsCleanup.selectionBytes(ids)
    readonly property bool longRun: Rules.wclLongRun(ids)

    function show(list) {
        ids = (list || []).slice()
        acknowledged = false
        visible = true
    }

    function run() {
        const list = ids.slice()
        hide()
        if (!windowsCleanup.purge(list, true))
            cleanRoot.wclRevealNotice()
    }

    cardWidth: Math.min(dialog.width - 48, 540)
    cardExtraHeight: 2 * inset
    cardBorder: hasDanger ? cleanRoot.alpha(window.danger, 0.45) : window.borderActive
    dangerStrip: hasDanger

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            Layout.alignment: Qt.AlignTop
            radius: 12
            color: cleanRoot.alpha(dialog.hasDanger ? window.danger : window.neonCyan, 0.15)
            VectorIcon {
                anchors.centerIn: parent
                width: 21
                height: 21
                kind: dialog.hasDanger ? "warning" : "restore"
                tint: dialog.hasDanger ? window.dangerText : window.neonCyanText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: window.tr("wcl.cf.title")
                wrapMode: Text.WordWrap
                color: window.textPrimary
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                objectName: "wclConfirmDesc"
                Layout.fillWidth: true
                text: Rules.fill(window.tr("wcl.cf.desc"), [cleanRoot.wclSizeText(dialog.ids)])
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: window.textMuted
                font.pixelSize: 11
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(wclConfirmList.implicitHeight + 16, 300)
        color: window.bgCardAlt
        radius: 12
        border.width: 1
        border.color: window.borderSubtle
        clip: true

        ScrollView {
            id: wclConfirmScroll
            ScrollBar.vertical.contentItem.visible: ScrollBar.vertical.contentItem.opacity > 0
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Column {
                id: wclConfirmList
                width: Math.max(0, wclConfirmScroll.availableWidth - 8)
                spacing: 8
                Repeater {
                    model: dialog.ids
                    delegate: RowLayout {
                        id: confirmRow
                        required property string modelData
                        readonly property var info: cleanRoot.wclItem(modelData)
                        readonly property string risk: info.risk || ""
                        readonly property color riskInk: risk === "danger" ? window.danger
                                                                            : (risk === "caution" ? window.warning : window.neonCyan)
                        objectName: "wclConfirmItem-" + modelData
                        width: wclConfirmList.width
                        spacing: 10
                        VectorIcon {
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            Layout.alignment: Qt.AlignTop
                            kind: confirmRow.info.icon ? confirmRow.info.icon : "file"
                            tint: window.textTone(confirmRow.riskInk)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            Text {
                                Layout.fillWidth: true
                                text: cleanRoot.wclName(confirmRow.modelData)
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                color: window.textPrimary
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                            Text {
                                Layout.fillWidth: true
                                text: window.tr("wcl.h." + confirmRow.modelData + "D")
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                color: confirmRow.risk === "danger" || confirmRow.risk === "caution" ? window.textTone(confirmRow.riskInk)
                                                                                                     : window.textMuted
                                font.pixelSize: 10
                            }
                        }
                        Text {
                            Layout.alignment: Qt.AlignTop
                            text: windowsCleanup.formatBytes(Rules.wclBytesOf(confirmRow.info))
                            textFormat: Text.PlainText
                            color: confirmRow.risk === "danger" ? window.dangerText : window.neonCyanText
                            font.pixelSize: 11
                            font.bold: true
                            font.family: window.fontData
                        }
                    }
                }
            }
        }
    }

    Text {
        Layout.fillWidth: true
        visible: dialog.longRun
        text: window.tr("wcl.cf.time")
        wrapMode: Text.WordWrap
        color: window.textMuted
        font.pixelSize: 10
    }

    Rectangle {
        objectName: "wclConfirmAck"
        Layout.fillWidth: true
        visible: dialog.hasDanger
        implicitHeight: wclAckRow.implicitHeight + 20
        radius: 10
        color: cleanRoot.alpha(window.danger, wclAckMa.containsMouse ? 0.1 : 0.06)
        border.width: 1
        border.color: cleanRoot.alpha(window.danger, dialog.acknowledged ? 0.6 : 0.3)
        RowLayout {
            id: wclAckRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Rectangle {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                radius: 5
                color: dialog.acknowledged ? window.danger : "transparent"
                border.width: dialog.acknowledged ? 0 : 1.5
                border.color: window.danger
                VectorIcon {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    visible: dialog.acknowledged
                    kind: "check"
                    tint: window.dangerInk
                }
            }
            Column {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    width: parent.width
                    text: window.tr("wcl.cf.dangerTitle")
                    wrapMode: Text.WordWrap
                    color: window.dangerText
                    font.pixelSize: 11
                    font.bold: true
                }
                Text {
                    width: parent.width
                    text: window.tr("wcl.cf.ack")
                    wrapMode: Text.WordWrap
                    color: window.textPrimary
                    font.pixelSize: 11
                }
            }
        }
        PressArea {
            id: wclAckMa
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: dialog.acknowledged = !dialog.acknowledged
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Item {
            Layout.fillWidth: true
        }
        ActionButton {
            objectName: "wclConfirmCancel"
            text: window.tr("rec.cancel")
            onClicked: dialog.hide()
        }
        ActionButton {
            objectName: "wclConfirmRun"
            primary: true
            iconKind: "trash"
            dangerous: dialog.hasDanger
            text: Rules.wclConfirmLabel(dialog.ids, dialog.unknownCount, dialog.totalBytes, windowsCleanup.formatBytes,
                                        window.tr)
            enabled: Rules.wclConfirmEnabled(dialog.ids, dialog.hasDanger, dialog.acknowledged)
            onClicked: dialog.run()
        }
    }
}
