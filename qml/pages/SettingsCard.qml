import QtQuick
import QtQuick.Layouts

// The card every settings section draws its rows on; rows are given as children.
Rectangle {
    id: card

    default property alias rows: inner.data
    property alias column: inner

    Layout.fillWidth: true
    implicitHeight: inner.implicitHeight + 8
    color: window.bgCard
    radius: 16
    border.width: 1
    border.color: window.borderSubtle

    ColumnLayout {
        id: inner
        anchors.fill: parent
        anchors.margins: 4
        spacing: 0
    }
}
