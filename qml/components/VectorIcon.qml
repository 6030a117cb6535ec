import QtQuick
import "iconTable.js" as IconTable
import "../palette.js" as Palette

// The one icon element of the interface: a glyph of the icon font "Material Icons Outlined"
// (registered by the application at start-up), chosen by a kind name and drawn at the smaller
// side of the item, centred. It takes no input; a caller's MouseArea lies over or beside it.
Item {
    id: vIcon

    property string kind: "grid"
    property color tint: Palette.colour("iconDefault", true)

    function glyph(name) {
        return IconTable.glyph(name)
    }

    width: 20
    height: 20

    Text {
        anchors.fill: parent
        text: vIcon.glyph(vIcon.kind)
        textFormat: Text.PlainText
        color: vIcon.tint
        font.family: "Material Icons Outlined"
        font.pixelSize: Math.max(1, Math.min(vIcon.width, vIcon.height))
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        renderType: Text.QtRendering
        antialiasing: true
    }
}
