import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette
import "../components"
import "../components/values.js" as Values

// The cleaning page's button: plain, primary (a cyan-to-green fill) or dangerous (the danger
// colour), with an optional icon before its label. A disabled button is dimmed and takes no
// clicks.
Rectangle {
    id: actionButton

    property string text: ""
    property string iconKind: ""
    property bool primary: false
    property bool dangerous: false
    readonly property color foreground: primary ? (dangerous ? window.dangerInk : "#06140d")
                                                : (dangerous ? window.danger
                                                             : (actionMa.containsMouse ? window.textPrimary : window.textSecondary))
    signal clicked()

    implicitHeight: 34
    implicitWidth: actionRow.implicitWidth + 28
    Layout.preferredWidth: implicitWidth
    Layout.preferredHeight: implicitHeight
    radius: 10
    color: primary ? "transparent"
                   : (dangerous ? (actionMa.containsMouse ? Palette.withAlpha(window.danger, 0.14) : "transparent")
                                : (actionMa.containsMouse ? window.bgCardHover : window.bgCardAlt))
    border.width: primary ? 0 : 1
    border.color: dangerous ? (actionMa.containsMouse ? window.danger : Palette.withAlpha(window.danger, 0.4))
                            : (actionMa.containsMouse ? window.borderActive : window.borderSubtle)
    property real fade: enabled ? 1 : 0.42
    opacity: Values.opacity(fade)
    scale: actionMa.pressed ? 0.96 : (primary && actionMa.containsMouse ? 1.02 : 1)
    Behavior on scale { NumberAnimation { duration: 80 } }
    Behavior on fade { NumberAnimation { duration: 150 } }
    Behavior on color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 150 }
    }

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        visible: actionButton.primary
        color: "transparent"
        GradientFill {
            colors: actionButton.dangerous ? [window.danger, Palette.withAlpha(window.danger, 0.72)]
                                           : [window.neonCyan, window.neonGreen]
        }
    }

    Row {
        id: actionRow
        anchors.centerIn: parent
        spacing: 7

        VectorIcon {
            width: 13
            height: 13
            anchors.verticalCenter: parent.verticalCenter
            visible: actionButton.iconKind !== ""
            kind: actionButton.iconKind
            tint: window.textTone(actionButton.foreground)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: actionButton.text
            textFormat: Text.PlainText
            color: window.textTone(actionButton.foreground)
            font.pixelSize: 11
            font.weight: actionButton.primary ? Font.Bold : Font.DemiBold
        }
    }

    PressArea {
        id: actionMa
        anchors.fill: parent
        hoverEnabled: true
        enabled: actionButton.enabled
        cursorShape: actionButton.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: actionButton.clicked()
    }
}
