import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import "fpsOverlay.js" as FpsOverlay
import "../palette.js" as Palette

// The floating frame-rate window: a small always-on-top window of its own that shows the measured
// frame rate above any other window, a game included. The native overlay helper (overlayHelper)
// places it, moves it while dragged, keeps it on top and makes it click-through while locked;
// this window only draws, forwards the pointer and decides when to show. The shell drives shown.
Window {
    id: fpsOverlay

    property bool shown: false
    readonly property bool pinned: overlayHelper.locked === true
    readonly property bool hasValue: FpsOverlay.hasValue(window.fpsMeasuring, window.fpsUnsupported,
                                                         backend.fpsPaused, window.fpsSampleFrames)
    property bool attached: false

    function syncShown() {
        if (!attached)
            return
        if (shown && !visible) {
            FpsOverlay.callIfOffered(overlayHelper, "prepareShow")
            visible = true
        } else if (!shown && visible) {
            visible = false
        }
    }

    function _drag(step) {
        FpsOverlay.callIfOffered(overlayHelper, step)
    }

    width: 250
    height: 52
    color: "transparent"
    title: "Pacefire FPS"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    // An independent top-level window: it stays while the main window is minimised or hidden.
    transientParent: null
    visible: false

    onShownChanged: syncShown()

    Component.onCompleted: {
        FpsOverlay.callIfOffered(overlayHelper, "attach", [fpsOverlay, window])
        attached = true
        syncShown()
    }

    Rectangle {
        id: overlayBox
        objectName: "overlayBox"
        anchors.fill: parent
        color: Palette.withAlpha(window.shade, 0.75)
        radius: 12
        antialiasing: true
        border.width: 1
        border.color: window.neonGreen
        opacity: FpsOverlay.boxOpacity(overlayHelper.opacity)

        MouseArea {
            id: dragArea
            objectName: "dragArea"
            anchors.fill: parent
            enabled: !fpsOverlay.pinned
            cursorShape: overlayHelper.dragging === true ? Qt.ClosedHandCursor : Qt.OpenHandCursor
            onPressed: fpsOverlay._drag("beginDrag")
            onPositionChanged: function (mouse) {
                // No button held means the release was missed: the drag ends here.
                fpsOverlay._drag(mouse.buttons === Qt.NoButton ? "endDrag" : "dragMove")
            }
            onReleased: fpsOverlay._drag("endDrag")
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 8

            ColumnLayout {
                spacing: -2

                Text {
                    objectName: "fpsFigure"
                    text: FpsOverlay.figureText(fpsOverlay.hasValue, window.realFps)
                    textFormat: Text.PlainText
                    color: window.neonGreen
                    font.family: window.fontData
                    font.pixelSize: 16
                    font.weight: Font.Black
                    font.letterSpacing: 0.5
                }
                Text {
                    id: statusLine
                    objectName: "fpsStatus"

                    readonly property bool lockHint: lockMa.containsMouse && !fpsOverlay.pinned

                    text: window.tr(FpsOverlay.statusKey(lockHint, window.fpsMeasuring, window.fpsUnsupported,
                                                         backend.fpsPaused))
                    textFormat: Text.PlainText
                    color: lockHint ? window.textSecondary : window.textMuted
                    font.family: window.fontData
                    font.pixelSize: 9
                }
            }

            Item {
                Layout.fillWidth: true
            }

            ColumnLayout {
                spacing: -2

                Text {
                    objectName: "fpsChanges"
                    Layout.alignment: Qt.AlignRight
                    horizontalAlignment: Text.AlignRight
                    text: FpsOverlay.changesText(window.tr, backend.appliedChangesCount)
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.family: window.fontData
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "fpsLowRefresh"
                    Layout.alignment: Qt.AlignRight
                    horizontalAlignment: Text.AlignRight
                    visible: window.fpsSampleFrames > 0
                    text: FpsOverlay.lowRefreshText(window.tr, backend.fpsLow1, backend.displayRefreshHz)
                    textFormat: Text.PlainText
                    color: window.textFaint
                    font.family: window.fontData
                    font.pixelSize: 8
                }
            }

            Rectangle {
                id: lockButton
                objectName: "lockButton"

                readonly property var look: FpsOverlay.lockLook(fpsOverlay.pinned, lockMa.containsMouse)

                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                radius: 7
                border.width: 1
                color: Palette.withAlpha(window[look.tone], look.fillAlpha)
                border.color: Palette.withAlpha(window[look.tone], look.borderAlpha)

                Accessible.role: Accessible.Button
                Accessible.name: fpsOverlay.pinned ? window.tr("overlay.unpin") : window.tr("overlay.pin")

                VectorIcon {
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    kind: lockButton.look.icon
                    tint: window[lockButton.look.tone]
                }

                PressArea {
                    id: lockMa
                    objectName: "lockMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: overlayHelper.locked = !fpsOverlay.pinned
                }
            }
        }
    }
}
