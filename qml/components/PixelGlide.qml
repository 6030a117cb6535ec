import QtQuick
import "values.js" as Values

// A glide drawn in whole pixels. `shown` follows `value` along the out-cubic curve over
// `duration` ms, as a number animation with that easing would, but changes only when the curve
// reaches the next pixel (`pixelsPerUnit` pixels for each unit of the value): a glide over n
// pixels draws n frames, and a change of less than a pixel draws none. While `enabled` is false
// (a closed gate) it follows at once.
QtObject {
    id: glide

    property real value: 0
    property real pixelsPerUnit: 1
    property int duration: 400
    property bool enabled: true
    // Bound to the value until the object is complete, so it starts where the value is.
    property real shown: value

    property real _from: 0
    property real _to: 0
    property double _startMs: 0

    function _retarget() {
        const next = Values.pixelStep(shown, value, pixelsPerUnit)
        if (next === shown)
            return
        if (!enabled) {
            _timer.stop()
            shown = next
            return
        }
        _from = shown
        _to = next
        _startMs = Date.now()
        _step()
    }

    function _step() {
        const plan = Values.glideStep(_from, _to, pixelsPerUnit, duration, Date.now() - _startMs)
        shown = plan.shown
        if (plan.nextInMs < 0) {
            _timer.stop()
            return
        }
        _timer.interval = plan.nextInMs
        _timer.restart()
    }

    onValueChanged: _retarget()
    onPixelsPerUnitChanged: _retarget()
    onEnabledChanged: {
        if (!enabled && _timer.running) {
            _timer.stop()
            shown = _to
        }
    }
    Component.onCompleted: shown = value

    property Timer _timer: Timer {
        onTriggered: glide._step()
    }
}
