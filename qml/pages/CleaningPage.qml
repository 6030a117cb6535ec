import QtQuick
import QtQuick.Controls.Basic

// Placeholder until the cleaning page lands: its search field, which Ctrl+F focuses.
PagePlaceholder {
    titleKey: "title.cleaning"

    function focusSearch() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    TextField {
        id: searchField
        objectName: "cleaningSearch"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 24
        width: 260
    }
}
