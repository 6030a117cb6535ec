import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette
import "../components"
import "../components/values.js" as Values

// "Point created successfully" for five seconds, with a bar counting them down, after a
// restore point job that made a point succeeded. It follows the creation's own outcome: a
// restore also ends with restoreDone true, and must not read as a creation.
Rectangle {
    id: successBanner

    property bool showSuccess: false

    function show() {
        showSuccess = true
        hideTimer.restart()
    }

    function hide() {
        showSuccess = false
        hideTimer.stop()
    }

    // Grows in as it shows; hiding is at once (the banner is invisible then).
    property real shownHeight: showSuccess ? 48 : 0

    Layout.preferredHeight: shownHeight
    visible: showSuccess
    property real fade: showSuccess ? 1 : 0
    opacity: Values.opacity(fade)
    radius: 12
    clip: true
    color: Palette.withAlpha(window.neonGreen, 0.08)
    border.width: 1
    border.color: Palette.withAlpha(window.neonGreen, 0.25)

    Behavior on shownHeight { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    Behavior on fade { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

    onShowSuccessChanged: {
        if (showSuccess)
            countdownAnim.restart()
    }

    Connections {
        target: backend
        function onRestorePointCreated(success) {
            if (success)
                successBanner.show()
        }
    }

    Timer {
        id: hideTimer
        interval: 5000
        onTriggered: successBanner.showSuccess = false
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            radius: 7
            color: Palette.withAlpha(window.neonGreen, 0.2)

            VectorIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                kind: "check"
                tint: window.neonGreenText
            }
        }
        Text {
            Layout.fillWidth: true
            text: window.tr("rec.created")
            color: window.neonGreenText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 3
            radius: 1.5
            color: Palette.withAlpha(window.neonGreen, 0.2)

            Rectangle {
                id: countdownBar
                objectName: "countdownBar"
                width: 40
                height: parent.height
                radius: 1.5
                color: window.neonGreen
            }

            NumberAnimation {
                id: countdownAnim
                target: countdownBar
                property: "width"
                from: 40
                to: 0
                duration: 5000
            }
        }
        Rectangle {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            radius: 6
            color: closeSuccessMa.containsMouse ? Palette.withAlpha(window.neonGreen, 0.15) : "transparent"
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 120 }
            }

            SymbolGlyph {
                anchors.centerIn: parent
                symbol: "×"
                fallbackKind: "close"
                color: window.neonGreenText
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            PressArea {
                id: closeSuccessMa
                objectName: "closeSuccessMa"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: successBanner.hide()
            }
        }
    }
}
