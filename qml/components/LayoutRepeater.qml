import QtQuick

// The repeater for items that a layout places. Its delegate is written as its child (or given as
// itemDelegate); it makes its items only once the creation it belongs to is complete, every
// layout around it with it.
//
// The shell builds a page in slices while it may be shown, and a repeater's items in slices of
// their own: they can reach their layout after that layout is complete but before the layout
// around it is. Qt Quick Layouts (6.4) then drop the change the inner layout reports upwards,
// since the outer one is not complete; the outer one, once complete, takes the inner one's
// measure without bringing it up to date, and the inner one, still waiting for the update it
// asked for, ignores every change after: its items stay at 0 x 0 for as long as the page lives
// (the booster's four boost modes in a grid with nothing in it). A page built out of view is
// spared only because showing it changes every item's visibility, which each layout hears.
Repeater {
    default property Component itemDelegate
    property bool _complete: false

    delegate: _complete ? itemDelegate : null

    Component.onCompleted: _complete = true
}
