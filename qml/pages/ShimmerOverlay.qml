import QtQuick

// The white highlight that sweeps over a call-to-action button from left to right every 2.5 s
// while active; when it stops, the highlight stays where it is, and the next sweep starts again
// from the left.
Rectangle {
    id: shimmer

    property bool active: false
    property real pos: -0.2

    opacity: 0.3
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "transparent" }
        GradientStop { position: Math.max(0, Math.min(1, shimmer.pos)); color: window.glare }
        GradientStop { position: Math.max(0, Math.min(1, shimmer.pos + 0.1)); color: "transparent" }
    }

    NumberAnimation on pos {
        from: -0.2
        to: 1.2
        duration: 2500
        loops: Animation.Infinite
        running: shimmer.active && window.renderActive
    }
}
