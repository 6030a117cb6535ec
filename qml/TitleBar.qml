import QtQuick
import QtQuick.Layouts
import "components"
import "mirror.js" as Mirror

// The window's own caption: dragging it moves the frameless window; it shows the run state and
// carries the minimise and close buttons.
Rectangle {
    id: bar

    border.width: 0
    color: Qt.darker(window.bgSidebar, window.isDark ? 1.08 : 1)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 2
        opacity: 0.9
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: window.neonGreen }
            GradientStop { position: 0.55; color: window.neonCyan }
            GradientStop { position: 1; color: window.neonGreen }
        }
    }

    MouseArea {
        id: titleDragArea
        anchors.fill: parent
        z: 0
        cursorShape: Qt.OpenHandCursor
        onPressed: function (mouse) {
            if (mouse.button === Qt.LeftButton)
                window.startSystemMove()
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        z: 1
        spacing: 9

        Rectangle {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Layout.alignment: Qt.AlignVCenter
            radius: 6
            color: Qt.rgba(window.neonGreen.r, window.neonGreen.g, window.neonGreen.b, 0.18)

            VectorIcon {
                anchors.centerIn: parent
                width: 12
                height: 12
                kind: "bolt"
                tint: window.neonGreenText
            }
        }

        Text {
            Layout.alignment: Qt.AlignVCenter
            text: "Pacefire"
            font.pixelSize: 12
            font.weight: 700
            color: window.textPrimary
        }

        Text {
            Layout.alignment: Qt.AlignVCenter
            objectName: "titleStatus"
            text: "  \u2022  " + Mirror.readinessText(window.lang, window.isOptimizing)
            font.pixelSize: 9
            font.weight: 600
            font.family: window.fontData
            color: window.isOptimizing ? window.warningText : window.neonGreenText
        }

        Item {
            Layout.fillWidth: true
        }

        Row {
            Layout.alignment: Qt.AlignVCenter
            spacing: 4

            Rectangle {
                width: 30
                height: 22
                radius: 6
                color: titleMinMa.containsMouse ? window.bgCardHover : "transparent"
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 120 }
                }

                Rectangle {
                    anchors.centerIn: parent
                    width: 10
                    height: 1.5
                    radius: 1
                    color: titleMinMa.containsMouse ? window.textPrimary : window.textSecondary
                }

                MouseArea {
                    id: titleMinMa
                    objectName: "titleMinMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: window.showMinimized()
                }
            }

            Rectangle {
                width: 30
                height: 22
                radius: 6
                color: titleCloseMa.containsMouse ? window.danger : "transparent"
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 120 }
                }

                Repeater {
                    model: [45, -45]
                    Rectangle {
                        required property var modelData
                        anchors.centerIn: parent
                        width: 11
                        height: 1.5
                        radius: 1
                        antialiasing: true
                        rotation: modelData
                        color: titleCloseMa.containsMouse ? "white" : window.textSecondary
                    }
                }

                MouseArea {
                    id: titleCloseMa
                    objectName: "titleCloseMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: window.close()
                }
            }
        }
    }
}
