import QtQuick
import "confetti.js" as Confetti
import "values.js" as Values

// The celebration layer over the whole window: 36 pieces start on a line at 40 % of the height,
// fly sideways and fall with a bounce while they spin, shrink and fade; the layer fades in at
// once and out 2.5 s after the last burst. The pieces are made at the first burst, not with the
// window, then live as long as it and every burst replays them; at rest the layer is invisible
// and runs nothing. A burst needs a window that can be seen: while it is hidden or minimised a
// call does nothing, and a burst in flight is dropped.
Rectangle {
    id: confetti

    property int particleCount: 36
    // True from the first burst on: the window opens without making the pieces.
    property bool _piecesMade: false

    function burst() {
        if (!window.renderActive)
            return
        _piecesMade = true
        fade = 1
        burstAnim.restart()
        for (let i = 0; i < particleGrid.children.length; ++i) {
            const piece = particleGrid.children[i]
            if (typeof piece.restart === "function")
                piece.restart()
        }
    }

    function _drop() {
        burstAnim.stop()
        for (let i = 0; i < particleGrid.children.length; ++i) {
            const piece = particleGrid.children[i]
            if (typeof piece.halt === "function")
                piece.halt()
        }
        fade = 0
    }

    anchors.fill: parent
    color: "transparent"
    z: 99999
    property real fade: 0
    opacity: Values.opacity(fade)
    visible: opacity > 0

    Behavior on fade {
        enabled: window.renderActive
        NumberAnimation { duration: 600 }
    }

    readonly property bool _live: window.renderActive
    on_LiveChanged: {
        if (!_live)
            _drop()
    }

    SequentialAnimation {
        id: burstAnim
        objectName: "confettiBurstAnim"
        PauseAnimation { duration: 2500 }
        ScriptAction { script: confetti.fade = 0 }
    }

    component Particle: Item {
        id: particle

        property real layerWidth: 0
        property real layerHeight: 0

        // Random numbers drawn once per piece: every burst replays the same piece, and only the
        // positions (with the layer's size) and the colour (with the theme) follow changes.
        readonly property real _rColour: Math.random()
        readonly property real _rStartX: Math.random()
        readonly property real _rTargetX: Math.random()
        readonly property real _rTargetY: Math.random()
        readonly property real _rSize: Math.random()
        readonly property real _rDuration: Math.random()
        readonly property real _rDelay: Math.random()
        readonly property bool _dot: Math.random() > 0.5

        property color color: window[Confetti.colourName(_rColour)]
        property real startX: Confetti.startX(layerWidth, _rStartX)
        property real startY: Confetti.startY(layerHeight)
        property real targetX: Confetti.targetX(layerWidth, _rTargetX)
        property real targetY: Confetti.targetY(layerHeight, _rTargetY)
        property real size: Confetti.size(_rSize)
        property int duration: Confetti.duration(_rDuration)
        property int delay: Confetti.delay(_rDelay)
        readonly property int safeDuration: Confetti.safeDuration(duration)
        readonly property int safeDelay: Confetti.safeDelay(delay)
        property real rot: 0

        function restart() {
            const path = Confetti.flight(startX, startY, targetX, targetY, layerWidth, layerHeight)
            particleAnim.stop()
            opacity = 0
            scale = 1
            x = path.sx
            y = path.sy
            rot = Math.random() * 360
            moveX.from = path.sx
            moveX.to = path.tx
            moveY.from = path.sy
            moveY.to = path.ty
            spin.from = rot
            spin.to = Math.random() > 0.5 ? rot + 360 : rot - 360
            particleAnim.start()
        }

        function halt() {
            particleAnim.stop()
            opacity = 0
        }

        width: 2 * size
        height: 2 * size
        opacity: 0
        visible: opacity > 0

        Rectangle {
            x: particle.size
            y: particle.size
            width: particle.size
            height: particle.size
            radius: particle._dot ? particle.size / 2 : 2
            color: particle.color
            rotation: particle.rot
        }

        SequentialAnimation {
            id: particleAnim
            PauseAnimation { duration: particle.safeDelay }
            ParallelAnimation {
                NumberAnimation {
                    id: moveX
                    target: particle
                    property: "x"
                    duration: particle.safeDuration
                    easing.type: Easing.OutCubic
                }
                NumberAnimation {
                    id: moveY
                    target: particle
                    property: "y"
                    duration: particle.safeDuration
                    easing.type: Easing.OutBounce
                }
                NumberAnimation {
                    id: spin
                    target: particle
                    property: "rot"
                    duration: particle.safeDuration
                }
                NumberAnimation {
                    target: particle
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: Math.round(particle.safeDuration * 0.7)
                }
                NumberAnimation {
                    target: particle
                    property: "scale"
                    from: 1
                    to: 0.3
                    duration: particle.safeDuration
                }
            }
        }
    }

    Item {
        id: particleGrid
        anchors.fill: parent

        Repeater {
            model: confetti._piecesMade ? confetti.particleCount : 0
            delegate: Particle {
                layerWidth: confetti.width
                layerHeight: confetti.height
            }
        }
    }
}
