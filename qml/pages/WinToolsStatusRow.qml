import QtQuick
import QtQuick.Layouts
import "../components"

// One gaming setting: its name and live value, a note, the buttons declared inside the row and
// the banner of the row's own actions.
ColumnLayout {
    id: row

    property string icon: ""
    property string label: ""
    property string note: ""
    property string value: ""
    property color valueColor: window.textPrimary
    property bool changedByUs: false
    property bool hasActions: true
    property bool divider: true
    property var bannerActions: []
    default property alias actions: actionFlow.data

    Layout.fillWidth: true
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        IconBadge {
            Layout.alignment: Qt.AlignTop
            kind: row.icon
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    text: row.label
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: true
                    color: window.textPrimary
                }

                Pill {
                    objectName: "changedPill"
                    text: row.changedByUs ? (window.lang === "pl" ? "Zmienione przez Pacefire" : "Changed by Pacefire") : ""
                }

                Item {
                    Layout.fillWidth: true
                }

                Text {
                    objectName: "rowValue"
                    text: row.value
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: true
                    color: window.textTone(row.valueColor)
                }
            }

            Paragraph {
                visible: row.note !== ""
                text: row.note
                font.pixelSize: 11
            }

            Flow {
                id: actionFlow
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8
                visible: row.hasActions
            }

            WinToolsBanner {
                actions: row.bannerActions
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        implicitHeight: 1
        color: window.borderSubtle
        visible: row.divider
    }
}
