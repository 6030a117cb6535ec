import QtQuick
import QtQuick.Layouts

// Body text of the tools pages; everything it shows may come from outside, so it is never read
// as markup.
Text {
    Layout.fillWidth: true
    wrapMode: Text.WordWrap
    textFormat: Text.PlainText
    color: window.textSecondary
    font.pixelSize: 12
}
