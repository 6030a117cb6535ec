.pragma library

// The random draws and the safety rules of the confetti pieces. r is a uniform random number in
// [0, 1); w and h are the layer's width and height.

// Theme colour names of the window, one drawn with equal odds per piece.
var colourNames = ["neonGreen", "neonCyan", "confettiGold", "danger", "confettiOrange", "confettiViolet"]

function colourName(r) {
    return colourNames[Math.min(colourNames.length - 1, Math.floor(r * colourNames.length))]
}

// From 0.2 w to 0.8 w, on the line at 40 % of the height.
function startX(w, r) {
    return 0.5 * w + (r - 0.5) * w * 0.6
}

function startY(h) {
    return 0.4 * h
}

// From 0.1 w to 0.9 w, and from 0.8 h to 1.1 h (a piece may land below the bottom edge).
function targetX(w, r) {
    return (r - 0.5) * w * 0.8 + 0.5 * w
}

function targetY(h, r) {
    return 0.8 * h + r * h * 0.3
}

function size(r) {
    return 4 + r * 8
}

// Whole milliseconds, the fraction dropped: 1200 to 1999 ms of flight after 0 to 399 ms of wait.
function duration(r) {
    return Math.floor(1200 + r * 800)
}

function delay(r) {
    return Math.floor(r * 400)
}

// The flight time actually used: 1500 ms for 0 or a value that is no number, at least 1 ms.
function safeDuration(value) {
    const n = Number(value)
    return Math.max(1, n === 0 || isNaN(n) ? 1500 : n)
}

// The wait actually used: never negative, 0 for a value that is no number.
function safeDelay(value) {
    const n = Number(value)
    return Math.max(0, isNaN(n) ? 0 : n)
}

function finite(value) {
    return typeof value === "number" && isFinite(value)
}

// Where one flight starts and ends: a start that is no finite number falls back to the middle of
// the start line, a target that is none to the start, so a broken value never throws a piece
// off screen.
function flight(startXValue, startYValue, targetXValue, targetYValue, w, h) {
    const sx = finite(startXValue) ? startXValue : 0.5 * w
    const sy = finite(startYValue) ? startYValue : 0.4 * h
    return {
        sx: sx,
        sy: sy,
        tx: finite(targetXValue) ? targetXValue : sx,
        ty: finite(targetYValue) ? targetYValue : sy
    }
}
