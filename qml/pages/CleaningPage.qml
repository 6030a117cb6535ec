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
        color: window.textPrimary
        placeholderText: window.lang === "pl" ? "Szukaj" : "Search"
        placeholderTextColor: window.textMuted
        background: Rectangle {
            radius: 8
            color: window.bgCardAlt
            border.width: 1
            border.color: searchField.activeFocus ? window.borderActive : window.borderSubtle
        }
    }

    GameLeftoversCard {
        anchors.top: searchField.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
    }
}
