import QtQuick
import QtQuick.Layouts
import "components"
import "palette.js" as Palette
import "textLookup.js" as TextLookup
import "toasts.js" as Toasts

// The toast on screen: it slides down from above the window's top edge to below the title bar
// while window.toastVisible is true and back up when it ends. The message may quote outside
// text, so it is plain text.
Rectangle {
    id: box

    readonly property bool hovered: toastHover.hovered
    readonly property color accent: window.toastType === "error" ? window.danger
                                  : window.toastType === "warning" ? window.warning
                                  : window.toastType === "success" ? window.neonGreen : window.neonCyan

    // What the window draws along its top edge that a toast must leave free: the title bar, whose
    // minimise and close buttons sit at the same corner.
    property real topInset: 0

    anchors.right: parent.right
    anchors.rightMargin: 14
    anchors.top: parent.top
    anchors.topMargin: window.toastVisible ? topInset + 16 : -(height + 16)
    Behavior on anchors.topMargin {
        enabled: window.renderActive
        NumberAnimation { duration: 350; easing.type: Easing.OutBack }
    }
    visible: anchors.topMargin > -height

    width: 320
    height: toastCol.implicitHeight + 24
    radius: 14
    color: window.bgElevated
    border.width: 1.5
    border.color: window.toastType === "error" || window.toastType === "warning"
                  ? accent : Palette.withAlpha(accent, 0.4)
    clip: true

    HoverHandler {
        id: toastHover
    }

    RowLayout {
        id: toastCol
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Item {
            Layout.preferredWidth: 2
        }

        VectorIcon {
            width: 18
            height: 18
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            kind: window.toastType === "error" ? "close" : window.toastType === "warning" ? "warning" : "check"
            tint: window.textTone(box.accent)
        }

        Text {
            id: toastText
            objectName: "toastText"
            Layout.fillWidth: true
            // A path breaks only after one of its separators; a name wider than a line is cut in
            // its middle, so no word is ever split across two lines.
            text: Toasts.wrappablePaths(TextLookup.keepUnitsTogether(window.toastMessage),
                                        function (piece) { return toastMetrics.advanceWidth(piece) }, width)
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: window.textPrimary
            // Between words where it can; anywhere only for a word wider than the toast that no
            // rule above made room for.
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
        }

        FontMetrics {
            id: toastMetrics
            font: toastText.font
        }

        Rectangle {
            objectName: "toastOpenReport"
            visible: window.toastHasAction
            Layout.preferredHeight: 26
            Layout.preferredWidth: toastOpenLabel.implicitWidth + 16
            radius: 7
            color: Palette.withAlpha(window.neonCyan, 0.14)
            border.width: 1
            border.color: Palette.withAlpha(window.neonCyan, 0.4)

            Text {
                id: toastOpenLabel
                anchors.centerIn: parent
                text: window.lang === "pl" ? "Zobacz plik" : "Open report"
                font.pixelSize: 9
                font.bold: true
                color: window.neonCyanText
            }

            PressArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: backend.openBenchmarkReport()
            }
        }

        Rectangle {
            objectName: "toastClose"
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            radius: 5
            color: toastCloseMa.containsMouse ? window.bgCardHover : "transparent"

            SymbolGlyph {
                anchors.centerIn: parent
                symbol: "\u00d7"
                fallbackKind: "close"
                font.pixelSize: 14
                color: window.textSecondary
            }

            PressArea {
                id: toastCloseMa
                anchors.fill: parent
                hoverEnabled: true
                onClicked: window._closeToast()
            }
        }
    }
}
