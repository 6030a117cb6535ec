import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "dashboard.js" as Rules
import "tweakGuard.js" as Guard
import "../components"
import "../components/values.js" as Values

// Page 0: the state of the system at a glance. One scrolling column of sections: the hero (status,
// clock, health ring, figures and the two ways to optimize), the tweak guard's card, the live
// statistics, the system information card, the disk health and the optimization log. The root
// holds what several sections share; its timers keep the clock and the scans fresh while the
// page can be seen, and only then.
Item {
    id: dashRoot
    objectName: "dashRoot"

    property real pulseValue: 0
    readonly property bool appliedKnown: Rules.appliedKnown(backend.appliedChangesCount)
    readonly property int appliedChanges: Rules.appliedChanges(backend.appliedChangesCount)
    property int optLogDoneCount: 0
    property int optLogErrorCount: 0
    readonly property var guard: Guard.map(backend.tweakGuard)
    // The entrance, 0 to 1, that the page's parts fade and slide in by (as Values.opacity shows it;
    // the animation drives pageEntry).
    property real pageEntry: window.uiAnimationsEnabled ? 0 : 1
    readonly property real pageEntryProgress: Values.opacity(pageEntry)
    property string currentDateTime: Rules.clockText(new Date())

    function recountOptLog() {
        const model = window.optLogModel
        const counts = Rules.logCounts(model.count, function (i) { return model.get(i).status })
        optLogDoneCount = counts.done
        optLogErrorCount = counts.errors
    }

    function guardPlural(base, n) {
        return Guard.plural(window.tr, base, n)
    }

    function guardTime(ms) {
        return Guard.time(ms)
    }

    function guardDriftTitle() {
        return Guard.driftTitle(window.tr, guard)
    }

    function guardReason() {
        return Guard.reason(window.tr, guard)
    }

    function guardStatusText() {
        return Guard.statusText(window.tr, guard)
    }

    Component.onCompleted: recountOptLog()

    // A burst of row changes (the shell refilling the model) is counted once, after the last.
    Connections {
        target: window.optLogModel
        function onCountChanged() {
            Qt.callLater(dashRoot.recountOptLog)
        }
    }

    AmbientLoop {
        running: window.ambientAnimations && dashRoot.visible
        onValueChanged: dashRoot.pulseValue = value
    }

    NumberAnimation on pageEntry {
        id: dashPageEntryAnim
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.OutCubic
        running: window.uiAnimationsEnabled && dashRoot.pageEntry < 1
    }

    Connections {
        target: window
        function onUiAnimationsEnabledChanged() {
            if (!window.uiAnimationsEnabled)
                dashRoot.pageEntry = 1
        }
    }

    Timer {
        id: clockTimer
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: dashRoot.visible && window.renderActive
        onTriggered: dashRoot.currentDateTime = Rules.clockText(new Date())
    }

    // Asks for the system information and the disks once the page is seen while it has none;
    // stays bound, so it asks again after each return to the page while a list is still empty.
    Timer {
        id: firstShowTimer
        objectName: "dashFirstShowTimer"
        interval: 650
        running: dashRoot.visible && window.renderActive
        onTriggered: {
            const scans = Rules.firstShowScans(window.systemInfoDetailed, window.diskHealthData, window.scanningDisks)
            if (scans.info)
                backend.scanDetailedSystemInfo()
            if (scans.disks)
                backend.scanDiskHealth()
        }
    }

    Timer {
        id: refreshTimer
        objectName: "dashRefreshTimer"
        interval: 180000
        repeat: true
        running: dashRoot.visible && window.renderActive
        onTriggered: {
            backend.scanDetailedSystemInfo()
            if (!window.scanningDisks)
                backend.scanDiskHealth()
            backend.refreshStats()
        }
    }

    PageScroll {
        objectName: "dashScroll"

        DashboardHero {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }

        TweakGuardCard {
            Layout.fillWidth: true
        }

        LiveStatsSection {
            Layout.fillWidth: true
        }

        SystemInfoCard {
            objectName: "dashSystemInfo"
            Layout.fillWidth: true
            Layout.topMargin: 8
            opacity: dashRoot.pageEntryProgress
            transform: Translate { y: (1 - dashRoot.pageEntryProgress) * 12 }
        }

        DiskHealthSection {
            Layout.fillWidth: true
        }

        DashboardLogSection {
            Layout.fillWidth: true
        }

        Item {
            Layout.preferredHeight: 40
        }
    }
}
