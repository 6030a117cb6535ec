.pragma library

// The start-up splash's rules without a window: the cycling status line, the intro phases, the
// exit's reach, and the dot grid and grain the stage draws.

var statusPl = ["Inicjalizacja silnika...", "Wczytywanie modułów...", "Sprawdzanie aktualizacji...",
                "Sprawdzanie stanu systemu...", "Łączenie z usługami..."]
var statusEn = ["Initializing engine...", "Loading modules...", "Checking for updates...",
                "Checking system status...", "Connecting to services..."]

function statusTexts(lang) {
    return lang === "pl" ? statusPl : statusEn
}

// The entry after `index`, back to the first after the last.
function nextStatusIndex(index, count) {
    if (count <= 0)
        return 0
    return (index + 1) % count
}

// Progress of an intro phase that starts when `intro` passes `from` and lasts `span` of it.
function introStep(intro, from, span) {
    return Math.max(0, Math.min(1, (intro - from) / span))
}

// The exit starts once, at the first drop of the opacity; the iris opens only with animations on.
function exitStart(opacity, exiting, animationsOn) {
    if (opacity >= 1 || exiting)
        return { start: false, reveal: false }
    return { start: true, reveal: animationsOn !== false }
}

// From the ring's centre to the farthest corner of the splash, plus the rim's 48 px.
function irisReach(width, height, ringCy) {
    const half = width / 2
    const down = Math.max(ringCy, height - ringCy)
    return Math.sqrt(half * half + down * down) + 48
}

var dotStep = 26

// The dot lattice: its centre lies 0.6 ring lifts below the ring's centre and a lattice point
// sits on it; dots fade towards the edge (maxR) and towards the centre.
function dotLattice(width, height, ringCx, ringCy, ringLift) {
    const cx = ringCx
    const cy = ringCy + 0.6 * ringLift
    return {
        cx: cx,
        cy: cy,
        maxR: 0.62 * Math.max(width, height),
        x0: cx - Math.floor(cx / dotStep) * dotStep,
        y0: cy - Math.floor(cy / dotStep) * dotStep
    }
}

// The alpha of a dot at relative distance d (distance / maxR); 0 at and beyond the edge.
function dotAlpha(d) {
    if (d >= 1)
        return 0
    let a = 0.16 * (1 - d) * (1 - d)
    if (d < 0.22)
        a = a * d / 0.22
    return a
}

// The grain tile: for each of the 64 × 64 pixels in row order, 0 (transparent) or the group
// 1 to 3, whose alpha is group / 3. A Lehmer generator (modulus 2^31 − 1, multiplier 48271)
// from the seed 20231; the products stay below 2^53, so doubles hold them exactly.
function grainGroups() {
    const groups = []
    let state = 20231
    for (let i = 0; i < 4096; ++i) {
        state = (state * 48271) % 2147483647
        groups.push(state % 4)
    }
    return groups
}
