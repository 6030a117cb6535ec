import QtQuick
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules
import "../components/values.js" as Values

// The booster page's first card: the detected game, the booster's OFF/ON switch, the counts of
// profiles and found games with the global mode, the game scan and the profile export.
Rectangle {
    id: hero
    objectName: "boosterHero"

    readonly property real p: gbRoot.pulseValue

    implicitHeight: Math.max(200, heroColumn.implicitHeight + 44)
    Layout.preferredHeight: implicitHeight
    radius: 22
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle
    opacity: gbRoot.pageEntryProgress
    transform: Translate { y: (1 - gbRoot.pageEntryProgress) * 20 }

    CardInterior {}
    CornerGlows {
        phase: 2 * Math.PI * hero.p
        topColor: window.neonGreen
        bottomColor: window.neonCyan
    }

    ColumnLayout {
        id: heroColumn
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
                color: gbRoot.alpha(window.neonGreen, 0.15)
                border.width: 1
                border.color: gbRoot.alpha(window.neonGreen, 0.3)
                VectorIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    kind: "gamepad"
                    tint: window.neonGreenText
                    scale: 1 + 0.06 * hero.p
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: window.tr("gb.title")
                    color: window.textPrimary
                    font.pixelSize: 19
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "detectionLine"
                    Layout.fillWidth: true
                    text: window.detectedGame !== "" ? Rules.arg(window.tr("gb.detected"), window.detectedGame)
                                                     : window.tr("gb.noGame")
                    textFormat: Text.PlainText
                    color: window.detectedGame !== "" ? window.neonGreenText : window.textMuted
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                objectName: "autoModeSwitch"
                Layout.preferredHeight: 38
                Layout.preferredWidth: autoModeRow.implicitWidth + 6
                Layout.minimumWidth: autoModeRow.implicitWidth + 6
                radius: 11
                color: window.bgCardAlt
                border.width: 1
                border.color: window.borderSubtle

                Row {
                    id: autoModeRow
                    anchors.fill: parent
                    anchors.margins: 3
                    spacing: 3
                    Item {
                        width: autoCaption.implicitWidth + 14
                        height: 30
                        Text {
                            id: autoCaption
                            anchors.centerIn: parent
                            text: window.tr("gb.autoMode")
                            color: window.textSecondary
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                    Repeater {
                        model: [{ on: false, key: "lbl.off" }, { on: true, key: "lbl.on" }]
                        delegate: Rectangle {
                            id: segment
                            required property var modelData
                            readonly property bool active: window.gameModeActive === modelData.on
                            objectName: modelData.on ? "autoModeOn" : "autoModeOff"
                            width: segLabel.implicitWidth + 18
                            height: 30
                            radius: 8
                            color: active ? gbRoot.alpha(modelData.on ? window.neonGreen : window.textMuted, 0.18)
                                          : (segMa.containsMouse ? window.bgCardHover : "transparent")
                            scale: segMa.pressed ? 0.95 : 1
                            Behavior on scale { NumberAnimation { duration: 80 } }
                            Behavior on color { ColorAnimation { duration: 150 } }
                            Text {
                                id: segLabel
                                anchors.centerIn: parent
                                text: window.tr(segment.modelData.key)
                                color: segment.active ? (segment.modelData.on ? window.neonGreenText : window.textPrimary)
                                                      : window.textSecondary
                                font.pixelSize: 11
                                font.weight: Font.Bold
                                font.letterSpacing: 0.5
                            }
                            PressArea {
                                id: segMa
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    if (!segment.active)
                                        backend.toggleGameMode()
                                }
                            }
                        }
                    }
                }
            }
        }

        // The buttons stand right of the counters when both fit in one line, else right-aligned
        // below them.
        Item {
            id: heroGrid
            readonly property bool oneColumn: heroStats.implicitWidth + 18 + heroButtons.implicitWidth > width
            Layout.fillWidth: true
            implicitHeight: oneColumn ? heroStats.implicitHeight + 12 + heroButtons.implicitHeight
                                      : Math.max(heroStats.implicitHeight, heroButtons.implicitHeight)

            Row {
                id: heroStats
                y: heroGrid.oneColumn ? 0 : (heroGrid.height - height) / 2
                spacing: 18
                Repeater {
                    model: [
                        { name: "statProfiles", value: String(Rules.asList(window.gameProfiles).length), color: "neonGreen", key: "lbl.profiles" },
                        { name: "statGames", value: String(Rules.asList(window.scannedGames).length), color: "neonCyan", key: "lbl.detectedGames" },
                        { name: "statMode", value: Rules.modeShort(window.boostMode), color: "textPrimary", key: "lbl.activeMode" }
                    ]
                    delegate: Row {
                        required property var modelData
                        required property int index
                        spacing: 18
                        Divider {
                            visible: index > 0
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Column {
                            Text {
                                objectName: modelData.name
                                text: modelData.value
                                color: window.textTone(window[modelData.color])
                                font.pixelSize: 22
                                font.weight: Font.Bold
                                font.family: window.fontData
                            }
                            Text {
                                text: window.tr(modelData.key)
                                color: window.textMuted
                                font.pixelSize: 9
                                font.weight: Font.Bold
                                font.letterSpacing: 1
                            }
                        }
                    }
                }
            }

            Row {
                id: heroButtons
                x: heroGrid.width - width
                y: heroGrid.oneColumn ? heroStats.implicitHeight + 12 : (heroGrid.height - height) / 2
                spacing: 18

                Rectangle {
                    id: scanBtn
                    objectName: "scanGamesBtn"
                    readonly property bool scanning: backend.scanningGames
                    width: 200
                    height: 48
                    radius: 14
                    property real fade: scanning ? 0.7 : 1
                    opacity: Values.opacity(fade)
                    scale: scanBtnMa.pressed ? 0.97 : (scanBtnMa.containsMouse ? 1.015 : 1)
                    Behavior on fade { NumberAnimation { duration: 200 } }
                    Behavior on scale { NumberAnimation { duration: 120 } }
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonGreen, window.neonCyan]
                    }
                    ShimmerOverlay {
                        anchors.fill: parent
                        active: scanBtnMa.containsMouse && !scanBtn.scanning && gbRoot.onScreen
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        VectorIcon {
                            width: 18
                            height: 18
                            anchors.verticalCenter: parent.verticalCenter
                            kind: scanBtn.scanning ? "speed" : "search"
                            tint: window.accentInk
                            RotationAnimation on rotation {
                                from: 0
                                to: 360
                                duration: 1500
                                loops: Animation.Infinite
                                running: scanBtn.scanning && gbRoot.onScreen
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: window.tr(scanBtn.scanning ? "gb.scanning" : "gb.scanGames")
                            color: window.accentInk
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            font.letterSpacing: 1.2
                        }
                    }
                    PressArea {
                        id: scanBtnMa
                        anchors.fill: parent
                        enabled: !scanBtn.scanning
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.scanForGames()
                    }
                }

                Rectangle {
                    objectName: "exportProfilesBtn"
                    y: 2
                    height: 44
                    width: exportRow.implicitWidth + 28
                    radius: 12
                    color: exportMa.containsMouse ? window.bgCardHover : window.bgCard
                    border.width: 1
                    border.color: window.borderSubtle
                    Row {
                        id: exportRow
                        anchors.centerIn: parent
                        spacing: 8
                        VectorIcon {
                            width: 14
                            height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            kind: "download"
                            tint: window.neonCyanText
                        }
                        Text {
                            objectName: "exportLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: Rules.pick(window.lang, "Eksportuj profile", "Export profiles")
                            color: window.textPrimary
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                    PressArea {
                        id: exportMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.exportGameProfiles()
                    }
                }
            }
        }
    }
}
