import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette
import "../components"

// The title row of one of the advanced page's step lists: an icon tile, the title in the list's
// accent, the number of steps of the list that apply, and a short note at the right.
RowLayout {
    id: header

    property color accent: window.neonGreen
    property string iconKind
    property string title
    property int count: 0
    property string hint

    Layout.fillWidth: true
    spacing: 8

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
        text: header.title
        color: window.textTone(header.accent)
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 1.5
    }
    Rectangle {
        Layout.preferredHeight: 20
        Layout.preferredWidth: countTxt.implicitWidth + 12
        radius: 6
        color: Palette.withAlpha(header.accent, 0.12)

        Text {
            id: countTxt
            objectName: header.objectName + "Count"
            anchors.centerIn: parent
            text: header.count
            color: window.textTone(header.accent)
            font.family: window.fontData
            font.pixelSize: 10
            font.weight: Font.Bold
        }
    }
    Item {
        Layout.fillWidth: true
    }
    Text {
        text: header.hint
        color: window.textMuted
        font.pixelSize: 10
        font.italic: true
    }
}
