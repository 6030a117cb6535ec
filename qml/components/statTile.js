.pragma library

// The trend pill of a stat tile: a fall is good news (green, arrow down), a rise bad news (red,
// arrow up); no change, or no number at all, shows no pill.

function trendShown(pct) {
    return typeof pct === "number" && isFinite(pct) && pct !== 0
}

function trendFalling(pct) {
    return pct < 0
}

// The size of the change as it was given, without rounding: -12.5 reads "12.5%".
function trendText(pct) {
    return String(Math.abs(pct)) + "%"
}
