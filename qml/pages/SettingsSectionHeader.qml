import QtQuick
import QtQuick.Layouts
import "../components"
import "../palette.js" as Palette

// The title of a settings section: a tinted tile with the section's icon and the title in the
// accent. Callers pass the title already in capitals.
RowLayout {
    id: header

    property string title: ""
    property string iconName: ""
    property color accent: window.neonGreen

    Layout.fillWidth: true
    Layout.topMargin: 4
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
            kind: header.iconName
            tint: window.textTone(header.accent)
        }
    }
    Text {
        text: header.title
        textFormat: Text.PlainText
        color: window.textTone(header.accent)
        font.pixelSize: 10
        font.bold: true
        font.letterSpacing: 1.5
    }
    Item { Layout.fillWidth: true }
}
