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

    // The cards placed by hand rather than by a grid layout: each card's height follows what its
    // wrapped texts need at its width, and a layout measuring that in the pass that gives the
    // width would go round without settling.
    Item {
        id: modeGrid
        objectName: "modeGrid"
        Layout.fillWidth: true
        Layout.preferredHeight: rows * cardHeight + (rows - 1) * spacing
        readonly property int spacing: 12
        // A card narrower than this leaves a two-word title and a sentence of description too
        // little room: the grid takes fewer columns instead.
        readonly property int leastCardWidth: 130
        readonly property int columns: Rules.modeColumns(width, spacing, leastCardWidth)
        readonly property int rows: Math.ceil(modeRepeater.count / columns)
        // One height for every card: the tallest its texts need, 118 at the least.
        property real cardHeight: 118
        function refit() {
            let tallest = 118
            for (let i = 0; i < modeRepeater.count; ++i) {
                const card = modeRepeater.itemAt(i)
                if (card)
                    tallest = Math.max(tallest, card.need)
            }
            cardHeight = tallest
        }
        // Where column `column` starts, in whole pixels; one past the last is the grid's width
        // and a spacing.
        function columnStart(column) {
            return Math.round(column * (width + spacing) / columns)
        }

        Repeater {
            id: modeRepeater
            model: Rules.modeCards
            delegate: Rectangle {
                id: presetCard
                required property var modelData
                required property int index
                readonly property bool active: window.boostMode === modelData.mode
                readonly property color accent: window[modelData.color]
                readonly property real entry: Rules.cardEntry(gbRoot.pageEntryProgress, index)
                readonly property int column: index % modeGrid.columns
                readonly property real need: cardContent.implicitHeight + 2 * cardContent.anchors.margins
                onNeedChanged: modeGrid.refit()
                Component.onCompleted: modeGrid.refit()
                objectName: "mode-" + modelData.mode
                x: modeGrid.columnStart(column)
                y: Math.floor(index / modeGrid.columns) * (modeGrid.cardHeight + modeGrid.spacing)
                width: Math.max(0, modeGrid.columnStart(column + 1) - modeGrid.spacing - x)
                height: modeGrid.cardHeight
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
                    id: cardContent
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
                        objectName: "modeTitle"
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
                        objectName: "modeDescription"
                        Layout.fillWidth: true
                        text: window.tr(presetCard.modelData.dKey)
                        color: window.textSecondary
                        font.pixelSize: 9
                        // Shown whole: it says what the mode changes.
                        wrapMode: Text.WordWrap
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
