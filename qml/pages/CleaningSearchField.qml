import QtQuick
import QtQuick.Layouts
import "../components"

// The search box of the cleaning page: every change of its text filters the catalogue at once;
// Escape or the clear button empties it and gives up the focus.
Rectangle {
    id: box

    property alias input: searchField

    implicitHeight: 40
    radius: 10
    color: window.bgCardAlt
    border.width: 1
    border.color: searchField.activeFocus ? window.neonCyan : window.borderSubtle
    opacity: cleanRoot.pageEntryProgress
    Behavior on border.color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 150 }
    }

    FocusRing {
        shown: searchField.activeFocus
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        VectorIcon {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            kind: "search"
            tint: searchField.activeFocus ? window.neonCyanText : window.textMuted
        }

        TextInput {
            id: searchField
            objectName: "cleaningSearch"
            Layout.fillWidth: true
            clip: true
            font.family: window.fontData
            font.pixelSize: 12
            color: window.textPrimary
            selectionColor: window.neonCyan
            selectedTextColor: "#06140d"
            selectByMouse: true
            onTextChanged: {
                cleanRoot.searchQuery = text
                cleanRoot._refilter()
            }
            Keys.onEscapePressed: {
                text = ""
                focus = false
            }

            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: searchField.text === "" && !searchField.activeFocus
                text: window.tr("clean.search")
                color: window.textMuted
                font.italic: true
                font.pixelSize: 12
            }
        }

        Rectangle {
            objectName: "cleaningSearchClear"
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            visible: searchField.text !== ""
            radius: 5
            color: clearSearchMa.containsMouse ? window.bgCardHover : "transparent"
            border.width: 1
            border.color: window.borderSubtle
            VectorIcon {
                anchors.centerIn: parent
                width: 10
                height: 10
                kind: "close"
                tint: window.textMuted
            }
            PressArea {
                id: clearSearchMa
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    searchField.text = ""
                    searchField.focus = false
                }
            }
        }
    }
}
