import QtQuick

// Placeholder until the shared components land (the real icon draws a glyph of the icon font):
// a small tinted mark with the kind's first letter.
Item {
    property string kind: "grid"
    property color tint: "#8e9bb3"

    width: 20
    height: 20

    Rectangle {
        anchors.fill: parent
        radius: width / 4
        color: "transparent"
        border.width: 1
        border.color: parent.tint

        Text {
            anchors.centerIn: parent
            text: parent.parent.kind.length > 0 ? parent.parent.kind.charAt(0).toUpperCase() : ""
            font.pixelSize: Math.max(6, Math.min(parent.width, parent.height) * 0.55)
            color: parent.parent.tint
        }
    }
}
