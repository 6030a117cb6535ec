.pragma library

// A statistic that is missing or no number counts as 0, so that a service that has not measured
// yet (or does not offer the value) reads as "nothing".
function number(value) {
    const n = Number(value)
    return isFinite(n) ? n : 0
}
