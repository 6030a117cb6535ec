import QtQuick

// A small rounded label; an empty text hides it, so it takes no room in a row.
Rectangle {
    id: pill

    property string text: ""
    property color tint: window.neonCyan

    visible: text !== ""
    implicitHeight: 22
    implicitWidth: pillLabel.implicitWidth + 16
    radius: 11
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.13)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.45)

    Text {
        id: pillLabel
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.bold: true
        color: window.textTone(pill.tint)
    }
}
