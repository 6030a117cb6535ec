import QtQuick

// Placeholder until the shared components land: the title and subtitle of the page shown.
Item {
    Column {
        anchors.left: parent.left
        anchors.leftMargin: 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            text: window.getPageTitle()
            font.pixelSize: 22
            font.bold: true
            color: window.textPrimary
        }
        Text {
            text: window.getPageSubtitle()
            font.pixelSize: 12
            color: window.textSecondary
        }
    }
}
