import QtQuick
import "components"
import "palette.js" as Palette
import "textLookup.js" as TextLookup
import "toasts.js" as Toasts

// The toast on screen: it slides down from above the window's top edge to below the title bar
// while window.toastVisible is true and back up when it ends. The message may quote outside
// text, so it is plain text.
//
// Its row is placed by hand rather than by a layout: the message wraps to a width it must know
// before it is laid out (a path's names are cut to that width), and a layout that gave the text
// its width and took its height back from it went round without settling where the window
// started slowly, leaving the box a line or more short of its text. Here the text's width
// follows from the box's fixed width and the buttons beside it alone, its height from its
// lines, and the box's height from that: nothing flows back.
Rectangle {
    id: box

    readonly property bool hovered: toastHover.hovered
    readonly property color accent: window.toastType === "error" ? window.danger
                                  : window.toastType === "warning" ? window.warning
                                  : window.toastType === "success" ? window.neonGreen : window.neonCyan

    // What the window draws along its top edge that a toast must leave free: the title bar, whose
    // minimise and close buttons sit at the same corner.
    property real topInset: 0

    readonly property real padding: 12
    readonly property real spacing: 8
    // The report button's room is judged by whether the toast offers it, never by the button's
    // own visible, which follows the box's and would feed the box's height back into it.
    readonly property bool offersReport: window.toastHasAction
    // The message's column: after the 2 px lead and the icon, before the buttons at the right.
    readonly property real textX: padding + 2 + spacing + toastIcon.width + spacing
    readonly property real textWidth: (offersReport ? toastOpenReport.x : toastClose.x) - spacing - textX
    // A message is shown whole. Past half the window's height below the title bar (never less
    // than eight lines) it scrolls in its place, so the page stays in sight beside it.
    readonly property real textRoom: Math.max(8 * toastMetrics.height,
                                              parent ? (parent.height - topInset - 16) / 2 - 2 * padding : 8 * toastMetrics.height)
    readonly property real rowHeight: Math.max(toastScroll.height, toastIcon.height, toastClose.height,
                                               offersReport ? toastOpenReport.height : 0)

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
    height: rowHeight + 2 * padding
    radius: 14
    color: window.bgElevated
    border.width: 1.5
    border.color: window.toastType === "error" || window.toastType === "warning"
                  ? accent : Palette.withAlpha(accent, 0.4)
    clip: true

    HoverHandler {
        id: toastHover
    }

    VectorIcon {
        id: toastIcon
        objectName: "toastIcon"
        x: box.padding + 2 + box.spacing
        y: box.padding + (box.rowHeight - height) / 2
        width: 18
        height: 18
        kind: Toasts.iconKind(window.toastType)
        tint: window.textTone(box.accent)
    }

    ScrollList {
        id: toastScroll
        objectName: "toastScroll"
        x: box.textX
        y: box.padding + (box.rowHeight - height) / 2
        width: box.textWidth
        height: Math.min(toastText.height, box.textRoom)
        contentHeight: toastText.height
        interactive: scrolls
        lineStep: toastMetrics.height

        Text {
            id: toastText
            objectName: "toastText"
            width: toastScroll.width
            // A path breaks only after one of its separators; a name wider than a line is cut in
            // its middle, so no word is ever split across two lines.
            text: {
                // Measured in the text's own font: read here, the cuts follow a change of it.
                const font = toastMetrics.font
                return Toasts.wrappablePaths(TextLookup.keepUnitsTogether(window.toastMessage),
                                             function (piece) { return toastMetrics.advanceWidth(piece) }, box.textWidth)
            }
            // A new message is read from its start, wherever the last one was scrolled to.
            onTextChanged: toastScroll.contentY = 0
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: window.textPrimary
            // Between words where it can; anywhere only for a word wider than the toast that no
            // rule above made room for.
            wrapMode: Text.Wrap
        }
    }

    FontMetrics {
        id: toastMetrics
        font: toastText.font
    }

    Rectangle {
        id: toastOpenReport
        objectName: "toastOpenReport"
        visible: box.offersReport
        x: toastClose.x - box.spacing - width
        y: box.padding + (box.rowHeight - height) / 2
        height: 26
        width: toastOpenLabel.implicitWidth + 16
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
        id: toastClose
        objectName: "toastClose"
        x: box.width - box.padding - width
        y: box.padding + (box.rowHeight - height) / 2
        width: 18
        height: 18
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
