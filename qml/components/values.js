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
