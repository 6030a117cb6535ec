import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette

// A small tinted label: an optional icon and a short text on a faint fill of the same tint,
// framed by default. Lists, cards and dialogs size it down through the properties below.
Rectangle {
    id: chip

    property string text: ""
    property string icon: ""
    property color tint: window.textSecondary
    property int fontSize: 10
    property int fontWeight: Font.DemiBold
    // Room left and right of the content, together.
    property int padding: 16
    property bool framed: true

    implicitHeight: 22
    implicitWidth: chipRow.implicitWidth + padding
    Layout.preferredWidth: implicitWidth
    Layout.preferredHeight: implicitHeight
    radius: 6
    color: Palette.withAlpha(tint, framed ? 0.1 : 0.12)
    border.width: framed ? 1 : 0
    border.color: Palette.withAlpha(tint, 0.25)

    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 5

        VectorIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            visible: chip.icon !== ""
            kind: chip.icon
            tint: window.textTone(chip.tint)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: window.textTone(chip.tint)
            font.pixelSize: chip.fontSize
            font.weight: chip.fontWeight
        }
    }
}
