import QtQuick
import QtQuick.Layouts
import "systemStatus.js" as SystemStatus
import "values.js" as Values

// The strip above the page stack: the selected page's title and subtitle on the left, and on the
// right a pill that sums up the machine's state (an optimization in progress, the resources under
// pressure, or a stable system). Everything is bound to the shell and the service.
Rectangle {
    id: headerBar

    color: window.bgSidebar
    Behavior on color {
        enabled: !window.themeSwitching && window.renderActive
        ColorAnimation { duration: 300 }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 44
        anchors.rightMargin: 44
        spacing: 20

        // The title and subtitle take what the pill leaves; where a narrow window leaves less
        // than they need at their size, they draw smaller rather than run under the pill.
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: true
            spacing: 3

            Text {
                objectName: "headerTitle"
                Layout.fillWidth: true
                text: window.getPageTitle()
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 24
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 15
                elide: Text.ElideRight
            }
            Text {
                objectName: "headerSubtitle"
                Layout.fillWidth: true
                text: window.getPageSubtitle()
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 12
                font.weight: Font.Medium
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
            }
        }

        Rectangle {
            id: statusPill
            objectName: "statusPill"

            readonly property var pressure: SystemStatus.pressureNames(
                                                SystemStatus.stats(backend.cpuUsage, backend.ramTotalGb, backend.ramUsedGb,
                                                                   backend.gpuTempAvailable, backend.gpuTemp, false, 0,
                                                                   backend.cpuSampleValid))
            readonly property string pillState: SystemStatus.pillState(window.isOptimizing, pressure)
            readonly property bool hasIssues: pillState === "issues"
            readonly property color tone: window[SystemStatus.pillColourName(pillState)]

            Layout.alignment: Qt.AlignVCenter
            Layout.preferredHeight: 42
            Layout.preferredWidth: statusPillRow.implicitWidth + 28
            radius: 14
            color: window.bgCardAlt
            border.width: 1
            border.color: window.borderSubtle

            RowLayout {
                id: statusPillRow
                anchors.centerIn: parent
                spacing: 10

                Rectangle {
                    id: statusDot
                    objectName: "statusDot"
                    Layout.preferredWidth: 9
                    Layout.preferredHeight: 9
                    radius: 4.5
                    color: statusPill.tone
                    // A stopped pulse never leaves the dot dimmed.
                    opacity: Values.opacity(pulse.running ? pulse.value : 1)

                    AmbientLoop {
                        id: pulse
                        running: (window.isOptimizing || statusPill.hasIssues) && window.ambientAnimations
                        kind: "blink"
                        durationMs: 800
                        from: 1
                        to: 0.4
                    }
                }

                Text {
                    objectName: "statusPillText"
                    text: SystemStatus.pillText(window.tr, statusPill.pillState, statusPill.pressure)
                    textFormat: Text.PlainText
                    color: window.textTone(statusPill.tone)
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
