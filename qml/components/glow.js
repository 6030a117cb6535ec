.pragma library

// The pieces a round glow drifting inside a card is drawn in: the core, which every place of the
// drift covers and which is therefore drawn once and left still, and four strips around it (top,
// bottom, left, right) through which the moving disc shows. The software scene graph repaints the
// whole bounding rectangle of an item that moves, and everything under it; drawn whole, every
// step of a glow repainted a quarter of its card and all the text and controls on it.
//
// `size` is the disc's diameter, (`restX`, `restY`) its place at rest and (`travelX`,
// `travelY`) how far it drifts from there either way, all in the card's coordinates; the card is
// `areaWidth` by `areaHeight`, and no piece reaches past it. The core lies inside the square
// inscribed in the disc at every place of the drift (and a pixel more for its rounding to whole
// pixels), clear of the disc's antialiased rim. Each piece is drawn through a clip, which the
// software scene graph rounds to whole pixels of the window before it scales them to the screen:
// every edge of a piece is therefore a whole number of pixels from the card's edge, or the card's
// own far edge, so that two pieces round their shared edge alike and the pieces end where the
// card's clip ended. Each piece is { x, y, width, height }; an empty one has no width or no height.
function driftPieces(size, restX, restY, travelX, travelY, areaWidth, areaHeight) {
    const none = { x: 0, y: 0, width: 0, height: 0 }
    const r = size / 2
    const tx = Math.abs(travelX) + 1
    const ty = Math.abs(travelY) + 1
    // Where the disc can reach, within the card.
    const left = Math.max(0, Math.floor(restX - tx))
    const top = Math.max(0, Math.floor(restY - ty))
    const right = Math.min(areaWidth, Math.ceil(restX + size + tx))
    const bottom = Math.min(areaHeight, Math.ceil(restY + size + ty))
    if (!(size > 0) || right <= left || bottom <= top)
        return { core: none, strips: [none, none, none, none] }
    const reach = { x: left, y: top, width: right - left, height: bottom - top }

    // Half the inscribed square's side, less the rim; inward to whole pixels, except where the
    // core ends at the card's far edge.
    const half = r / Math.SQRT2 - 2
    const cl = Math.max(left, Math.ceil(restX + r + tx - half))
    const ct = Math.max(top, Math.ceil(restY + r + ty - half))
    const crFree = restX + r - tx + half
    const cbFree = restY + r - ty + half
    const cr = crFree >= areaWidth ? areaWidth : Math.min(right, Math.floor(crFree))
    const cb = cbFree >= areaHeight ? areaHeight : Math.min(bottom, Math.floor(cbFree))
    if (cr <= cl || cb <= ct)
        return { core: none, strips: [reach, none, none, none] }

    const strip = (x, y, w, h) => (w > 0 && h > 0) ? { x: x, y: y, width: w, height: h } : none
    return {
        core: { x: cl, y: ct, width: cr - cl, height: cb - ct },
        strips: [
            strip(left, top, right - left, ct - top),
            strip(left, cb, right - left, bottom - cb),
            strip(left, ct, cl - left, cb - ct),
            strip(cr, ct, right - cr, cb - ct)
        ]
    }
}

// Where a drifting disc stands at `phase` (radians) along one axis: `travel` either way of `rest`,
// on the sine of the phase, or on its cosine where `onCosine`; in whole pixels, as a step that
// moves the disc by less than a pixel would repaint it in the same place.
function driftPlace(rest, travel, phase, onCosine) {
    return Math.round(rest + travel * (onCosine ? Math.cos(phase) : Math.sin(phase)))
}
