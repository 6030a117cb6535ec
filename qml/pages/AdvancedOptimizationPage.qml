import QtQuick
import QtQuick.Layouts
import "advanced.js" as Rules
import "../palette.js" as Palette
import "../components"
import "../components/values.js" as Values

// Page 4: the eleven advanced steps split into safe and risky ones with their live status, the
// run's controls (start after a confirmation and a Windows restore point, stop, undo) and its
// progress, and the compact one-click card as the low-risk alternative. The root holds what its
// sections read through the id advRoot; every change goes through the service.
Item {
    id: advRoot
    objectName: "advRoot"

    property real pulseValue: 0
    // The entrance, 0 to 1, that the page's parts fade and slide in by (as Values.opacity shows it;
    // the animation drives pageEntry).
    property real pageEntry: window.uiAnimationsEnabled ? 0 : 1
    readonly property real pageEntryProgress: Values.opacity(pageEntry)
    // The model is filled once when the window starts, so the counts are bound to its size.
    readonly property var _counts: Rules.counts(function (i) { return advTaskModel.get(i) }, advTaskModel.count)
    readonly property int applicableCount: _counts.applicable

    function stepApplies(i) {
        return Rules.stepApplies(advTaskModel.get(i))
    }

    function safeTasksCount() {
        return _counts.safe
    }

    function riskyTasksCount() {
        return _counts.risky
    }

    AmbientLoop {
        running: window.ambientAnimations && advRoot.visible
        onValueChanged: advRoot.pulseValue = value
    }

    NumberAnimation on pageEntry {
        id: advPageEntryAnim
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.OutCubic
        running: window.uiAnimationsEnabled && advRoot.pageEntry < 1
    }

    Connections {
        target: window
        function onUiAnimationsEnabledChanged() {
            if (!window.uiAnimationsEnabled)
                advRoot.pageEntry = 1
        }
    }

    // One Loader per model row in each list; only the rows of the list's risk class make a card.
    component StepSlot: Loader {
        required property int index
        property bool safeList: true
        readonly property int taskIndex: index
        readonly property var taskData: active ? advTaskModel.get(index) : null

        Layout.fillWidth: true
        Layout.preferredHeight: active ? 78 : 0
        active: Rules.isSafe(advTaskModel.get(index)) === safeList
        visible: active
        sourceComponent: active ? advTaskDelegate : null
    }

    PageScroll {
        objectName: "advScroll"

        AdvancedHero {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }

        Rectangle {
            objectName: "advWarning"
            Layout.fillWidth: true
            Layout.preferredHeight: warnContent.implicitHeight + 28
            radius: 14
            color: Palette.withAlpha(window.warning, 0.08)
            border.width: 1
            border.color: Palette.withAlpha(window.warning, 0.3)

            RowLayout {
                id: warnContent
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 14
                anchors.bottomMargin: 14
                spacing: 14

                Rectangle {
                    Layout.preferredWidth: 38
                    Layout.preferredHeight: 38
                    Layout.alignment: Qt.AlignTop
                    radius: 11
                    color: Palette.withAlpha(window.warning, 0.2)

                    VectorIcon {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        kind: "warning"
                        tint: window.warningText
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        text: window.tr("adv.warning")
                        color: window.warningText
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        font.letterSpacing: 1.2
                    }
                    Text {
                        Layout.fillWidth: true
                        text: window.tr("adv.warnText")
                        color: window.textSecondary
                        font.pixelSize: 12
                        lineHeight: 1.3
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }

        QuickOptimizeCard {
            compact: true
            Layout.fillWidth: true
            opacity: advRoot.pageEntryProgress
        }

        AdvancedStepsHeader {
            objectName: "advSafeHeader"
            Layout.topMargin: 4
            opacity: advRoot.pageEntryProgress
            transform: Translate { y: (1 - advRoot.pageEntryProgress) * 12 }
            accent: window.neonGreen
            iconKind: "shield"
            title: window.tr("adv.safe").toUpperCase()
            count: advRoot.safeTasksCount()
            hint: window.tr("adv.safeHint")
        }

        LayoutRepeater {
            model: advTaskModel
            StepSlot { safeList: true }
        }

        AdvancedStepsHeader {
            objectName: "advRiskyHeader"
            Layout.topMargin: 12
            accent: window.warning
            iconKind: "warning"
            title: window.tr("adv.risky").toUpperCase()
            count: advRoot.riskyTasksCount()
            hint: window.tr("adv.riskyHint")
        }

        LayoutRepeater {
            model: advTaskModel
            StepSlot { safeList: false }
        }

        Item {
            Layout.preferredHeight: 40
        }
    }

    AdvancedConfirmDialog {
        id: advConfirm
    }

    Component {
        id: advTaskDelegate
        AdvancedStepCard {}
    }
}
