import QtQuick
import QtQuick.Layouts

// One button of a segmented switch: filled with the accent when active, a hover fill otherwise,
// a slight shrink while pressed. Colour changes never fade while the theme switches.
Rectangle {
    id: seg

    property bool active: false
    property color accent: window.neonGreen
    property string text: ""
    property string icon: ""
    property int fontSize: 11
    property int padding: 16
    property int fixedWidth: 0
    signal clicked()

    implicitWidth: fixedWidth > 0 ? fixedWidth : segContent.implicitWidth + padding
    implicitHeight: 28
    Layout.preferredWidth: implicitWidth
    Layout.preferredHeight: 28
    radius: 7
    color: active ? accent : (segMa.containsMouse ? window.bgCardHover : "transparent")
    scale: segMa.pressed ? 0.95 : 1
    Behavior on color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 150 }
    }
    Behavior on scale {
        NumberAnimation { duration: 80 }
    }

    Row {
        id: segContent
        anchors.centerIn: parent
        spacing: 5
        VectorIcon {
            visible: seg.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            kind: seg.icon
            tint: seg.active ? "#06140d" : window.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: seg.text
            textFormat: Text.PlainText
            color: seg.active ? "#06140d" : window.textSecondary
            font.pixelSize: seg.fontSize
            font.bold: true
            font.letterSpacing: 0.5
        }
    }
    PressArea {
        id: segMa
        objectName: "segMa"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: seg.clicked()
    }
}
