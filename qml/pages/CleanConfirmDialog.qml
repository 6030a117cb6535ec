import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"

// The confirmation before a clean run: how many items and how much, the Recycle Bin's share, the
// selected items with their administrator and risk marks. "Clean now" hands every row's name and
// check to the service, which decides what runs.
CleanDialogFrame {
    id: dialog

    function doClean() {
        const names = []
        const flags = []
        for (let i = 0; i < cleanModel.count; ++i) {
            const row = cleanModel.get(i)
            names.push(row.name)
            flags.push(row.checked)
        }
        backend.cleanSystemChecked(names, flags)
        hide()
    }

    readonly property bool hasDanger: {
        for (let i = 0; i < cleanModel.count; ++i) {
            const row = cleanModel.get(i)
            if (row.danger === true && cleanRoot._effective[row.name] === true)
                return true
        }
        return false
    }

    cardWidth: 440

    RowLayout {
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignTop
            radius: 11
            color: cleanRoot.alpha(window.neonCyan, 0.15)
            VectorIcon {
                anchors.centerIn: parent
                width: 20
                height: 20
                kind: "broom"
                tint: window.neonCyanText
            }
        }
        ColumnLayout {
            spacing: 2
            Text {
                text: window.tr("lbl.cleanConfirmTitle")
                color: window.textPrimary
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                objectName: "cleanConfirmDesc"
                Layout.maximumWidth: 320
                text: Rules.fill(window.tr("lbl.cleanConfirmDesc"), [cleanRoot._effectiveCount,
                                                                     cleanRoot.formatSize(cleanRoot._checkedMb)])
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: window.textMuted
                font.pixelSize: 11
            }
            Text {
                objectName: "cleanConfirmTrash"
                Layout.maximumWidth: 320
                visible: cleanRoot._trashMb > 0
                text: Rules.fill(window.tr("clean.toRecycleBin"), [cleanRoot.formatSize(cleanRoot._trashMb)])
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: window.textMuted
                font.pixelSize: 11
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(cleanItemsList.implicitHeight + 16, 260)
        color: window.bgCardAlt
        radius: 12
        border.width: 1
        border.color: window.borderSubtle
        clip: true

        ScrollView {
            id: cleanItemsScroll
            ScrollBar.vertical.contentItem.visible: ScrollBar.vertical.contentItem.opacity > 0
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Column {
                id: cleanItemsList
                objectName: "cleanItemsList"
                width: Math.max(0, cleanItemsScroll.availableWidth - 8)
                spacing: 4

                Repeater {
                    model: dialog.visible ? cleanModel : null
                    delegate: RowLayout {
                        id: itemRow
                        required property var model
                        readonly property var info: cleanRoot.catalogue[model.name] || ({})
                        readonly property bool skippedAdmin: info.adminOnly === true && !cleanRoot.elevated
                        readonly property bool risky: model.danger === true
                        objectName: "cleanConfirmItem-" + model.name
                        visible: model.checked && cleanRoot._effective[model.name] === true
                        width: cleanItemsList.width
                        height: visible ? Math.max(28, cleanItemName.implicitHeight + 8) : 0
                        spacing: 8
                        VectorIcon {
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            kind: itemRow.model.iconKey
                            tint: itemRow.risky ? window.dangerText : window.neonCyanText
                        }
                        Text {
                            id: cleanItemName
                            Layout.fillWidth: true
                            text: window.tr(itemRow.model.nameKey)
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: itemRow.skippedAdmin ? window.textMuted : window.textSecondary
                            font.pixelSize: 11
                        }
                        Text {
                            visible: itemRow.skippedAdmin
                            text: window.tr("clean.badgeAdmin")
                            color: window.warningText
                            font.pixelSize: 8
                            font.bold: true
                        }
                        Rectangle {
                            visible: itemRow.risky
                            Layout.preferredHeight: 18
                            Layout.preferredWidth: warnRow.implicitWidth + 12
                            radius: 5
                            color: cleanRoot.alpha(window.danger, 0.15)
                            Row {
                                id: warnRow
                                anchors.centerIn: parent
                                spacing: 3
                                VectorIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 9
                                    height: 9
                                    kind: "warning"
                                    tint: window.dangerText
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: window.tr("adv.warning")
                                    color: window.dangerText
                                    font.pixelSize: 8
                                    font.bold: true
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Text {
        objectName: "cleanConfirmDanger"
        visible: dialog.hasDanger
        text: window.tr("lbl.cleanDangerWarn")
        color: window.warningText
        font.pixelSize: 10
        font.italic: true
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 12
        Rectangle {
            objectName: "cleanConfirmCancel"
            Layout.preferredHeight: 38
            Layout.preferredWidth: cancelLbl.implicitWidth + 28
            radius: 10
            color: cancelMa.containsMouse ? window.bgElevated : "transparent"
            border.width: 1
            border.color: window.borderActive
            Text {
                id: cancelLbl
                anchors.centerIn: parent
                text: window.tr("rec.cancel")
                color: window.textSecondary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            PressArea {
                id: cancelMa
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: dialog.hide()
            }
        }
        Rectangle {
            objectName: "cleanConfirmRun"
            Layout.preferredHeight: 38
            Layout.preferredWidth: cleanNowLbl.implicitWidth + 28
            radius: 10
            scale: cleanNowMa.pressed ? 0.96 : (cleanNowMa.containsMouse ? 1.02 : 1)
            Behavior on scale { NumberAnimation { duration: 80 } }
            color: "transparent"
            GradientFill {
                colors: [window.neonCyan, window.neonGreen]
            }
            Text {
                id: cleanNowLbl
                anchors.centerIn: parent
                text: window.tr("clean.now")
                color: "#06140d"
                font.pixelSize: 12
                font.bold: true
            }
            PressArea {
                id: cleanNowMa
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: dialog.doClean()
            }
        }
    }
}
