import QtQuick

// A legend entry made of a coloured rectangle and its caption.
Row {
    property string label: ""
    property color swatch: window.textMuted
    property int swatchWidth: 14
    property int swatchRadius: 2

    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.swatchWidth
        height: 10
        radius: parent.swatchRadius
        color: parent.swatch
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.label
        textFormat: Text.PlainText
        color: window.textSecondary
        font.pixelSize: 11
    }
}
