import QtQuick
import QtQuick.Layouts

// A caption over a value on an inner tile; tiles in one row share its width.
Rectangle {
    id: tile

    property string label: ""
    property string value: ""
    property color valueColor: window.textPrimary

    implicitHeight: 62
    Layout.preferredWidth: 100
    Layout.fillWidth: true
    color: window.bgCardAlt
    border.width: 1
    border.color: window.borderSubtle
    radius: 10

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            width: parent.width
            text: tile.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: window.textSecondary
            font.pixelSize: 11
        }
        Text {
            objectName: "statValue"
            width: parent.width
            text: tile.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: window.textTone(tile.valueColor)
            font.bold: true
            font.pixelSize: 16
        }
    }
}
