import QtQuick
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"

// The component-store cleanup inside the Disk Cleanup card: no size can be known beforehand, so
// it has its own run button (administrator rights first, then a confirmation) and a status line
// fed by the Windows tools.
Rectangle {
    id: dismRow
    objectName: "wclDismRow"

    readonly property bool running: windowsTools.busy && windowsTools.statusAction === "components"

    Layout.preferredHeight: Math.max(60, dismText.implicitHeight + 22)
    radius: 13
    border.width: 1
    border.color: window.borderSubtle
    color: cleanRoot.alpha(window.textMuted, 0.03)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        Item {
            visible: windowsCleanup.elevated
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
        }
        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 10
            color: window.bgElevated
            VectorIcon {
                anchors.centerIn: parent
                width: 17
                height: 17
                kind: "storage"
                tint: window.textSecondary
            }
        }
        Column {
            id: dismText
            Layout.fillWidth: true
            spacing: 3
            Text {
                width: parent.width
                text: window.tr("wcl.dism")
                elide: Text.ElideRight
                color: window.textPrimary
                font.bold: true
                font.pixelSize: 13
            }
            Text {
                width: parent.width
                text: window.tr("wcl.dismD")
                wrapMode: Text.WordWrap
                color: window.textSecondary
                font.pixelSize: 11
            }
            Text {
                objectName: "wclDismStatus"
                width: parent.width
                visible: windowsTools.statusAction === "components" && windowsTools.statusCode !== ""
                // statusText is a method: the binding names the state it words, so it follows it.
                text: {
                    windowsTools.statusCode
                    windowsTools.statusKind
                    windowsTools.statusDetail
                    return windowsTools.statusText(window.lang)
                }
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: windowsTools.statusKind === "error" ? window.dangerText : window.neonCyanText
                font.pixelSize: 11
            }
        }
        ActionButton {
            objectName: "wclDismRun"
            iconKind: dismRow.running ? "speed" : "broom"
            text: window.tr(dismRow.running ? "wcl.dismRunning" : "wcl.dismRun")
            enabled: Rules.dismEnabled(windowsTools.busy, window.cleanWorking, cleanRoot.wclLocked,
                                       typeof gameLeftovers === "undefined" || !gameLeftovers ? "" : gameLeftovers.state)
            onClicked: {
                if (!cleanRoot.elevated)
                    backend.adminRequired("components")
                else
                    dismConfirmDialog.show()
            }
        }
    }
}
