import QtQuick
import QtQuick.Controls.Basic
import "../../components"

// The tools pages' button: neutral, accent (a card's main action) or danger (stop); danger wins.
// Disabled, the background fades and the label turns muted.
Button {
    id: control

    property bool accent: false
    property bool danger: false
    property string iconKind: ""
    readonly property color tint: !enabled ? window.textMuted : danger ? window.danger : accent ? window.neonCyan : window.textPrimary

    leftPadding: 14
    rightPadding: 14
    topPadding: 9
    bottomPadding: 9
    font.pixelSize: 12

    contentItem: Row {
        spacing: 6
        VectorIcon {
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: control.iconKind !== ""
            kind: control.iconKind
            tint: window.textTone(control.tint)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            color: window.textTone(control.tint)
            font: control.font
        }
    }

    background: Rectangle {
        radius: 9
        opacity: control.enabled ? 1 : 0.6
        border.width: 1
        color: control.danger ? Qt.rgba(window.danger.r, window.danger.g, window.danger.b, control.hovered ? 0.22 : 0.12)
             : control.accent ? Qt.rgba(window.neonCyan.r, window.neonCyan.g, window.neonCyan.b, control.hovered ? 0.22 : 0.12)
             : control.hovered ? window.bgCardHover : window.bgCardAlt
        border.color: control.danger ? Qt.rgba(window.danger.r, window.danger.g, window.danger.b, 0.55) : control.accent ? Qt.rgba(window.neonCyan.r, window.neonCyan.g, window.neonCyan.b, 0.45) : window.borderSubtle
    }
}
