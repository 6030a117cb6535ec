import QtQuick
import QtQuick.Layouts
import "advanced.js" as Rules
import "../palette.js" as Palette
import "../components"
import "../components/values.js" as Values

// The advanced page's first card: completed over applicable steps, the safe and risky counts,
// the start button (through the confirmation), the stop button while the run or its restore
// point is under way, the progress bar and the undo action in the corner. It starts, undoes and
// confirms nothing itself.
Rectangle {
    id: hero

    readonly property int done: window.advancedDoneCount
    readonly property int applicable: advRoot.applicableCount
    readonly property bool preflight: backend.advancedPreflight === true
    readonly property bool running: window.advancedOptimizing === true
    readonly property var start: Rules.startLook(done, applicable, preflight, running)
    readonly property var undo: Rules.undoLook(backend.canUndoAdvanced, backend.undoWorking, backend.quickOptimizing)
    readonly property real fraction: Rules.progress(done, applicable)
    readonly property real phase: 2 * Math.PI * advRoot.pulseValue

    implicitHeight: 180 + statsRow.stackedExtra
    radius: 22
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle
    opacity: advRoot.pageEntryProgress
    transform: Translate { y: (1 - advRoot.pageEntryProgress) * 20 }

    CardInterior {}
    CornerGlows {
        phase: hero.phase
        topColor: window.neonCyan
        bottomColor: window.warning
        bottomOpacity: window.isDark ? 0.04 : 0.02
    }

    Rectangle {
        id: advUndoAction
        objectName: "advUndoAction"
        z: 2
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 12
        anchors.rightMargin: 22
        height: 28
        width: advUndoRow.implicitWidth + 22
        radius: 8
        border.width: 1
        visible: hero.undo.visible
        opacity: hero.undo.opacity
        color: advUndoMa.containsMouse ? window.bgElevated : Palette.withAlpha(window.textMuted, 0.08)
        border.color: advUndoMa.containsMouse ? window.borderActive : window.borderSubtle

        RowLayout {
            id: advUndoRow
            anchors.centerIn: parent
            spacing: 6
            VectorIcon {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                kind: "undo"
                tint: window.textSecondary
            }
            Text {
                text: window.tr(hero.undo.labelKey)
                color: window.textSecondary
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
        PressArea {
            id: advUndoMa
            objectName: "advUndoMa"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            enabled: hero.undo.enabled
            onClicked: advConfirm.openFor("undo")
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                radius: 12
                color: Palette.withAlpha(window.neonCyan, 0.15)
                border.width: 1
                border.color: Palette.withAlpha(window.neonCyan, 0.3)

                VectorIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    kind: "tune"
                    tint: window.neonCyanText
                    scale: 1 + 0.06 * advRoot.pulseValue
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: window.tr("adv.title")
                    color: window.textPrimary
                    font.pixelSize: 19
                    font.weight: Font.Bold
                }
                Text {
                    text: window.tr("sub.advanced")
                    color: window.textMuted
                    font.pixelSize: 11
                }
            }
        }

        // The buttons beside the figures, or under them where the width leaves no room.
        AdaptiveRow {
            id: statsRow
            Layout.fillWidth: true
            columnSpacing: 18
            rowSpacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 18

                HeroStat {
                    valueName: "advDoneCount"
                    value: Rules.doneText(hero.done, hero.applicable)
                    caption: window.tr("lbl.completed")
                    ink: window.neonCyan
                }
                Divider {}
                HeroStat {
                    valueName: "advSafeCount"
                    value: advRoot.safeTasksCount()
                    caption: window.tr("lbl.safe")
                    ink: window.neonGreen
                }
                Divider {}
                HeroStat {
                    valueName: "advRiskyCount"
                    value: advRoot.riskyTasksCount()
                    caption: window.tr("lbl.risky")
                    ink: window.warning
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                spacing: 18

                Rectangle {
                    objectName: "advStartButton"
                    // 220 px, or wider when a label needs more ("PUNKT PRZYWRACANIA…" with its icon).
                    Layout.preferredWidth: Math.max(220, Math.ceil(advStartRow.implicitWidth) + 32)
                    Layout.preferredHeight: 48
                    radius: 14
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonCyan, window.neonGreen]
                    }
                    property real fade: hero.start.opacity
                    opacity: Values.opacity(fade)
                    scale: startBtnMa.pressed ? 0.97 : (startBtnMa.containsMouse ? 1.015 : 1)
                    Behavior on fade { NumberAnimation { duration: 200 } }
                    Behavior on scale { NumberAnimation { duration: 120 } }

                    ShimmerOverlay {
                        anchors.fill: parent
                        active: startBtnMa.containsMouse && !hero.running
                    }

                    RowLayout {
                        id: advStartRow
                        anchors.centerIn: parent
                        spacing: 10

                        VectorIcon {
                            id: advStartIcon
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 18
                            kind: hero.start.icon
                            tint: "#06140d"

                            RotationAnimation on rotation {
                                from: 0
                                to: 360
                                duration: 1500
                                loops: Animation.Infinite
                                running: hero.start.spins && advRoot.visible && window.renderActive
                                onRunningChanged: {
                                    if (!running)
                                        advStartIcon.rotation = 0
                                }
                            }
                        }
                        Text {
                            objectName: "advStartLabel"
                            text: window.tr(hero.start.labelKey)
                            color: "#06140d"
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            font.letterSpacing: 1.2
                        }
                    }
                    PressArea {
                        id: startBtnMa
                        objectName: "startBtnMa"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        enabled: Rules.startEnabled(hero.running, hero.preflight, backend.undoWorking, backend.quickOptimizing)
                        onClicked: advConfirm.openFor("apply")
                    }
                }

                Rectangle {
                    objectName: "advStopButton"
                    visible: hero.running || hero.preflight
                    Layout.preferredHeight: 36
                    Layout.preferredWidth: advStopLbl.implicitWidth + 24
                    radius: 10
                    border.width: 1
                    color: advStopMa.containsMouse ? Palette.withAlpha(window.danger, 0.15) : "transparent"
                    border.color: advStopMa.containsMouse ? window.danger : window.borderSubtle

                    Text {
                        id: advStopLbl
                        anchors.centerIn: parent
                        text: window.tr("adv.stop")
                        color: window.dangerText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: advStopMa
                        objectName: "advStopMa"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.cancelAdvancedOptimization()
                    }
                }
            }
        }

        Item {
            id: bar
            Layout.fillWidth: true
            Layout.preferredHeight: 6

            Rectangle {
                anchors.centerIn: parent
                height: 16
                radius: 8
                color: window.neonCyan
                width: bar.width * hero.fraction + 20
                objectName: "advProgressGlow"
                // At the pulse's low point it is at 0, where it is hidden.
                visible: hero.done > 0 && opacity > 0
                opacity: hero.done > 0 ? 0.12 * advRoot.pulseValue : 0
            }
            Rectangle {
                anchors.fill: parent
                radius: 3
                color: window.progressTrack

                Rectangle {
                    objectName: "advProgressFill"
                    height: parent.height
                    radius: 3
                    width: parent.width * hero.fraction
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonCyan, window.neonGreen]
                    }
                    Behavior on width { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
                }
            }
        }
    }
}
