import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette

// The accent push button: the green-to-cyan gradient (primary) or the raised card colour with a
// thin border (secondary), a centred label, a busy state (a turning ring and a sweeping sheen
// that do not block clicks), a springy scale on hover and press, and a ripple from the click
// point. What a click does is the caller's business.
Rectangle {
    id: gb

    property string label: "Akcja"
    property bool primary: true
    property bool busy: false

    signal clicked()

    // The busy animations run only while someone can see them.
    readonly property bool _animateBusy: busy && visible && window.renderActive

    implicitHeight: 50
    implicitWidth: lbl.implicitWidth + 56
    radius: 14
    // The primary face is the gradient below.
    color: primary ? "transparent" : window.bgElevated
    border.width: primary ? 0 : 1
    border.color: window.borderActive

    readonly property real _pressedScale: 0.93

    // A press shrinks quickly without overshoot; every other change springs back. The curve is
    // chosen from the new value, which is known before the animation starts.
    scale: ma.pressed ? _pressedScale : (ma.containsMouse ? 1.03 : 1)
    Behavior on scale {
        id: scaleBehavior
        NumberAnimation {
            readonly property bool pressing: scaleBehavior.targetValue === gb._pressedScale
            duration: pressing ? 80 : 180
            easing.type: pressing ? Easing.OutQuad : Easing.OutBack
            easing.overshoot: pressing ? 0 : 1.5
        }
    }

    GradientFill {
        visible: gb.primary
        colors: [window.neonGreen, window.neonCyan]
    }

    // The ripple and the sheen stay inside the button; the focus ring lies outside it.
    Item {
        anchors.fill: parent
        clip: true

        Rectangle {
            id: ripple

            property real centerX: 0
            property real centerY: 0

            function start(mx, my) {
                centerX = mx
                centerY = my
                rippleAnim.stop()
                width = 0
                opacity = 1
                rippleAnim.start()
            }

            width: 0
            height: width
            radius: width / 2
            x: centerX - width / 2
            y: centerY - height / 2
            opacity: 0
            visible: opacity > 0
            color: gb.primary ? Palette.withAlpha(window.shade, 0.2) : Palette.withAlpha(window.glare, 0.1)

            ParallelAnimation {
                id: rippleAnim
                NumberAnimation {
                    target: ripple
                    property: "width"
                    from: 0
                    to: 2.5 * Math.max(gb.width, gb.height)
                    duration: 400
                    easing.type: Easing.OutQuad
                }
                NumberAnimation {
                    target: ripple
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: 400
                    easing.type: Easing.InQuad
                }
            }
        }

        Rectangle {
            id: sheen
            objectName: "glowSheen"
            visible: gb.busy
            width: gb.width * 0.3
            height: gb.height
            radius: gb.radius
            x: -width
            color: "transparent"
            GradientFill {
                colors: ["transparent", Palette.withAlpha(window.glare, 0.15), "transparent"]
            }

            NumberAnimation on x {
                id: sheenAnim
                running: gb._animateBusy
                from: -gb.width
                to: gb.width
                duration: 1200
                easing.type: Easing.InOutQuad
                loops: Animation.Infinite
                // A stopped sweep waits out of sight, so the next one starts from the beginning.
                onRunningChanged: {
                    if (!running)
                        sheen.x = -sheen.width
                }
            }
        }
    }

    RowLayout {
        anchors.centerIn: parent
        spacing: 10

        Item {
            id: busyRing
            objectName: "glowBusyRing"
            visible: gb.busy
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16

            Rectangle {
                anchors.fill: parent
                color: "transparent"
                radius: 8
                border.width: 2
                border.color: gb.primary ? window.accentInk : window.neonCyan
            }

            RotationAnimation on rotation {
                id: ringAnim
                running: gb._animateBusy
                from: 0
                to: 360
                duration: 800
                loops: Animation.Infinite
                onRunningChanged: {
                    if (!running)
                        busyRing.rotation = 0
                }
            }
        }

        Text {
            id: lbl
            text: gb.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.letterSpacing: 0.4
            color: gb.primary ? window.accentInk : window.textPrimary
        }
    }

    PressArea {
        id: ma
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        // A key press carries no point: the ripple starts from the middle.
        onClicked: function (mouse) {
            ripple.start(mouse ? mouse.x : width / 2, mouse ? mouse.y : height / 2)
            gb.clicked()
        }
    }
}
