import QtQuick
import QtQuick.Layouts
import "../../components"

// A message box of the network tools: icon, bold title, text and a list of things to try. Empty
// parts take no room.
Rectangle {
    id: banner

    property color tint: window.neonCyan
    property string icon: "info"
    property string title: ""
    property string text: ""
    property var tips: []

    Layout.fillWidth: true
    implicitHeight: bannerColumn.implicitHeight + 18
    radius: 10
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.45)

    VectorIcon {
        id: bannerIcon
        x: 10
        y: 10
        width: 16
        height: 16
        kind: banner.icon
        tint: window.textTone(banner.tint)
    }

    Column {
        id: bannerColumn
        y: 9
        anchors.left: bannerIcon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 10
        spacing: 4

        Text {
            width: parent.width
            visible: banner.title !== ""
            text: banner.title
            textFormat: Text.PlainText
            color: window.textPrimary
            font.bold: true
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
        Text {
            width: parent.width
            visible: banner.text !== ""
            text: banner.text
            textFormat: Text.PlainText
            color: window.textPrimary
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        Text {
            visible: banner.tips.length > 0
            topPadding: 4
            text: window.lang === "pl" ? "Co wypróbować:" : "What to try:"
            textFormat: Text.PlainText
            color: window.textSecondary
            font.bold: true
            font.pixelSize: 11
        }
        Repeater {
            model: banner.tips
            Text {
                width: bannerColumn.width
                text: "\u2022 " + modelData
                textFormat: Text.PlainText
                color: window.textSecondary
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }
    }
}
