import QtQuick
import QtQuick.Layouts
import "components"
import "refreshTrial.js" as RefreshTrialText
import "navigation.js" as Navigation
import "textLookup.js" as TextLookup

// The display refresh-rate trial on every page but the Windows tools page, which shows the
// trial itself: the question with the seconds left, keep and revert now.
Rectangle {
    id: banner

    // As wide as the question needs to stand on one line beside its buttons with two digits of
    // seconds (it never jumps as they count down), at least 640 px, and never wider than the
    // window allows: a narrower banner would wrap the question anew at every second.
    TextMetrics {
        id: questionMetrics
        font.pixelSize: 13
        text: TextLookup.keepUnitsTogether(RefreshTrialText.question(window.lang, windowsTools.refreshTrial, 88))
    }
    readonly property real fullWidth: Math.ceil(questionMetrics.advanceWidth) + keepButton.implicitWidth
                                      + revertButton.implicitWidth + 2 * refreshTrialRow.spacing
                                      + refreshTrialRow.anchors.leftMargin + refreshTrialRow.anchors.rightMargin + 2

    anchors.top: parent.top
    anchors.topMargin: 14
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(parent.width - 40, Math.max(640, fullWidth))
    height: refreshTrialRow.implicitHeight + 24
    color: window.bgCardAlt
    radius: 14
    border.color: window.warning
    visible: windowsTools.refreshPending === true && window.selectedPage !== Navigation.Page.WindowsTools && !splashScreen.visible

    MouseArea {
        anchors.fill: parent
    }

    RowLayout {
        id: refreshTrialRow
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Text {
            objectName: "refreshTrialText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: window.textPrimary
            text: TextLookup.keepUnitsTogether(RefreshTrialText.question(window.lang, windowsTools.refreshTrial,
                                                                          windowsTools.refreshCountdown))
        }

        GlowButton {
            id: keepButton
            objectName: "keepButton"
            label: window.lang === "pl" ? "Zachowaj" : "Keep"
            implicitHeight: 38
            onClicked: windowsTools.keepRefresh()
        }

        GlowButton {
            id: revertButton
            objectName: "revertButton"
            label: window.lang === "pl" ? "Cofnij teraz" : "Revert now"
            primary: false
            implicitHeight: 38
            onClicked: windowsTools.revertRefresh()
        }
    }
}
