import QtQuick

// A disc of colour that a card's ambient motion drifts about, drawn only inside the card's
// rounded outline. A card's clip is rectangular, so a disc laid across a corner tinted the
// corner beyond its rounding, and the card showed a square behind its rounded edge. The disc
// lies on its card (its parent); x and y place the disc's box there.
Canvas {
    id: glow

    property real cardRadius: 22
    property color color
    property real size: 300

    width: size
    height: size
    // Painted at once on the GUI thread, so a frame never shows the disc where it was.
    renderTarget: Canvas.Image
    renderStrategy: Canvas.Immediate

    onXChanged: requestPaint()
    onYChanged: requestPaint()
    onSizeChanged: requestPaint()
    onColorChanged: requestPaint()
    Connections {
        target: glow.parent
        function onWidthChanged() { glow.requestPaint() }
        function onHeightChanged() { glow.requestPaint() }
    }

    onPaint: {
        const ctx = getContext("2d")
        const w = parent.width
        const h = parent.height
        const r = Math.min(cardRadius, w / 2, h / 2)
        ctx.reset()
        // The card's outline in the disc's box.
        ctx.translate(-x, -y)
        ctx.beginPath()
        ctx.roundedRect(0, 0, w, h, r, r)
        ctx.clip()
        ctx.beginPath()
        ctx.fillStyle = color
        ctx.ellipse(x, y, size, size)
        ctx.fill()
    }
}
