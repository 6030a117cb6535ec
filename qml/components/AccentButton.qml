import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The cyan-to-green action button of the pages, with an optional icon before its label and an
// optional tool tip. It grows a little under the pointer and shrinks while pressed; disabled,
// it dims and ignores clicks.
Rectangle {
    id: button

    property alias text: label.text
    property string iconKind: ""
    property int iconSize: 13
    property int fontSize: 11
    // Room left and right of the content, together.
    property int padding: 28
    property string tip: ""
    readonly property bool hovered: buttonMa.containsMouse

    signal clicked()

    implicitWidth: content.implicitWidth + padding
    implicitHeight: 34
    Layout.preferredWidth: implicitWidth
    Layout.preferredHeight: implicitHeight
    radius: 10
    opacity: enabled ? 1 : 0.45
    scale: !enabled ? 1 : (buttonMa.pressed ? 0.97 : (buttonMa.containsMouse ? 1.015 : 1))
    color: "transparent"
    GradientFill {
        colors: [window.neonCyan, window.neonGreen]
    }

    Behavior on scale {
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }

    RowLayout {
        id: content
        anchors.centerIn: parent
        spacing: 7

        VectorIcon {
            visible: button.iconKind !== ""
            Layout.preferredWidth: button.iconSize
            Layout.preferredHeight: button.iconSize
            kind: button.iconKind
            tint: window.accentInk
        }
        Text {
            id: label
            color: window.accentInk
            font.pixelSize: button.fontSize
            font.weight: Font.Bold
        }
    }

    PressArea {
        id: buttonMa
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    ToolTip.visible: button.tip !== "" && buttonMa.containsMouse && !window.dialogOpen
    ToolTip.delay: 350
    ToolTip.text: button.tip
}
