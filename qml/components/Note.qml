import QtQuick
import QtQuick.Layouts

// A note of a dialog: a small icon beside a wrapped line of text, both in the note's tint.
RowLayout {
    id: note

    property string text: ""
    property string icon: "info"
    property color tint: window.textSecondary
    property int fontSize: 11
    property real iconTopMargin: 0

    Layout.fillWidth: true
    spacing: 8

    VectorIcon {
        Layout.preferredWidth: 13
        Layout.preferredHeight: 13
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: note.iconTopMargin
        kind: note.icon
        tint: window.textTone(note.tint)
    }
    Text {
        Layout.fillWidth: true
        text: note.text
        textFormat: Text.PlainText
        color: window.textTone(note.tint)
        font.pixelSize: note.fontSize
        lineHeight: 1.25
        lineHeightMode: Text.ProportionalHeight
        wrapMode: Text.WordWrap
    }
}
