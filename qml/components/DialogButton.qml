import QtQuick
import QtQuick.Layouts

// A button of a dialog's footer: plain (a frame that fills on hover) or primary (a gradient
// fill whose colours and ink the dialog gives). Tab reaches it; while it has the focus its border
// takes the dialog's focus colour and the window's focus ring stands around it (the border alone
// hardly shows on a gold or light fill). Space, Return and Enter press it and go no further, so
// they never reach the dialog's own keys. Children given to it join its label's row (a busy
// spinner after the text).
Rectangle {
    id: btn

    property string text: ""
    property bool primary: false
    property color fillFrom: window.neonGreen
    property color fillTo: window.neonCyan
    property color primaryInk: window.accentInk
    property color focusBorder: window.textPrimary
    readonly property color plainFill: btnMa.containsMouse ? window.bgElevated : "transparent"
    default property alias content: btnRow.data

    signal clicked()

    implicitWidth: btnRow.implicitWidth + 32
    implicitHeight: 38
    radius: 10
    activeFocusOnTab: true
    // One gradient for both kinds: a plain button's two stops share its fill colour. (A gradient
    // object picked per button by a binding is drawn for the first button only.)
    color: "transparent"
    GradientFill {
        colors: [btn.primary ? btn.fillFrom : btn.plainFill, btn.primary ? btn.fillTo : btn.plainFill]
    }
    border.width: activeFocus ? 2 : (primary ? 0 : 1)
    border.color: activeFocus ? focusBorder : window.borderSubtle
    opacity: enabled ? 1 : 0.42
    scale: btnMa.pressed ? 0.96 : (btnMa.containsMouse && primary ? 1.02 : 1)

    Behavior on scale {
        NumberAnimation { duration: 80 }
    }

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: {
        if (btn.enabled)
            btn.clicked()
    }

    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            if (btn.enabled)
                btn.clicked()
        }
    }

    RowLayout {
        id: btnRow
        anchors.centerIn: parent
        spacing: 6

        Text {
            text: btn.text
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: btn.primary ? Font.Bold : Font.DemiBold
            color: window.textTone(btn.primary ? btn.primaryInk : window.textSecondary)
        }
    }

    MouseArea {
        id: btnMa
        anchors.fill: parent
        hoverEnabled: btn.enabled
        enabled: btn.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: btn.clicked()
    }

    FocusRing {}
}
