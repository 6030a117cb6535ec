.pragma library

// Helpers that several pages share: size texts, smooth wheel scrolling and the catalogue of
// cleanable locations.

// Megabytes as a short text: gigabytes with one decimal from 1024 MB, else whole megabytes. The
// unit is chosen before rounding; a value exactly halfway rounds up.
function fmtSize(mb) {
    if (mb >= 1024)
        return (Math.round(mb / 1024 * 10) / 10).toFixed(1) + " GB"
    return Math.round(mb).toFixed(0) + " MB"
}

// The stretch of a page's scrolled content whose list cards draw their content: the view with a
// screen's height above and below it, moved in steps of 200 px so that scrolling re-evaluates the
// cards only every few wheel turns. A card off it keeps its place and height, so nothing moves;
// its content stays out of the scene graph, which otherwise walks and repaints every card of a
// long list with every frame of the page, and every card's whole content when a filter shows or
// hides it.
function drawnStretch(contentY, viewHeight) {
    const top = Math.floor(contentY / 200) * 200 - viewHeight
    return { top: top, bottom: top + 3 * viewHeight + 200 }
}

// The stretch of a page's scrolled content whose list entries are built at all: the view with a
// margin of 100 px to 200 px above and below it, moved in steps of 100 px. Narrower than the
// stretch that is drawn: what is built there is made in the frame that brings it (a chip, a
// scroll), and each card made costs that frame about a millisecond; the margin has the next card
// ready before it shows, and the step keeps a scroll from re-evaluating every entry at each of
// its frames.
function builtStretch(contentY, viewHeight) {
    const top = Math.floor(contentY / 100) * 100 - 100
    return { top: top, bottom: top + viewHeight + 300 }
}

// The longest piece, in the window's units, of a translucent fill that a frame may repaint often:
// Qt's raster engine shares out a translucent fill of 96 device rows or more to its thread pool,
// whose waking costs far more than the fill; 90 rows leave room for a partly covered row at each
// end at any scale.
function translucentPiece(devicePixelRatio) {
    return Math.max(1, Math.floor(90 / Math.max(1, devicePixelRatio)))
}

// The scroll target of one wheel event: { pass } when the event carries no movement, else
// { target, immediate }. One notch (120) scrolls 100 px; a fast series of notches adds up from
// the running animation's target.
function wheelScroll(pixelDeltaY, angleDeltaY, contentY, contentHeight, height, animating, animationTo) {
    const delta = pixelDeltaY !== 0 ? pixelDeltaY : angleDeltaY / 120 * 100
    if (delta === 0)
        return { pass: true }
    const furthest = Math.max(0, contentHeight - height)
    const start = animating ? animationTo : contentY
    const target = Math.min(furthest, Math.max(0, start - delta))
    return { pass: false, target: target, immediate: pixelDeltaY !== 0 || Math.abs(angleDeltaY) < 120 }
}

// The scroll position that brings a stretch of the content (top, height) into a view of the given
// height with a margin around it, moving as little as it can: unchanged when the stretch is
// already in view, its top at the margin when it lies above (or is taller than the view), its
// bottom at the margin when it lies below.
function revealScroll(contentY, viewHeight, contentHeight, top, height, margin) {
    const furthest = Math.max(0, contentHeight - viewHeight)
    let target = contentY
    if (top - margin < contentY || height + 2 * margin > viewHeight)
        target = top - margin
    else if (top + height + margin > contentY + viewHeight)
        target = top + height + margin - viewHeight
    return Math.min(furthest, Math.max(0, target))
}

function cleanRow(name, nameKey, iconKey, category, flags) {
    const f = flags || ""
    const numbered = /^cl\.n([0-9]+)$/.exec(nameKey)
    const row = {
        name: name,
        nameKey: nameKey,
        descKey: numbered ? "cl.d" + numbered[1] : nameKey + "D",
        iconKey: iconKey,
        category: category,
        checked: f.indexOf("c") >= 0,
        danger: f.indexOf("d") >= 0
    }
    if (f.indexOf("b") >= 0)
        row.browserWarn = true
    return row
}

