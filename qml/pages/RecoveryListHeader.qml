import QtQuick
import QtQuick.Layouts
import "recovery.js" as Rules
import "../palette.js" as Palette
import "../components"

// Above the point cards: the list's title with the number of all points, and the chips that
// choose which kind the cards show, with how many the choice leaves.
ColumnLayout {
    spacing: 16

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 8
        visible: Rules.total(window.restorePoints) > 0
        opacity: recRoot.pageEntryProgress
        transform: Translate { y: (1 - recRoot.pageEntryProgress) * 12 }

        VectorIcon {
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            kind: "list"
            tint: window.neonCyanText
        }
        Text {
            text: window.tr("rec.list").toUpperCase()
            color: window.textMuted
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 1.5
        }
        Rectangle {
            Layout.preferredHeight: 20
            Layout.preferredWidth: countTxt.implicitWidth + 12
            radius: 6
            color: Palette.withAlpha(window.neonCyan, 0.12)

            Text {
                id: countTxt
                objectName: "recTotalBadge"
                anchors.centerIn: parent
                text: Rules.total(window.restorePoints)
                color: window.neonCyanText
                font.family: window.fontData
                font.pixelSize: 10
                font.weight: Font.Bold
            }
        }
        Item {
            Layout.fillWidth: true
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        LayoutRepeater {
            model: Rules.chips
            Rectangle {
                id: chip
                required property var modelData
                readonly property bool active: recRoot.activeCategory === modelData.key

                objectName: "recChip_" + modelData.key
                // Sized by its own label, which the row reads when it first lays the chips out:
                // a preferred size given through the layout arrived only with a later frame,
                // and the page came in with its chips piled up at no width.
                implicitHeight: 34
                implicitWidth: chipLbl.implicitWidth + 28
                radius: 10
                color: active ? Palette.withAlpha(window.neonCyan, 0.18) : (chipMa.containsMouse ? window.bgCardHover : window.bgCard)
                border.width: 1
                border.color: active ? window.neonCyan : window.borderSubtle

                Text {
                    id: chipLbl
                    anchors.centerIn: parent
                    text: window.tr(chip.modelData.labelKey)
                    color: chip.active ? window.neonCyanText : window.textSecondary
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
                PressArea {
                    id: chipMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: recRoot.activeCategory = chip.modelData.key
                }
            }
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            objectName: "recShownCount"
            text: Rules.fill(window.tr("rec.shown"), recRoot._shownCount)
            color: window.textMuted
            font.pixelSize: 11
        }
    }
}
