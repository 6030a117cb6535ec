import QtQuick

// Placeholder until the frame-rate overlay lands (the real one is a separate always-on-top
// window attached to overlayHelper): it only carries the shell's switch.
QtObject {
    property bool shown: false
}
