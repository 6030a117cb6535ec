import QtQuick

// Placeholder until the one-click optimization dialog lands: a full-window layer that opens in
// "details", "undo" or "confirm" mode and closes on a click.
Rectangle {
    id: dialog

    property string mode: "confirm"

    function open(requested) {
        mode = requested === "details" || requested === "undo" ? requested : "confirm"
        visible = true
    }

    visible: false
    color: Qt.rgba(0, 0, 0, 0.6)

    MouseArea {
        anchors.fill: parent
        onClicked: dialog.visible = false
    }

    Text {
        anchors.centerIn: parent
        text: "Quick optimization (" + dialog.mode + ")"
        color: window.textPrimary
        font.pixelSize: 16
    }
}
