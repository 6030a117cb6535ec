import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "repair.js" as Rules
import "../palette.js" as Palette

// Page 8: Windows' own repair tools on one screen. The diagnostic scan runs at once; the full
// repair and the quick tools change the system, so each first shows what it will do in the
// confirmation popup. The PRO check panel (a read-only health report) lives here as well, beside
// the tools that act on what it finds. Results show the service's latest list; their messages
// may be the standard error of Windows tools and show as plain text.
Item {
    id: repairRoot
    objectName: "repairRoot"

    readonly property var resultNameKeys: Rules.resultNameKeys
    readonly property bool running: backend.repairRunning === true

    function resultName(r) {
        return Rules.resultName(window.tr, r)
    }

    function resultText(r) {
        return Rules.resultText(window.tr, r)
    }

    function resultMessage(r) {
        return Rules.resultMessage(window.tr, r)
    }

    function toolEffects(action) {
        return Rules.toolEffects(action)
    }

    function toolIsRisky(action) {
        return Rules.toolIsRisky(action)
    }

    function requestTool(action, titlePl, titleEn) {
        if (!Rules.canRequest(action, backend.repairRunning === true))
            return
        confirmPopup.action = action
        confirmPopup.titlePl = titlePl
        confirmPopup.titleEn = titleEn
        confirmPopup.open()
    }

    function runConfirmed(action) {
        if (action === "full")
            backend.runSystemRepair(true)
        else
            backend.runRepairAction(action)
    }

    component RepairActionCard: Rectangle {
        id: actionCard

        property string title: ""
        property string description: ""
        property string iconKind: "shield"
        property color accent: window.neonCyan
        property string buttonText: ""
        signal triggered()

        Layout.fillWidth: true
        Layout.preferredHeight: 190
        radius: 16
        color: actionMa.containsMouse ? window.bgCardHover : window.bgCard
        border.width: 1
        border.color: actionMa.containsMouse ? accent : window.borderSubtle
        opacity: enabled ? 1 : 0.55

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 18
            spacing: 10
            Rectangle {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                radius: 11
                color: Palette.withAlpha(actionCard.accent, 0.14)
                VectorIcon { anchors.centerIn: parent; width: 19; height: 19; kind: actionCard.iconKind; tint: actionCard.accent }
            }
            Text {
                Layout.fillWidth: true
                text: actionCard.title
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 15
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                text: actionCard.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: window.textSecondary
                font.pixelSize: 11
            }
            Item { Layout.fillHeight: true }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: -18
                Layout.rightMargin: -18
                Layout.bottomMargin: -18
                Layout.preferredHeight: 34
                radius: 9
                color: Palette.withAlpha(actionCard.accent, 0.15)
                border.width: 1
                border.color: actionCard.accent
                Text {
                    anchors.centerIn: parent
                    text: actionCard.buttonText
                    textFormat: Text.PlainText
                    color: window.textTone(actionCard.accent)
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }
        PressArea {
            id: actionMa
            anchors.fill: parent
            hoverEnabled: true
            enabled: actionCard.enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: actionCard.triggered()
        }
    }

    PageScroll {
        objectName: "repairScroll"

        // Header card.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            radius: 18
            color: window.bgCard
            border.width: 1
            border.color: window.borderSubtle
            RowLayout {
                anchors.fill: parent
                anchors.margins: 22
                spacing: 18
                Rectangle {
                    Layout.preferredWidth: 62
                    Layout.preferredHeight: 62
                    radius: 18
                    color: Palette.withAlpha(window.neonCyan, 0.14)
                    VectorIcon { anchors.centerIn: parent; width: 30; height: 30; kind: "shield"; tint: window.neonCyanText }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        text: Rules.pick(window.lang, "Centrum naprawy Windows", "Windows Repair Center")
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.pixelSize: 20
                        font.bold: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: Rules.pick(window.lang,
                                         "Sprawdza obraz Windows, chronione pliki systemowe i system plików. Tryb naprawy używa wyłącznie wbudowanych narzędzi Microsoft.",
                                         "Checks the Windows image, protected system files and file system using built-in Microsoft tools.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: window.textSecondary
                        font.pixelSize: 12
                    }
                    Text {
                        text: Rules.pick(window.lang, "Przed pełną naprawą zalecany jest punkt przywracania.",
                                         "A restore point is recommended before a full repair.")
                        textFormat: Text.PlainText
                        color: window.warningText
                        font.pixelSize: 10
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            RepairActionCard {
                objectName: "repairDiagnostic"
                Layout.preferredWidth: 1
                title: Rules.pick(window.lang, "Skan diagnostyczny", "Diagnostic scan")
                description: Rules.pick(window.lang, "Szybko wykrywa uszkodzenia bez modyfikowania systemu.",
                                        "Detects corruption without modifying the system.")
                iconKind: "search"
                accent: window.neonCyan
                buttonText: Rules.pick(window.lang, "SPRAWDŹ SYSTEM", "CHECK SYSTEM")
                enabled: !repairRoot.running
                onTriggered: backend.runSystemRepair(false)
            }
            RepairActionCard {
                objectName: "repairFull"
                Layout.preferredWidth: 1
                title: Rules.pick(window.lang, "Pełna naprawa", "Full repair")
                description: Rules.pick(window.lang, "Naprawia obraz Windows i pliki systemowe; może potrwać kilkadziesiąt minut.",
                                        "Repairs Windows image and system files; may take several minutes.")
                iconKind: "tune"
                accent: window.neonGreen
                buttonText: Rules.pick(window.lang, "NAPRAW BŁĘDY", "REPAIR ERRORS")
                enabled: !repairRoot.running
                onTriggered: repairRoot.requestTool("full", "Pełna naprawa", "Full repair")
            }
        }

        Rectangle {
            objectName: "repairBusyBanner"
            visible: repairRoot.running
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            radius: 14
            color: window.bgCard
            border.width: 1
            border.color: window.neonCyan
            RowLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 14
                BusyIndicator {
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    running: repairRoot.running && repairRoot.visible && window.renderActive
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: Rules.pick(window.lang, "Trwa praca narzędzi Windows…", "Windows tools are running…")
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.pixelSize: 12
                        font.bold: true
                    }
                    Text {
                        text: Rules.pick(window.lang, "Skanowanie lub naprawa jest wykonywana.", "The scan or repair is in progress.")
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 10
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            VectorIcon { width: 13; height: 13; kind: "tune"; tint: window.neonCyanText }
            Text {
                text: Rules.pick(window.lang, "NARZĘDZIA SZYBKIEJ NAPRAWY", "QUICK REPAIR TOOLS")
                textFormat: Text.PlainText
                color: window.textMuted
                font.pixelSize: 10
                font.bold: true
                font.letterSpacing: 1.4
            }
            Item { Layout.fillWidth: true }
            Text {
                text: Rules.pick(window.lang, "Kliknij wybrane narzędzie", "Choose a tool")
                textFormat: Text.PlainText
                color: window.textMuted
                font.pixelSize: 9
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 12
            columnSpacing: 12
            LayoutRepeater {
                objectName: "toolRepeater"
                model: Rules.visibleTools(windowsTools.inventory)
                Rectangle {
                    id: toolCard
                    readonly property bool isNav: modelData.nav === true
                    readonly property color accent: window[modelData.color]
                    readonly property bool active: isNav || !repairRoot.running
                    objectName: "repairTool-" + (isNav ? "classicMenu" : modelData.action)
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: Math.max(88, toolRow.implicitHeight + 28)
                    radius: 14
                    color: toolMa.containsMouse ? window.bgCardHover : window.bgCard
                    border.width: 1
                    border.color: toolMa.containsMouse ? accent : window.borderSubtle
                    opacity: active ? 1 : 0.5
                    RowLayout {
                        id: toolRow
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 38
                            Layout.preferredHeight: 38
                            radius: 11
                            color: Palette.withAlpha(toolCard.accent, 0.14)
                            VectorIcon { anchors.centerIn: parent; width: 18; height: 18; kind: modelData.icon; tint: window.textTone(toolCard.accent) }
                        }
                        // A positioner rather than a nested layout, as in SettingsRow.qml: the
                        // description wraps once the grid settles the card's width, and the nested
                        // layout kept the height it measured on one line, so the badge below it
                        // was placed over the second line.
                        Column {
                            id: toolText
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: 3
                            Text {
                                width: parent.width
                                text: Rules.pick(window.lang, modelData.pl, modelData.en)
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: window.textPrimary
                                font.pixelSize: 12
                                font.bold: true
                            }
                            Text {
                                objectName: "toolDetail"
                                width: parent.width
                                text: Rules.pick(window.lang, modelData.dpl, modelData.den)
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: window.textMuted
                                font.pixelSize: 9
                            }
                            Item {
                                visible: toolCard.isNav
                                width: parent.width
                                height: 23
                                Rectangle {
                                    objectName: "classicMenuBadge"
                                    y: 3
                                    height: 20
                                    width: Math.min(navPillText.implicitWidth + 14, toolText.width)
                                    radius: 6
                                    color: Palette.withAlpha(toolCard.accent, 0.12)
                                    Text {
                                        id: navPillText
                                        anchors.centerIn: parent
                                        width: Math.min(implicitWidth, parent.width - 14)
                                        text: window.tr("nav.windowsTools")
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: window.textTone(toolCard.accent)
                                        font.pixelSize: 9
                                        font.bold: true
                                    }
                                }
                            }
                        }
                        VectorIcon { width: 11; height: 11; kind: "chevron"; tint: toolCard.accent }
                    }
                    PressArea {
                        id: toolMa
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: toolCard.active
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (toolCard.isNav) {
                                window.windowsToolsTab = 1
                                window.selectedPage = 9
                            } else {
                                repairRoot.requestTool(modelData.action, modelData.pl, modelData.en)
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 76
            radius: 14
            color: Palette.withAlpha(window.warning, 0.06)
            border.width: 1
            border.color: Palette.withAlpha(window.warning, 0.25)
            RowLayout {
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12
                VectorIcon { width: 22; height: 22; kind: "shield"; tint: window.warningText }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: Rules.pick(window.lang, "Zabezpiecz system przed naprawą", "Protect the system before repair")
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.pixelSize: 12
                        font.bold: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: Rules.pick(window.lang, "Utwórz punkt przywracania albo zarządzaj istniejącymi punktami.",
                                         "Create a restore point or manage existing restore points.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: window.textMuted
                        font.pixelSize: 9
                    }
                }
                Rectangle {
                    objectName: "repairRestorePoints"
                    Layout.preferredHeight: 32
                    Layout.preferredWidth: rpText.implicitWidth + 22
                    radius: 8
                    color: rpMa.containsMouse ? window.bgCardHover : window.bgCard
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: rpText
                        anchors.centerIn: parent
                        text: Rules.pick(window.lang, "Punkty przywracania", "Restore points")
                        textFormat: Text.PlainText
                        color: window.warningText
                        font.pixelSize: 9
                        font.bold: true
                    }
                    PressArea {
                        id: rpMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: window.selectedPage = 5
                    }
                }
            }
        }

        Text {
            objectName: "repairResultsLabel"
            visible: resultRepeater.count > 0
            text: Rules.pick(window.lang, "WYNIKI", "RESULTS")
            textFormat: Text.PlainText
            color: window.textMuted
            font.pixelSize: 10
            font.bold: true
            font.letterSpacing: 1.5
        }
        LayoutRepeater {
            id: resultRepeater
            objectName: "resultRepeater"
            model: backend.repairResults
            Rectangle {
                id: resultRow
                objectName: "resultRow"
                readonly property bool ok: Rules.resultOk(modelData)
                readonly property string title: repairRoot.resultName(modelData)
                readonly property string message: repairRoot.resultMessage(modelData)
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(58, resultCol.implicitHeight + 28)
                radius: 12
                color: window.bgCard
                border.width: 1
                border.color: ok ? Palette.withAlpha(window.neonGreen, 0.3) : Palette.withAlpha(window.warning, 0.35)
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 12
                    Rectangle {
                        objectName: "resultDot"
                        Layout.preferredWidth: 9
                        Layout.preferredHeight: 9
                        radius: 5
                        color: resultRow.ok ? window.neonGreen : window.warning
                    }
                    ColumnLayout {
                        id: resultCol
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: resultRow.title
                            textFormat: Text.PlainText
                            color: window.textPrimary
                            font.pixelSize: 12
                            font.bold: true
                        }
                        Text {
                            Layout.fillWidth: true
                            text: resultRow.message
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: window.textMuted
                            font.pixelSize: 10
                        }
                    }
                }
            }
        }

        ProCheckPanel {
            pageVisible: repairRoot.visible
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
        }
    }

    RepairConfirmPopup {
        id: confirmPopup
        page: repairRoot
    }
}
