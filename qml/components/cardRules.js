.pragma library

// The pieces of `count` faint vertical rules, evenly spaced across a rounded card `width` by
// `height` with a border `border` wide and corners of radius `radius`, each rule 1 px wide from
// the card's top to its bottom. Where `opaque`, the part of a rule that lies over the card's
// interior cross (CardInterior: the card's inside less its border and its rounded corners) is one
// opaque piece; the rest, over the border and the corners, and the whole rule where not `opaque`,
// is faint, in pieces of at most `piece` px. Each piece is { x, y, height, opaque }.
function rulePieces(count, width, height, border, radius, piece, opaque) {
    const pieces = []
    if (!(count > 0) || !(width > 0) || !(height > 0) || !(piece > 0))
        return pieces
    const corner = Math.max(radius, border)
    const faint = (x, from, to) => {
        for (let y = from; y < to; y += piece)
            pieces.push({ x: x, y: y, height: Math.min(piece, to - y), opaque: false })
    }
    for (let i = 0; i < count; ++i) {
        const x = i * width / count
        // The rows the cross covers in this rule's column.
        let top = height
        let bottom = height
        if (x >= corner && x + 1 <= width - corner) {
            top = border
            bottom = height - border
        } else if (x >= border && x + 1 <= width - border) {
            top = corner
            bottom = height - corner
        }
        if (!opaque || !(bottom > top)) {
            faint(x, 0, height)
            continue
        }
        faint(x, 0, top)
        pieces.push({ x: x, y: top, height: bottom - top, opaque: true })
        faint(x, bottom, height)
    }
    return pieces
}
