import QtQuick
import "splash.js" as Splash
import "../textLookup.js" as TextLookup
import "values.js" as Values

// The animated start-up screen over the whole window: a lit ring around the emblem, the
// wordmark, the version and a cycling status line. The shell decides when it leaves by setting
// its opacity to 0; it then fades out while an iris opens from the ring onto the interface, and
// ends invisible. It takes no input: clicks, wheel turns and keys reach the items below it, so
// that a user's first click on the window counts whether or not the splash is still leaving.
Item {
    id: splash

    readonly property real ringRadius: 92
    readonly property real ringLift: 70
    readonly property real emblemRadius: 48
    readonly property real ringCx: width / 2
    readonly property real ringCy: height / 2 - ringLift
    readonly property color baseColor: "#070b14"
    readonly property color green: "#39e991"
    readonly property color cyan: "#2dd4f0"
    readonly property bool animating: visible && window.renderActive
    readonly property bool softwareRenderer: GraphicsInfo.api === GraphicsInfo.Software
    readonly property bool ambient: animating && window.uiAnimationsEnabled !== false && !softwareRenderer
    property real intro: 0
    property bool firstFrameShown: false
    property real ignite: firstFrameShown ? 1 : 0
    property real reveal: 0
    property bool exiting: false
    property real driftA: 0
    property real driftB: 0

    function introStep(from, span) {
        return Splash.introStep(intro, from, span)
    }

    opacity: 1
    visible: opacity > 0

    // A window that starts hidden (to the tray) has no frames to animate: the splash goes at once.
    Behavior on opacity {
        enabled: window.renderActive
        NumberAnimation { duration: 560; easing.type: Easing.InQuad }
    }
    Behavior on intro {
        NumberAnimation { duration: 900; easing.type: Easing.OutCubic }
    }
    Behavior on ignite {
        enabled: window.uiAnimationsEnabled !== false
        NumberAnimation { duration: 320; easing.type: Easing.OutCubic }
    }

    onOpacityChanged: {
        const exit = Splash.exitStart(opacity, exiting, window.uiAnimationsEnabled)
        if (!exit.start)
            return
        exiting = true
        if (exit.reveal)
            revealAnimation.start()
    }

    Component.onCompleted: intro = 1

    NumberAnimation {
        id: revealAnimation
        target: splash
        property: "reveal"
        from: 0
        to: 1
        duration: 520
        easing.type: Easing.InOutCubic
    }

    SequentialAnimation on driftA {
        running: splash.ambient
        loops: Animation.Infinite
        NumberAnimation { to: 1; duration: 6200; easing.type: Easing.InOutSine }
        NumberAnimation { to: 0; duration: 6200; easing.type: Easing.InOutSine }
    }

    SequentialAnimation on driftB {
        running: splash.ambient
        loops: Animation.Infinite
        NumberAnimation { to: 1; duration: 8400; easing.type: Easing.InOutSine }
        NumberAnimation { to: 0; duration: 8400; easing.type: Easing.InOutSine }
    }

    Connections {
        target: splash.Window.window
        enabled: !splash.firstFrameShown

        function onFrameSwapped() {
            splash.firstFrameShown = true
        }
    }

    Loader {
        anchors.fill: parent
        active: splash.visible
        sourceComponent: stage
    }

    component Glow: Canvas {
        property color tint: "white"

        width: 128
        height: 128
        onTintChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const g = ctx.createRadialGradient(64, 64, 0, 64, 64, 64)
            const stops = [[0, 1], [0.18, 0.82], [0.38, 0.5], [0.58, 0.24], [0.78, 0.08], [1, 0]]
            for (const s of stops)
                g.addColorStop(s[0], Qt.rgba(tint.r, tint.g, tint.b, s[1]))
            ctx.fillStyle = g
            ctx.fillRect(0, 0, 128, 128)
        }
    }

    Component {
        id: stage

        Item {
            id: stageRoot

            Rectangle {
                anchors.fill: parent
                color: splash.baseColor
                visible: splash.reveal === 0 || splash.softwareRenderer
            }

            // Built when the reveal starts: its outer ring spans several times the window, which
            // the software renderer would rasterise (and keep) while it waited unseen.
            Loader {
                anchors.fill: parent
                active: splash.reveal > 0 && !splash.softwareRenderer
                sourceComponent: irisRings
            }

            Component {
                id: irisRings

                Item {
                    id: iris
                    objectName: "splashIris"

                    readonly property real reach: Splash.irisReach(splash.width, splash.height, splash.ringCy)
                    readonly property real hole: reach * splash.reveal

                    Rectangle {
                        width: 4 * iris.reach
                        height: width
                        radius: width / 2
                        x: splash.ringCx - width / 2
                        y: splash.ringCy - height / 2
                        color: "transparent"
                        border.width: 2 * iris.reach - iris.hole
                        border.color: splash.baseColor
                    }
                    Rectangle {
                        width: 2 * iris.hole + 28
                        height: width
                        radius: width / 2
                        x: splash.ringCx - width / 2
                        y: splash.ringCy - height / 2
                        color: "transparent"
                        border.width: 14
                        border.color: Qt.rgba(splash.cyan.r, splash.cyan.g, splash.cyan.b, 0.1)
                        opacity: 1 - splash.reveal
                    }
                    Rectangle {
                        width: 2 * iris.hole + 3
                        height: width
                        radius: width / 2
                        x: splash.ringCx - width / 2
                        y: splash.ringCy - height / 2
                        color: "transparent"
                        border.width: 1.5
                        border.color: splash.green
                        opacity: 0.7 * (1 - splash.reveal)
                    }
                }
            }

            Item {
                anchors.fill: parent
                opacity: Values.opacity(splash.introStep(0, 0.7) * (1 - splash.reveal))

                Glow {
                    x: splash.ringCx - 64
                    y: splash.ringCy + 24 - 64
                    tint: Qt.rgba((splash.green.r + splash.cyan.r) / 2, (splash.green.g + splash.cyan.g) / 2,
                                  (splash.green.b + splash.cyan.b) / 2, 1)
                    opacity: 0.085 + 0.02 * splash.driftA
                    transform: Scale {
                        origin.x: 64
                        origin.y: 64
                        xScale: splash.width * 1.05 / 128
                        yScale: splash.height * 0.62 / 128
                    }
                }
                Glow {
                    x: splash.ringCx - 0.17 * splash.width + 60 * splash.driftA - 64
                    y: splash.ringCy - 0.07 * splash.height + 36 * splash.driftB - 64
                    tint: splash.green
                    opacity: 0.12
                    scale: splash.height * 0.9 / 128
                }
                Glow {
                    x: splash.ringCx + 0.19 * splash.width - 70 * splash.driftB - 64
                    y: splash.ringCy + 0.15 * splash.height - 40 * splash.driftA - 64
                    tint: splash.cyan
                    opacity: 0.11
                    scale: splash.height / 128
                }
            }

            Canvas {
                anchors.fill: parent
                opacity: Values.opacity(splash.introStep(0.1, 0.6) * (1 - splash.reveal))
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.clearRect(0, 0, width, height)
                    const grid = Splash.dotLattice(width, height, splash.ringCx, splash.ringCy, splash.ringLift)
                    for (let y = grid.y0; y < height; y += Splash.dotStep) {
                        for (let x = grid.x0; x < width; x += Splash.dotStep) {
                            const d = Math.sqrt((x - grid.cx) * (x - grid.cx) + (y - grid.cy) * (y - grid.cy)) / grid.maxR
                            if (d >= 1)
                                continue
                            ctx.fillStyle = Qt.rgba(0.72, 0.84, 1.0, Splash.dotAlpha(d))
                            ctx.fillRect(x - 0.75, y - 0.75, 1.5, 1.5)
                        }
                    }
                }
            }

            // The grain tile, built as image data and laid over the stage as a repeating
            // pattern (encoding a canvas as a picture upsets the other canvases in this Qt).
            Canvas {
                id: grain
                anchors.fill: parent
                opacity: 0.012 * (1 - splash.reveal)
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.clearRect(0, 0, width, height)
                    const tile = ctx.createImageData(64, 64)
                    const groups = Splash.grainGroups()
                    for (let i = 0; i < groups.length; ++i) {
                        tile.data[4 * i] = 255
                        tile.data[4 * i + 1] = 255
                        tile.data[4 * i + 2] = 255
                        tile.data[4 * i + 3] = Math.round(255 * groups[i] / 3)
                    }
                    ctx.fillStyle = ctx.createPattern(tile, "repeat")
                    ctx.fillRect(0, 0, width, height)
                }
            }

            Item {
                id: ring

                readonly property real c: width / 2

                width: 2 * (splash.ringRadius + 30)
                height: width
                x: splash.ringCx - width / 2
                y: splash.ringCy - height / 2
                scale: 1 + 0.24 * splash.reveal
                opacity: 1 - Math.min(1, 2.2 * splash.reveal)
                visible: opacity > 0

                Glow {
                    id: ringGlow

                    property real breathe: 0

                    x: ring.c - 64
                    y: ring.c - 64
                    tint: splash.cyan
                    scale: splash.ringRadius * 2.5 / 128
                    opacity: (0.16 + 0.07 * breathe) * splash.ignite

                    SequentialAnimation on breathe {
                        running: splash.animating
                        loops: Animation.Infinite
                        NumberAnimation { to: 1; duration: 1500; easing.type: Easing.InOutSine }
                        NumberAnimation { to: 0; duration: 1500; easing.type: Easing.InOutSine }
                    }
                }

                Rectangle {
                    width: 2 * splash.ringRadius + 3
                    height: width
                    radius: width / 2
                    anchors.centerIn: parent
                    color: "transparent"
                    border.width: 3
                    border.color: Qt.rgba(0.62, 0.74, 0.92, 0.1)
                }

                Repeater {
                    model: 60

                    delegate: Item {
                        required property int index
                        readonly property bool major: index % 5 === 0

                        width: ring.width
                        height: ring.height
                        rotation: index * 6

                        Rectangle {
                            width: parent.major ? 2 : 1.25
                            height: parent.major ? 6 : 3.5
                            radius: width / 2
                            antialiasing: true
                            x: ring.c - width / 2
                            y: ring.c - splash.ringRadius - 10 - height
                            color: parent.major ? Qt.rgba(0.8, 0.9, 1.0, 0.3) : Qt.rgba(0.8, 0.9, 1.0, 0.13)
                        }
                    }
                }

                Canvas {
                    id: innerArc
                    anchors.fill: parent
                    antialiasing: true
                    opacity: Values.opacity(splash.ignite)
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.lineCap = "round"
                        ctx.lineWidth = 1.5
                        const r = splash.ringRadius - 8
                        ctx.strokeStyle = Qt.rgba(splash.cyan.r, splash.cyan.g, splash.cyan.b, 0.45)
                        ctx.beginPath()
                        ctx.arc(ring.c, ring.c, r, 0.15 * Math.PI, 0.55 * Math.PI, false)
                        ctx.stroke()
                        ctx.strokeStyle = Qt.rgba(splash.cyan.r, splash.cyan.g, splash.cyan.b, 0.22)
                        ctx.beginPath()
                        ctx.arc(ring.c, ring.c, r, 1.15 * Math.PI, 1.3 * Math.PI, false)
                        ctx.stroke()
                    }

                    RotationAnimator on rotation {
                        from: 0
                        to: -360
                        duration: 5200
                        loops: Animation.Infinite
                        running: splash.animating
                    }
                }

                Canvas {
                    id: sweep
                    anchors.fill: parent
                    antialiasing: true
                    opacity: Values.opacity(splash.ignite)
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.lineCap = "butt"
                        const c = ring.c
                        const r = splash.ringRadius
                        const head = -Math.PI / 2
                        const span = 1.4 * Math.PI
                        const g = splash.green
                        const cy = splash.cyan
                        function gradient(alpha) {
                            // Starts at 12 o'clock and runs counter-clockwise on screen.
                            const grad = ctx.createConicalGradient(c, c, Math.PI / 2)
                            grad.addColorStop(0, Qt.rgba(g.r, g.g, g.b, alpha))
                            grad.addColorStop(0.3, Qt.rgba(cy.r, cy.g, cy.b, 0.7 * alpha))
                            grad.addColorStop(0.7, Qt.rgba(cy.r, cy.g, cy.b, 0))
                            grad.addColorStop(1, Qt.rgba(cy.r, cy.g, cy.b, 0))
                            return grad
                        }
                        for (const pass of [[14, 0.1], [7, 0.22], [3, 1]]) {
                            ctx.lineWidth = pass[0]
                            ctx.strokeStyle = gradient(pass[1])
                            ctx.beginPath()
                            ctx.arc(c, c, r, head, head - span, true)
                            ctx.stroke()
                        }
                        const hx = c + Math.cos(head) * r
                        const hy = c + Math.sin(head) * r
                        const glow = ctx.createRadialGradient(hx, hy, 0, hx, hy, 13)
                        glow.addColorStop(0, Qt.rgba(1, 1, 1, 0.95))
                        glow.addColorStop(0.25, Qt.rgba(g.r, g.g, g.b, 0.75))
                        glow.addColorStop(1, Qt.rgba(g.r, g.g, g.b, 0))
                        ctx.fillStyle = glow
                        ctx.beginPath()
                        ctx.arc(hx, hy, 13, 0, 2 * Math.PI, false)
                        ctx.fill()
                    }

                    RotationAnimator on rotation {
                        from: 0
                        to: 360
                        duration: 1800
                        loops: Animation.Infinite
                        running: splash.animating
                    }
                }

                // The logo (381 x 327) has its emblem's circle, radius 107, about (186, 140) and
                // its lettering from row 246 down: scaled so that the circle takes the emblem's
                // radius on the ring's centre, and clipped above the lettering.
                Item {
                    id: emblem
                    objectName: "splashEmblem"

                    readonly property real s: splash.emblemRadius / 107

                    x: ring.c - 186 * s
                    y: ring.c - 140 * s
                    width: 381 * s
                    height: 246 * s
                    clip: true

                    Image {
                        objectName: "splashEmblemImage"
                        width: emblem.width
                        height: 327 * emblem.s
                        source: "../logo.png"
                        fillMode: Image.Stretch
                        smooth: true
                        mipmap: true
                        sourceSize: Qt.size(Math.ceil(2 * width), Math.ceil(2 * height))
                    }
                }
            }

            Row {
                id: wordmark
                objectName: "splashWordmark"

                readonly property real tracking: 6

                x: Math.round(splash.ringCx - width / 2 + tracking / 2)
                y: Math.round(splash.ringCy + splash.ringRadius + 50)
                spacing: 8
                opacity: 1 - Math.min(1, 3 * splash.reveal)
                visible: opacity > 0

                Text {
                    text: "PACE"
                    color: "#f4f7fb"
                    font.family: window.fontDisplay
                    font.pixelSize: 30
                    font.weight: Font.Black
                    font.letterSpacing: wordmark.tracking
                }
                Text {
                    text: "FIRE"
                    color: splash.green
                    font.family: window.fontDisplay
                    font.pixelSize: 30
                    font.weight: Font.Black
                    font.letterSpacing: wordmark.tracking
                }
            }

            Text {
                id: versionText
                objectName: "splashVersion"
                x: Math.round(splash.ringCx - width / 2 + font.letterSpacing / 2)
                y: wordmark.y + wordmark.height + 4 + 6 * (1 - splash.introStep(0.15, 0.6))
                opacity: Values.opacity(splash.introStep(0.15, 0.6) * (1 - Math.min(1, 3 * splash.reveal)))
                visible: opacity > 0
                text: TextLookup.fillMarker(window.tr("about.version"), 1, backend.currentVersion)
                textFormat: Text.PlainText
                color: "#8494ad"
                font.family: window.fontDisplay
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 2.6
                font.capitalization: Font.AllUppercase
            }

            FontMetrics {
                id: statusMetrics
                font: statusText.font
            }

            Row {
                id: statusRow

                readonly property real slot: {
                    let widest = 0
                    for (const t of statusText.texts)
                        widest = Math.max(widest, statusMetrics.advanceWidth(t))
                    return widest
                }

                x: Math.round(splash.ringCx - (6 + 9 + slot) / 2)
                y: versionText.y + versionText.height + 30
                spacing: 9
                opacity: Values.opacity(splash.introStep(0.3, 0.6) * (1 - Math.min(1, 3 * splash.reveal)))
                visible: opacity > 0

                Rectangle {
                    width: 6
                    height: 6
                    radius: 3
                    anchors.verticalCenter: parent.verticalCenter
                    color: splash.green
                    property real fade: 1
                    opacity: Values.opacity(fade)

                    SequentialAnimation on fade {
                        running: splash.animating
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.35; duration: 520; easing.type: Easing.InOutSine }
                        NumberAnimation { to: 1; duration: 520; easing.type: Easing.InOutSine }
                    }
                }

                Text {
                    id: statusText
                    objectName: "splashStatus"

                    property int statusIndex: 0
                    property real fade: 1
                    opacity: Values.opacity(fade)
                    readonly property var statusKeysPl: Splash.statusPl
                    readonly property var statusKeysEn: Splash.statusEn
                    readonly property var texts: Splash.statusTexts(window.lang)

                    text: texts[statusIndex]
                    textFormat: Text.PlainText
                    color: "#b4c2d6"
                    font.family: window.fontDisplay
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    font.letterSpacing: 0.3
                }
            }

            Timer {
                objectName: "splashStatusTimer"
                interval: 480
                repeat: true
                running: splash.animating
                onTriggered: statusSwap.restart()
            }

            SequentialAnimation {
                id: statusSwap
                NumberAnimation { target: statusText; property: "fade"; to: 0; duration: 100; easing.type: Easing.InQuad }
                ScriptAction {
                    script: statusText.statusIndex = Splash.nextStatusIndex(statusText.statusIndex, statusText.texts.length)
                }
                NumberAnimation { target: statusText; property: "fade"; to: 1; duration: 180; easing.type: Easing.OutCubic }
            }
        }
    }
}
