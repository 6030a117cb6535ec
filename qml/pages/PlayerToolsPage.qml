import QtQuick
import QtQuick.Layouts
import "../components"
import "playertools"

// Page 10: the player tools, two tabs over the network tests and the mouse and reaction tests.
// Each panel is created the first time its tab is shown and kept afterwards, so a test's result
// and the panel's choices survive switching tabs and pages.
Item {
    id: root
    objectName: "playerToolsRoot"

    property int tab: 0

    function t(pl, en) {
        return window.lang === "pl" ? pl : en
    }

    readonly property var tabs: [
        { label: t("Sieć", "Network"), icon: "wifi" },
        { label: t("Mysz i refleks", "Mouse & reflexes"), icon: "gamepad" }
    ]

    // One panel's slot: while the page itself is still being built the panel builds in the
    // background, and like the page it stays once its tab has been chosen.
    component PanelSlot: KeptLoader {
        required property int tabIndex
        wanted: root.tab === tabIndex
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 20
        spacing: 16

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 46
            radius: 14
            color: window.bgCard
            border.width: 1
            border.color: window.borderSubtle

            RowLayout {
                anchors.fill: parent
                anchors.margins: 4
                spacing: 4
                LayoutRepeater {
                    model: root.tabs
                    Rectangle {
                        id: tabItem
                        objectName: "playerTab-" + index
                        readonly property bool selected: root.tab === index
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        radius: 10
                        color: selected ? window.bgCardHover : "transparent"
                        border.width: 1
                        border.color: selected ? window.neonCyan : "transparent"

                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            VectorIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                kind: modelData.icon
                                tint: tabItem.selected ? window.neonCyanText : window.textMuted
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.bold: tabItem.selected
                                color: tabItem.selected ? window.neonCyanText : window.textSecondary
                            }
                        }
                        PressArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.tab = index
                        }
                    }
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.tab

            PanelSlot {
                objectName: "networkLoader"
                tabIndex: 0
                sourceComponent: Component { NetworkTools {} }
            }
            PanelSlot {
                objectName: "inputLoader"
                tabIndex: 1
                sourceComponent: Component { InputTools {} }
            }
        }
    }
}
