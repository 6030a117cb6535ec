import QtQuick

// A list that scrolls inside its box (a dialog's list of changes, steps or notes): clipped, it
// stops at its bounds, and the keyboard reaches it too. While it holds more than it shows, Tab
// stops on it, its ring shows just inside its edge, and Up, Down, Page Up, Page Down, Home and End
// scroll it; a control inside it that takes the focus is brought into view. Keys it does not
// scroll with, and all of them while it has nothing more to show, go on to the dialog.
Flickable {
    id: list

    // The step of an arrow key; a page leaves this much of what was shown in view.
    property real lineStep: 40
    readonly property bool scrolls: contentHeight > height + 0.5
    readonly property real _maxY: Math.max(0, contentHeight - height)

    function scrollTo(y) {
        contentY = Math.max(0, Math.min(_maxY, y))
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    // Kept while it has the focus: Qt refuses to take a focused item out of the chain.
    activeFocusOnTab: scrolls || activeFocus

    Keys.onPressed: function (event) {
        if (!scrolls)
            return
        const page = Math.max(lineStep, height - lineStep)
        switch (event.key) {
        case Qt.Key_Up: scrollTo(contentY - lineStep); break
        case Qt.Key_Down: scrollTo(contentY + lineStep); break
        case Qt.Key_PageUp: scrollTo(contentY - page); break
        case Qt.Key_PageDown: scrollTo(contentY + page); break
        case Qt.Key_Home: scrollTo(0); break
        case Qt.Key_End: scrollTo(_maxY); break
        default: return
        }
        event.accepted = true
    }

    // A control of the list that takes the focus (a group's header) comes into view.
    FocusReveal {
        parent: list
        root: list.parent
    }

    FocusRing {
        parent: list
        inside: true
        cornerRadius: 8
    }
}
