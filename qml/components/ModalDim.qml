import QtQuick

// The dimmed layer under a modal popup. The one Qt Quick Controls draws lets the pointer's hover
// through to the controls under it, so their tooltips and hover looks stayed over the popup; this
// one takes the hover, as a dialog's backdrop does. It takes no presses: they reach the overlay,
// which closes the popup or not as the popup's close policy says.
Rectangle {
    color: Qt.rgba(0, 0, 0, 0.5)

    DialogBackdrop {
        acceptedButtons: Qt.NoButton
    }
}
