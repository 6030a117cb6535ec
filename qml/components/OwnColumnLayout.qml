import QtQuick
import QtQuick.Layouts

// A ColumnLayout that arranges itself, for a column inside another layout whose items change
// after it is made; why, as for OwnRowLayout.
Item {
    id: holder

    default property alias content: column.data
    property alias spacing: column.spacing

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.minimumWidth: column.Layout.minimumWidth
    Layout.minimumHeight: column.Layout.minimumHeight
    Layout.maximumWidth: column.Layout.maximumWidth
    Layout.maximumHeight: column.Layout.maximumHeight
    // As a layout that another holds, it takes the room it is given.
    Layout.fillWidth: true
    Layout.fillHeight: true

    ColumnLayout {
        id: column
        width: holder.width
        height: holder.height
    }
}
