import QtQuick
import QtQuick.Layouts
import "../components"
import "settings.js" as Rules
import "../palette.js" as Palette

// The booster mode cards and scheduled cleaning: the interval, the items it cleans and, while a
// schedule is on, its last and next run. Each click calls one service member; what shows comes
// back from the service.
ColumnLayout {
    Layout.fillWidth: true
    spacing: 16

    SettingsSectionHeader {
        title: window.tr("set.optPlan").toUpperCase()
        iconName: "tune"
        accent: window.neonGreen
    }
    SettingsCard {
        LayoutRepeater {
            objectName: "planRepeater"
            model: Rules.boostModes
            Rectangle {
                id: planDelegate
                objectName: "plan-" + modelData.mode
                readonly property bool active: window.boostMode === modelData.mode
                readonly property color accent: window[modelData.color]

                Layout.fillWidth: true
                Layout.preferredHeight: 70
                radius: 10
                color: planMa.containsMouse ? Palette.withAlpha(window.textMuted, 0.03) : "transparent"
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                Rectangle {
                    visible: index > 0
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    height: 1
                    color: window.borderSubtle
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 18
                    anchors.rightMargin: 14
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        radius: 9
                        color: Palette.withAlpha(planDelegate.accent, planDelegate.active ? 0.2 : 0.12)
                        Behavior on color {
                            enabled: !window.themeSwitching
                            ColorAnimation { duration: 200 }
                        }
                        VectorIcon {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            kind: modelData.icon
                            tint: window.textTone(planDelegate.accent)
                        }
                    }
                    Column {
                        // The column takes what the icon and badge leave, whatever its wrapped
                        // text would like: sizing it by the text makes the row and the text's
                        // wrapping chase each other (a polish loop). It is a positioner for the
                        // reason given in SettingsToggle.qml.
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 2
                        Text {
                            width: parent.width
                            height: Math.ceil(implicitHeight)
                            text: window.tr(modelData.labelKey)
                            textFormat: Text.PlainText
                            color: window.textPrimary
                            font.pixelSize: 13
                            font.bold: true
                        }
                        Text {
                            width: parent.width
                            height: Math.ceil(implicitHeight)
                            text: window.tr(modelData.descKey)
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: window.textMuted
                            font.pixelSize: 11
                        }
                    }
                    Rectangle {
                        objectName: "planBadge"
                        readonly property string label: planDelegate.active ? window.tr("lbl.active") : window.tr("lbl.select")
                        Layout.preferredHeight: 26
                        Layout.preferredWidth: badgeRow.implicitWidth + (planDelegate.active ? 22 : 18)
                        radius: 8
                        color: planDelegate.active ? planDelegate.accent
                                                   : Palette.withAlpha(planDelegate.accent, planMa.containsMouse ? 0.15 : 0.08)
                        Behavior on color {
                            enabled: !window.themeSwitching
                            ColorAnimation { duration: 150 }
                        }
                        border.width: planDelegate.active ? 0 : 1
                        border.color: Palette.withAlpha(planDelegate.accent, 0.4)
                        Row {
                            id: badgeRow
                            anchors.centerIn: parent
                            spacing: 5
                            VectorIcon {
                                visible: planDelegate.active
                                anchors.verticalCenter: parent.verticalCenter
                                width: 11
                                height: 11
                                kind: "check"
                                tint: "#06140d"
                            }
                            Text {
                                objectName: "planBadgeText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: parent.parent.label
                                textFormat: Text.PlainText
                                color: planDelegate.active ? "#06140d" : planDelegate.accent
                                font.pixelSize: 10
                                font.bold: true
                                font.letterSpacing: 0.5
                            }
                        }
                    }
                }
                PressArea {
                    id: planMa
                    objectName: "planMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: backend.setBoostMode(modelData.mode)
                }
            }
        }
    }

    SettingsSectionHeader {
        title: window.tr("schedule.title").toUpperCase()
        iconName: "clock"
        accent: window.neonCyan
    }
    SettingsCard {
        SettingsRow {
            iconName: "clock"
            title: window.tr("schedule.interval")
            description: window.tr("schedule.desc")
            SegmentedSwitch {
                LayoutRepeater {
                    model: Rules.intervals
                    SegmentButton {
                        objectName: "interval-" + modelData.code
                        text: window.tr(modelData.labelKey)
                        fontSize: 10
                        active: window.scheduleInterval === modelData.code
                        accent: window.neonCyan
                        onClicked: backend.setScheduleInterval(modelData.code)
                    }
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 14
            Layout.bottomMargin: 10
            spacing: 8
            Repeater {
                id: chipRepeater
                objectName: "chipRepeater"
                readonly property list<string> chosen: backend.scheduleCleanItems
                model: Rules.cleanItemLabels(window.lang)
                Rectangle {
                    id: chip
                    objectName: "chip-" + modelData.name
                    readonly property bool selected: Rules.chipSelected(chipRepeater.chosen, modelData.name)
                    width: chipRow.implicitWidth + 32
                    height: 30
                    radius: 8
                    color: selected ? Palette.withAlpha(window.neonCyan, 0.14) : window.bgCardAlt
                    border.width: 1
                    border.color: selected ? window.neonCyan : window.borderSubtle
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 5
                        VectorIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11
                            height: 11
                            kind: chip.selected ? "check" : "file"
                            tint: chip.selected ? window.neonCyanText : window.textMuted
                        }
                        Text {
                            objectName: "chipLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            textFormat: Text.PlainText
                            color: chip.selected ? window.textPrimary : window.textSecondary
                            font.pixelSize: 9
                            font.weight: Font.DemiBold
                        }
                    }
                    PressArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.setScheduleCleanItem(modelData.name, !chip.selected)
                    }
                }
            }
        }
        SettingsSeparator {
            visible: window.scheduleEnabled
        }
        Item {
            objectName: "scheduleRunTimes"
            visible: window.scheduleEnabled
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 50 : 0
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 14
                spacing: 20
                Column {
                    Text {
                        text: window.tr("schedule.lastRun")
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "scheduleLastRun"
                        text: Rules.runTimeText(window.scheduleLastRun)
                        textFormat: Text.PlainText
                        color: window.textSecondary
                        font.family: window.fontData
                        font.pixelSize: 11
                    }
                }
                Item { Layout.fillWidth: true }
                Column {
                    Text {
                        text: window.tr("schedule.nextRun")
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "scheduleNextRun"
                        text: Rules.runTimeText(window.scheduleNextRun)
                        textFormat: Text.PlainText
                        color: window.neonCyanText
                        font.family: window.fontData
                        font.pixelSize: 11
                    }
                }
            }
        }
    }
}
