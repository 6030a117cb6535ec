import QtQuick
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"

// One Disk Cleanup handler of the card: its check box (elevated only), icon, name with its risk,
// description or reason, and its size or state in a pill with a turning icon while it works. It re-reads its item by index whenever the
// service's list changes, so updates during a scan or purge keep the row alive.
Rectangle {
    id: wclRow

    required property int index
    readonly property var info: cleanRoot.wclItems[index] || ({})
    readonly property string hid: info.id || ""
    readonly property string st: info.state ? info.state : "pending"
    readonly property bool isDanger: info.risk === "danger"
    readonly property bool isCaution: info.risk === "caution"
    readonly property bool canSelect: cleanRoot.wclSelectable(st)
    readonly property bool interactive: canSelect && windowsCleanup.elevated && !windowsCleanup.busy
    readonly property bool isChecked: cleanRoot.wclSelection.indexOf(hid) >= 0
    readonly property string reason: cleanRoot.wclReason(info)
    readonly property bool working: st === "scanning" || st === "purging"
    readonly property string reasonTone: Rules.wclReasonTone(st)
    readonly property color accent: isDanger ? window.danger : window.neonCyan

    objectName: "wclRow-" + hid
    Layout.fillWidth: true
    Layout.preferredHeight: Math.max(60, wclRowText.implicitHeight + 22)
    visible: wclCard.expanded && hid !== "" && (cleanRoot.wclShowRest || !cleanRoot.wclIsRest(info))
    radius: 13
    border.width: 1
    color: !isChecked ? cleanRoot.alpha(window.textMuted, wclRowMa.containsMouse && interactive ? 0.07 : 0.03)
                      : (isDanger ? cleanRoot.alpha(window.danger, wclRowMa.containsMouse ? 0.09 : 0.05)
                                  : (wclRowMa.containsMouse ? window.bgCardHover : cleanRoot.alpha(window.neonCyan, 0.05)))
    border.color: !isChecked ? (wclRowMa.containsMouse && interactive ? cleanRoot.alpha(window.neonCyan, 0.3) : window.borderSubtle)
                             : cleanRoot.alpha(accent, isDanger ? (wclRowMa.containsMouse ? 0.7 : 0.35)
                                                                : (wclRowMa.containsMouse ? 0.6 : 0.3))
    scale: wclRowMa.pressed && interactive ? 0.99 : 1
    Behavior on scale { NumberAnimation { duration: 80 } }
    Behavior on color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 180 }
    }
    Behavior on border.color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 180 }
    }

    PressArea {
        id: wclRowMa
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: wclRow.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (wclRow.interactive)
                cleanRoot.wclToggle(wclRow.hid, wclRow.info.defaultChecked === true)
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        Rectangle {
            objectName: "wclCheck-" + wclRow.hid
            visible: windowsCleanup.elevated
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            radius: 7
            opacity: wclRow.canSelect ? 1 : 0.35
            color: wclRow.isChecked ? wclRow.accent : "transparent"
            border.width: wclRow.isChecked ? 0 : 1.5
            border.color: wclRowMa.containsMouse && wclRow.interactive ? window.neonCyan : window.borderActive
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 120 }
            }
            VectorIcon {
                anchors.centerIn: parent
                width: 13
                height: 13
                visible: wclRow.isChecked
                kind: "check"
                tint: "#06140d"
            }
        }

        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 10
            color: wclRow.isChecked ? (wclRow.isDanger ? cleanRoot.alpha(window.danger, 0.15)
                                                       : cleanRoot.alpha(window.neonCyan, 0.15))
                                    : window.bgElevated
            VectorIcon {
                anchors.centerIn: parent
                width: 17
                height: 17
                kind: wclRow.info.icon ? wclRow.info.icon : "file"
                tint: window.textTone(wclRow.isChecked ? wclRow.accent : window.textSecondary)
            }
        }

        Column {
            id: wclRowText
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                width: parent.width
                spacing: 8
                Text {
                    objectName: "wclName-" + wclRow.hid
                    // Layouts round an item's width down to whole pixels: a maximum of the bare
                    // implicit width (174.125 px, say) would elide a name that fits.
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    Layout.fillWidth: true
                    text: cleanRoot.wclName(wclRow.hid)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: window.textPrimary
                    font.bold: true
                    font.pixelSize: 13
                }
                RiskBadge {
                    visible: wclRow.isDanger
                    tint: window.danger
                    fillAlpha: 0.15
                    iconKind: "warning"
                    labelName: "wclDangerLbl"
                    label: window.tr("lbl.dangerZone")
                }
                RiskBadge {
                    visible: wclRow.isCaution
                    tint: window.warning
                    fillAlpha: 0.12
                    iconKind: "info"
                    labelName: "wclCautionLbl"
                    label: window.tr("wcl.badgeCaution")
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            Text {
                objectName: "wclRowDesc"
                width: parent.width
                text: wclRow.reasonTone === "" ? window.tr("wcl.h." + wclRow.hid + "D") : wclRow.reason
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: wclRow.reasonTone === "warning" ? window.warningText
                     : wclRow.reasonTone === "muted" ? window.textMuted
                     : wclRow.isDanger && wclRow.isChecked ? window.dangerText
                     : window.textSecondary
                font.pixelSize: 11
            }
        }

        Rectangle {
            objectName: "wclSizePill-" + wclRow.hid
            Layout.preferredHeight: 30
            Layout.preferredWidth: Math.max(64, Math.min(wclSizeRow.implicitWidth + 22, 160))
            radius: 9
            color: wclRow.isChecked ? cleanRoot.alpha(wclRow.accent, 0.15) : cleanRoot.alpha(window.textMuted, 0.08)

            Row {
                id: wclSizeRow
                objectName: "wclSizeRow"
                anchors.centerIn: parent
                spacing: 6
                VectorIcon {
                    id: wclWorkIcon
                    objectName: "wclWorkIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    visible: wclRow.working
                    kind: "speed"
                    tint: window.neonCyanText
                    RotationAnimation on rotation {
                        from: 0
                        to: 360
                        duration: 1500
                        loops: Animation.Infinite
                        running: wclRow.working && cleanRoot.visible && window.renderActive
                        onRunningChanged: if (!running) wclWorkIcon.rotation = 0
                    }
                }
                Text {
                    objectName: "wclSize-" + wclRow.hid
                    anchors.verticalCenter: parent.verticalCenter
                    // The pill is at most 160 px wide: a longer text is elided.
                    width: Math.min(implicitWidth, 160 - 22 - (wclWorkIcon.visible ? wclWorkIcon.width + wclSizeRow.spacing : 0))
                    text: cleanRoot.wclChip(wclRow.info)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: window.textTone(wclRow.isChecked ? wclRow.accent : (wclRow.st === "ready" ? window.textPrimary : window.textMuted))
                    font.pixelSize: 12
                    font.bold: true
                    font.family: window.fontData
                }
            }
        }
    }

    Rectangle {
        objectName: "wclRowProgress"
        x: 1
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 1
        height: 3
        radius: 2
        color: window.neonCyan
        visible: wclRow.st === "purging" && wclRow.info.fraction !== undefined && wclRow.info.fraction >= 0
        width: (wclRow.width - 2) * Math.max(0, Math.min(1, wclRow.info.fraction || 0))
    }

    component RiskBadge: Rectangle {
        id: badge
        property color tint
        property real fillAlpha
        property string iconKind
        property string labelName
        property string label
        Layout.preferredHeight: 18
        Layout.preferredWidth: badgeRow.implicitWidth + 18
        radius: 5
        color: cleanRoot.alpha(tint, fillAlpha)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            VectorIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 9
                height: 9
                kind: badge.iconKind
                tint: window.textTone(badge.tint)
            }
            Text {
                objectName: badge.labelName
                anchors.verticalCenter: parent.verticalCenter
                text: badge.label
                color: window.textTone(badge.tint)
                font.pixelSize: 9
                font.bold: true
            }
        }
    }
}
