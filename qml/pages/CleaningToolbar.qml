import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"
import "../components/values.js" as Values

// The row above the item cards: how many items are listed, the rescan of the sizes, the
// select-all button with the selection counter, and the bar that sweeps while sizes are scanned.
// Where the width leaves no room for both, the buttons stand under the count.
AdaptiveRow {
    id: toolbar
    columnSpacing: 8
    rowSpacing: 8
    opacity: cleanRoot.pageEntryProgress
    transform: Translate { y: (1 - cleanRoot.pageEntryProgress) * 12 }

    RowLayout {
        id: countGroup
        Layout.fillWidth: true
        spacing: 8

        VectorIcon {
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            kind: "broom"
            tint: window.neonCyanText
        }
        Text {
            text: window.tr("lbl.itemsToClean")
            color: window.textMuted
            font.pixelSize: 10
            font.bold: true
            font.letterSpacing: 1.5
        }
        Rectangle {
            Layout.preferredHeight: 20
            Layout.preferredWidth: totalCountTxt.implicitWidth + 12
            radius: 6
            color: cleanRoot.alpha(window.neonCyan, 0.12)
            Text {
                id: totalCountTxt
                objectName: "cleanListedCount"
                anchors.centerIn: parent
                text: String(cleanRoot._filteredCache.length)
                color: window.neonCyanText
                font.bold: true
                font.pixelSize: 10
                font.family: window.fontData
            }
        }
        Item {
            Layout.fillWidth: true
        }
    }

    RowLayout {
        id: buttonGroup
        Layout.fillWidth: cleanScanBar.visible
        spacing: 8

        Rectangle {
            objectName: "cleanRescan"
            Layout.preferredHeight: 34
            Layout.preferredWidth: rescanRow.implicitWidth + 22
            radius: 10
            color: rescanMa.containsMouse ? window.bgCardHover : window.bgCardAlt
            border.width: 1
            border.color: rescanMa.containsMouse ? window.borderActive : window.borderSubtle
            scale: rescanMa.pressed ? 0.96 : 1
            Behavior on scale { NumberAnimation { duration: 80 } }
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 150 }
            }

            Row {
                id: rescanRow
                anchors.centerIn: parent
                spacing: 7
                VectorIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    kind: backend.cleaningScanning ? "speed" : "search"
                    tint: rescanMa.containsMouse ? window.textPrimary : window.textSecondary
                }
                Text {
                    objectName: "cleanRescanLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: window.tr(backend.cleaningScanning ? "wcl.st.scanning" : "clean.rescan")
                    color: rescanMa.containsMouse ? window.textPrimary : window.textSecondary
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    Behavior on color {
                        enabled: !window.themeSwitching
                        ColorAnimation { duration: 150 }
                    }
                }
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    visible: backend.cleaningScanning
                    running: visible && cleanRoot.visible && window.renderActive
                }
            }
            PressArea {
                id: rescanMa
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: backend.refreshCleanSizes()
            }
        }

        Rectangle {
            objectName: "cleanSelectAll"
            Layout.preferredHeight: 34
            Layout.preferredWidth: selectAllRow.implicitWidth + 24
            radius: 10
            color: selectAllMa.containsMouse ? cleanRoot.alpha(window.neonCyan, 0.1) : window.bgCardAlt
            border.width: 1
            border.color: selectAllMa.containsMouse ? cleanRoot.alpha(window.neonCyan, 0.4) : window.borderSubtle
            scale: selectAllMa.pressed ? 0.96 : 1
            Behavior on scale { NumberAnimation { duration: 80 } }
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 150 }
            }
            Behavior on border.color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 150 }
            }

            Row {
                id: selectAllRow
                // Recomputed when the list in view or the selection changes.
                readonly property var state: cleanRoot._viewState
                readonly property int selectableCount: state.selectable
                readonly property int checkedSelectable: state.checked
                readonly property bool allSelectableChecked: state.all
                anchors.centerIn: parent
                spacing: 8

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 5
                    color: selectAllRow.allSelectableChecked ? window.neonCyan : "transparent"
                    border.width: selectAllRow.allSelectableChecked ? 0 : 1.5
                    border.color: selectAllMa.containsMouse ? window.neonCyan : window.borderActive
                    Behavior on color {
                        enabled: !window.themeSwitching
                        ColorAnimation { duration: 120 }
                    }
                    Behavior on border.color {
                        enabled: !window.themeSwitching
                        ColorAnimation { duration: 120 }
                    }
                    VectorIcon {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        visible: selectAllRow.allSelectableChecked
                        kind: "check"
                        tint: "#06140d"
                    }
                }
                Text {
                    objectName: "cleanSelectAllLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: window.tr(selectAllRow.allSelectableChecked ? "lbl.deselectAll" : "lbl.selectDeselectAll")
                    color: selectAllMa.containsMouse ? window.textPrimary : window.textSecondary
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    Behavior on color {
                        enabled: !window.themeSwitching
                        ColorAnimation { duration: 150 }
                    }
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    height: 18
                    width: counterTxt.implicitWidth + 12
                    radius: 5
                    color: cleanRoot.alpha(window.neonGreen, 0.15)
                    Text {
                        id: counterTxt
                        objectName: "cleanSelectCounter"
                        anchors.centerIn: parent
                        text: cleanRoot._checkedCount + "/" + cleanModel.count
                        color: window.neonGreenText
                        font.pixelSize: 9
                        font.bold: true
                        font.family: window.fontData
                    }
                }
            }
            PressArea {
                id: selectAllMa
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: cleanRoot.selectAllInView()
            }
        }

        Rectangle {
            id: cleanScanBar
            objectName: "cleanScanBar"
            readonly property bool sweeping: backend.cleaningScanning && cleanRoot.visible && window.renderActive
            visible: backend.cleaningScanning
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            Layout.topMargin: 4
            radius: 3
            clip: true
            color: window.progressTrack
            property real fade: 1
            opacity: Values.opacity(fade)

            SequentialAnimation on fade {
                loops: Animation.Infinite
                running: cleanScanBar.sweeping
                onRunningChanged: if (!running) cleanScanBar.fade = 1
                NumberAnimation { from: 0.45; to: 1; duration: 650 }
                NumberAnimation { from: 1; to: 0.45; duration: 650 }
            }

            Rectangle {
                id: sweep
                width: cleanScanBar.width * 0.38
                height: cleanScanBar.height
                radius: 3
                color: window.neonCyan
                NumberAnimation on x {
                    from: -sweep.width
                    to: cleanScanBar.width
                    duration: 1100
                    easing.type: Easing.InOutQuad
                    loops: Animation.Infinite
                    running: cleanScanBar.sweeping
                }
            }
        }
    }
}
