import QtQuick
import "dashboard.js" as Rules
import "../palette.js" as Palette
import "../components"

// The square at the start of an optimization-log row: a check on green for a done entry, a
// warning sign on amber for a failed, cancelled or any other entry.
Rectangle {
    id: badge

    property string status
    property real fillAlpha: 0.14
    readonly property var look: Rules.logLook(status)

    implicitWidth: 22
    implicitHeight: 22
    radius: 7
    color: Palette.withAlpha(window[look.tile[0]], fillAlpha)

    VectorIcon {
        objectName: "logStatusIcon"
        anchors.centerIn: parent
        width: 11
        height: 11
        kind: badge.look.icon
        tint: window.textTone(window[badge.look.tint])
    }
}
