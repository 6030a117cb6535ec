import QtQuick

// Placeholder until the shared components land: a plain button with the real component's
// properties and signal.
Rectangle {
    id: button

    property string label: "Akcja"
    property bool primary: true
    property bool busy: false

    signal clicked()

    implicitHeight: 50
    implicitWidth: labelText.implicitWidth + 32
    radius: 10
    color: primary ? window.neonGreen : "transparent"
    border.width: primary ? 0 : 1
    border.color: window.borderLight

    Text {
        id: labelText
        anchors.centerIn: parent
        text: button.label
        font.pixelSize: 13
        font.bold: true
        color: button.primary ? window.bgBase : window.textPrimary
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
