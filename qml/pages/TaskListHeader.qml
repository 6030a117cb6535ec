import QtQuick
import QtQuick.Layouts
import "optimization.js" as Rules
import "../components"

// The row above the task cards: the number of tasks in view, and the select-all button, which
// shows whether every task in view is checked and carries the count selected in all categories.
// Clearing the view needs no confirmation; checking all of it asks first.
RowLayout {
    id: header
    objectName: "taskListHeader"

    function selectAll() {
        const view = optRoot._filteredCache
        if (Rules.selectAllAction(optRoot.taskModel.count, optRoot._checkedAt, view) === "clear") {
            for (const index of view)
                optRoot.taskModel.setProperty(index, "checked", false)
            return
        }
        selectAllWarnDialog.show(function () {
            for (const index of optRoot._filteredCache)
                optRoot.taskModel.setProperty(index, "checked", true)
        })
    }

    spacing: 8
    opacity: optRoot.pageEntryProgress
    transform: Translate { y: (1 - optRoot.pageEntryProgress) * 12 }

    VectorIcon {
        Layout.preferredWidth: 13
        Layout.preferredHeight: 13
        kind: "list"
        tint: window.neonGreenText
    }
    Text {
        text: window.tr("lbl.tasks")
        color: window.textMuted
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 1.5
    }
    Rectangle {
        Layout.preferredWidth: totalCountTxt.implicitWidth + 12
        Layout.preferredHeight: 20
        radius: 6
        color: optRoot.alpha(window.neonGreen, 0.12)

        Text {
            id: totalCountTxt
            objectName: "totalCountTxt"
            anchors.centerIn: parent
            text: optRoot._filteredCache.length
            color: window.neonGreenText
            font.family: window.fontData
            font.pixelSize: 10
            font.weight: Font.Bold
        }
    }
    Item {
        Layout.fillWidth: true
    }

    Rectangle {
        id: selectAllButton
        objectName: "selectAllButton"
        Layout.preferredWidth: selectAllRow.implicitWidth + 24
        Layout.preferredHeight: 34
        radius: 10
        color: selectAllMa.containsMouse ? optRoot.alpha(window.neonGreen, 0.1) : window.bgCardAlt
        border.width: 1
        border.color: selectAllMa.containsMouse ? optRoot.alpha(window.neonGreen, 0.4) : window.borderSubtle
        scale: selectAllMa.pressed ? 0.96 : 1
        Behavior on color {
            enabled: !window.themeSwitching
            ColorAnimation { duration: 150 }
        }
        Behavior on border.color {
            enabled: !window.themeSwitching
            ColorAnimation { duration: 150 }
        }
        Behavior on scale { NumberAnimation { duration: 80 } }

        RowLayout {
            id: selectAllRow
            anchors.centerIn: parent
            spacing: 8

            Rectangle {
                id: selectAllCheck
                objectName: "selectAllCheck"
                property bool allSelected: optRoot.allSelectedInView
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                radius: 5
                color: allSelected ? window.neonGreen : "transparent"
                border.width: allSelected ? 0 : 1.5
                border.color: selectAllMa.containsMouse ? window.neonGreen : window.borderActive
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 120 }
                }

                VectorIcon {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    visible: selectAllCheck.allSelected
                    kind: "check"
                    tint: window.accentInk
                }
            }
            Text {
                objectName: "selectAllLabel"
                text: window.tr(selectAllCheck.allSelected ? "lbl.deselectAll" : "lbl.selectDeselectAll")
                color: selectAllMa.containsMouse ? window.textPrimary : window.textSecondary
                font.pixelSize: 11
                font.weight: Font.DemiBold
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
            }
            Rectangle {
                Layout.preferredWidth: counterTxt.implicitWidth + 12
                Layout.preferredHeight: 18
                radius: 5
                color: optRoot.alpha(window.neonCyan, 0.15)

                Text {
                    id: counterTxt
                    objectName: "counterTxt"
                    anchors.centerIn: parent
                    text: optRoot.checkedTotal + "/" + optRoot.taskModel.count
                    color: window.neonCyanText
                    font.family: window.fontData
                    font.pixelSize: 9
                    font.weight: Font.Bold
                }
            }
        }

        PressArea {
            id: selectAllMa
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: header.selectAll()
        }
    }
}
