import QtQuick
import QtQuick.Layouts

// Body text of the tools pages.
Text {
    Layout.fillWidth: true
    wrapMode: Text.WordWrap
    textFormat: Text.PlainText
    color: window.textSecondary
    font.pixelSize: 12
}
