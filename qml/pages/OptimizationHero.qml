import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "optimization.js" as Rules
import "../textLookup.js" as TextLookup
import "../components"
import "../components/values.js" as Values

// The card at the top of the optimization page: the catalogue's size, how much of it the last
// run finished and how much is selected, and the controls of a selective run: start, cancel, and
// the undo of the last optimization (which the shell confirms first). The controls follow the
// service's state and keep none of their own; start and cancel are never usable together.
Rectangle {
    id: hero
    objectName: "optimizationHero"

    readonly property var runState: ({
        isOptimizing: window.isOptimizing,
        preflight: backend.optimizationPreflight,
        undoWorking: backend.undoWorking,
        quickOptimizing: backend.quickOptimizing,
        done: window.optimizationDone,
        checkedTotal: optRoot.checkedTotal
    })
    readonly property bool running: Rules.running(runState)
    readonly property bool startEnabled: Rules.startEnabled(runState)
    readonly property real fraction: Rules.progressFraction(window.playbookDoneCount, optRoot.tweakCount)

    radius: 22
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle
    opacity: optRoot.pageEntryProgress
    transform: Translate { y: (1 - optRoot.pageEntryProgress) * 20 }

    CardInterior {}
    CornerGlows {
        phase: 2 * Math.PI * optRoot.pulseValue
        topColor: window.neonGreen
        bottomColor: window.neonCyan
    }

    // ---- Undo of the last optimization ----

    Rectangle {
        id: undoAction
        objectName: "optUndoAction"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 12
        anchors.rightMargin: 22
        z: 2
        visible: backend.canUndo === true || backend.undoWorking === true
        opacity: backend.canUndo === true ? 1 : 0.6
        height: 28
        width: undoActionRow.implicitWidth + 22
        radius: 8
        color: undoActionMa.containsMouse ? window.bgElevated : optRoot.alpha(window.textMuted, 0.08)
        border.width: 1
        border.color: undoActionMa.containsMouse ? window.borderActive : window.borderSubtle

        RowLayout {
            id: undoActionRow
            anchors.centerIn: parent
            spacing: 6

            VectorIcon {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                kind: "undo"
                tint: window.textSecondary
            }
            Text {
                objectName: "optUndoLabel"
                text: window.tr(backend.undoWorking === true ? "opt.undoing" : "opt.undo")
                color: window.textSecondary
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }

        PressArea {
            id: undoActionMa
            objectName: "optUndoMa"
            anchors.fill: parent
            hoverEnabled: true
            enabled: backend.canUndo === true
            cursorShape: Qt.PointingHandCursor
            // The shell asks the user to confirm before anything is reverted.
            onClicked: backend.confirmUndoRequested()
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
                id: optimizationHeroIcon
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                radius: 12
                color: optRoot.alpha(window.neonGreen, 0.15)
                border.width: 1
                border.color: optRoot.alpha(window.neonGreen, 0.3)

                VectorIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    kind: "bolt"
                    tint: window.neonGreenText
                    scale: 1 + 0.06 * optRoot.pulseValue
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    text: window.tr("opt.title")
                    color: window.textPrimary
                    font.pixelSize: 19
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "optFoundIssues"
                    Layout.fillWidth: true
                    text: TextLookup.fillMarker(window.tr("opt.foundIssues"), 1, optRoot.tweakCount)
                    color: window.textMuted
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 18

            HeroStat {
                objectName: "optCompletedFigure"
                value: window.playbookDoneCount + "/" + optRoot.tweakCount
                ink: window.neonGreen
                caption: window.tr("lbl.completed")
            }
            Divider {}
            HeroStat {
                objectName: "optSelectedFigure"
                value: optRoot.checkedTotal + "/" + optRoot.tweakCount
                ink: window.neonCyan
                caption: window.tr("lbl.selected")
            }
            Item {
                Layout.fillWidth: true
            }

            // ---- Start ----

            Rectangle {
                id: startBtn
                objectName: "optStartButton"
                Layout.preferredWidth: 220
                Layout.preferredHeight: 48
                radius: 14
                property real fade: hero.startEnabled ? 1 : 0.42
                opacity: Values.opacity(fade)
                scale: hero.startEnabled ? (startBtnMa.pressed ? 0.97 : (startBtnMa.containsMouse ? 1.015 : 1)) : 1
                color: "transparent"
                GradientFill {
                    colors: [window.neonGreen, window.neonCyan]
                }
                Behavior on fade { NumberAnimation { duration: 200 } }
                Behavior on scale { NumberAnimation { duration: 120 } }

                ShimmerOverlay {
                    anchors.fill: parent
                    active: startHover.hovered && !window.isOptimizing
                }

                RowLayout {
                    anchors.centerIn: parent
                    spacing: 10

                    VectorIcon {
                        id: startIcon
                        objectName: "optStartIcon"
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        kind: Rules.startIconKind(hero.runState)
                        tint: window.accentInk

                        RotationAnimation on rotation {
                            from: 0
                            to: 360
                            duration: 1500
                            loops: Animation.Infinite
                            running: hero.running && optRoot.visible && window.renderActive
                            onRunningChanged: {
                                if (!running)
                                    startIcon.rotation = 0
                            }
                        }
                    }
                    Text {
                        objectName: "optStartLabel"
                        text: window.tr(Rules.startLabelKey(hero.runState))
                        color: window.accentInk
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        font.letterSpacing: 1.2
                    }
                }

                PressArea {
                    id: startBtnMa
                    objectName: "optStartMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: hero.startEnabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: backend.startOptimizationChecked(optRoot.selectedTweakIds())
                }

                // Sees the pointer also while the button cannot act, so the tool tip can say why.
                HoverHandler {
                    id: startHover
                }
                ToolTip.visible: startHover.hovered && optRoot.checkedTotal === 0 && !window.dialogOpen
                ToolTip.delay: 350
                ToolTip.text: window.lang === "pl" ? "Wybierz przynajmniej jedną optymalizację"
                                                   : "Select at least one optimization"
            }

            // ---- Cancel ----

            Rectangle {
                id: cancelBtn
                objectName: "optCancelButton"
                visible: Rules.cancelVisible(hero.runState)
                Layout.preferredHeight: 36
                Layout.preferredWidth: cancelLbl.implicitWidth + 24
                radius: 10
                color: cancelMa.containsMouse ? optRoot.alpha(window.danger, 0.15) : "transparent"
                border.width: 1
                border.color: cancelMa.containsMouse ? window.danger : window.borderSubtle
                scale: cancelMa.pressed ? 0.96 : 1
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                Behavior on scale { NumberAnimation { duration: 80 } }

                Text {
                    id: cancelLbl
                    anchors.centerIn: parent
                    text: window.tr("opt.cancel")
                    color: window.dangerText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                PressArea {
                    id: cancelMa
                    objectName: "optCancelMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: backend.cancelOptimization()
                }
            }
        }

        // ---- Progress ----

        Item {
            id: progressBar
            objectName: "optProgressBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 6

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                x: -10
                height: 16
                radius: 8
                color: window.neonGreen
                width: hero.fraction * progressBar.width + 20
                objectName: "optProgressGlow"
                // At the pulse's low point it is at 0, where it is hidden.
                visible: window.playbookDoneCount > 0 && opacity > 0
                opacity: 0.12 * optRoot.pulseValue
                Behavior on width { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
            }
            Rectangle {
                id: track
                anchors.fill: parent
                radius: 3
                color: window.progressTrack

                Rectangle {
                    objectName: "optProgressFill"
                    height: parent.height
                    width: hero.fraction * track.width
                    radius: 3
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonGreen, window.neonCyan]
                    }
                    Behavior on width { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
                }
            }
            Text {
                objectName: "optProgressPercent"
                anchors.right: parent.right
                anchors.bottom: parent.top
                anchors.bottomMargin: 4
                text: Rules.percentText(hero.fraction)
                color: window.textMuted
                font.family: window.fontData
                font.pixelSize: 9
            }
        }
    }
}
