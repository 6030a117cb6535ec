import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules

// The saved game profiles, one row each with its mode chips, GPU preference, arm and remove
// buttons; an empty card when there is none, and a strip while games are being scanned.
ColumnLayout {
    id: profiles
    spacing: 16

    readonly property var list: Rules.asList(window.gameProfiles)

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 8
        VectorIcon { Layout.preferredWidth: 13; Layout.preferredHeight: 13; kind: "gamepad"; tint: window.neonGreenText }
        Text {
            text: window.tr("lbl.gameProfiles")
            color: window.textMuted
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 1.5
        }
        Rectangle {
            visible: profiles.list.length > 0
            Layout.preferredHeight: 20
            Layout.preferredWidth: profilesCount.implicitWidth + 12
            radius: 6
            color: gbRoot.alpha(window.neonGreen, 0.12)
            Text {
                id: profilesCount
                objectName: "profilesCount"
                anchors.centerIn: parent
                text: String(profiles.list.length)
                color: window.neonGreenText
                font.pixelSize: 10
                font.weight: Font.Bold
                font.family: window.fontData
            }
        }
        Item { Layout.fillWidth: true }
    }

    LayoutRepeater {
        model: profiles.list
        Rectangle {
            id: profileCard
            required property var modelData
            readonly property string name: Rules.text(modelData.name)
            readonly property string exePath: Rules.text(modelData.exePath)
            readonly property string prefState: gbRoot.gpuState(exePath)
            objectName: "profileCard-" + name
            Layout.fillWidth: true
            Layout.preferredHeight: 76
            radius: 14
            color: rowHover.hovered ? window.bgCardHover : window.bgCard
            border.width: 1
            border.color: rowHover.hovered ? gbRoot.alpha(window.neonGreen, 0.3) : window.borderSubtle
            Behavior on color { ColorAnimation { duration: 150 } }
            Behavior on border.color { ColorAnimation { duration: 150 } }

            HoverHandler {
                id: rowHover
                cursorShape: Qt.PointingHandCursor
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 14

                Rectangle {
                    Layout.preferredWidth: 42
                    Layout.preferredHeight: 42
                    radius: 11
                    color: gbRoot.alpha(window.neonGreen, 0.13)
                    Image {
                        id: profileGameIcon
                        objectName: "profileGameIcon"
                        anchors.fill: parent
                        anchors.margins: 7
                        source: Rules.iconSource(profileCard.exePath)
                        sourceSize.width: 48
                        sourceSize.height: 48
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        cache: true
                        visible: status === Image.Ready
                    }
                    VectorIcon {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        visible: profileGameIcon.status !== Image.Ready
                        kind: "gamepad"
                        tint: window.neonGreenText
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Text {
                        objectName: "profileName"
                        Layout.fillWidth: true
                        text: profileCard.name
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        Layout.preferredHeight: 18
                        Layout.preferredWidth: currentProfileLbl.implicitWidth + 14
                        radius: 5
                        color: gbRoot.alpha(window.neonCyan, 0.12)
                        Text {
                            id: currentProfileLbl
                            objectName: "currentProfileLbl"
                            anchors.centerIn: parent
                            text: Rules.profilePill(profileCard.modelData.profile)
                            textFormat: Text.PlainText
                            color: window.neonCyanText
                            font.pixelSize: 9
                            font.weight: Font.Bold
                            font.letterSpacing: 0.5
                        }
                    }
                }
                Row {
                    spacing: 4
                    Repeater {
                        model: Rules.profileChips(window.lang)
                        delegate: Rectangle {
                            id: profileChip
                            required property var modelData
                            readonly property bool active: profileCard.modelData.profile === modelData.key
                            objectName: "profileChip-" + profileCard.name + "-" + modelData.key
                            width: 58
                            height: 30
                            radius: 8
                            color: active ? window[modelData.color] : (chipMa.containsMouse ? window.bgCardHover : window.bgElevated)
                            border.width: active ? 0 : 1
                            border.color: window.borderSubtle
                            scale: chipMa.pressed ? 0.94 : 1
                            Behavior on scale { NumberAnimation { duration: 80 } }
                            Behavior on color { ColorAnimation { duration: 150 } }
                            Text {
                                objectName: "profileChipLabel"
                                anchors.centerIn: parent
                                text: profileChip.modelData.label
                                color: profileChip.active ? window.accentInk : window.textSecondary
                                font.pixelSize: 8
                                font.weight: Font.Bold
                                font.letterSpacing: 0.5
                            }
                            PressArea {
                                id: chipMa
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: backend.setGameProfile(profileCard.name, profileChip.modelData.key)
                            }
                        }
                    }
                }
                Rectangle {
                    id: profileGpuBtn
                    objectName: "gpuPrefProfile-" + profileCard.name
                    visible: profileCard.prefState !== ""
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 34
                    radius: 9
                    color: gpuMa.containsMouse ? gbRoot.alpha(window.neonGreen, 0.15) : "transparent"
                    border.width: 1
                    border.color: Rules.gpuBorderGreen(profileCard.prefState) ? gbRoot.alpha(window.neonGreen, 0.5) : window.borderSubtle
                    VectorIcon {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        kind: "chip"
                        tint: window.textTone(gbRoot.gpuTint(profileCard.prefState))
                    }
                    PressArea {
                        id: gpuMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: profileCard.prefState === "windows" ? Qt.ArrowCursor : Qt.PointingHandCursor
                        onClicked: gbRoot.gpuClicked(profileCard.name, profileCard.exePath)
                    }
                    ToolTip.visible: gpuMa.containsMouse
                    ToolTip.text: gbRoot.gpuTip(profileCard.prefState)
                }
                LayoutRepeater {
                    model: [
                        { kind: "arm", glyph: "bolt", size: 14, color: "neonGreen" },
                        { kind: "remove", glyph: "close", size: 12, color: "danger" }
                    ]
                    Rectangle {
                        id: rowButton
                        required property var modelData
                        readonly property color accent: window[modelData.color]
                        objectName: (modelData.kind === "arm" ? "profileArm-" : "profileRemove-") + profileCard.name
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34
                        radius: 9
                        color: buttonMa.containsMouse ? gbRoot.alpha(accent, 0.15) : "transparent"
                        border.width: 1
                        border.color: buttonMa.containsMouse ? gbRoot.alpha(accent, 0.4) : window.borderSubtle
                        scale: buttonMa.pressed ? 0.93 : 1
                        Behavior on color { ColorAnimation { duration: 150 } }
                        Behavior on border.color { ColorAnimation { duration: 150 } }
                        Behavior on scale { NumberAnimation { duration: 80 } }
                        VectorIcon {
                            anchors.centerIn: parent
                            width: rowButton.modelData.size
                            height: rowButton.modelData.size
                            kind: rowButton.modelData.glyph
                            tint: window.textTone(buttonMa.containsMouse ? rowButton.accent : window.textMuted)
                        }
                        PressArea {
                            id: buttonMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                if (rowButton.modelData.kind === "arm")
                                    backend.optimizeGame(profileCard.name)
                                else
                                    backend.removeGameProfile(profileCard.name)
                            }
                        }
                        ToolTip.visible: buttonMa.containsMouse
                        ToolTip.text: rowButton.modelData.kind === "arm" ? window.tr("gb.armTip")
                                                                         : Rules.pick(window.lang, "Usuń profil gry", "Remove game profile")
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "profilesEmpty"
        visible: profiles.list.length === 0
        Layout.fillWidth: true
        Layout.preferredHeight: 100
        radius: 14
        color: window.bgCard
        border.width: 1
        border.color: window.borderSubtle
        Column {
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 40
                radius: 11
                color: gbRoot.alpha(window.textMuted, 0.08)
                VectorIcon { anchors.centerIn: parent; width: 20; height: 20; kind: "gamepad"; tint: window.textMuted }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: window.tr("gb.noProfiles")
                color: window.textSecondary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: window.tr("lbl.scanHint")
                color: window.textMuted
                font.pixelSize: 10
            }
        }
    }

    Rectangle {
        objectName: "scanStrip"
        visible: backend.scanningGames
        Layout.fillWidth: true
        Layout.preferredHeight: 56
        radius: 14
        color: gbRoot.alpha(window.neonGreen, 0.06)
        border.width: 1
        border.color: gbRoot.alpha(window.neonGreen, 0.25)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            spacing: 14
            BusyIndicator {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                running: backend.scanningGames && gbRoot.onScreen
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: window.tr("gb.scanning")
                    color: window.neonGreenText
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
                Text {
                    text: window.tr("gb.scanningD")
                    color: window.textSecondary
                    font.pixelSize: 11
                }
            }
        }
    }
}
