import QtQuick
import QtQuick.Layouts

// Placeholder until the shared components land: the navigation list over window.navModel, with
// the status popup's open flag that the shell reads and closes.
Rectangle {
    id: sidebar

    property bool statusPopupVisible: false

    color: window.bgSidebar

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 4

        Text {
            Layout.bottomMargin: 16
            text: "Pacefire"
            font.pixelSize: 20
            font.bold: true
            color: window.textPrimary
        }

        Repeater {
            model: window.navModel

            Rectangle {
                id: entry
                required property string titleKey
                required property string iconKey
                required property int page
                readonly property bool current: window.selectedPage === page

                Layout.fillWidth: true
                Layout.preferredHeight: 38
                radius: 10
                color: current ? window.bgCardHover : (entryMa.containsMouse ? window.bgCard : "transparent")

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    spacing: 10

                    VectorIcon {
                        kind: entry.iconKey
                        tint: entry.current ? window.neonGreen : window.textSecondary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: window.tr(entry.titleKey)
                        font.pixelSize: 13
                        color: entry.current ? window.textPrimary : window.textSecondary
                    }
                }

                MouseArea {
                    id: entryMa
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        sidebar.statusPopupVisible = false
                        window.selectedPage = entry.page
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
