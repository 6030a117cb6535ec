.pragma library

// The horizontal strip of category chips that the optimization and cleaning pages share: where a
// wheel event or an arrow click takes it, and when its arrows show.

// The target of one wheel event over the strip: one fixed step of 120 px towards the start for a
// positive delta and towards the end for a negative one, added to the pending target while the
// animation runs, and held inside the row. null when the event has no direction at all.
function wheelTarget(deltaY, deltaX, contentX, contentWidth, width, animating, animationTo) {
    const delta = deltaY !== 0 ? deltaY : deltaX
    if (delta === 0)
        return null
    const end = Math.max(0, contentWidth - width)
    const base = animating ? animationTo : contentX
    const step = delta > 0 ? -120 : 120
    return Math.max(0, Math.min(end, base + step))
}

function arrowLeftTarget(contentX) {
    return Math.max(0, contentX - 200)
}

function arrowRightTarget(contentX, contentWidth, width) {
    return Math.max(0, Math.min(contentWidth - width, contentX + 200))
}

function leftArrowShown(contentX) {
    return contentX > 5
}

function rightArrowShown(contentX, contentWidth, width) {
    return contentX < contentWidth - width - 5
}
