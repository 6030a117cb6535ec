import QtQuick
import QtQuick.Layouts
import "statTile.js" as StatTile
import "../palette.js" as Palette

// One statistic as a card: an icon badge in an accent colour, an optional trend pill, the value in
// large type with its unit, and a caption. It fills its layout's width and asks for 138 px.
Rectangle {
    id: statCard

    property string label: ""
    property string value: ""
    property string unit: ""
    property string iconKey: "cpu"
    property color accentColor: window.neonGreen
    property real trendPct: 0
    property color trendColor: StatTile.trendFalling(trendPct) ? window.neonGreen : window.danger

    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle
    radius: 18
    clip: true
    Layout.fillWidth: true
    Layout.preferredHeight: 138
    implicitHeight: 138

    // Only the upper-left part of this disc shows, in the card's lower-right corner.
    Rectangle {
        width: 90
        height: 90
        radius: 45
        color: statCard.accentColor
        opacity: 0.06
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: -35
        anchors.bottomMargin: -35
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            Rectangle {
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                radius: 10
                color: Palette.withAlpha(statCard.accentColor, 0.14)

                VectorIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    kind: statCard.iconKey
                    tint: window.textTone(statCard.accentColor)
                }
            }

            Item {
                Layout.fillWidth: true
            }

            Rectangle {
                objectName: "trendPill"
                visible: StatTile.trendShown(statCard.trendPct)
                Layout.preferredHeight: 22
                Layout.preferredWidth: trendRow.implicitWidth + 14
                radius: 7
                color: Palette.withAlpha(statCard.trendColor, 0.14)

                Row {
                    id: trendRow
                    anchors.centerIn: parent
                    spacing: 3

                    VectorIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        kind: "arrowUp"
                        tint: window.textTone(statCard.trendColor)
                        rotation: StatTile.trendFalling(statCard.trendPct) ? 180 : 0
                    }
                    Text {
                        objectName: "trendText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: StatTile.trendText(statCard.trendPct)
                        textFormat: Text.PlainText
                        color: window.textTone(statCard.trendColor)
                        font.pixelSize: 10
                        font.bold: true
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.alignment: Qt.AlignBottom
            spacing: 4

            Text {
                text: statCard.value
                textFormat: Text.PlainText
                color: window.textPrimary
                font.family: window.fontData
                font.pixelSize: 28
                font.bold: true
            }
            Text {
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 4
                text: statCard.unit
                textFormat: Text.PlainText
                color: window.textMuted
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }

        Text {
            objectName: "statCaption"
            Layout.fillWidth: true
            text: statCard.label
            textFormat: Text.PlainText
            color: window.textSecondary
            font.pixelSize: 11
            font.letterSpacing: 0.3
            elide: Text.ElideRight
        }
    }
}
