import QtQuick
import "../components"
import "../palette.js" as Palette

// The framed action button of a settings row: accent border, faint accent fill that fills in on
// hover, the label in the accent (or the dark ink on the filled button).
Rectangle {
    id: btn

    property string text: ""
    property color accent: window.neonGreen
    property color hoverInk: "#06140d"
    signal clicked()

    // Its own size as an implicit one: a layout that holds the button then follows the label
    // when the language changes, where a width it overrides would stay at the first label's.
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 32
    radius: 8
    border.width: 1
    border.color: accent
    color: btnMa.containsMouse && enabled ? accent : Palette.withAlpha(accent, 0.15)
    opacity: enabled ? 1 : 0.6
    scale: btnMa.pressed ? 0.95 : 1
    Behavior on color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 150 }
    }
    Behavior on scale {
        NumberAnimation { duration: 80 }
    }

    Text {
        id: label
        objectName: "buttonLabel"
        anchors.centerIn: parent
        text: btn.text
        textFormat: Text.PlainText
        color: window.textTone(btnMa.containsMouse && btn.enabled ? btn.hoverInk : btn.accent)
        font.pixelSize: 11
        font.bold: true
    }
    PressArea {
        id: btnMa
        objectName: "buttonMa"
        anchors.fill: parent
        hoverEnabled: true
        enabled: btn.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: btn.clicked()
    }
}
