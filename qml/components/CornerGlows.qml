import QtQuick

// The two glows that drift over a page's first card: a wide one past its top right corner and a
// smaller one past its bottom left, on the page's ambient pulse (`phase` is 2π times its value).
Item {
    id: glows

    property real phase: 0
    property color topColor: "transparent"
    property color bottomColor: "transparent"
    property real bottomOpacity: window.isDark ? 0.05 : 0.025

    anchors.fill: parent

    DriftingGlow {
        size: 380
        restX: glows.width - 150
        restY: -120
        travelX: 8
        travelY: 5
        // In whole pixels: a step of the pulse that moves the glow by less than a pixel
        // repaints nothing, as the glow would be drawn in the same place.
        discX: Math.round(restX + 8 * Math.sin(glows.phase))
        discY: Math.round(restY + 5 * Math.cos(glows.phase))
        color: glows.topColor
        opacity: window.isDark ? 0.06 : 0.03
    }
    DriftingGlow {
        size: 300
        restX: -100
        restY: glows.height - 150
        travelX: 6
        travelY: 4
        discX: Math.round(restX + 6 * Math.cos(glows.phase))
        discY: Math.round(restY + 4 * Math.sin(glows.phase))
        color: glows.bottomColor
        opacity: glows.bottomOpacity
    }
}
