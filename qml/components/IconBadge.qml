import QtQuick

// An icon on a tinted square.
Rectangle {
    id: badge

    property string kind: ""
    property color tint: window.neonCyan

    implicitWidth: 30
    implicitHeight: 30
    radius: 9
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

    VectorIcon {
        anchors.centerIn: parent
        width: 16
        height: 16
        kind: badge.kind
        tint: window.textTone(badge.tint)
    }
}
