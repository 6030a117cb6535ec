import QtQuick

// Placeholder until the shared components land: a transparent layer that counts its bursts and
// shows for the burst's time; no particles, no input.
Item {
    id: effect

    property int particleCount: 36
    property int burstCount: 0

    function burst() {
        burstCount = burstCount + 1
        opacity = 1
        hideTimer.restart()
    }

    z: 99999
    opacity: 0
    visible: opacity > 0
    enabled: false

    Timer {
        id: hideTimer
        interval: 2500
        onTriggered: effect.opacity = 0
    }
}
