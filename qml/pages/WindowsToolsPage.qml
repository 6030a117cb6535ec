import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "../pageHelpers.js" as PageHelpers
import "winToolsRules.js" as Rules

// Page 9: what the windowsTools service found out about the PC's Windows settings, drivers,
// displays and taskbar pin, in four tabs, and the single changes it offers, each confirmed in
// one dialog and undoable. The page keeps only the tab, whether its first scan was tried and the
// change waiting for confirmation; everything else is bound to the service.
Item {
    id: root
    objectName: "windowsToolsRoot"

    property int tab: 0
    property bool scanned: false
    // The first scan was tried: a scan the service refused or could not start is not retried by
    // the page (the header's button still scans on demand).
    property bool scanTried: false
    property string pendingAction: ""
    property string pendingDevice: ""
    readonly property var inv: Rules.map(windowsTools.inventory)
    readonly property var st: Rules.map(inv.state)
    readonly property var backups: Rules.list(inv.backups)
    readonly property var gaming: Rules.map(windowsTools.gaming)
    readonly property var gpus: Rules.list(inv.gpus).filter(function (gpu) { return gpu !== null && typeof gpu === "object" })

    function t(pl, en) {
        return window.lang === "pl" ? pl : en
    }

    function has(ids) {
        return Rules.has(backups, ids)
    }

    function hasVendor(vendor) {
        return Rules.hasVendor(gpus, vendor)
    }

    function setTab(index) {
        tab = index
        if (window.windowsToolsTab !== undefined)
            window.windowsToolsTab = index
    }

    // The service announces a refused or failed start with `changed` from inside run(): the
    // page never scans from within that announcement, and tries its automatic scan only once.
    function initialScan() {
        if (!Rules.firstScanDue(visible, scanned || scanTried, windowsTools.busy))
            return
        scanTried = true
        scanned = windowsTools.run("scan") === true
    }

    function refreshLive() {
        if (!visible)
            return
        windowsTools.refreshGaming()
        windowsTools.refreshDisplays()
        if (windowsTools.pinTipVisible === true)
            windowsTools.refreshPinState()
    }

    function codeText(code, detail, action) {
        return Rules.codeText(window.lang, code, detail, action, windowsTools.statusKind)
    }

    function itemName(id) {
        return Rules.itemName(window.lang, id)
    }

    function request(spec) {
        confirmation.show(spec)
    }

    function requestUndo(action, title, ids) {
        request(Rules.undoRequest(window.lang, action, title, ids, backups))
    }

    function cardInfo(id) {
        return Rules.cardInfo(window.lang, id, st)
    }

    function requestCard(info) {
        request(Rules.cardRequest(window.lang, info))
    }

    function onOff(state, onText, offText) {
        return Rules.onOff(window.lang, state, onText, offText)
    }

    function powerText(mode) {
        return Rules.powerText(window.lang, mode)
    }

    function driverMonths(date) {
        return Rules.driverMonths(date, new Date())
    }

    function ageText(months) {
        return Rules.ageText(window.lang, months)
    }

    Component.onCompleted: {
        if (window.windowsToolsTab !== undefined)
            tab = window.windowsToolsTab
        refreshLive()
        initialScan()
    }
    onVisibleChanged: {
        refreshLive()
        initialScan()
    }

    Connections {
        target: windowsTools

        function onChanged() {
            // The first scan waits for the service to become idle; it starts once this
            // announcement is over, never inside it.
            if (!root.scanned && !root.scanTried)
                Qt.callLater(root.initialScan)
        }
    }

    Connections {
        target: window
        ignoreUnknownSignals: true

        function onWindowsToolsTabChanged() {
            root.tab = window.windowsToolsTab
        }
    }

    ScrollView {
        id: toolsScroll
        objectName: "toolsScroll"
        ScrollBar.vertical.contentItem.visible: ScrollBar.vertical.contentItem.opacity > 0
        anchors.fill: parent
        clip: true
        ScrollBar.horizontal.contentItem.visible: ScrollBar.horizontal.contentItem.opacity > 0
        contentWidth: PageHelpers.pageContentWidth(availableWidth, 0)
        contentHeight: toolsColumn.implicitHeight + 20
        // Shown for as long as the page is wider than the view, so the page tells that it goes on.
        ScrollBar.horizontal.policy: contentWidth > availableWidth + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        // The bar takes its own strip below the view rather than lie over the content, which
        // the view clips above it.
        bottomPadding: contentWidth > availableWidth + 0.5 ? ScrollBar.horizontal.height : 0
        contentItem.clip: true

        ColumnLayout {
            id: toolsColumn
            x: 32
            y: 20
            width: toolsScroll.contentWidth - 64
            spacing: 16

            WinToolsCard {
                objectName: "headerCard"

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    IconBadge {
                        kind: "tune"
                        tint: window.neonGreen
                    }

                    Paragraph {
                        text: root.t("WINDOWS I POBIERANIE", "WINDOWS & DOWNLOADS")
                        color: window.neonGreenText
                        font.pixelSize: 16
                        font.bold: true
                    }

                    TintedButton {
                        objectName: "scanButton"
                        text: root.t("Sprawdź komputer", "Check this PC")
                        iconKind: "search"
                        needsWorker: true
                        onClicked: windowsTools.scan()
                    }
                }

                Paragraph {
                    text: root.t("Wybieraj pojedyncze zmiany. Każda ustawiona tu wartość ma kopię i przycisk Cofnij. Usunięte aplikacje pobierzesz ponownie ze źródła producenta.",
                                 "Pick individual changes. Every value set here keeps a backup and an Undo button. Removed apps can be reinstalled from their publisher.")
                }

                WinToolsBanner {
                    objectName: "headerBanner"
                    actions: ["scan", "open", "pin"]
                }
            }

            WinToolsCard {
                objectName: "pinTip"
                visible: windowsTools.pinTipVisible === true
                title: root.t("Przypnij Pacefire do paska zadań", "Pin Pacefire to the taskbar")
                icon: "info"

                Paragraph {
                    objectName: "pinTipText"
                    text: Rules.pinTipText(window.lang, windowsTools.pinState)
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 8

                    TintedButton {
                        objectName: "pinRequest"
                        visible: windowsTools.pinState === "notPinned"
                        enabled: windowsTools.busy !== true && windowsTools.pinBusy !== true
                        text: root.t("Przypnij do paska", "Pin to taskbar")
                        iconKind: "monitor"
                        accent: true
                        onClicked: windowsTools.requestPin()
                    }
                    TintedButton {
                        objectName: "pinDismiss"
                        text: root.t("Rozumiem", "Got it")
                        iconKind: "check"
                        onClicked: windowsTools.dismissPinTip()
                    }
                }
            }

            Rectangle {
                objectName: "tabStrip"
                Layout.fillWidth: true
                implicitHeight: 46
                radius: 12
                color: window.bgCard
                border.width: 1
                border.color: window.borderSubtle

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 4
                    spacing: 4

                    LayoutRepeater {
                        model: Rules.tabs

                        Rectangle {
                            id: tabItem

                            required property var modelData
                            required property int index
                            readonly property bool active: root.tab === index

                            objectName: "tab-" + index
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredWidth: 1
                            radius: 9
                            color: active ? Qt.rgba(window.neonCyan.r, window.neonCyan.g, window.neonCyan.b, 0.16)
                                 : tabMouse.containsMouse ? Qt.rgba(window.textMuted.r, window.textMuted.g, window.textMuted.b, 0.12)
                                 : "transparent"
                            border.width: active ? 1 : 0
                            border.color: Qt.rgba(window.neonCyan.r, window.neonCyan.g, window.neonCyan.b, 0.45)
                            Accessible.role: Accessible.PageTab
                            Accessible.name: tabLabel.text

                            Row {
                                anchors.centerIn: parent
                                spacing: 7

                                VectorIcon {
                                    width: 15
                                    height: 15
                                    anchors.verticalCenter: parent.verticalCenter
                                    kind: tabItem.modelData.icon
                                    tint: tabItem.active ? window.neonCyanText : window.textSecondary
                                }

                                Text {
                                    id: tabLabel
                                    objectName: "tabLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: root.t(tabItem.modelData.pl, tabItem.modelData.en)
                                    font.pixelSize: 12
                                    font.bold: tabItem.active
                                    color: tabItem.active ? window.neonCyanText : tabMouse.containsMouse ? window.textPrimary : window.textSecondary
                                }
                            }

                            PressArea {
                                id: tabMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.setTab(tabItem.index)
                            }
                        }
                    }
                }
            }

            WinToolsGamingTab {
                objectName: "gamingTab"
                page: root
                visible: root.tab === 0
            }

            WinToolsWindowsTab {
                objectName: "windowsTab"
                page: root
                visible: root.tab === 1
            }

            WinToolsLaunchersTab {
                objectName: "launchersTab"
                page: root
                visible: root.tab === 2
            }

            WinToolsGpuTab {
                objectName: "gpuTab"
                page: root
                visible: root.tab === 3
            }

            Item {
                implicitHeight: 32
            }
        }
    }

    FocusReveal {
        root: toolsScroll
    }

    WinToolsCountdown {
        objectName: "refreshCountdown"
    }

    WinToolsConfirmDialog {
        id: confirmation
        page: root
    }
}
