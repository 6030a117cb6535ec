import QtQuick

// The face of a rounded rectangle that shows a linear gradient (a call-to-action button, the
// filled part of a progress bar), placed as the first child of that rectangle, which keeps its
// radius and draws no fill of its own. The colours lie evenly from the left edge to the right one,
// or from the top to the bottom where `vertical`.
//
// Qt Quick's software scene graph (the one a machine without graphics hardware draws with) fills
// a rectangle that has both a radius and a gradient as a path, anew at every paint. Anything that
// moves over or beside such a rectangle repaints it: the glows drifting across the dashboard's
// card crossed both its buttons, and their two paths were a sixteenth of the window's frame at
// each step of the drift. This fill is a picture, painted when its size, corners or colours change
// and copied otherwise.
Canvas {
    id: fill
    objectName: "gradientFill"

    property var colors: []
    property bool vertical: false
    // The corners of the rectangle it fills; no more than half its shorter side, as a rectangle
    // draws them.
    readonly property real radius: parent ? Math.max(0, Math.min(parent.radius, width / 2, height / 2)) : 0

    anchors.fill: parent

    // A canvas paints only while it is shown, and not of itself when its size changes: a fill
    // asked for while its page is hidden (built ahead, or waiting behind another page through a
    // switch of theme) is painted once it is shown.
    property bool _stale: true
    function refresh() {
        if (visible)
            requestPaint()
        else
            _stale = true
    }

    onColorsChanged: refresh()
    onVerticalChanged: refresh()
    onRadiusChanged: refresh()
    onWidthChanged: refresh()
    onHeightChanged: refresh()
    onVisibleChanged: {
        if (visible && _stale)
            requestPaint()
    }

    // The picture takes its first paint only once the canvas has settled in its window, an
    // event-loop turn after it joins one: a fill created with a dialog that opens at once would
    // miss that dialog's first frame. Until then the fill is drawn as a rectangle draws it (in a
    // colour of its own: a rectangle whose colour is transparent draws no gradient either).
    property bool _drawn: false
    onPainted: _drawn = true

    Rectangle {
        anchors.fill: parent
        visible: !fill._drawn
        radius: fill.radius
        gradient: Gradient {
            orientation: fill.vertical ? Gradient.Vertical : Gradient.Horizontal
            GradientStop { position: 0; color: fill.colors.length > 0 ? fill.colors[0] : "transparent" }
            GradientStop { position: 1; color: fill.colors.length > 0 ? fill.colors[fill.colors.length - 1] : "transparent" }
        }
    }

    onPaint: {
        _stale = false
        const ctx = getContext("2d")
        ctx.reset()
        const n = colors.length
        if (n === 0 || width <= 0 || height <= 0)
            return
        const gradient = vertical ? ctx.createLinearGradient(0, 0, 0, height) : ctx.createLinearGradient(0, 0, width, 0)
        for (let i = 0; i < n; ++i)
            gradient.addColorStop(n > 1 ? i / (n - 1) : 0, colors[i])
        ctx.fillStyle = gradient
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, radius, radius)
        ctx.fill()
    }
}
