import QtQuick
import QtQuick.Layouts
import "winToolsRules.js" as Rules

// The running refresh-rate trial on the Windows tools page itself (the shell's own banner stays
// away from this page): the question with the seconds left, keep and revert now.
Rectangle {
    anchors.top: parent.top
    anchors.topMargin: 14
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(parent.width - 40, 620)
    implicitHeight: countdownRow.implicitHeight + 24
    z: 10
    radius: 14
    color: window.bgCardAlt
    border.width: 1
    border.color: window.warning
    visible: windowsTools.refreshPending === true

    MouseArea {
        anchors.fill: parent
    }

    RowLayout {
        id: countdownRow
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        WinToolsBadge {
            kind: "clock"
            tint: window.warning
        }

        Text {
            objectName: "refreshCountdownText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: window.textPrimary
            text: Rules.countdownText(window.lang, windowsTools.refreshTrial, windowsTools.refreshCountdown)
        }

        WinToolsButton {
            objectName: "refreshKeep"
            iconKind: "check"
            accent: true
            text: window.lang === "pl" ? "Zachowaj" : "Keep"
            onClicked: windowsTools.keepRefresh()
        }

        WinToolsButton {
            objectName: "refreshRevert"
            iconKind: "undo"
            text: window.lang === "pl" ? "Cofnij teraz" : "Revert now"
            onClicked: windowsTools.revertRefresh()
        }
    }
}
