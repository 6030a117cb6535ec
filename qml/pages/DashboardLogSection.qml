import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "dashboard.js" as Rules
import "../textLookup.js" as TextLookup
import "../components"

// The optimization log on the dashboard: one row per logged step with its outcome, the counts
// of done and failed rows, and buttons to export the before/after report, clear the log and
// export it. The outcomes of those calls arrive as the service's notifications.
ColumnLayout {
    id: section
    objectName: "dashLog"

    readonly property int rowCount: window.optLogModel.count

    spacing: 16

    SectionHeader {
        iconKind: "list"
        accent: window.neonCyan
        title: window.tr("log.title")

        Item {
            Layout.fillWidth: true
        }
        Text {
            objectName: "logDoneCounter"
            text: Rules.doneCounterText(section.rowCount, dashRoot.optLogDoneCount, window.lang)
            color: window.neonGreenText
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "logErrorCounter"
            visible: section.rowCount > 0 && dashRoot.optLogErrorCount > 0
            text: "\u00b7 " + TextLookup.fillMarker(window.tr("dash.logErrors"), 1, dashRoot.optLogErrorCount)
            color: window.dangerText
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
        LogButton {
            objectName: "reportExport"
            visible: Rules.reportShown(window.lastPerformanceReport)
            ink: window.neonCyan
            text: window.lang === "pl" ? "Raport przed/po" : "Before/after report"
            onClicked: backend.exportPerformanceReport()
        }
        LogButton {
            objectName: "logClear"
            visible: section.rowCount > 0
            text: window.tr("log.clear")
            onClicked: backend.clearOptimizationLog()
        }
        LogButton {
            objectName: "logExport"
            visible: section.rowCount > 0
            text: window.tr("log.export")
            onClicked: backend.exportOptimizationLog()
        }
    }

    Rectangle {
        objectName: "dashLogPanel"
        Layout.fillWidth: true
        Layout.preferredHeight: Rules.logPanelHeight(logList.count, logList.contentHeight)
        color: window.bgCard
        radius: 14
        border.width: 1
        border.color: window.borderSubtle

        Column {
            objectName: "dashLogEmpty"
            anchors.fill: parent
            anchors.margins: 8
            visible: logList.count === 0
            spacing: 4

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 20
                text: window.lang === "pl" ? "Brak wykonanych optymalizacji" : "No optimizations completed"
                color: window.textMuted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: window.lang === "pl" ? "Uruchom optymalizację, aby zobaczyć szczegóły tutaj."
                                           : "Run an optimization to see details here."
                color: window.textFaint
                font.pixelSize: 10
            }
        }

        ListView {
            id: logList
            objectName: "dashLogList"

            function showLatest() {
                positionViewAtEnd()
            }

            anchors.fill: parent
            anchors.margins: 8
            visible: count > 0
            model: window.optLogModel
            spacing: 4
            interactive: false
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
                contentItem.visible: contentItem.opacity > 0
            }
            onCountChanged: Qt.callLater(logList.showLatest)

            delegate: RowLayout {
                id: logRow

                required property string name
                required property string status
                required property string time
                required property int completed
                required property int total
                readonly property var look: Rules.logLook(status)

                width: ListView.view ? ListView.view.width - 10 : 0
                spacing: 8

                LogStatusBadge {
                    status: logRow.status
                }
                Text {
                    objectName: "logRowText"
                    Layout.fillWidth: true
                    text: Rules.logRowText(window.tr, logRow)
                    textFormat: Text.PlainText
                    color: window.textSecondary
                    font.pixelSize: 10
                    elide: Text.ElideRight
                }
                Text {
                    text: logRow.time
                    textFormat: Text.PlainText
                    color: window.textFaint
                    font.family: window.fontData
                    font.pixelSize: 8
                }
                Rectangle {
                    objectName: "logRowDot"
                    Layout.preferredWidth: 6
                    Layout.preferredHeight: 6
                    radius: 3
                    color: window[logRow.look.dot]
                }
            }
        }
    }

    component LogButton: OutlineButton {
        implicitHeight: 24
        radius: 6
        padding: 16
        pressScale: 1
        hoverBorder: window.borderSubtle
        ink: window.textMuted
    }
}
