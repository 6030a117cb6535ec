import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules

// What the background shield does now (off, waiting, boosting with its counts), the power plan
// with its restore, and the efficiency-mode switch for launcher helpers.
Rectangle {
    id: shield
    objectName: "shieldCard"

    readonly property bool on: window.gameModeActive
    readonly property string status: backend.gameModeStatus
    readonly property var note: Rules.shieldNote(backend.shieldStatus)

    implicitHeight: shieldColumn.implicitHeight + 32
    Layout.preferredHeight: implicitHeight
    radius: 16
    color: on ? gbRoot.alpha(window.neonGreen, 0.07) : window.bgCard
    border.width: 1
    border.color: on ? gbRoot.alpha(window.neonGreen, 0.3) : window.borderSubtle

    ColumnLayout {
        id: shieldColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                Layout.alignment: Qt.AlignTop
                radius: 14
                color: shield.on ? gbRoot.alpha(window.neonGreen, 0.16) : window.bgCardAlt
                VectorIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    kind: "shield"
                    tint: shield.on ? window.neonGreenText : window.textMuted
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    // On a narrow page the title wraps rather than push the power-plan buttons out
                    // of the card; it never takes more than its own width, so badge and profile
                    // stay beside it.
                    Text {
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        wrapMode: Text.WordWrap
                        text: window.tr("booster.shieldTitle")
                        color: window.textPrimary
                        font.pixelSize: 14
                        font.weight: Font.Black
                        font.letterSpacing: 0.8
                    }
                    Rectangle {
                        Layout.preferredHeight: 20
                        Layout.preferredWidth: activeModeBadge.implicitWidth + 12
                        Layout.minimumWidth: activeModeBadge.implicitWidth + 12
                        radius: 6
                        color: shield.on ? gbRoot.alpha(window.neonGreen, 0.15) : window.bgElevated
                        Text {
                            id: activeModeBadge
                            objectName: "activeModeBadge"
                            anchors.centerIn: parent
                            text: Rules.shieldBadge(window.tr, shield.status)
                            color: shield.on ? window.neonGreenText : window.textMuted
                            font.pixelSize: 8
                            font.weight: Font.Black
                        }
                    }
                    Text {
                        objectName: "shieldPolicy"
                        text: gbRoot.modeLabel(backend.boosterPolicy)
                        color: window.neonCyanText
                        font.pixelSize: 10
                        font.weight: Font.Bold
                    }
                }
                Text {
                    objectName: "shieldStateLine"
                    Layout.fillWidth: true
                    text: Rules.shieldStateLine(window.tr, shield.status, shield.on, backend.gamePriorityApplied,
                                                backend.gameQosApplied)
                    color: window.textSecondary
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "shieldCounts"
                    Layout.fillWidth: true
                    visible: shield.status === "boosting"
                    text: Rules.shieldCounts(window.tr, backend.ecoBackgroundProcesses, backend.memoryShieldProcesses,
                                             backend.limitedBackgroundProcesses)
                    color: window.neonGreenText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("booster.keepOpen")
                    color: window.textMuted
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignRight | Qt.AlignTop
                spacing: 6
                Rectangle {
                    objectName: "planButton"
                    Layout.alignment: Qt.AlignRight
                    Layout.preferredHeight: 34
                    Layout.preferredWidth: planButtonText.implicitWidth + 28
                    radius: 10
                    color: planButtonMouse.containsMouse ? window.bgCardHover : window.bgCardAlt
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: planButtonText
                        objectName: "planButtonText"
                        anchors.centerIn: parent
                        text: window.tr(backend.pacefirePowerPlanReady ? "booster.powerActive" : "booster.powerActivate")
                        color: backend.pacefirePowerPlanReady ? window.neonGreenText : window.neonCyanText
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                    PressArea {
                        id: planButtonMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (!backend.pacefirePowerPlanReady)
                                gbRoot.planDialog.visible = true
                        }
                    }
                    ToolTip.visible: planButtonMouse.containsMouse
                    ToolTip.delay: 350
                    ToolTip.text: window.tr("booster.powerTip")
                }
                Rectangle {
                    objectName: "planRestore"
                    Layout.alignment: Qt.AlignRight
                    visible: backend.powerPlanCanRestore
                    Layout.preferredHeight: 30
                    Layout.preferredWidth: planRestoreText.implicitWidth + 28
                    radius: 9
                    color: planRestoreMouse.containsMouse ? window.bgCardHover : "transparent"
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: planRestoreText
                        anchors.centerIn: parent
                        text: window.tr("booster.powerRestore")
                        color: window.textSecondary
                        font.pixelSize: 10
                        font.weight: Font.Bold
                    }
                    PressArea {
                        id: planRestoreMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.restorePreviousPowerPlan()
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: ecoRow.implicitHeight + 20
            radius: 12
            color: window.bgCardAlt

            RowLayout {
                id: ecoRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                VectorIcon {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    kind: "bolt"
                    tint: ecoSwitch.isOn ? window.neonGreenText : window.textMuted
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: window.tr("booster.ecoToggle")
                        color: window.textPrimary
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "shieldNote"
                        Layout.fillWidth: true
                        text: window.tr(shield.note.key)
                        color: shield.note.warn ? window.warningText : window.textMuted
                        font.pixelSize: 10
                        wrapMode: Text.WordWrap
                    }
                }
                Rectangle {
                    id: ecoSwitch
                    objectName: "ecoSwitch"
                    readonly property bool isOn: backend.ecoHelpersEnabled
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 24
                    radius: 12
                    color: isOn ? window.neonGreen : window.bgElevated
                    border.width: isOn ? 0 : 1
                    border.color: window.borderActive
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: window.tr("booster.ecoToggle")
                    Accessible.checked: isOn

                    Rectangle {
                        objectName: "ecoKnob"
                        width: 18
                        height: 18
                        radius: 9
                        y: 3
                        x: ecoSwitch.isOn ? ecoSwitch.width - width - 3 : 3
                        color: window.glare
                        Behavior on x {
                            enabled: window.uiAnimationsEnabled
                            NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
                        }
                    }
                    PressArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.setEcoHelpersEnabled(!backend.ecoHelpersEnabled)
                    }
                }
            }
        }
    }
}
