import QtQuick

// Placeholder until the splash screen lands: covers the window until the shell sets its
// opacity to 0, then fades out over 560 ms and becomes invisible.
Rectangle {
    color: window.bgBase
    opacity: 1
    visible: opacity > 0

    Behavior on opacity {
        enabled: window.renderActive
        NumberAnimation { duration: 560; easing.type: Easing.InQuad }
    }

    MouseArea {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        spacing: 6

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Pacefire"
            font.pixelSize: 34
            font.bold: true
            font.family: window.fontDisplay
            color: window.textPrimary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: String(backend.currentVersion === undefined ? "" : backend.currentVersion)
            textFormat: Text.PlainText
            font.family: window.fontData
            font.pixelSize: 11
            color: window.textSecondary
        }
    }
}
