import QtQuick
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"
import "../components/values.js" as Values

// The first section of the cleaning page: what the catalogue and the selection would free, how
// many items are selected, the clean button with its progress and cancel while a run works, and
// under the card the reclaimed line that a run leaves for a few seconds.
ColumnLayout {
    id: summary
    spacing: 16

    Rectangle {
        id: card
        objectName: "cleanSummaryCard"
        Layout.fillWidth: true
        Layout.preferredHeight: (window.cleanWorking ? 214 : 180) + figureRow.stackedExtra
        radius: 22
        color: window.bgCard
        border.width: 1
        border.color: window.borderSubtle
        opacity: cleanRoot.pageEntryProgress
        transform: Translate { y: (1 - cleanRoot.pageEntryProgress) * 20 }

        CardInterior {}
        CornerGlows {
            phase: 2 * Math.PI * cleanRoot.pulseValue
            topColor: window.neonCyan
            bottomColor: window.neonGreen
        }

        // Held at the top: the card's fixed height leaves room below the rows, and a column that
        // filled the card would spread its rows apart over it.
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 22
            spacing: 14

            RowLayout {
                spacing: 12

                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    radius: 12
                    color: cleanRoot.alpha(window.neonCyan, 0.15)
                    border.width: 1
                    border.color: cleanRoot.alpha(window.neonCyan, 0.3)
                    VectorIcon {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        kind: "broom"
                        tint: window.neonCyanText
                        scale: 1 + 0.06 * cleanRoot.pulseValue
                    }
                }
                ColumnLayout {
                    spacing: 2
                    Text {
                        text: window.tr("clean.title")
                        color: window.textPrimary
                        font.pixelSize: 19
                        font.bold: true
                    }
                    Text {
                        objectName: "cleanSubtitle"
                        text: Rules.subtitle(cleanRoot._totalMb, cleanRoot.elevated, window.tr)
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 11
                    }
                }
            }

            // The clean button beside the figures, or under them where the width leaves no room.
            AdaptiveRow {
                id: figureRow
                Layout.fillWidth: true
                columnSpacing: 18
                rowSpacing: 14

                RowLayout {
                    id: figures
                    Layout.fillWidth: true
                    spacing: 18

                    HeroStat {
                        valueName: "cleanToReclaim"
                        value: cleanRoot.formatSize(cleanRoot._checkedMb)
                        ink: window.neonCyan
                        caption: window.tr("lbl.toReclaim")
                        extra: cleanRoot._trashMb > 0
                               ? Rules.fill(window.tr("clean.toRecycleBinShort"), [cleanRoot.formatSize(cleanRoot._trashMb)]) : ""
                    }
                    Divider {}
                    HeroStat {
                        valueName: "cleanSelectedCount"
                        value: cleanRoot._effectiveCount + "/" + cleanModel.count
                        ink: window.neonGreen
                        caption: window.tr("lbl.selected")
                    }
                    Divider {
                        visible: window.cleanedMb > 0
                    }
                    HeroStat {
                        valueName: "cleanReclaimedFigure"
                        visible: window.cleanedMb > 0
                        value: cleanRoot.formatSize(window.cleanedMb)
                        ink: window.textPrimary
                        caption: window.tr("lbl.reclaimed")
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }

                Rectangle {
                    id: cleanButton
                    objectName: "cleanButton"
                    readonly property bool active: Rules.cleanEnabled(window.cleanWorking, cleanRoot._effectiveCount,
                                                                      windowsCleanup.purgeAlive)
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 48
                    radius: 14
                    enabled: active
                    property real fade: active ? 1 : 0.42
                    opacity: Values.opacity(fade)
                    scale: cleanBtnMa.pressed ? 0.97 : (cleanBtnMa.containsMouse ? 1.015 : 1)
                    Behavior on fade { NumberAnimation { duration: 200 } }
                    Behavior on scale { NumberAnimation { duration: 120 } }
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonCyan, window.neonGreen]
                    }

                    Rectangle {
                        id: shimmer
                        property real pos: -0.2
                        anchors.fill: parent
                        opacity: 0.3
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: Math.max(0, shimmer.pos); color: "#ffffff" }
                            GradientStop { position: Math.min(1, shimmer.pos + 0.1); color: "transparent" }
                        }
                        NumberAnimation on pos {
                            id: shimmerAnim
                            from: -0.2
                            to: 1.2
                            duration: 2500
                            loops: Animation.Infinite
                            running: cleanBtnMa.containsMouse && !window.cleanWorking && window.renderActive
                            onRunningChanged: if (!running) shimmer.pos = -0.2
                        }
                    }

                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        VectorIcon {
                            id: cleanBtnIcon
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            kind: window.cleanWorking ? "speed" : "broom"
                            tint: "#06140d"
                            RotationAnimation on rotation {
                                from: 0
                                to: 360
                                duration: 1500
                                loops: Animation.Infinite
                                running: window.cleanWorking && cleanRoot.visible && window.renderActive
                                onRunningChanged: if (!running) cleanBtnIcon.rotation = 0
                            }
                        }
                        Text {
                            objectName: "cleanButtonLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: window.tr(Rules.cleanLabelKey(window.cleanWorking, window.cleanedMb))
                            color: "#06140d"
                            font.pixelSize: 13
                            font.bold: true
                            font.letterSpacing: 1.2
                        }
                    }

                    PressArea {
                        id: cleanBtnMa
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: cleanButton.active
                        cursorShape: cleanButton.active ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: cleanConfirmDialog.show()
                    }
                }
            }

            RowLayout {
                id: cancelRow
                objectName: "cleanStatusRow"
                visible: window.cleanWorking
                spacing: 10

                Text {
                    objectName: "cleanStatusText"
                    text: Rules.statusLine(backend.cleanCancelling, cleanRoot.displayName(backend.currentCleaningItem),
                                           window.tr)
                    textFormat: Text.PlainText
                    color: window.neonCyanText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    objectName: "cleanCancelButton"
                    visible: !backend.cleanCancelling
                    Layout.preferredHeight: 28
                    Layout.preferredWidth: cancelBtnLbl.implicitWidth + 20
                    radius: 8
                    color: cancelCleanMa.containsMouse ? cleanRoot.alpha(window.danger, 0.15) : "transparent"
                    border.width: 1
                    border.color: cancelCleanMa.containsMouse ? window.danger : window.borderSubtle
                    Text {
                        id: cancelBtnLbl
                        anchors.centerIn: parent
                        text: window.tr("clean.cancel")
                        color: window.dangerText
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: cancelCleanMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.cancelCleaning()
                    }
                }
            }

            Item {
                objectName: "cleanProgressArea"
                visible: window.cleanWorking || window.cleanedMb > 0
                Layout.fillWidth: true
                Layout.preferredHeight: 6

                Rectangle {
                    objectName: "cleanProgressGlow"
                    // At the pulse's low point it is at 0, where it is hidden.
                    visible: window.cleanWorking && opacity > 0
                    anchors.centerIn: parent
                    width: parent.width + 20
                    height: 16
                    radius: 8
                    color: window.neonCyan
                    opacity: 0.12 * cleanRoot.pulseValue
                }
                Rectangle {
                    id: track
                    anchors.fill: parent
                    radius: 3
                    color: window.progressTrack
                }
                Rectangle {
                    id: cleanProgressFill
                    objectName: "cleanProgressFill"
                    height: track.height
                    radius: 3
                    width: window.cleanWorking ? track.width * Math.max(0.03, backend.cleanProgress) : track.width
                    Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonCyan, window.neonGreen]
                    }
                    property real fade: 1
                    opacity: Values.opacity(fade)
                    SequentialAnimation on fade {
                        loops: Animation.Infinite
                        running: window.cleanWorking && cleanRoot.visible && window.renderActive
                        onRunningChanged: if (!running) cleanProgressFill.fade = 1
                        NumberAnimation { from: 1; to: 0.5; duration: 500 }
                        NumberAnimation { from: 0.5; to: 1; duration: 500 }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "cleanReclaimedBanner"
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        visible: cleanRoot.showReclaimedMessage && (window.cleanedMb > 0 || backend.cleanTrashedMb > 0)
                 && !window.cleanWorking
        radius: 12
        color: cleanRoot.alpha(window.neonGreen, 0.08)
        border.width: 1
        border.color: cleanRoot.alpha(window.neonGreen, 0.25)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                radius: 7
                color: cleanRoot.alpha(window.neonGreen, 0.2)
                VectorIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    kind: "check"
                    tint: window.neonGreenText
                }
            }
            Text {
                objectName: "cleanReclaimedText"
                Layout.fillWidth: true
                text: Rules.reclaimedText(window.cleanedMb, backend.cleanTrashedMb, window.tr)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: window.neonGreenText
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }
}
