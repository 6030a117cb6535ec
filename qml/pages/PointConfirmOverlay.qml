import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette
import "../components"

// The inline confirmation over a restore point card: a near-black cover of the whole card (it
// fills its parent; the card gives it its corners) with a badge, the question and its details,
// Cancel and the confirming button. It takes every press on the card while shown; only its two
// buttons close it. Confirming closes it first and then signals, so whatever the service answers
// finds it closed. The cover is near-black in both themes, so what is written on it takes the
// dark theme's inks: the light theme's would not show. It is opaque: a shade the card's content
// shows through puts the card's date and note, faint, beside and under the question's own.
ModalDialog {
    id: overlay

    // The inks of the dark theme, which show on the cover whatever the theme.
    readonly property color primaryInk: Palette.colour("textPrimary", true)
    readonly property color secondaryInk: Palette.colour("textSecondary", true)
    readonly property color mutedInk: Palette.colour("textMuted", true)

    property string badgeKind: "warning"
    property color badgeTint: window.warning
    property string title
    property string detail
    property color detailInk: mutedInk
    property bool detailBold: false
    property string detailFamily: ""
    // The delete confirmation's wrapped last line; empty for none.
    property string note
    property string confirmText
    property string confirmIcon: "restore"
    // Danger colouring (delete) instead of the cyan-to-green gradient (restore).
    property bool danger: false
    property int confirmWidth: 110
    property bool confirmEnabled: true

    signal confirmed()

    // The colour of the card it covers: the cover is the near-black shade laid over it, without
    // what the card writes on it.
    property color under: window.bgCard

    anchors.fill: parent
    color: Qt.tint(under, Qt.rgba(0, 0, 0, 0.92))
    z: 100
    fadeMs: 150
    // A click beside its buttons does nothing: it only keeps the card's own controls away.
    dismissOnBackdrop: false
    // It answers for its card alone: the rest of the page and of the window stay in use.
    holdsWindow: false

    RowLayout {
        width: overlay.width - 28
        anchors.centerIn: parent
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 38
            Layout.preferredHeight: 38
            radius: 11
            color: Palette.withAlpha(overlay.badgeTint, 0.18)

            VectorIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                kind: overlay.badgeKind
                tint: window.textTone(overlay.badgeTint)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: overlay.title
                color: window.textTone(overlay.primaryInk)
                font.pixelSize: 13
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Text {
                id: detailText
                objectName: "confirmDetail"
                // The restore warning fills the column; the deleted point's name keeps its own
                // width, and the column narrows it only when it is narrower itself.
                Layout.fillWidth: overlay.note === ""
                text: overlay.detail
                textFormat: Text.PlainText
                color: window.textTone(overlay.detailInk)
                font.pixelSize: 11
                font.weight: overlay.detailBold ? Font.Bold : Font.Normal
                font.family: overlay.detailFamily !== "" ? overlay.detailFamily : Qt.application.font.family
                // The restart warning is never cut: where the column is too narrow for it (the
                // Polish sentence on a small window) it goes on to a second line.
                wrapMode: overlay.detailBold ? Text.WordWrap : Text.NoWrap
                maximumLineCount: overlay.detailBold ? 2 : 1
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                visible: overlay.note !== ""
                text: overlay.note
                color: window.dangerText
                font.pixelSize: 10
                wrapMode: Text.WordWrap
            }
        }
        Rectangle {
            objectName: "confirmCancel"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 34
            radius: 9
            border.width: 1
            border.color: Palette.colour("borderActive", true)
            color: cancelMa.containsMouse ? Palette.colour("bgCardHover", true) : "transparent"
            scale: cancelMa.pressed ? 0.95 : 1
            Behavior on scale { NumberAnimation { duration: 80 } }

            Text {
                anchors.centerIn: parent
                text: window.tr("rec.cancel")
                color: window.textTone(overlay.secondaryInk)
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            PressArea {
                id: cancelMa
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: overlay.close()
            }
        }
        Rectangle {
            objectName: "confirmYes"
            Layout.preferredWidth: overlay.confirmWidth
            Layout.preferredHeight: 34
            radius: 9
            enabled: overlay.confirmEnabled
            opacity: enabled ? 1 : 0.45
            // A restore's face is the gradient below.
            color: overlay.danger ? (yesMa.containsMouse ? window.danger : Palette.withAlpha(window.danger, 0.8)) : "transparent"
            scale: yesMa.pressed ? 0.95 : (yesMa.containsMouse ? 1.03 : 1)
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 150 }
            }
            Behavior on scale { NumberAnimation { duration: 80 } }

            GradientFill {
                visible: !overlay.danger
                colors: [window.neonCyan, window.neonGreen]
            }

            RowLayout {
                anchors.centerIn: parent
                spacing: 6

                VectorIcon {
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    kind: overlay.confirmIcon
                    tint: overlay.danger ? window.dangerInk : window.accentInk
                }
                Text {
                    text: overlay.confirmText
                    color: overlay.danger ? window.dangerInk : window.accentInk
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
            PressArea {
                id: yesMa
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    overlay.close()
                    overlay.confirmed()
                }
            }
        }
    }
}
