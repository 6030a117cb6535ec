import QtQuick
import "../palette.js" as Palette

// The upright line between two figures of a row. A hair short of opaque: Qt Quick's software
// scene graph leaves an opaque item out of what it repaints beneath it, so a card's glow drifting
// under an opaque line is repainted as two pieces, which Qt's raster engine draws through its
// thread pool at a cost far above the glow's own.
Rectangle {
    implicitWidth: 1
    implicitHeight: 36
    color: Palette.withAlpha(window.borderSubtle, 254 / 255)
}
