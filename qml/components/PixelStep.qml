import QtQuick
import "values.js" as Values

// A value as far as the eye can tell it: `shown` follows `value` only once the two lie at least a
// pixel apart (`pixelsPerUnit` pixels for each unit of the value), so a glide bound to `shown`
// starts only for a change that can be seen. A new scale (a resized bar) is weighed at once.
QtObject {
    id: step

    property real value: 0
    property real pixelsPerUnit: 1
    // Bound to the value until the object is complete, so it starts where the value is.
    property real shown: value

    onValueChanged: shown = Values.pixelStep(shown, value, pixelsPerUnit)
    onPixelsPerUnitChanged: shown = Values.pixelStep(shown, value, pixelsPerUnit)
    Component.onCompleted: shown = value
}