// The 53 cleanable locations in page order; flags: c checked by default, d dangerous, b browser
// warning. The names are the cleaning services' identifiers, not texts shown to the user.
var cleanRows = [
    cleanRow("Pliki tymczasowe", "cl.n1", "file", "basic", "c"),
    cleanRow("Kosz", "cl.n4", "trash", "basic", "c"),
    cleanRow("Pamięć miniatur", "cl.n7", "image", "basic", "c"),
    cleanRow("Cache ikon", "cl.n17", "image", "basic"),
    cleanRow("Pliki dziennika", "cl.n18", "list", "basic", "c"),
    cleanRow("Stare pliki tymczasowe Windows", "cl.windowsTemp", "file", "system"),
    cleanRow("Cache Epic Games", "cl.epicCache", "gamepad", "gaming"),
    cleanRow("Pamięć podręczna sterowników", "cl.n2", "chip", "system"),
    cleanRow("Windows Update", "cl.n8", "update", "system"),
    cleanRow("Prefetch i indeksowanie", "cl.n9", "speed", "system"),
    cleanRow("Raporty błędów", "cl.n10", "warning", "system", "c"),
    cleanRow("Instalacje tymczasowe", "cl.n11", "broom", "system"),
    cleanRow("Cache DISM", "cl.n20", "storage", "system"),
    cleanRow("Cache Delivery Optimization", "cl.n59", "download", "system"),
    cleanRow("Logi Windows Defender", "cl.n60", "shield", "system"),
    cleanRow("Zrzuty LiveKernelReports", "cl.liveKernel", "warning", "system"),
    cleanRow("Cache przeglądarek", "cl.n5", "wifi", "browsers", "c"),
    cleanRow("Cache Chrome", "cl.n25", "wifi", "browsers"),
    cleanRow("Cache Edge", "cl.n26", "wifi", "browsers"),
    cleanRow("Cache Firefox", "cl.n27", "wifi", "browsers"),
    cleanRow("Cache Opera", "cl.n28", "wifi", "browsers"),
    cleanRow("Cache Brave", "cl.n29", "wifi", "browsers"),
    cleanRow("Historia przeglądarek", "cl.n30", "list", "browsers", "d"),
    cleanRow("Ciasteczka przeglądarek", "cl.n31", "shield", "browsers", "db"),
    cleanRow("Shader Cache DirectX", "cl.n13", "chip", "gaming"),
    cleanRow("Shader Cache NVIDIA/AMD", "cl.n14", "chip", "gaming"),
    cleanRow("Cache Steam", "cl.n33", "gamepad", "gaming"),
    cleanRow("Logi Epic Games", "cl.n34", "gamepad", "gaming"),
    cleanRow("Cache Origin/EA", "cl.n35", "gamepad", "gaming"),
    cleanRow("Cache Ubisoft Connect", "cl.n36", "gamepad", "gaming"),
    cleanRow("Cache Battle.net", "cl.n37", "gamepad", "gaming"),
    cleanRow("Cache GOG Galaxy", "cl.n38", "gamepad", "gaming"),
    cleanRow("Riot Vanguard cache", "cl.n39", "gamepad", "gaming"),
    cleanRow("Cache Minecraft Launcher", "cl.n61", "gamepad", "gaming"),
    cleanRow("Cache Discord", "cl.n40", "chat", "apps", "c"),
    cleanRow("Cache Spotify", "cl.n41", "speaker", "apps", "c"),
    cleanRow("Cache Teams", "cl.n42", "chat", "apps"),
    cleanRow("Cache Slack", "cl.n43", "chat", "apps"),
    cleanRow("Cache Zoom", "cl.n44", "chat", "apps"),
    cleanRow("Cache VSCode", "cl.n45", "file", "apps"),
    cleanRow("Cache Adobe", "cl.n46", "image", "apps"),
    cleanRow("Cache OBS Studio", "cl.n47", "monitor", "apps"),
    cleanRow("Cache Java", "cl.n48", "file", "apps"),
    cleanRow("Cache OneDrive", "cl.n62", "storage", "apps"),
    cleanRow("Folder Pobrane", "cl.n6", "download", "danger", "d"),
    cleanRow("Crash dumpy", "cl.n16", "warning", "danger", "c"),
    cleanRow("Historia PowerShell", "cl.n50", "list", "danger", "d"),
    cleanRow("Historia wyszukiwania Windows", "cl.n51", "search", "danger", "d"),
    cleanRow("Ostatnio otwierane pliki", "cl.n52", "list", "danger", "d"),
    cleanRow("Historia URL uruchomień", "cl.n53", "list", "danger", "d"),
    cleanRow("Historia RDP", "cl.n54", "shield", "danger", "d"),
    cleanRow("Cache DNS", "cl.n55", "wifi", "danger", "c"),
    cleanRow("Pełne czyszczenie przeglądarek", "cl.n57", "wifi", "browsers", "db")
]

// The narrowest page its rows are laid out for: beside the sidebar of a 1366 x 768 laptop screen
// at 150 %, in the longer language. A page a narrower window leaves (175 % or 200 % on that
// screen) keeps this width and scrolls sideways, rather than crowd its rows past their cards.
var leastPageWidth = 620

// The width of a page's scrolled content: the view's width, or the least a page is laid out for
// where the view is narrower. `inset` is what lies between the page's edges and the view.
function pageContentWidth(viewWidth, inset) {
    return Math.max(viewWidth, leastPageWidth - inset)
}
