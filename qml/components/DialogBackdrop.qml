import QtQuick

// The mouse area of a dialog's backdrop: it fills the dialog and takes the presses (and, where the
// dialog says so, the wheel turns) that miss the dialog's card, and the pointer's hover too, so
// that what lies under the dialog loses the hover and its tooltips and hover looks go.
MouseArea {
    anchors.fill: parent
    hoverEnabled: true
}
