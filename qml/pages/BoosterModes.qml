import QtQuick
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules
import "../components/values.js" as Values

// The game the booster detected, with a button that boosts it while it is not boosted yet, and
// the four boost modes; the selected card is the booster's global mode.
ColumnLayout {
    id: modes
    spacing: 16

    Rectangle {
        objectName: "detectedGameCard"
        Layout.fillWidth: true
        Layout.preferredHeight: 60
        visible: window.detectedGame !== ""
        radius: 14
        color: gbRoot.alpha(window.neonGreen, 0.08)
        border.width: 1
        border.color: gbRoot.alpha(window.neonGreen, 0.3)

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: 2
            border.color: window.neonGreen
            opacity: 0.2 + 0.3 * gbRoot.pulseValue
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 12
            spacing: 14
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 10
                color: gbRoot.alpha(window.neonGreen, 0.2)
                VectorIcon { anchors.centerIn: parent; width: 18; height: 18; kind: "gamepad"; tint: window.neonGreenText }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    spacing: 6
                    Rectangle {
                        Layout.preferredWidth: 8
                        Layout.preferredHeight: 8
                        radius: 4
                        color: window.neonGreen
                        opacity: Values.opacity(gbRoot.animate ? 0.3 + 0.7 * gbRoot.pulseValue : 1)
                    }
                    Text {
                        text: window.tr("lbl.gameDetected")
                        color: window.neonGreenText
                        font.pixelSize: 9
                        font.weight: Font.Bold
                        font.letterSpacing: 1.2
                    }
                }
                Text {
                    objectName: "detectedGameName"
                    Layout.fillWidth: true
                    text: window.detectedGame
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
            }
            Text {
                objectName: "detectedActive"
                visible: backend.gameModeStatus === "boosting"
                text: window.tr("booster.active")
                color: window.neonGreenText
                font.pixelSize: 11
                font.weight: Font.Black
                font.letterSpacing: 0.8
            }
            Rectangle {
                objectName: "applyProfileBtn"
                visible: backend.gameModeStatus !== "boosting"
                Layout.preferredHeight: 38
                Layout.preferredWidth: applyRow.implicitWidth + 24
                radius: 11
                scale: applyMa.pressed ? 0.96 : (applyMa.containsMouse ? 1.03 : 1)
                Behavior on scale { NumberAnimation { duration: 100 } }
                color: "transparent"
                GradientFill {
                    colors: [window.neonGreen, window.neonCyan]
                }
                Row {
                    id: applyRow
                    anchors.centerIn: parent
                    spacing: 6
                    VectorIcon { width: 14; height: 14; anchors.verticalCenter: parent.verticalCenter; kind: "bolt"; tint: window.accentInk }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: window.tr("gb.applyProfile")
                        color: window.accentInk
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                    }
                }
                PressArea {
                    id: applyMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: backend.optimizeGame(window.detectedGame)
                }
            }
        }
    }

    RowLayout {
        Layout.topMargin: 4
        spacing: 8
        opacity: gbRoot.pageEntryProgress
        transform: Translate { y: (1 - gbRoot.pageEntryProgress) * 12 }
        VectorIcon { Layout.preferredWidth: 13; Layout.preferredHeight: 13; kind: "bolt"; tint: window.neonGreenText }
        Text {
            text: window.tr("lbl.boostModes")
            color: window.textMuted
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 1.5
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 4
        rowSpacing: 12
        columnSpacing: 12
        LayoutRepeater {
            model: Rules.modeCards
            Rectangle {
                id: presetCard
                required property var modelData
                required property int index
                readonly property bool active: window.boostMode === modelData.mode
                readonly property color accent: window[modelData.color]
                readonly property real entry: Rules.cardEntry(gbRoot.pageEntryProgress, index)
                objectName: "mode-" + modelData.mode
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 118
                radius: 14
                clip: true
                opacity: Values.opacity(entry)
                transform: Translate { y: Math.max(0, 1 - presetCard.entry) * 16 }
                color: active ? gbRoot.alpha(accent, 0.08) : (presetMa.containsMouse ? window.bgCardHover : window.bgCard)
                border.width: 1
                border.color: active ? accent : (presetMa.containsMouse ? gbRoot.alpha(accent, 0.4) : window.borderSubtle)
                scale: presetMa.pressed ? 0.97 : 1
                Behavior on color { ColorAnimation { duration: 150 } }
                Behavior on border.color { ColorAnimation { duration: 150 } }
                Behavior on scale { NumberAnimation { duration: 100 } }

                Rectangle {
                    anchors.fill: parent
                    visible: presetCard.active
                    radius: 14
                    color: "transparent"
                    border.width: 1
                    border.color: presetCard.accent
                    opacity: 0.3 + 0.3 * gbRoot.pulseValue
                }
                Rectangle {
                    visible: presetCard.active
                    width: 3
                    height: parent.height
                    color: presetCard.accent
                }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Rectangle {
                            Layout.preferredWidth: 32
                            Layout.preferredHeight: 32
                            radius: 9
                            color: gbRoot.alpha(presetCard.accent, presetCard.active ? 0.18 : 0.1)
                            Behavior on color { ColorAnimation { duration: 200 } }
                            VectorIcon {
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                kind: presetCard.modelData.icon
                                tint: window.textTone(presetCard.accent)
                                scale: presetCard.active ? 1 + 0.1 * gbRoot.pulseValue : 1
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Rectangle {
                            visible: presetCard.active
                            Layout.preferredWidth: 19
                            Layout.preferredHeight: 19
                            radius: 6
                            color: presetCard.accent
                            VectorIcon { anchors.centerIn: parent; width: 10; height: 10; kind: "check"; tint: window.accentInk }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: window.tr(presetCard.modelData.tKey)
                        color: window.textPrimary
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: window.tr(presetCard.modelData.dKey)
                        color: window.textSecondary
                        font.pixelSize: 9
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Item { Layout.fillHeight: true }
                }
                PressArea {
                    id: presetMa
                    ringInside: true
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: backend.setBoostMode(presetCard.modelData.mode)
                }
            }
        }
    }
}
