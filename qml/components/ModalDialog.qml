import QtQuick
import "values.js" as Values

// The one kind of dialog, confirmation and overlay of the window: a layer over what it lies on
// (the window, or a page), hidden at start, that fades in when shown and disappears at once when
// hidden. While it shows it holds the pointer and the keyboard: its backdrop takes the presses,
// the wheel and the hover that miss its card; it takes the focus when it opens (onto its first
// control when a key opened it); Tab and Shift+Tab go round its own controls and never leave it;
// Escape, like a click on the backdrop, dismisses it as its cancel button would. A dialog holds
// the whole window: its veil spreads over all of it, and the window's page navigation waits while
// it is in view. Once hidden it gives the focus back to the item that had it before, or, where
// that item is gone from the screen, to a control the user can see (see focusLiveControl in the
// window). A dialog whose page leaves the screen stays open with it and hands the focus on; it
// takes the focus again when its page comes back.
FocusScope {
    id: dialog

    // The veil over what it covers, and its corners (a cover over a card).
    property alias color: veil.color
    property alias radius: veil.radius
    // Escape and a click on the backdrop dismiss it; a dialog that must be answered says false,
    // and one whose backdrop only keeps the pointer away from what it covers says so.
    property bool dismissible: true
    property bool dismissOnBackdrop: true
    // A question nothing around it may answer either: its veil and backdrop spread over the whole
    // window (sidebar, title bar and header; its card stays where it lies), and the page cannot be
    // changed under it from the sidebar or the keys. A layer that asks nothing of the window
    // around it (a cover over one card, the keyboard help, the offer to restart as administrator,
    // behind which the shortcuts keep working) says false and veils only what it lies on.
    property bool holdsWindow: true
    // A question the window waits on lies over everything the window draws, its toasts
    // included: while it is in view the window lays its toast in the dialog's bed (toastBed,
    // under the veil, where the veil dims it and the backdrop takes its clicks), so a message
    // that slides in neither covers what is being asked nor answers it. The window's own layers
    // that hold it but ask nothing of it (the one-click optimization, the feedback prompt, the
    // required update) leave the toast over them and say false.
    property bool overToasts: holdsWindow
    // Where the window lays its toast while this dialog covers it: the window's whole area,
    // under the veil.
    readonly property alias toastBed: bed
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
    // Open, while its page is off the screen.
    property bool _away: false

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
        return !!item && item !== dialog && item.activeFocusOnTab === true && item.visualFocus !== false
    }

    // An item the user can see and reach.
    function _live(item) {
        return !!item && item.visible && item.enabled
    }

    // The focus to the item when the user can still see it; otherwise it stays where closing
    // this dialog left it.
    function giveFocusBack(item) {
        if (_live(item) && !holds(item))
            item.forceActiveFocus(_keyboardFocused(item) ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // The dialog takes the focus: onto its first control for the keys, on itself (no ring until a
    // key is pressed) after a click.
    function takeFocus(keyboard) {
        if (keyboard) {
            focusFirst()
            return
        }
        forceActiveFocus()
        if (Window.activeFocusItem !== dialog && holds(Window.activeFocusItem))
            Window.activeFocusItem.focus = false
    }

    // The shell knows which control the user can see; without one, the window itself.
    function _focusElsewhere(keyboard) {
        if (typeof window !== "undefined" && window && typeof window.focusLiveControl === "function")
            window.focusLiveControl(keyboard)
        else if (Window.contentItem)
            Window.contentItem.forceActiveFocus()
    }

    function _tellShell(inView) {
        if (typeof window !== "undefined" && window && typeof window.noteDialogInView === "function")
            window.noteDialogInView(dialog, inView)
    }

    // Came into view: opened, or open with its page coming back (the item it came from, where the
    // user can still see it, is kept).
    function _shown(back) {
        _tellShell(true)
        if (holdsFocus())
            return
        const current = Window.activeFocusItem
        if (!back || !_live(_focusBefore))
            _focusBefore = current
        takeFocus(_keyboardFocused(current))
    }

    // Its page left the screen with it open: the focus goes where the user can see it.
    function _wentAway() {
        _tellShell(false)
        if (holdsFocus())
            _focusElsewhere(_keyboardFocused(Window.activeFocusItem))
    }

    function _hidden() {
        _tellShell(false)
        const before = _focusBefore
        _focusBefore = null
        const now = Window.activeFocusItem
        // Something that showed meanwhile has taken the focus.
        if (now && !holdsFocus() && _live(now))
            return
        if (_live(before))
            before.forceActiveFocus(_keyboardFocused(before) ? Qt.TabFocusReason : Qt.OtherFocusReason)
        else
            _focusElsewhere(_keyboardFocused(before) || _keyboardFocused(now))
    }

    // Above the page it lies on: the shell holds its feedback prompt back while a page shows one
    // of its children at z 100 or more.
    z: 100
    visible: false
    property real fade: visible ? 1 : 0
    opacity: Values.opacity(fade)
    // Its visibility also follows the page it lies on: hidden with an ancestor that hides, it is
    // still open.
    onVisibleChanged: {
        if (visible) {
            const back = _away
            _away = false
            _shown(back)
            shown()
        } else {
            _away = !!parent && !parent.visible
            if (_away)
                _wentAway()
            else
                _hidden()
            hidden()
        }
    }
    Component.onDestruction: _tellShell(false)

    Behavior on fade {
        enabled: dialog.animated && dialog.fadeMs > 0
        NumberAnimation { duration: dialog.fadeMs }
    }

    // A dialog off the screen keeps none of the keys: hidden items still receive them.
    Keys.enabled: dialog.visible
    Keys.onEscapePressed: dialog.dismiss()
    // With the focus on the dialog itself, Tab and Shift+Tab enter its controls.
    Keys.onTabPressed: dialog.focusFirst()
    Keys.onBacktabPressed: dialog.focusLast()

    Item {
        id: bed
        x: veil.x
        y: veil.y
        width: veil.width
        height: veil.height
    }

    Rectangle {
        id: veil

        // Where the window's corner lies from the dialog; read again whenever the dialog shows or
        // its size changes (the page moves only with a change of its size).
        readonly property point windowCorner: dialog.holdsWindow && dialog.Window.window && dialog.visible
                                              && dialog.width + dialog.height >= 0
                                              ? dialog.mapFromItem(null, 0, 0) : Qt.point(0, 0)

        x: windowCorner.x
        y: windowCorner.y
        width: dialog.holdsWindow && dialog.Window.window ? dialog.Window.window.width : dialog.width
        height: dialog.holdsWindow && dialog.Window.window ? dialog.Window.window.height : dialog.height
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
