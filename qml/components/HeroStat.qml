import QtQuick
import QtQuick.Layouts

// A figure of a page's hero: a large value in the data font over a small capitalised caption,
// and an optional faint line below them.
ColumnLayout {
    id: stat

    property string value: ""
    property string caption: ""
    property color ink: window.textPrimary
    property string extra: ""
    // The object name of the value's text, for what reads the figure.
    property alias valueName: number.objectName
    property int valueSize: 22
    property int captionSize: 9

    spacing: 2

    Text {
        id: number
        text: stat.value
        textFormat: Text.PlainText
        color: window.textTone(stat.ink)
        font.family: window.fontData
        font.pixelSize: stat.valueSize
        font.weight: Font.Bold
    }
    Text {
        text: stat.caption
        textFormat: Text.PlainText
        color: window.textMuted
        font.pixelSize: stat.captionSize
        font.weight: Font.Bold
        font.letterSpacing: 1
    }
    Text {
        visible: stat.extra !== ""
        text: stat.extra
        textFormat: Text.PlainText
        color: window.textMuted
        font.pixelSize: stat.captionSize
    }
}
