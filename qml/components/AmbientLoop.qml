import QtQuick
import "ambient.js" as Ambient

// A looping decoration's value, stepped on the window's ambient clock (window.ambientMs) rather
// than on every frame: every decoration on screen changes in the same few frames a second, so the
// window draws no more often than that while they run. The curve is chosen by kind: "breath"
// (from to and back, in-out sine, durationMs each way), "blink" (from to and back, linear,
// durationMs each way), "ripple" (from to in durationMs with out-quad easing, then again) or
// "sweep" (from to in durationMs, linear, then again).
// While running is false the value keeps its last step; running again starts the loop from its
// beginning.
QtObject {
    id: loop

    property bool running: false
    property string kind: "breath"
    property int durationMs: 2000
    property real from: 0
    property real to: 1
    property real value: from

    property real _startMs: 0

    function _valueAt(elapsedMs) {
        if (kind === "blink")
            return Ambient.blink(elapsedMs, durationMs, from, to)
        const f = kind === "ripple" ? Ambient.ripple(elapsedMs, durationMs)
                : kind === "sweep" ? Ambient.sweep(elapsedMs, durationMs) : Ambient.breath(elapsedMs, durationMs)
        return from + (to - from) * f
    }

    onRunningChanged: {
        if (running) {
            _startMs = Date.now()
            value = _valueAt(0)
        }
    }
    Component.onCompleted: {
        if (running)
            _startMs = Date.now()
    }

    property Connections _tick: Connections {
        target: window
        enabled: loop.running
        function onAmbientMsChanged() {
            loop.value = loop._valueAt(window.ambientMs - loop._startMs)
        }
    }
}
