import QtQuick
import QtQuick.Layouts
import "dashboard.js" as Rules
import "../palette.js" as Palette
import "../components"
import "../components/values.js" as Values

// The live statistics: a header with the program's own footprint, and four tiles (processor,
// memory, GPU temperature, network latency) that follow the service's samples, each with its
// value, a load bar, a rating and a colour by thresholds.
ColumnLayout {
    id: section
    objectName: "dashLiveStats"

    readonly property var tiles: [
        Rules.cpuTile(window.tr, backend.cpuUsage, backend.cpuSampleValid),
        Rules.ramTile(window.tr, backend.ramUsedGb, backend.ramTotalGb),
        Rules.gpuTile(window.tr, window.gpuTempAvailable, backend.gpuTemp),
        Rules.latencyTile(window.tr, window.latencyAvailable, backend.networkLatency)
    ]

    spacing: 16

    SectionHeader {
        iconKind: "speed"
        title: window.tr("lbl.liveMonitoring")

        Rectangle {
            Layout.preferredWidth: liveLbl.implicitWidth + 18
            Layout.preferredHeight: 20
            radius: 6
            color: Palette.withAlpha(window.neonGreen, 0.12)

            Row {
                anchors.centerIn: parent
                spacing: 5

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 5
                    height: 5
                    radius: 2.5
                    color: window.neonGreen
                    opacity: Values.opacity(0.5 + 0.5 * dashRoot.pulseValue)
                }
                Text {
                    id: liveLbl
                    text: "LIVE"
                    color: window.neonGreenText
                    font.family: window.fontData
                    font.pixelSize: 9
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                }
            }
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            objectName: "dashFootprint"
            text: window.footprintText
            color: window.textMuted
            font.family: window.fontData
            font.pixelSize: 9
        }
    }

    // Four tiles in a row where each has room for its caption, two by two where a narrow window
    // would cut them.
    GridLayout {
        id: tileGrid
        readonly property real tileNeed: Math.max(cpuTile.neededWidth, ramTile.neededWidth, gpuTile.neededWidth, netTile.neededWidth)
        Layout.fillWidth: true
        columns: width >= 4 * tileNeed + 3 * columnSpacing ? 4 : 2
        rowSpacing: 10
        columnSpacing: 10

        LiveStatCard {
            id: cpuTile
            objectName: "dashCpuTile"
            delegateIndex: 0
            labelText: window.tr("dash.cpu")
            iconName: "cpu"
            tile: section.tiles[0]
        }
        LiveStatCard {
            id: ramTile
            objectName: "dashRamTile"
            delegateIndex: 1
            labelText: window.tr("dash.ram")
            iconName: "ram"
            tile: section.tiles[1]
        }
        LiveStatCard {
            id: gpuTile
            objectName: "dashGpuTile"
            delegateIndex: 2
            labelText: window.tr("dash.gpu")
            iconName: "thermo"
            tile: section.tiles[2]
        }
        LiveStatCard {
            id: netTile
            objectName: "dashNetTile"
            delegateIndex: 3
            labelText: window.tr("dash.net")
            iconName: "wifi"
            tile: section.tiles[3]
        }
    }

    // One statistic: caption, value with its unit, a thin load bar and a one-line rating.
    component LiveStatCard: Rectangle {
        id: card

        property int delegateIndex: 0
        property string labelText: ""
        property var tile: ({})
        readonly property string valueText: tile.valueText
        readonly property string unitText: tile.unitText
        property string iconName: ""
        readonly property color accent: window[tile.accent]
        readonly property real progressValue: tile.progress
        readonly property string subText: tile.subText
        readonly property real entry: Rules.stagger(dashRoot.pageEntryProgress, delegateIndex)
        // The width that shows its caption whole: margins, icon tile and gap around it.
        readonly property real neededWidth: 2 * 14 + 28 + 8 + caption.implicitWidth

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 112
        radius: 14
        color: cardMa.containsMouse ? window.bgCardHover : window.bgCard
        border.width: 1
        border.color: cardMa.containsMouse ? Palette.withAlpha(accent, 0.35) : window.borderSubtle
        opacity: Values.opacity(entry)
        transform: Translate { y: (1 - card.entry) * 14 }

        Behavior on color {
            enabled: !window.themeSwitching
            ColorAnimation { duration: 150 }
        }
        Behavior on border.color {
            enabled: !window.themeSwitching
            ColorAnimation { duration: 150 }
        }

        MouseArea {
            id: cardMa
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Rectangle {
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    radius: 7
                    color: Palette.withAlpha(card.accent, 0.13)

                    VectorIcon {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        kind: card.iconName
                        tint: window.textTone(card.accent)
                    }
                }
                Text {
                    id: caption
                    Layout.fillWidth: true
                    text: card.labelText
                    color: window.textSecondary
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 5

                Text {
                    objectName: "tileValue"
                    Layout.alignment: Qt.AlignBottom
                    text: card.valueText
                    color: window.textPrimary
                    font.family: window.fontData
                    font.pixelSize: 22
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "tileUnit"
                    Layout.alignment: Qt.AlignBottom
                    bottomPadding: 3
                    text: card.unitText
                    color: window.textMuted
                    font.family: window.fontData
                    font.pixelSize: 11
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            Item {
                Layout.fillHeight: true
            }
            Rectangle {
                id: barTrack
                Layout.fillWidth: true
                Layout.preferredHeight: 3
                radius: 1.5
                color: window.progressTrack

                Rectangle {
                    objectName: "tileBar"
                    height: parent.height
                    radius: 1.5
                    color: card.accent
                    // Glides in whole pixels, and not at all for a sample that moves it by less.
                    width: barGlide.shown
                    readonly property PixelGlide barGlide: PixelGlide {
                        value: barTrack.width * Math.min(1, card.progressValue)
                        duration: 400
                        enabled: dashRoot.visible && window.renderActive
                    }
                }
            }
            Text {
                objectName: "tileSubText"
                Layout.fillWidth: true
                text: card.subText
                color: window.textMuted
                font.pixelSize: 10
                elide: Text.ElideRight
            }
        }
    }
}
