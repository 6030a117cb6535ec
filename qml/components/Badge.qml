import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette

// A small label on a tinted fill, 18 px high: a row's risk, scope, state or warning. An optional
// mark (a dot or an icon) stands before its text.
Rectangle {
    id: badge

    property string text: ""
    property color tint: window.textSecondary
    property real fillAlpha: 0.12
    property color fill: Palette.withAlpha(tint, fillAlpha)
    property color ink: tint
    property string icon: ""
    property bool dot: false
    // Room left and right of the content, together.
    property int padding: 12

    implicitHeight: 18
    implicitWidth: badgeRow.implicitWidth + padding
    Layout.preferredWidth: implicitWidth
    Layout.preferredHeight: implicitHeight
    radius: 5
    color: fill

    Row {
        id: badgeRow
        anchors.centerIn: parent
        spacing: 4

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: badge.dot
            width: 5
            height: 5
            radius: 2.5
            color: badge.ink
        }
        VectorIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: badge.icon !== ""
            width: 9
            height: 9
            kind: badge.icon
            tint: window.textTone(badge.ink)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.text
            textFormat: Text.PlainText
            color: window.textTone(badge.ink)
            font.pixelSize: 9
            font.weight: Font.Bold
        }
    }
}
