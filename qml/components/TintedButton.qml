import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The tools pages' button: neutral, accent (a card's main action) or danger (stop); danger wins.
// Disabled, the background fades and the label turns muted. needsWorker: the button waits while
// the Windows tools service runs a script, unless its user binds `enabled` itself.
Button {
    id: control

    property bool needsWorker: false
    property bool danger: false
    property bool accent: false
    property string iconKind: ""
    readonly property color tint: !enabled ? window.textMuted : danger ? window.danger : accent ? window.neonCyan : window.textPrimary

    function alpha(colour, a) {
        return Qt.rgba(colour.r, colour.g, colour.b, a)
    }

    enabled: !needsWorker || windowsTools.busy !== true
    leftPadding: 14
    rightPadding: 14
    topPadding: 9
    bottomPadding: 9
    font.pixelSize: 12
    hoverEnabled: true
    // Tab reaches it, a click does not take the focus; Space presses it as the style does, and
    // Return and Enter too.
    focusPolicy: Qt.TabFocus
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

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
            font: control.font
            color: window.textTone(control.tint)
        }
    }

    background: Rectangle {
        radius: 9
        border.width: 1
        opacity: control.enabled ? 1 : 0.6
        color: control.danger ? control.alpha(window.danger, control.hovered ? 0.22 : 0.12)
             : control.accent ? control.alpha(window.neonCyan, control.hovered ? 0.22 : 0.12)
             : control.hovered ? window.bgCardHover : window.bgCardAlt
        border.color: control.danger ? control.alpha(window.danger, 0.55)
                    : control.accent ? control.alpha(window.neonCyan, 0.45) : window.borderSubtle

        FocusRing {
            shown: control.visualFocus
        }
    }
}
