import QtQml

// The tick a card of a long list shows. It follows the row's tick only while the card is near the
// view, so that a select-all repaints the few cards there and leaves the rest, which draw nothing,
// as they are. The card takes the row's tick at once when it is made and when it comes near (its
// fades are off for that one change, whatever order the bindings are updated in); only a change
// while it is near fades.
QtObject {
    property bool near: false
    property bool checked: false
    // What the card's look follows, and whether its look may fade now.
    property bool shown: false
    property bool fades: true

    property bool _made: false

    function _showAtOnce() {
        fades = false
        shown = checked
        fades = true
    }

    onNearChanged: {
        if (_made && near)
            _showAtOnce()
    }
    onCheckedChanged: {
        if (_made && near)
            shown = checked
    }
    Component.onCompleted: {
        _made = true
        _showAtOnce()
    }
}
