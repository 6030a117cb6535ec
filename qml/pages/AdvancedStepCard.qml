import QtQuick
import QtQuick.Layouts
import "advanced.js" as Rules
import "../palette.js" as Palette
import "../components"

// One advanced step: its icon, name, risk, the exact change, a note, and a status pill that
// follows the run. It fills the Loader that hosts it and reads the step from that Loader's
// taskIndex and taskData. It only displays: the run's controls are the hero card's.
Rectangle {
    id: taskCard

    readonly property int taskIndex: parent && parent.taskIndex ? parent.taskIndex : 0
    readonly property var taskData: parent ? parent.taskData : null
    readonly property string taskName: taskData ? window.tr(taskData.nameKey) : ""
    readonly property string taskDesc: taskData ? window.tr(taskData.descKey) : ""
    readonly property string taskIcon: taskData && taskData.iconKey ? taskData.iconKey : ""
    readonly property string taskRisk: taskData && taskData.risk ? taskData.risk : ""
    readonly property bool taskApplies: Rules.stepApplies(taskData)
    readonly property string taskTooltip: taskData ? window.tr(taskApplies ? taskData.tooltipKey : taskData.naKey) : ""
    readonly property string status: Rules.stepStatus(taskApplies, window.advancedTaskStatus, taskIndex)
    readonly property var risk: Rules.riskLook(taskRisk)
    readonly property color riskColor: window[risk.colour]
    readonly property var look: Rules.statusLook(status, cardMa.containsMouse)

    function tone(pair) {
        if (!pair)
            return "transparent"
        return Palette.withAlpha(pair[0] === "risk" ? riskColor : window[pair[0]], pair[1])
    }

    objectName: "advTask" + taskIndex
    anchors.fill: parent
    radius: 14
    color: tone(look.fill)
    border.width: 1
    border.color: tone(look.border)
    opacity: look.opacity
    scale: cardMa.pressed ? 0.99 : 1
    Behavior on scale { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }
    Behavior on color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 200 }
    }
    Behavior on border.color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 200 }
    }

    Rectangle {
        anchors.fill: parent
        radius: taskCard.radius
        color: "transparent"
        border.width: 2
        border.color: window.neonCyan
        visible: taskCard.look.outline
        opacity: visible ? 0.3 + 0.5 * advRoot.pulseValue : 0
    }

    MouseArea {
        id: cardMa
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: 11
            color: taskCard.tone(taskCard.look.tile)
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 200 }
            }

            VectorIcon {
                id: advTaskIcon
                width: 18
                height: 18
                anchors.centerIn: parent
                kind: taskCard.look.useCheck ? "check" : taskCard.taskIcon
                tint: window.textTone(window[taskCard.look.iconTint])

                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 2000
                    loops: Animation.Infinite
                    running: taskCard.status === "working" && advRoot.visible && window.renderActive
                    onRunningChanged: {
                        if (!running)
                            advTaskIcon.rotation = 0
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                spacing: 8
                Rectangle {
                    Layout.preferredWidth: 7
                    Layout.preferredHeight: 7
                    radius: 3.5
                    color: taskCard.riskColor
                }
                Text {
                    Layout.maximumWidth: 320
                    text: taskCard.taskName
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Chip {
                    implicitHeight: 18
                    radius: 5
                    padding: 12
                    framed: false
                    text: window.tr(taskCard.risk.badgeKey)
                    tint: taskCard.riskColor
                    fontSize: 9
                    fontWeight: Font.Bold
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            Text {
                Layout.fillWidth: true
                text: taskCard.taskDesc
                color: window.textSecondary
                font.pixelSize: 11
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 5
                visible: taskCard.taskTooltip !== ""
                VectorIcon {
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    kind: "info"
                    tint: window.textTone(window[taskCard.look.noteInk])
                }
                Text {
                    Layout.fillWidth: true
                    text: taskCard.taskTooltip
                    color: window.textTone(window[taskCard.look.noteInk])
                    font.pixelSize: 10
                    font.italic: true
                    elide: Text.ElideRight
                }
            }
        }

        Rectangle {
            Layout.preferredWidth: 92
            Layout.preferredHeight: 32
            radius: 9
            color: taskCard.tone(taskCard.look.pill)
            border.color: window.borderSubtle
            border.width: taskCard.look.pillBorder
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 200 }
            }
            Text {
                objectName: "advTaskPill"
                anchors.centerIn: parent
                text: window.tr(taskCard.look.pillKey)
                color: window.textTone(window[taskCard.look.pillInk])
                font.pixelSize: 10
                font.weight: Font.Bold
                font.letterSpacing: 0.8
            }
        }
    }
}
