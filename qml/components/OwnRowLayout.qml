import QtQuick
import QtQuick.Layouts

// A RowLayout that arranges itself, for a row inside another layout whose items change after it
// is made: a service's answer, a late count, an item that shows or hides. Qt Quick Layouts 6.4
// updates a layout that another holds only while it polishes the outer one, from the items and
// hints the inner one last recorded. Such an update that finds new hints invalidates the outer
// layout from within its own polish, which Qt counts as a round of a loop and gives up after two
// (the outer layout then stays unarranged). An item shown or hidden while a part above it is
// hidden never reaches that record. And an inner layout that the outer one arranged from its
// record before updating it (a card given its width as it appears, a page shown at a new size)
// is not arranged again once updated unless its size changes: its items stay where nothing placed
// them. Held as a plain item, the row is updated and arranged by its own polish, as any layout
// that no other holds, and the layout around it takes only the hints the row gives.
Item {
    id: holder

    default property alias content: row.data
    property alias spacing: row.spacing

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Layout.minimumWidth: row.Layout.minimumWidth
    Layout.minimumHeight: row.Layout.minimumHeight
    Layout.maximumWidth: row.Layout.maximumWidth
    Layout.maximumHeight: row.Layout.maximumHeight
    // As a layout that another holds, it takes the room it is given.
    Layout.fillWidth: true
    Layout.fillHeight: true

    RowLayout {
        id: row
        width: holder.width
        height: holder.height
    }
}
