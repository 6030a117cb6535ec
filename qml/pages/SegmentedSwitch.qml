import QtQuick
import QtQuick.Layouts

// The frame of a segmented switch; its buttons are given as children.
Rectangle {
    default property alias buttons: segRow.data
    property alias row: segRow

    implicitWidth: segRow.implicitWidth + 6
    implicitHeight: 36
    radius: 10
    color: window.bgCardAlt
    border.width: 1
    border.color: window.borderSubtle

    RowLayout {
        id: segRow
        anchors.fill: parent
        anchors.margins: 3
        spacing: 3
    }
}
