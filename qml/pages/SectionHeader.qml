import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette
import "../components"

// The title row of a dashboard section: an icon tile and the title in the section's accent.
// Whatever the section adds follows them in the row. It fades and rises with the page's entry.
RowLayout {
    id: header

    property string iconKind
    property color accent: window.neonGreen
    property alias title: titleText.text

    Layout.fillWidth: true
    Layout.topMargin: 4
    spacing: 8
    opacity: dashRoot.pageEntryProgress
    transform: Translate { y: (1 - dashRoot.pageEntryProgress) * 12 }

    Rectangle {
        Layout.preferredWidth: 22
        Layout.preferredHeight: 22
        radius: 6
        color: Palette.withAlpha(header.accent, 0.15)

        VectorIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            kind: header.iconKind
            tint: window.textTone(header.accent)
        }
    }
    Text {
        id: titleText
        color: window.textTone(header.accent)
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 1.5
    }
}
