import QtQuick

// Placeholder until the feedback dialog lands: a full-window layer that opens in "prompt" or
// "manual" mode and closes on a click.
Rectangle {
    id: dialog

    property string mode: "manual"

    function open(requested) {
        mode = requested === "prompt" ? "prompt" : "manual"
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
        text: "Feedback (" + dialog.mode + ")"
        color: window.textPrimary
        font.pixelSize: 16
    }
}
