import QtQuick
import QtQuick.Layouts
import "../../components"

// A row of a small results table: a caption that takes the free width, then right-aligned value
// cells of a fixed width; a heading row is neither bold nor in the primary colour. New values
// change the cells' texts: the cells are made again only when their number changes.
RowLayout {
    id: tableRow

    property string label: ""
    property var cells: []
    property int cellWidth: 76
    property bool header: false

    Layout.fillWidth: true
    spacing: 8

    Text {
        Layout.fillWidth: true
        text: tableRow.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: window.textSecondary
        font.pixelSize: 12
    }
    LayoutRepeater {
        model: tableRow.cells.length
        Text {
            required property int index
            Layout.preferredWidth: tableRow.cellWidth
            horizontalAlignment: Text.AlignRight
            text: tableRow.cells[index] ?? ""
            textFormat: Text.PlainText
            color: tableRow.header ? window.textSecondary : window.textPrimary
            font.bold: !tableRow.header
            font.pixelSize: 12
        }
    }
}
