import QtQuick
import QtQuick.Layouts
import "recovery.js" as Rules
import "../palette.js" as Palette
import "../components"
import "../components/values.js" as Values

// The recovery page's first card: the System Protection pill, how many points exist of each
// kind, and the two ways to make a point: a settings snapshot and a Windows restore point. Both
// buttons rest while any restore point job runs; what the service answers comes back as its
// state and notifications.
Rectangle {
    id: hero

    readonly property var protection: Rules.protectionLook(recRoot.protectionState)
    readonly property real phase: 2 * Math.PI * recRoot.pulseValue

    Layout.preferredHeight: Math.max(200, heroColumn.implicitHeight + 44)
    radius: 22
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle
    opacity: recRoot.pageEntryProgress
    transform: Translate { y: (1 - recRoot.pageEntryProgress) * 20 }

    CardInterior {}
    CornerGlows {
        phase: hero.phase
        topColor: window.neonCyan
        bottomColor: window.neonGreen
    }

    ColumnLayout {
        id: heroColumn
        objectName: "recHeroColumn"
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
                    kind: "shield"
                    tint: window.neonCyanText
                    scale: 1 + 0.06 * recRoot.pulseValue
                }
            }
            ColumnLayout {
                spacing: 2
                Text {
                    text: window.tr("rec.title")
                    color: window.textPrimary
                    font.pixelSize: 19
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "recHeroSubtitle"
                    text: Rules.heroSubtitle(window.restorePoints, window.tr("rec.none"), window.tr("rec.available"))
                    color: window.textMuted
                    font.pixelSize: 11
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Rectangle {
                id: protPill
                objectName: "protPill"
                readonly property bool known: hero.protection.known
                readonly property bool protected_: hero.protection.protected_
                readonly property color tone: window[hero.protection.tone]

                Layout.preferredHeight: 38
                Layout.preferredWidth: protRow.implicitWidth + 22
                Layout.minimumWidth: protRow.implicitWidth + 22
                radius: 11
                color: Palette.withAlpha(tone, 0.12)
                border.width: 1
                border.color: Palette.withAlpha(tone, 0.35)

                RowLayout {
                    id: protRow
                    anchors.centerIn: parent
                    spacing: 9

                    Rectangle {
                        id: protDot
                        Layout.preferredWidth: 9
                        Layout.preferredHeight: 9
                        radius: 4.5
                        color: protPill.tone
                        opacity: Values.opacity(protBlink.running ? protBlink.value : 1)

                        AmbientLoop {
                            id: protBlink
                            running: hero.protection.blinks && recRoot.visible && window.ambientAnimations
                            kind: "blink"
                            durationMs: 800
                            from: 1
                            to: 0.4
                        }
                    }
                    Text {
                        objectName: "protPillText"
                        text: window.tr(hero.protection.textKey)
                        color: window.textTone(protPill.tone)
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
            }
        }

        GridLayout {
            id: heroGrid
            Layout.fillWidth: true
            rowSpacing: 12
            columnSpacing: 18
            columns: Rules.heroColumns(recHeroStats.implicitWidth, recHeroButtons.implicitWidth, width)

            RowLayout {
                id: recHeroStats
                Layout.fillWidth: true
                spacing: 18

                HeroStat {
                    objectName: "recTotalStat"
                    value: Rules.total(window.restorePoints)
                    caption: window.tr("rec.totalPoints")
                    ink: window.neonCyan
                }
                Divider {}
                HeroStat {
                    objectName: "recHardStat"
                    value: recRoot.hardPointsCount()
                    caption: "HARD"
                    ink: window.neonGreen
                }
                Divider {}
                HeroStat {
                    objectName: "recSoftStat"
                    value: recRoot.softPointsCount()
                    caption: "SOFT"
                    ink: window.textPrimary
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                id: recHeroButtons
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                spacing: 18

                Rectangle {
                    objectName: "recCreateButton"
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: 48
                    radius: 14
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonCyan, window.neonGreen]
                    }
                    property real fade: window.restoreWorking ? 0.7 : 1
                    opacity: Values.opacity(fade)
                    scale: createBtnMa.pressed ? 0.97 : (createBtnMa.containsMouse ? 1.015 : 1)
                    Behavior on fade { NumberAnimation { duration: 200 } }
                    Behavior on scale { NumberAnimation { duration: 120 } }

                    ShimmerOverlay {
                        anchors.fill: parent
                        active: createBtnMa.containsMouse && !window.restoreWorking
                    }

                    RowLayout {
                        anchors.centerIn: parent
                        spacing: 10

                        VectorIcon {
                            id: createIcon
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 18
                            kind: window.restoreWorking ? "speed" : "shield"
                            tint: "#06140d"

                            RotationAnimation on rotation {
                                from: 0
                                to: 360
                                duration: 1500
                                loops: Animation.Infinite
                                running: window.restoreWorking && recRoot.visible && window.renderActive
                                onRunningChanged: {
                                    if (!running)
                                        createIcon.rotation = 0
                                }
                            }
                        }
                        Text {
                            objectName: "recCreateLabel"
                            text: window.restoreWorking ? window.tr("rec.creating") : "SOFT RESTORE"
                            color: "#06140d"
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            font.letterSpacing: 1.2
                        }
                    }

                    PressArea {
                        id: createBtnMa
                        objectName: "createBtnMa"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        enabled: !window.restoreWorking
                        onClicked: backend.createSoftRestorePoint(Rules.softName, Rules.softNotes)
                    }
                }

                Rectangle {
                    objectName: "recHardButton"
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 48
                    radius: 14
                    color: Palette.withAlpha(window.warning, hardCreateMa.containsMouse ? 0.25 : 0.12)
                    border.width: 1
                    border.color: Palette.withAlpha(window.warning, 0.45)
                    opacity: window.restoreWorking ? 0.7 : 1
                    scale: hardCreateMa.pressed ? 0.97 : (hardCreateMa.containsMouse ? 1.015 : 1)
                    Behavior on scale { NumberAnimation { duration: 120 } }

                    RowLayout {
                        anchors.centerIn: parent
                        spacing: 8

                        VectorIcon {
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: 16
                            kind: "shield"
                            tint: window.warningText
                        }
                        Text {
                            text: "HARD RESTORE"
                            color: window.warningText
                            font.pixelSize: 12
                            font.weight: Font.Bold
                            font.letterSpacing: 1
                        }
                    }

                    PressArea {
                        id: hardCreateMa
                        objectName: "hardCreateMa"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        enabled: !window.restoreWorking
                        onClicked: backend.createHardRestorePoint(Rules.hardDescription)
                    }
                }
            }
        }
    }
}
