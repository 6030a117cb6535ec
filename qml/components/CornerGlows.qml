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
        phase: glows.phase
        color: glows.topColor
        strength: window.isDark ? 0.06 : 0.03
    }
    DriftingGlow {
        size: 300
        restX: -100
        restY: glows.height - 150
        travelX: 6
        travelY: 4
        phase: glows.phase
        crosswise: true
        color: glows.bottomColor
        strength: glows.bottomOpacity
    }
}
