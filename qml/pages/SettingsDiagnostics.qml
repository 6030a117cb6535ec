import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "settings.js" as Rules
import "../palette.js" as Palette

// The diagnostics card: network diagnostics and their results, the support bundle, the startup
// items with their switches, and the game readiness check. Server names, startup entry names
// and commands come from outside and show as plain text.
ColumnLayout {
    id: diag

    required property Item page
    // The page's scroll view, whose stretch tells which startup rows are near the view.
    required property Item scroll
    // Where the startup rows begin in the page's column (under their header, whose place the
    // list does not move), and the height of each.
    readonly property real startupRowsTop: y + diagCard.y + diagCard.column.y + startupHeader.y + startupHeader.height
    readonly property int startupRowHeight: 46

    Layout.fillWidth: true
    spacing: 16

    SettingsSectionHeader {
        title: window.tr("netdiag.title").toUpperCase()
        iconName: "wifi"
        accent: window.neonGreen
    }
    SettingsCard {
        id: diagCard

        SettingsRow {
            iconName: "wifi"
            accent: window.neonGreen
            title: window.tr("netdiag.title")
            description: window.tr("netdiag.desc")
            AccentRowButton {
                objectName: "netDiagButton"
                accent: window.neonGreen
                text: window.netDiagRunning ? window.tr("netdiag.testing") : window.tr("netdiag.runTest")
                enabled: !window.netDiagRunning
                onClicked: backend.runNetworkDiagnostics()
            }
        }
        SettingsRow {
            iconName: "list"
            accent: window.neonCyan
            title: Rules.pick(window.lang, "Pakiet dla pomocy technicznej", "Support bundle")
            description: Rules.pick(window.lang, "Diagnostyka bez kluczy, tokenów i identyfikatorów urządzenia, zapisana na Pulpicie",
                                    "Diagnostics without keys, tokens or device identifiers, saved to the Desktop")
            AccentRowButton {
                objectName: "supportBundleButton"
                accent: window.neonCyan
                hoverInk: "#061014"
                text: Rules.pick(window.lang, "Eksportuj", "Export")
                onClicked: backend.exportSupportBundle()
            }
        }
        Rectangle {
            objectName: "netSummary"
            visible: Rules.asList(window.netDiagResults).length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? netSummaryRow.implicitHeight + 20 : 0
            color: Palette.withAlpha(window.neonGreen, 0.04)
            RowLayout {
                id: netSummaryRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 16
                Text {
                    text: Rules.pick(window.lang, "Wyniki połączenia", "Connection results")
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 11
                    font.bold: true
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "netSummaryCount"
                    text: Rules.netSummaryText(window.lang, Rules.asList(window.netDiagResults).length)
                    textFormat: Text.PlainText
                    color: window.neonGreenText
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }
        // The results' server column: 170 px, or as wide as the widest detail line when one
        // needs more (the Polish words are longer), the same for every row so that the columns
        // after it stay in line. A server's name is outside text and is cut to the column.
        FontMetrics {
            id: detailMetrics
            font.pixelSize: 9
        }
        readonly property real netColumnWidth: {
            let widest = 170
            for (const entry of Rules.asList(window.netDiagResults))
                widest = Math.max(widest, Math.ceil(detailMetrics.advanceWidth(Rules.netDiagRow(window.tr, entry).detail)))
            return widest
        }
        LayoutRepeater {
            objectName: "netDiagRepeater"
            model: Rules.asList(window.netDiagResults)
            Item {
                id: netRow
                readonly property var look: Rules.netDiagRow(window.tr, modelData)
                objectName: "netDiagRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 18
                    anchors.rightMargin: 14
                    spacing: 12
                    Rectangle {
                        objectName: "netDiagDot"
                        Layout.preferredWidth: 8
                        Layout.preferredHeight: 8
                        radius: 4
                        color: window[netRow.look.dot]
                    }
                    Column {
                        Layout.preferredWidth: diagCard.netColumnWidth
                        Text {
                            width: diagCard.netColumnWidth
                            text: netRow.look.server
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: window.textPrimary
                            font.pixelSize: 11
                            font.bold: true
                        }
                        Text {
                            objectName: "netDiagDetail"
                            width: diagCard.netColumnWidth
                            text: netRow.look.detail
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: window.textMuted
                            font.pixelSize: 9
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        objectName: "netDiagAverage"
                        text: netRow.look.average
                        textFormat: Text.PlainText
                        color: window.textSecondary
                        font.family: window.fontData
                        font.pixelSize: 11
                    }
                    Text {
                        visible: netRow.look.showJitter
                        text: netRow.look.jitterText
                        textFormat: Text.PlainText
                        color: window.textTone(window[netRow.look.jitterTone])
                        font.pixelSize: 9
                    }
                    Text {
                        objectName: "netDiagLoss"
                        text: netRow.look.lossText
                        textFormat: Text.PlainText
                        color: window.textTone(window[netRow.look.lossTone])
                        font.pixelSize: 9
                    }
                }
            }
        }

        // The startup items: the header row, then one row per entry.
        SettingsRow {
            id: startupHeader
            objectName: "startupHeader"
            iconName: "list"
            accent: window.neonCyan
            title: window.tr("startup.title")
            description: Rules.startupStatus(window.tr, backend.scanningStartup, diag.page.startupScanned,
                                             diag.page.startupList)
            AccentRowButton {
                objectName: "startupScanButton"
                accent: window.neonCyan
                text: backend.scanningStartup ? "…" : window.tr("startup.scan")
                enabled: !backend.scanningStartup
                onClicked: backend.scanStartupItems()
            }
        }
        // One place per entry, each of one height; only the places near the view hold the row's
        // content (a list of a thousand entries would otherwise hold a thousand rows).
        LayoutRepeater {
            objectName: "startupRepeater"
            model: diag.page.startupList
            Item {
                id: startupRow
                required property var modelData
                required property int index
                readonly property bool nearView: Rules.rowNear(diag.startupRowsTop, index, diag.startupRowHeight,
                                                               diag.scroll.builtTop, diag.scroll.builtBottom)
                // The row's content, while the place holds it.
                readonly property Item face: startupFaceLoader.item
                objectName: "startupRow"
                Layout.fillWidth: true
                Layout.preferredHeight: diag.startupRowHeight
                NearLoader {
                    id: startupFaceLoader
                    anchors.fill: parent
                    near: startupRow.nearView
                    sourceComponent: RowLayout {
                        id: startupFace
                        readonly property var look: Rules.startupRow(startupRow.modelData, backend.isAdmin())
                        anchors.fill: parent
                        anchors.leftMargin: 18
                        anchors.rightMargin: 14
                        spacing: 10
                        Rectangle {
                            Layout.preferredWidth: 7
                            Layout.preferredHeight: 7
                            radius: 3.5
                            color: startupFace.look.enabled ? window.neonGreen : window.textMuted
                        }
                        Column {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            Text {
                                objectName: "startupName"
                                width: parent.width
                                text: startupFace.look.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: startupFace.look.enabled ? window.textSecondary : window.textMuted
                                font.pixelSize: 12
                            }
                            Text {
                                objectName: "startupCommand"
                                visible: text !== ""
                                width: parent.width
                                text: startupFace.look.command
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                color: window.textMuted
                                font.pixelSize: 9
                            }
                        }
                        Rectangle {
                            objectName: "startupAdminBadge"
                            visible: startupFace.look.adminNeeded
                            Layout.preferredHeight: 17
                            Layout.preferredWidth: adminLbl.implicitWidth + 10
                            radius: 5
                            color: Palette.withAlpha(window.warning, 0.14)
                            Text {
                                id: adminLbl
                                anchors.centerIn: parent
                                text: window.tr("startup.admin")
                                textFormat: Text.PlainText
                                color: window.warningText
                                font.pixelSize: 8
                                font.weight: Font.Black
                                font.letterSpacing: 0.6
                            }
                            MouseArea {
                                id: adminMa
                                anchors.fill: parent
                                hoverEnabled: true
                            }
                            ToolTip.visible: adminMa.containsMouse
                            ToolTip.text: window.tr("startup.adminTip")
                        }
                        Text {
                            text: startupFace.look.enabled ? window.tr("startup.enabled") : window.tr("startup.disabled")
                            textFormat: Text.PlainText
                            color: startupFace.look.enabled ? window.neonGreenText : window.textMuted
                            font.pixelSize: 10
                        }
                        Rectangle {
                            objectName: "startupToggle"
                            readonly property string label: window.tr(startupFace.look.labelKey)
                            enabled: !backend.scanningStartup
                            Layout.preferredHeight: 28
                            Layout.preferredWidth: Math.max(64, toggleLbl.implicitWidth + 18)
                            radius: 8
                            color: startupToggleMa.containsMouse && !startupFace.look.locked
                                   ? Palette.withAlpha(window.neonCyan, 0.18) : Palette.withAlpha(window.textMuted, 0.12)
                            opacity: enabled && !startupFace.look.locked ? 1 : 0.5
                            Text {
                                id: toggleLbl
                                anchors.centerIn: parent
                                text: parent.label
                                textFormat: Text.PlainText
                                color: window.textPrimary
                                font.pixelSize: 10
                                font.bold: true
                            }
                            PressArea {
                                id: startupToggleMa
                                objectName: "startupToggleMa"
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: startupFace.look.locked ? Qt.ArrowCursor : Qt.PointingHandCursor
                                onClicked: diag.page.requestStartupToggle(startupRow.modelData)
                            }
                            ToolTip.visible: startupToggleMa.containsMouse && startupFace.look.tipKey !== ""
                            ToolTip.text: startupFace.look.tipKey === "" ? "" : window.tr(startupFace.look.tipKey)
                        }
                    }
                }
            }
        }

        GameReadinessBlock {
            page: diag.page
        }
    }
}
