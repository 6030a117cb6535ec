import QtQuick
import "values.js" as Values

// The one kind of dialog, confirmation and overlay of the window: a layer over what it lies on
// (the window, or a page), hidden at start, that fades in when shown and disappears at once when
// hidden. While it shows it holds the pointer and the keyboard: its backdrop takes the presses,
// the wheel and the hover that miss its card; it takes the focus when it opens (onto its first
// control when a key opened it); Tab and Shift+Tab go round its own controls and never leave it;
// Escape, like a click on the backdrop, dismisses it as its cancel button would. Once hidden it
// gives the focus back to the item that had it before.
FocusScope {
    id: dialog

    // The veil over what it covers, and its corners (a cover over a card).
    property alias color: veil.color
    property alias radius: veil.radius
    // Escape and a click on the backdrop dismiss it; a dialog that must be answered says false,
    // and one whose backdrop only keeps the pointer away from what it covers says so.
    property bool dismissible: true
    property bool dismissOnBackdrop: true
    // A page's question that nothing around the page may answer either: its veil and backdrop
    // spread over the whole window (sidebar, title bar and header), its card stays on the page.
    property bool veilsWindow: false
    // Dismissing hides it; a dialog whose cancel does more, or may refuse, says false and hides
    // itself from its onDismissed.
    property bool hidesOnDismiss: true
    property int fadeMs: 180
    property bool animated: window.renderActive === true
    property alias backdrop: backdropArea
    default property alias content: body.data
    // Shown and faded in.
    readonly property bool opened: visible && opacity === 1

    // Escape or a click on the backdrop.
    signal dismissed()
    // The dialog came into view or went out of it (its page too: a dialog of a page that is not
    // shown is not in view), once it has taken the focus or given it back.
    signal shown()
    signal hidden()

    property Item _focusBefore: null

    function open() {
        visible = true
    }

    function close() {
        visible = false
    }

    function dismiss() {
        if (!dismissible)
            return
        dismissed()
        if (hidesOnDismiss)
            close()
    }

    function holds(item) {
        for (let up = item; up; up = up.parent) {
            if (up === dialog)
                return true
        }
        return false
    }

    function holdsFocus() {
        return holds(Window.activeFocusItem)
    }

    // The first and the last control of the dialog in the focus chain; the dialog itself when it
    // has none.
    function firstControl() {
        const next = startGuard.nextItemInFocusChain(true)
        return next && next !== endGuard && holds(next) ? next : dialog
    }

    function lastControl() {
        const previous = endGuard.nextItemInFocusChain(false)
        return previous && previous !== startGuard && holds(previous) ? previous : dialog
    }

    function focusFirst() {
        firstControl().forceActiveFocus(Qt.TabFocusReason)
    }

    function focusLast() {
        lastControl().forceActiveFocus(Qt.BacktabFocusReason)
    }

    // A control that shows the keyboard's focus: the user is working with the keys.
    function _keyboardFocused(item) {
        return item !== null && item !== dialog && item.activeFocusOnTab === true && item.visualFocus !== false
    }

    function _shown() {
        if (holdsFocus())
            return
        _focusBefore = Window.activeFocusItem
        if (_keyboardFocused(_focusBefore)) {
            focusFirst()
            return
        }
        // The dialog itself, not the control that had the focus when it last closed: a click
        // opened it, and no ring shows until a key is pressed.
        forceActiveFocus()
        if (Window.activeFocusItem !== dialog && holds(Window.activeFocusItem))
            Window.activeFocusItem.focus = false
    }

    function _hidden() {
        const before = _focusBefore
        _focusBefore = null
        if (before && before.visible && (Window.activeFocusItem === null || holdsFocus() || !Window.activeFocusItem.visible))
            before.forceActiveFocus(_keyboardFocused(before) ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // Above the page it lies on: the shell holds its feedback prompt back while a page shows one
    // of its children at z 100 or more.
    z: 100
    visible: false
    property real fade: visible ? 1 : 0
    opacity: Values.opacity(fade)
    onVisibleChanged: {
        if (visible) {
            _shown()
            shown()
        } else {
            _hidden()
            hidden()
        }
    }

    Behavior on fade {
        enabled: dialog.animated && dialog.fadeMs > 0
        NumberAnimation { duration: dialog.fadeMs }
    }

    Keys.onEscapePressed: dialog.dismiss()
    // With the focus on the dialog itself, Tab and Shift+Tab enter its controls.
    Keys.onTabPressed: dialog.focusFirst()
    Keys.onBacktabPressed: dialog.focusLast()

    Rectangle {
        id: veil

        // Where the window's corner lies from the dialog; read again whenever the dialog shows or
        // its size changes (the page moves only with a change of its size).
        readonly property point windowCorner: dialog.veilsWindow && dialog.Window.window && dialog.visible
                                              && dialog.width + dialog.height >= 0
                                              ? dialog.mapFromItem(null, 0, 0) : Qt.point(0, 0)

        x: windowCorner.x
        y: windowCorner.y
        width: dialog.veilsWindow && dialog.Window.window ? dialog.Window.window.width : dialog.width
        height: dialog.veilsWindow && dialog.Window.window ? dialog.Window.window.height : dialog.height
        color: "transparent"

        // Takes the hover too, so that what lies under the dialog loses its hover look and its
        // tooltips go.
        MouseArea {
            id: backdropArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                if (dialog.dismissOnBackdrop)
                    dialog.dismiss()
            }
            onWheel: function (wheel) { wheel.accepted = true }
        }
    }

    // Tab past the last control comes round to the first, Shift+Tab before the first to the last.
    Item {
        id: startGuard
        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (activeFocus)
                dialog.focusLast()
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }

    Item {
        id: endGuard
        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (activeFocus)
                dialog.focusFirst()
        }
    }
}
