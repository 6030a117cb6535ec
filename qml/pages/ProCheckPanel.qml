import QtQuick
import QtQuick.Layouts
import "../components"
import "repair.js" as Rules

// The PRO check: a read-only health check of the machine in six steps, its progress, its cancel
// and the last report, which the service keeps across starts.
ColumnLayout {
    id: panel
    objectName: "proCheckPanel"

    // Whether the page showing the panel is visible, for the turning icon.
    property bool pageVisible: true
    readonly property bool running: backend.proOptimizing === true

    Layout.fillWidth: true
    spacing: 12

    Rectangle {
        objectName: "proRunButton"
        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.preferredHeight: Math.max(48, proRunRow.implicitHeight + 16)
        radius: 12
        opacity: panel.running ? 0.75 : 1
        color: "transparent"
        GradientFill {
            colors: ["#ffb347", "#ffd966"]
        }
        RowLayout {
            id: proRunRow
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 24)
            spacing: 10
            VectorIcon {
                id: proRunIcon
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                kind: panel.running ? "speed" : "rocket"
                tint: "#1a1200"
                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 1500
                    loops: Animation.Infinite
                    running: panel.running && panel.pageVisible && window.renderActive
                    onRunningChanged: if (!running) proRunIcon.rotation = 0
                }
            }
            Text {
                objectName: "proRunLabel"
                Layout.fillWidth: true
                text: panel.running ? window.tr("prem.proRunning").split("%1").join(String(Rules.proDoneCount(backend.proTaskStatus)))
                                    : window.tr("prem.proRun")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#1a1200"
                font.pixelSize: 13
                font.bold: true
            }
        }
        PressArea {
            objectName: "proRunMa"
            anchors.fill: parent
            enabled: !panel.running
            cursorShape: Qt.PointingHandCursor
            onClicked: backend.startProOptimization()
        }
    }

    Rectangle {
        objectName: "proCancelButton"
        visible: panel.running
        Layout.fillWidth: true
        Layout.preferredHeight: 36
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: window.danger
        Text {
            anchors.centerIn: parent
            text: window.tr("prem.proCancel")
            textFormat: Text.PlainText
            color: window.dangerText
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        PressArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: backend.cancelProOptimization()
        }
    }

    Text {
        Layout.fillWidth: true
        text: window.tr("prem.proNote")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: window.textTone(window.confettiGold)
        opacity: 0.75
        font.pixelSize: 10
    }

    Rectangle {
        id: proReportCard
        objectName: "proReportCard"

        readonly property var report: backend.proReport || ({})
        readonly property bool hasReport: Rules.hasReport(report)

        function na(v) {
            return Rules.na(v)
        }

        function rows() {
            return hasReport ? Rules.proRows(window.tr, window.fmtSize, report) : []
        }

        visible: hasReport && !panel.running
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.preferredHeight: proReportCol.implicitHeight + 24
        radius: 12
        color: Qt.rgba(1, 0.78, 0.25, 0.05)
        border.width: 1
        border.color: Qt.rgba(1, 0.78, 0.25, 0.2)

        ColumnLayout {
            id: proReportCol
            anchors.fill: parent
            anchors.margins: 12
            spacing: 5
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: window.tr("prem.reportTitle")
                    textFormat: Text.PlainText
                    color: window.textTone(window.confettiGold)
                    font.pixelSize: 12
                    font.bold: true
                }
                Text {
                    text: proReportCard.report.generatedAt !== undefined ? String(proReportCard.report.generatedAt) : ""
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.family: window.fontData
                    font.pixelSize: 10
                }
            }
            LayoutRepeater {
                objectName: "proReportRows"
                model: proReportCard.rows()
                RowLayout {
                    objectName: "proReportRow"
                    readonly property string value: modelData.v
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: window.tr(modelData.k)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: window.textSecondary
                        font.pixelSize: 11
                    }
                    Text {
                        text: modelData.v
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.family: window.fontData
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
            Text {
                objectName: "proTimeoutNotice"
                visible: Rules.proTimedOut(proReportCard.report)
                Layout.fillWidth: true
                text: window.tr("prem.rTimeout")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: window.warningText
                font.pixelSize: 10
            }
        }
    }
}
