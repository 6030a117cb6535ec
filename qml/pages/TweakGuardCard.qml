import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "tweakGuard.js" as Guard
import "../textLookup.js" as TextLookup
import "../palette.js" as Palette
import "../components"
import "../navigation.js" as Navigation

// The tweak guard's findings on the dashboard. Hidden while the guard has nothing to report; a
// calm green summary while the program's changes hold (how many, the last check, check now); an
// amber warning after Windows or another program reverted some (why, the list, restore, dismiss,
// the advanced steps); and the calm look with a line on the dismissed reverts. Its buttons only
// call the guard's operations or open the advanced page. What its rows show arrives from the guard
// after the card is made, often while it is hidden: each row arranges itself (OwnRowLayout).
Rectangle {
    id: guardCard
    objectName: "tweakGuardCard"

    readonly property var guard: dashRoot.guard
    readonly property string guardState: Guard.state(guard)
    readonly property bool drift: guardState === "drift"
    readonly property var driftList: Guard.list(guard.drift)
    readonly property var advancedList: Guard.list(guard.advancedDrift)
    readonly property bool busy: window.isOptimizing === true || backend.optimizationPreflight === true
                                 || backend.undoWorking === true
    readonly property color accent: drift ? window.warning : window.neonGreen
    // Asked once per card: elevation does not change while the program runs.
    readonly property bool elevated: backend.isAdmin()
    property bool expanded: false

    visible: guardState !== "none"
    radius: 16
    color: window.bgCard
    border.width: 1
    border.color: drift ? Palette.withAlpha(window.warning, 0.45) : window.borderSubtle
    Layout.preferredHeight: guardCol.implicitHeight + 28
    opacity: dashRoot.pageEntryProgress
    transform: Translate { y: (1 - dashRoot.pageEntryProgress) * 14 }

    ColumnLayout {
        id: guardCol
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 10

        OwnRowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                Layout.alignment: Qt.AlignTop
                radius: 10
                color: Palette.withAlpha(guardCard.accent, 0.14)
                border.width: 1
                border.color: Palette.withAlpha(guardCard.accent, 0.3)

                VectorIcon {
                    anchors.centerIn: parent
                    width: 17
                    height: 17
                    kind: guardCard.drift ? "warning" : "shield"
                    tint: window.textTone(guardCard.accent)
                }
            }

            OwnColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                Text {
                    text: window.tr("guard.title")
                    color: window.textTone(guardCard.accent)
                    font.pixelSize: 9
                    font.weight: Font.Bold
                    font.letterSpacing: 1.5
                }
                Text {
                    objectName: "tweakGuardHeadline"
                    Layout.fillWidth: true
                    text: guardCard.drift ? dashRoot.guardDriftTitle()
                                          : dashRoot.guardPlural("guard.ok", Guard.count(guardCard.guard.working))
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "tweakGuardDetail"
                    Layout.fillWidth: true
                    text: guardCard.drift ? dashRoot.guardReason() : dashRoot.guardStatusText()
                    textFormat: Text.PlainText
                    color: guardCard.drift ? window.textSecondary : window.textMuted
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                }
                Text {
                    Layout.fillWidth: true
                    visible: guardCard.guardState === "ok"
                    text: window.tr("guard.okD")
                    color: window.textMuted
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                }
                OwnRowLayout {
                    visible: guardCard.guardState === "dismissed"
                    spacing: 8

                    Text {
                        objectName: "tweakGuardDismissedLine"
                        text: TextLookup.fillMarker(window.tr("guard.dismissed"), 1, Guard.count(guardCard.guard.driftCount))
                        color: window.warningText
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "tweakGuardUndismiss"
                        text: window.tr("guard.undismiss")
                        color: undismissMa.containsMouse ? window.textPrimary : window.neonCyanText
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        font.underline: undismissMa.containsMouse

                        PressArea {
                            id: undismissMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: backend.undismissTweakGuardDrift()
                        }
                    }
                }
            }

            OutlineButton {
                id: guardCheckBtn
                objectName: "tweakGuardCheck"
                readonly property bool checking: guardCard.guard.checking === true
                visible: !guardCard.drift
                enabled: !checking && !guardCard.busy
                Layout.alignment: Qt.AlignTop
                text: window.tr(checking ? "guard.checking" : "guard.checkNow")
                onClicked: backend.checkTweakGuardNow()
            }
        }

        OwnColumnLayout {
            Layout.leftMargin: 48
            Layout.fillWidth: true
            visible: guardCard.drift && guardCard.driftList.length > 0
            spacing: 2

            Text {
                objectName: "tweakGuardAdminNote"
                Layout.fillWidth: true
                visible: !guardCard.elevated
                text: window.tr("guard.adminNote")
                color: window.textMuted
                font.pixelSize: 10
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "tweakGuardBusyNote"
                Layout.fillWidth: true
                visible: guardCard.busy
                text: window.tr("guard.busyNote")
                color: window.warningText
                font.pixelSize: 10
                wrapMode: Text.WordWrap
            }
        }

        OwnRowLayout {
            Layout.leftMargin: 48
            Layout.fillWidth: true
            visible: guardCard.drift
            spacing: 8

            AccentButton {
                objectName: "tweakGuardRestore"
                visible: guardCard.driftList.length > 0
                enabled: !guardCard.busy
                iconKind: "restore"
                text: window.tr("guard.restore")
                tip: window.tr("guard.restoreTip")
                onClicked: backend.restoreTweakGuardDrift()
            }
            OutlineButton {
                objectName: "tweakGuardDismiss"
                implicitHeight: 34
                radius: 10
                padding: 26
                fontSize: 11
                text: window.tr("guard.dismiss")
                onClicked: backend.dismissTweakGuardDrift()
                ToolTip.visible: hovered && !window.dialogOpen
                ToolTip.delay: 350
                ToolTip.text: window.tr("guard.dismissTip")
            }
            Item {
                Layout.fillWidth: true
            }
            Rectangle {
                objectName: "tweakGuardToggleList"
                visible: guardCard.driftList.length > 0
                Layout.preferredWidth: toggleRow.implicitWidth + 34
                Layout.preferredHeight: 28
                radius: 8
                color: guardListMa.containsMouse ? window.bgCardHover : "transparent"
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }

                RowLayout {
                    id: toggleRow
                    anchors.centerIn: parent
                    spacing: 5

                    Text {
                        objectName: "tweakGuardToggleLabel"
                        text: guardCard.expanded ? window.tr("guard.hideList")
                                                 : TextLookup.fillMarker(window.tr("guard.showList"), 1, guardCard.driftList.length)
                        color: window.neonCyanText
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                    VectorIcon {
                        Layout.preferredWidth: 10
                        Layout.preferredHeight: 10
                        kind: "chevron"
                        tint: window.neonCyanText
                        rotation: guardCard.expanded ? -90 : 90
                    }
                }
                PressArea {
                    id: guardListMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: guardCard.expanded = !guardCard.expanded
                }
            }
        }

        OwnColumnLayout {
            objectName: "tweakGuardList"
            Layout.leftMargin: 48
            Layout.fillWidth: true
            visible: guardCard.drift && guardCard.expanded && guardCard.driftList.length > 0
            spacing: 4

            // Rows exist only while the list is open.
            LayoutRepeater {
                model: guardCard.drift && guardCard.expanded ? guardCard.driftList : []
                Rectangle {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    radius: 8
                    color: window.bgCardAlt
                    border.width: 1
                    border.color: window.borderSubtle

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 8

                        Rectangle {
                            Layout.preferredWidth: 6
                            Layout.preferredHeight: 6
                            radius: 3
                            color: window.warning
                        }
                        Text {
                            objectName: "tweakGuardListName"
                            Layout.fillWidth: true
                            text: Guard.driftName(modelData)
                            textFormat: Text.PlainText
                            color: window.textPrimary
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "tweakGuardValueChip"
                            text: window.tr("guard.st.changed")
                            color: window.textMuted
                            font.family: window.fontData
                            font.pixelSize: 9
                        }
                    }
                }
            }
        }

        OwnRowLayout {
            objectName: "tweakGuardAdvanced"
            Layout.leftMargin: 48
            Layout.fillWidth: true
            visible: guardCard.drift && guardCard.advancedList.length > 0
            spacing: 10

            OwnColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "tweakGuardAdvancedLine"
                    Layout.fillWidth: true
                    text: Guard.advancedLine(window.tr, guardCard.guard)
                    textFormat: Text.PlainText
                    color: window.textSecondary
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("guard.advD")
                    color: window.textMuted
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                }
            }
            OutlineButton {
                objectName: "tweakGuardAdvancedOpen"
                padding: 22
                ink: window.neonCyan
                text: window.tr("guard.advOpen")
                onClicked: window.selectedPage = Navigation.Page.Advanced
            }
        }
    }
}
