.pragma library

// The colour palette of the interface: for each colour its dark and its light value, in the order
// the window declares them. A colour whose two values are equal does not follow the theme.
var colours = {
    // surfaces
    bgBase: ["#03050a", "#f4f7fb"],
    bgSidebar: ["#060911", "#ffffff"],
    bgCard: ["#0c101c", "#ffffff"],
    bgCardAlt: ["#0f1424", "#eef3f8"],
    bgCardHover: ["#131a2c", "#e4edf6"],
    bgElevated: ["#161e33", "#d8e3ef"],
    // borders
    borderSubtle: ["#161d2e", "#d8e1ec"],
    borderLight: ["#1f2a40", "#c4d0de"],
    borderActive: ["#2c3a56", "#93a8bd"],
    // accents
    neonGreen: ["#39e991", "#20bd75"],
    neonGreenDim: ["#1f8a57", "#1f8a57"],
    neonCyan: ["#2dd4f0", "#149fbd"],
    neonCyanDim: ["#1a7d92", "#1a7d92"],
    // status
    danger: ["#ff5c6a", "#ff5c6a"],
    warning: ["#ffb020", "#ffb020"],
    // the accents as text and glyphs: on the light theme's pale cards the accents themselves
    // stand out too little to be read (the green and the amber hardly at all, least of all on
    // their own tints), so a label or icon drawn in one takes a deeper shade of it there
    neonGreenText: ["#39e991", "#15794b"],
    neonCyanText: ["#2dd4f0", "#0e6e84"],
    dangerText: ["#ff5c6a", "#c42434"],
    warningText: ["#ffb020", "#8a5d00"],
    // the label on a control filled with the danger colour: white on the dark theme; on the light
    // one, where the fill is drawn over white and white stands out of it too little, a dark red
    dangerInk: ["#ffffff", "#2b0a0f"],
    // the ring around the control the keyboard's focus is on: a blue none of the accents has, light
    // on the dark theme and deep on the light one, so that it stands out of every ground and fill
    focusRing: ["#7fb6ff", "#1f5fcc"],
    // text
    textPrimary: ["#f3f6fb", "#172033"],
    textSecondary: ["#8e9bb3", "#4c6077"],
    textMuted: ["#4d5a73", "#7f91a5"],
    textFaint: ["#2e3850", "#b0bcd0"],
    // progress
    progressTrack: ["#10182b", "#dbe5ef"],
    // fixed: an icon nobody tinted, the ink on the green-to-cyan accent, black and white that
    // only ever appear with an alpha of their own, and the extra confetti colours
    iconDefault: ["#8e9bb3", "#8e9bb3"],
    accentInk: ["#06140d", "#06140d"],
    warningInk: ["#1a1200", "#1a1200"],
    shade: ["#000000", "#000000"],
    glare: ["#ffffff", "#ffffff"],
    confettiGold: ["#ffd966", "#ffd966"],
    confettiOrange: ["#ff8c42", "#ff8c42"],
    confettiViolet: ["#a66cff", "#a66cff"]
}

// Only the exact word "dark" selects the dark palette; anything else, an empty theme included,
// is light.
function isDarkTheme(theme) {
    return theme === "dark"
}

function colour(name, dark) {
    return colours[name][dark ? 0 : 1]
}

// Each accent with the colour its text takes; the gold of the feature cards (the confetti's gold)
// deepens on the light theme to the warning's text shade, the amber of the same hue.
var textShades = [["neonGreen", "neonGreenText"], ["neonCyan", "neonCyanText"], ["danger", "dangerText"],
                  ["warning", "warningText"], ["confettiGold", "warningText"]]

// The shade a text or glyph in colour `c` is drawn in: an accent's text shade in the light theme
// (its alpha kept), any other colour as it is. For colours a component is handed, such as a
// button's tint, whose name it does not know.
function textTone(c, dark) {
    if (dark || c === undefined || c === null)
        return c
    // (A colour given by its name or "#rrggbb" becomes a colour value first.)
    const value = typeof c === "string" ? Qt.tint(c, "transparent") : c
    const key = Qt.rgba(value.r, value.g, value.b, 1).toString()
    for (const [name, text] of textShades) {
        if (key === colours[name][1]) {
            const hex = colours[text][1]
            const part = i => parseInt(hex.substr(i, 2), 16) / 255
            return Qt.rgba(part(1), part(3), part(5), value.a)
        }
    }
    return c
}

// The same colour with another alpha, for tints and translucent borders.
function withAlpha(c, alpha) {
    return Qt.rgba(c.r, c.g, c.b, alpha)
}

// A theme colour of the window given as [name, alpha]; null is transparent.
function tone(window, pair) {
    return pair ? withAlpha(window[pair[0]], pair[1]) : "transparent"
}
