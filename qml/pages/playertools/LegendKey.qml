import QtQuick

// One entry of a chart legend: a short line sample, solid or dashed, and its caption.
Row {
    id: legendKey

    property string label: ""
    property color tint: window.neonCyan
    property bool dashed: false

    spacing: 6

    Canvas {
        id: keyLine
        property color lineTint: legendKey.tint
        width: 18
        height: 10
        anchors.verticalCenter: parent.verticalCenter
        onLineTintChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2
            ctx.strokeStyle = lineTint
            ctx.beginPath()
            if (legendKey.dashed) {
                ctx.moveTo(0, 5); ctx.lineTo(7, 5)
                ctx.moveTo(11, 5); ctx.lineTo(18, 5)
            } else {
                ctx.moveTo(0, 5); ctx.lineTo(18, 5)
            }
            ctx.stroke()
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: legendKey.label
        textFormat: Text.PlainText
        color: window.textSecondary
        font.pixelSize: 11
    }
}
