import QtQuick
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules
import "../textLookup.js" as TextLookup

// Frame-rate measurement with its figures, the floating overlay's controls, and the start of
// the Windows system assessment benchmark with its progress.
Rectangle {
    id: fpsCard
    objectName: "fpsCard"

    readonly property var description: Rules.fpsDescription(window.fpsUnsupported, window.fpsMeasuring, backend.fpsPaused)
    readonly property var overlayState: Rules.overlayState(window.fpsMeasuring, window.fpsOverlayVisible, window.fpsOverlayLocked)

    implicitHeight: fpsColumn.implicitHeight + 36
    Layout.preferredHeight: implicitHeight
    radius: 16
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle

    component ActionButton: Rectangle {
        id: action
        property alias label: actionLabel.text
        property string iconKind: "speed"
        property color from: window.neonGreen
        property bool spinning: false
        property int spinMs: 1200
        property bool busy: false
        signal clicked()
        Layout.preferredHeight: 40
        Layout.preferredWidth: actionRow.implicitWidth + 28
        radius: 11
        scale: actionMa.pressed ? 0.96 : (actionMa.containsMouse ? 1.03 : 1)
        Behavior on scale { NumberAnimation { duration: 100 } }
        color: "transparent"
        GradientFill {
            colors: [action.from, window.neonCyan]
        }
        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 7
            VectorIcon {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                kind: action.iconKind
                tint: window.accentInk
                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: action.spinMs
                    loops: Animation.Infinite
                    running: action.spinning && gbRoot.onScreen
                }
            }
            Text {
                id: actionLabel
                anchors.verticalCenter: parent.verticalCenter
                color: window.accentInk
                font.pixelSize: 12
                font.weight: Font.Bold
                font.letterSpacing: 0.8
            }
        }
        PressArea {
            id: actionMa
            anchors.fill: parent
            enabled: !action.busy
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: action.clicked()
        }
    }

    component Chip: Rectangle {
        id: chip
        property alias label: chipLabel.text
        property bool selected: false
        property bool active: true
        property bool figures: false
        signal clicked()
        height: 30
        width: chipLabel.implicitWidth + (figures ? 18 : 24)
        radius: 8
        opacity: active ? 1 : 0.45
        color: selected ? gbRoot.alpha(window.neonGreen, 0.14) : (chipMa.containsMouse ? window.bgCardHover : window.bgElevated)
        border.width: 1
        border.color: selected ? gbRoot.alpha(window.neonGreen, 0.4) : window.borderSubtle
        Text {
            id: chipLabel
            anchors.centerIn: parent
            color: chip.selected ? window.neonGreenText : window.textSecondary
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.family: chip.figures ? window.fontData : Qt.application.font.family
        }
        PressArea {
            id: chipMa
            anchors.fill: parent
            enabled: chip.active
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.clicked()
        }
    }

    ColumnLayout {
        id: fpsColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 12
                color: gbRoot.alpha(window.neonGreen, 0.13)
                VectorIcon { anchors.centerIn: parent; width: 20; height: 20; kind: "speed"; tint: window.neonGreenText }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: window.tr("fpsreal.title")
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "fpsDesc"
                    Layout.fillWidth: true
                    text: window.tr(fpsCard.description.key)
                    color: fpsCard.description.warn ? window.warningText : window.textMuted
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
            }
            Rectangle {
                Layout.preferredHeight: 30
                Layout.preferredWidth: fpsPill.implicitWidth + 24
                radius: 9
                color: gbRoot.alpha(window.neonGreen, 0.1)
                Text {
                    id: fpsPill
                    objectName: "fpsPill"
                    anchors.centerIn: parent
                    text: Rules.fpsPill(window.fpsMeasuring, window.fpsUnsupported, backend.fpsPaused, window.fpsSampleFrames,
                                        window.realFps)
                    color: window.neonGreenText
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    font.family: window.fontData
                }
            }
            ActionButton {
                objectName: "fpsMeasureBtn"
                label: window.tr(window.fpsMeasuring ? "fpsreal.stop" : "fpsreal.btn")
                opacity: window.fpsMeasuring ? 0.75 : 1
                spinning: window.fpsMeasuring
                onClicked: {
                    if (window.fpsMeasuring)
                        backend.stopFpsMeasurement()
                    else
                        backend.startFpsMeasurement()
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            visible: window.fpsSampleFrames > 0
            columns: 5
            columnSpacing: 8
            LayoutRepeater {
                model: Rules.fpsFigures(window.fpsSampleAvg, backend.fpsLow1, backend.fpsLow01, backend.fpsLow01Available,
                                        backend.fpsStutters, backend.displayRefreshHz)
                Rectangle {
                    required property var modelData
                    objectName: "fpsFigure-" + modelData.key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 52
                    radius: 9
                    color: window.bgCardAlt
                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        Text {
                            objectName: "fpsFigureValue"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.value
                            color: window.textPrimary
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            font.family: window.fontData
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: window.tr(modelData.key)
                            color: window.textMuted
                            font.pixelSize: 9
                            font.weight: Font.Bold
                        }
                    }
                }
            }
        }

        Text {
            objectName: "fpsSummary"
            Layout.fillWidth: true
            visible: window.fpsSampleFrames > 0
            text: Rules.fpsSummary(window.tr, window.fpsSampleFrames, window.fpsSampleMin, window.fpsSampleMax)
            color: window.textSecondary
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.fillWidth: true
            text: window.tr("fpsreal.note")
            color: window.textMuted
            font.pixelSize: 10
            wrapMode: Text.WordWrap
        }

        Rectangle {
            objectName: "fpsOverlayControls"
            Layout.fillWidth: true
            implicitHeight: overlayColumn.implicitHeight + 24
            radius: 12
            color: window.bgCardAlt
            ColumnLayout {
                id: overlayColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    VectorIcon { Layout.preferredWidth: 14; Layout.preferredHeight: 14; kind: "monitor"; tint: window.neonGreenText }
                    Text {
                        text: window.tr("overlay.title")
                        color: window.textPrimary
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "fpsOverlayState"
                        Layout.fillWidth: true
                        text: "\u2022 " + window.tr(fpsCard.overlayState.key)
                        color: fpsCard.overlayState.green ? window.neonGreenText : window.textMuted
                        font.pixelSize: 11
                        elide: Text.ElideRight
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: Rules.overlayChips(window.fpsMeasuring, window.fpsOverlayVisible, window.fpsOverlayLocked)
                        delegate: Chip {
                            required property var modelData
                            objectName: "fpsOverlay-" + modelData.key
                            label: window.tr(modelData.label)
                            selected: modelData.selected
                            active: modelData.active
                            onClicked: {
                                if (modelData.key === "toggle")
                                    window.fpsOverlayVisible = !window.fpsOverlayVisible
                                else if (modelData.key === "lock")
                                    window.setFpsOverlayLocked(!window.fpsOverlayLocked)
                                else
                                    window.resetFpsOverlayPosition()
                            }
                        }
                    }
                    Text {
                        height: 30
                        verticalAlignment: Text.AlignVCenter
                        text: window.tr("overlay.opacity")
                        color: window.textMuted
                        font.pixelSize: 11
                    }
                    Repeater {
                        model: Rules.opacityPresets
                        delegate: Chip {
                            id: opacityChip
                            required property real modelData
                            objectName: "fpsOverlayOpacity-" + Math.round(modelData * 100)
                            figures: true
                            label: Math.round(modelData * 100) + "%"
                            selected: Rules.opacitySelected(window.fpsOverlayOpacity, modelData)
                            onClicked: window.setFpsOverlayOpacity(modelData)
                        }
                    }
                }
                Text {
                    objectName: "fpsOverlayHint"
                    Layout.fillWidth: true
                    text: Rules.overlayHint(window.tr, window.fpsOverlayHotkey)
                    color: window.textSecondary
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "fpsOverlayLimit"
                    Layout.fillWidth: true
                    text: window.tr("overlay.limit")
                    color: window.textMuted
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: window.borderSubtle
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(84, implicitHeight)
            spacing: 14
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 12
                color: gbRoot.alpha(window.warning, 0.13)
                VectorIcon { anchors.centerIn: parent; width: 20; height: 20; kind: "chip"; tint: window.warningText }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: window.tr("bench.title")
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "benchDesc"
                    Layout.fillWidth: true
                    // "1–3 min" stays on one line however the description wraps.
                    text: TextLookup.keepUnitsTogether(Rules.benchDescription(window.tr, window.benchmarkRunning, backend.benchmarkStep))
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    // Two lines beside the button in a roomy window, more in a narrow one.
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                objectName: "benchStrip"
                visible: window.benchmarkRunning
                Layout.preferredWidth: 140
                Layout.preferredHeight: 8
                radius: 4
                clip: true
                color: window.bgCardAlt
                Rectangle {
                    width: parent.width * 0.35
                    height: parent.height
                    radius: 4
                    opacity: 0.8
                    color: window.warning
                    NumberAnimation on x {
                        from: -140 * 0.35
                        to: 140
                        duration: 1400
                        loops: Animation.Infinite
                        running: window.benchmarkRunning && gbRoot.onScreen
                    }
                }
            }
            ActionButton {
                objectName: "benchBtn"
                label: window.tr("bench.btn")
                iconKind: "rocket"
                from: window.warning
                spinMs: 1500
                spinning: window.benchmarkRunning
                busy: window.benchmarkRunning
                opacity: window.benchmarkRunning ? 0.6 : 1
                onClicked: backend.runBenchmark()
            }
        }
    }
}
