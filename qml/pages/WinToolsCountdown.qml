import QtQuick
import QtQuick.Layouts
import "../components"
import "winToolsRules.js" as Rules
import "../textLookup.js" as TextLookup

// The running refresh-rate trial on the Windows tools page itself (the shell's own banner stays
// away from this page): the question with the seconds left, keep and revert now.
Rectangle {
    // As wide as the question needs to stand on one line beside the badge and the buttons with
    // two digits of seconds (it never jumps as they count down), at least 620 px, and never
    // wider than the page allows: a narrower banner would wrap the question anew at every second.
    TextMetrics {
        id: questionMetrics
        font.pixelSize: 13
        text: TextLookup.keepUnitsTogether(Rules.countdownText(window.lang, windowsTools.refreshTrial, 88))
    }
    readonly property real fullWidth: Math.ceil(questionMetrics.advanceWidth) + clockBadge.implicitWidth
                                      + keepButton.implicitWidth + revertButton.implicitWidth + 3 * countdownRow.spacing
                                      + countdownRow.anchors.leftMargin + countdownRow.anchors.rightMargin + 2

    anchors.top: parent.top
    anchors.topMargin: 14
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(parent.width - 40, Math.max(620, fullWidth))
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

        IconBadge {
            id: clockBadge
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
            text: TextLookup.keepUnitsTogether(Rules.countdownText(window.lang, windowsTools.refreshTrial,
                                                                    windowsTools.refreshCountdown))
        }

        TintedButton {
            id: keepButton
            objectName: "refreshKeep"
            iconKind: "check"
            accent: true
            text: window.lang === "pl" ? "Zachowaj" : "Keep"
            onClicked: windowsTools.keepRefresh()
        }

        TintedButton {
            id: revertButton
            objectName: "refreshRevert"
            iconKind: "undo"
            text: window.lang === "pl" ? "Cofnij teraz" : "Revert now"
            onClicked: windowsTools.revertRefresh()
        }
    }
}
