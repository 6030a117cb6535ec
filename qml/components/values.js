.pragma library

// A statistic that is missing or no number counts as 0, so that a service that has not measured
// yet (or does not offer the value) reads as "nothing".
function number(value) {
    const n = Number(value)
    return isFinite(n) ? n : 0
}

// What a glide shows of a value: the target once it lies at least a pixel away from what is
// shown (`pixelsPerUnit` pixels for each unit of the value), and otherwise what is shown, so that
// a change nobody can see starts no glide and draws no frame. A missing target changes nothing.
function pixelStep(shown, target, pixelsPerUnit) {
    const t = Number(target)
    if (!isFinite(t))
        return shown
    const s = Number(shown)
    if (!isFinite(s))
        return t
    return Math.abs(t - s) * Math.abs(Number(pixelsPerUnit)) >= 1 ? t : s
}

// One step of a glide drawn in whole pixels, `elapsedMs` into a glide from `from` to `to` (in
// units of `pixelsPerUnit` pixels) over `durationMs` along the out-cubic curve: what to show now
// (the start moved by the whole pixels the curve has covered, or `to` at the end) and in how many
// ms the curve reaches the next pixel (-1 once the glide is over).
function glideStep(from, to, pixelsPerUnit, durationMs, elapsedMs) {
    const span = Math.abs(to - from) * Math.abs(Number(pixelsPerUnit))
    if (!(durationMs > 0) || !(span >= 1) || elapsedMs >= durationMs)
        return { shown: to, nextInMs: -1 }
    const t = Math.max(0, elapsedMs) / durationMs
    const eased = 1 - Math.pow(1 - t, 3)
    const pixels = Math.floor(eased * span + 1e-9)
    const shown = pixels <= 0 ? from : from + (to - from) * pixels / span
    const nextPixel = pixels + 1
    if (nextPixel >= span)
        return { shown: shown, nextInMs: Math.max(1, Math.ceil(durationMs - elapsedMs)) }
    // Out-cubic inverted: the time at which the curve covers the next pixel.
    const nextT = 1 - Math.cbrt(1 - nextPixel / span)
    return { shown: shown, nextInMs: Math.max(1, Math.ceil(nextT * durationMs - elapsedMs)) }
}

// The opacity to give an item for a value that moves (a fade, an entrance, a breath): a value
// closer to 1 than 1/512 is 1. Qt's software scene graph takes an item's new opacity only when it
// differs from the one it holds by more than a float's fuzz (1e-5 of it), so a fade-in whose last
// step before its end came that close to 1 left the item, and all it holds, drawn at 0.99999 for
// good: no one sees the difference, but the raster engine draws every glyph, image and fill of an
// item that is not fully opaque along its slow paths, handing them line by line to its thread
// pool. The values snapped differ from 1 by less than one step of a colour channel.
function opacity(value) {
    return value > 1 - 1 / 512 ? 1 : value
}
