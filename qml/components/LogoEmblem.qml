import QtQuick

// The logo's emblem on its own: the round badge with the flame, without the lettering the logo
// carries under it, which is too small to read at this size and whose light "PACE" does not show
// on the light theme's cards (the name is written out beside the emblem wherever it is shown).
// The logo is 381 × 327 with the emblem's circle, radius 107, about (186, 140); the emblem's
// square is cut from it and decoded at `decoded` pixels.
Image {
    id: emblem

    property int decoded: 2 * width
    // The logo's scale at which the emblem's square is `decoded` pixels wide.
    readonly property real scale_: decoded / 214

    source: "qrc:/qt/qml/Pacefire/logo.png"
    sourceSize: Qt.size(Math.round(381 * scale_), Math.round(327 * scale_))
    sourceClipRect: Qt.rect(Math.round(79 * scale_), Math.round(33 * scale_), decoded, decoded)
    fillMode: Image.PreserveAspectFit
    smooth: true
    antialiasing: true
}
