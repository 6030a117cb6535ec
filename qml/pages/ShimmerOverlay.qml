import QtQuick
import "../components"

// The white highlight that sweeps over a call-to-action button from left to right every 2.5 s
// while active. It steps on the window's ambient clock, as the other looping decorations do, so a
// pointer resting on the button does not make the window draw at the display's rate; and like
// them it rests while the window is hidden, minimised or in the background, or animations are
// off. When it stops, the highlight stays where it is, and the next sweep starts again from the
// left.
Rectangle {
    id: shimmer

    property bool active: false
    readonly property real pos: sweep.value
    readonly property bool sweeping: sweep.running

    opacity: 0.3
    // Until the highlight has come onto the button (at pos -0.1), all three stops lie at its left
    // edge and the overlay shows nothing: it is then left out of the scene, and a step of what
    // moves beneath it does not repaint it.
    visible: pos > -0.1
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "transparent" }
        GradientStop { position: Math.max(0, Math.min(1, shimmer.pos)); color: window.glare }
        GradientStop { position: Math.max(0, Math.min(1, shimmer.pos + 0.1)); color: "transparent" }
    }

    AmbientLoop {
        id: sweep
        running: shimmer.active && window.ambientAnimations
        kind: "sweep"
        durationMs: 2500
        from: -0.2
        to: 1.2
    }
}
