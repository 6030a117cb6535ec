import QtQuick
import QtQuick.Layouts
import "components"
import "refreshTrial.js" as RefreshTrialText
import "navigation.js" as Navigation

// The display refresh-rate trial on every page but the Windows tools page, which shows the
// trial itself: the question with the seconds left, keep and revert now.
Rectangle {
    id: banner

    anchors.top: parent.top
    anchors.topMargin: 14
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(parent.width - 40, 640)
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
            text: RefreshTrialText.question(window.lang, windowsTools.refreshTrial, windowsTools.refreshCountdown)
        }

        GlowButton {
            objectName: "keepButton"
            label: window.lang === "pl" ? "Zachowaj" : "Keep"
            implicitHeight: 38
            onClicked: windowsTools.keepRefresh()
        }

        GlowButton {
            objectName: "revertButton"
            label: window.lang === "pl" ? "Cofnij teraz" : "Revert now"
            primary: false
            implicitHeight: 38
            onClicked: windowsTools.revertRefresh()
        }
    }
}
