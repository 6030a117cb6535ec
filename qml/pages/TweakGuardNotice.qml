import QtQuick
import QtQuick.Layouts
import "tweakGuard.js" as Guard
import "../components"
import "../navigation.js" as Navigation

// The warning strip under the optimization page's top card while the tweak guard reports that
// Windows or another program reverted changes: what and why, a button that applies the reverted
// catalogue tweaks again through the ordinary run, one that opens the advanced page when advanced
// steps were reverted too, and one that shows the details on the dashboard.
Rectangle {
    id: guardNotice
    objectName: "tweakGuardNotice"

    readonly property var guard: Guard.map(backend.tweakGuard)
    readonly property bool busy: window.isOptimizing || backend.optimizationPreflight === true
                                 || backend.undoWorking === true
    readonly property int restorable: Guard.list(guard.drift).length
    readonly property int advancedCount: Guard.list(guard.advancedDrift).length

    visible: Guard.state(guard) === "drift"
    color: optRoot.alpha(window.warning, 0.08)
    border.width: 1
    border.color: optRoot.alpha(window.warning, 0.4)
    radius: 12
    opacity: optRoot.pageEntryProgress
    Layout.preferredHeight: guardNoticeRow.implicitHeight + 20

    RowLayout {
        id: guardNoticeRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        VectorIcon {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            kind: "warning"
            tint: window.warningText
        }

        // The free width goes to the texts, which wrap in it.
        Column {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "tweakGuardNoticeTitle"
                width: parent.width
                text: Guard.driftTitle(window.tr, guardNotice.guard)
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 12
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "tweakGuardNoticeHint"
                readonly property string hintKey: Guard.noticeHintKey(guardNotice.restorable, guardNotice.advancedCount)
                width: parent.width
                text: Guard.noticeHint(window.tr, guardNotice.guard)
                textFormat: Text.PlainText
                color: window.textMuted
                font.pixelSize: 10
                wrapMode: Text.WordWrap
            }
        }

        AccentButton {
            objectName: "tweakGuardNoticeRestore"
            visible: guardNotice.restorable > 0
            enabled: !guardNotice.busy
            radius: 9
            implicitHeight: 30
            padding: 24
            fontSize: 10
            text: window.tr("guard.restore")
            tip: window.tr("guard.restoreTip")
            onClicked: backend.restoreTweakGuardDrift()
        }

        OutlineButton {
            objectName: "tweakGuardNoticeAdvanced"
            visible: guardNotice.advancedCount > 0
            radius: 9
            implicitHeight: 30
            padding: 22
            ink: window.neonCyan
            text: window.tr("guard.advOpen")
            onClicked: window.selectedPage = Navigation.Page.Advanced
        }

        OutlineButton {
            objectName: "tweakGuardNoticeShow"
            radius: 9
            implicitHeight: 30
            padding: 22
            ink: window.textSecondary
            text: window.tr("guard.opt.show")
            onClicked: window.selectedPage = Navigation.Page.Dashboard
        }
    }
}
