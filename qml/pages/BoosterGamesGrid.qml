import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules

// Every game the scan found, as a tile with its launcher's colour, its icon, the launcher and
// GPU preference badges and, under the pointer, a button that boosts it. A click on the tile of
// a game without a profile gives it the "fps" profile.
ColumnLayout {
    id: games
    spacing: 16

    readonly property var list: Rules.asList(window.scannedGames)

    visible: list.length > 0

    RowLayout {
        objectName: "foundGamesHeader"
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 8
        VectorIcon { Layout.preferredWidth: 13; Layout.preferredHeight: 13; kind: "search"; tint: window.neonCyanText }
        Text {
            text: window.tr("gb.foundGames").toUpperCase()
            color: window.textMuted
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 1.5
        }
        Rectangle {
            Layout.preferredHeight: 20
            Layout.preferredWidth: foundCount.implicitWidth + 12
            radius: 6
            color: gbRoot.alpha(window.neonCyan, 0.12)
            Text {
                id: foundCount
                objectName: "foundGamesCount"
                anchors.centerIn: parent
                text: String(games.list.length)
                color: window.neonCyanText
                font.pixelSize: 10
                font.weight: Font.Bold
                font.family: window.fontData
            }
        }
        Item { Layout.fillWidth: true }
    }

    Flow {
        objectName: "foundGamesGrid"
        Layout.fillWidth: true
        spacing: 12
        Repeater {
            model: games.list
            delegate: Rectangle {
                id: gameCard
                required property var modelData
                required property int index
                readonly property string name: Rules.text(modelData.name)
                readonly property string exePath: Rules.text(modelData.exePath)
                readonly property string platform: Rules.text(modelData.platform)
                objectName: "gameCard-" + name
                width: 140
                height: 180
                radius: 14
                clip: true
                color: window.bgCard
                border.width: 1
                border.color: gameMa.containsMouse ? gbRoot.alpha(window.neonGreen, 0.5) : window.borderSubtle
                scale: gameMa.pressed ? 0.96 : (gameMa.containsMouse ? 1.02 : 1)
                Behavior on scale { NumberAnimation { duration: 100 } }
                Behavior on border.color { ColorAnimation { duration: 150 } }

                PressArea {
                    id: gameMa
                    objectName: "gameMa"
                    anchors.fill: parent
                    z: 0
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (Rules.tileAddsProfile(gameCard.name, window.gameProfiles))
                            backend.setGameProfile(gameCard.name, "fps")
                    }
                }

                ColumnLayout {
                    anchors.fill: parent
                    z: 1
                    spacing: 0

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 100
                        color: Rules.text(gameCard.modelData.coverColor) !== "" ? gameCard.modelData.coverColor : window.bgElevated
                        Rectangle {
                            anchors.fill: parent
                            gradient: Gradient {
                                GradientStop { position: 0; color: "transparent" }
                                GradientStop { position: 1; color: gbRoot.alpha(window.shade, 0.5) }
                            }
                        }
                        VectorIcon {
                            anchors.centerIn: parent
                            width: 36
                            height: 36
                            visible: gameLogo.status !== Image.Ready
                            kind: "gamepad"
                            tint: gbRoot.alpha(window.glare, 0.6)
                            scale: gameMa.containsMouse ? 1.1 : 1
                            Behavior on scale { NumberAnimation { duration: 200 } }
                        }
                        Image {
                            id: gameLogo
                            objectName: "gameLogo"
                            anchors.fill: parent
                            anchors.margins: 16
                            source: Rules.iconSource(gameCard.exePath)
                            sourceSize.width: 96
                            sourceSize.height: 96
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            cache: true
                            visible: status === Image.Ready
                        }
                        Rectangle {
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.margins: 8
                            visible: gameCard.platform !== ""
                            height: 18
                            width: platformLbl.implicitWidth + 12
                            radius: 5
                            color: gbRoot.alpha(window.shade, 0.6)
                            Text {
                                id: platformLbl
                                objectName: "platformLbl"
                                anchors.centerIn: parent
                                text: gameCard.platform
                                textFormat: Text.PlainText
                                color: window.glare
                                font.pixelSize: 9
                                font.weight: Font.Bold
                            }
                        }
                        Rectangle {
                            id: gameGpuBtn
                            readonly property string prefState: gbRoot.gpuState(gameCard.exePath)
                            objectName: "gpuPrefGame-" + gameCard.name
                            anchors.top: parent.top
                            anchors.left: parent.left
                            anchors.margins: 8
                            visible: prefState !== ""
                            height: 18
                            width: gameGpuRow.implicitWidth + 10
                            radius: 5
                            color: gbRoot.alpha(window.shade, 0.6)
                            Row {
                                id: gameGpuRow
                                anchors.centerIn: parent
                                spacing: 3
                                VectorIcon {
                                    width: 10
                                    height: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    kind: "chip"
                                    tint: window.textTone(window[Rules.gpuBadgeTintName(gameGpuBtn.prefState) === "white" ? "glare"
                                                                 : Rules.gpuBadgeTintName(gameGpuBtn.prefState)])
                                }
                                Text {
                                    text: "GPU"
                                    color: window.glare
                                    font.pixelSize: 9
                                    font.weight: Font.Bold
                                }
                            }
                            HoverHandler { id: gameGpuHover }
                            PressArea {
                                anchors.fill: parent
                                cursorShape: gameGpuBtn.prefState === "windows" ? Qt.ArrowCursor : Qt.PointingHandCursor
                                onClicked: gbRoot.gpuClicked(gameCard.name, gameCard.exePath)
                            }
                            ToolTip.visible: gameGpuHover.hovered
                            ToolTip.text: gbRoot.gpuTip(gameGpuBtn.prefState)
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.leftMargin: 10
                        Layout.rightMargin: 10
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        spacing: 4
                        Text {
                            objectName: "gameTitle"
                            Layout.fillWidth: true
                            text: gameCard.name
                            textFormat: Text.PlainText
                            color: window.textPrimary
                            font.pixelSize: 12
                            font.weight: Font.Bold
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Item { Layout.fillHeight: true }
                        Rectangle {
                            objectName: "optimizeFoundGame-" + gameCard.name
                            visible: gameMa.containsMouse || optimizeFoundGameMa.containsMouse
                            Layout.fillWidth: true
                            Layout.preferredHeight: 28
                            radius: 7
                            color: gbRoot.alpha(window.neonGreen, 0.15)
                            border.width: 1
                            border.color: gbRoot.alpha(window.neonGreen, 0.3)
                            RowLayout {
                                anchors.centerIn: parent
                                spacing: 4
                                VectorIcon { Layout.preferredWidth: 10; Layout.preferredHeight: 10; kind: "bolt"; tint: window.neonGreenText }
                                Text {
                                    text: window.tr("lbl.optimizeGame")
                                    color: window.neonGreenText
                                    font.pixelSize: 9
                                    font.weight: Font.Bold
                                }
                            }
                            PressArea {
                                id: optimizeFoundGameMa
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: backend.optimizeGame(gameCard.name)
                            }
                        }
                    }
                }
            }
        }
    }
}
