import QtQuick
import QtQuick.Layouts

// A framed text button: a hover fill and border, a slight shrink while pressed,
// the pointing hand. Disabled, it dims, ignores the pointer and shows no hover.
Rectangle {
    id: button

    property alias text: label.text
    property color ink: window.textSecondary
    property int fontSize: 10
    property int fontWeight: Font.DemiBold
    // Room left and right of the label, together.
    property int padding: 24
    property color hoverBorder: window.borderActive
    property real pressScale: 0.96
    property real disabledOpacity: 0.55
    readonly property bool hovered: buttonMa.containsMouse && enabled

    signal clicked()

    implicitWidth: label.implicitWidth + padding
    implicitHeight: 28
    Layout.preferredWidth: implicitWidth
    Layout.preferredHeight: implicitHeight
    radius: 8
    color: buttonMa.containsMouse ? window.bgCardHover : "transparent"
    border.width: 1
    border.color: buttonMa.containsMouse ? hoverBorder : window.borderSubtle
    opacity: enabled ? 1 : disabledOpacity
    scale: buttonMa.pressed ? pressScale : 1

    Behavior on color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 150 }
    }
    Behavior on scale {
        NumberAnimation { duration: 80 }
    }

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        color: window.textTone(button.ink)
        font.pixelSize: button.fontSize
        font.weight: button.fontWeight
    }

    PressArea {
        id: buttonMa
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
