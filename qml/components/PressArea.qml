import QtQuick

// The mouse area of a control that the user presses, and the keyboard's way to it: Tab and
// Shift+Tab reach it in reading order, Space, Return and Enter press it as a click does, and a
// ring shows around it while it has the focus. A click with the mouse takes no focus. Switched off
// (its own `enabled`, which leaves the item it lies in as it is), Tab passes it over. Its
// `clicked` carries no mouse event when a key pressed it.
MouseArea {
    id: area

    // The ring inside the control's edge, for a control that fills a clipped list; none, for a
    // control whose ring its card draws.
    property bool ringInside: false
    property bool showsRing: true

    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.onPressAction: {
        if (area.enabled)
            area.clicked(null)
    }

    Keys.onPressed: function (event) {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        if (area.enabled && !event.isAutoRepeat)
            area.clicked(null)
    }

    // A mouse area has no corners: the ring takes those of the button it lies over.
    FocusRing {
        shown: area.showsRing && area.enabled && area.activeFocus
        inside: area.ringInside
        cornerRadius: area.parent && area.parent.radius !== undefined ? area.parent.radius : 0
    }
}
