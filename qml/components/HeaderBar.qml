import QtQuick
import QtQuick.Layouts
import "systemStatus.js" as SystemStatus
import "values.js" as Values
import "../pageHelpers.js" as PageHelpers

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
        // Narrower than a page is laid out for (a scaled laptop screen), the margins give the
        // title room.
        anchors.leftMargin: headerBar.width < PageHelpers.leastPageWidth ? 24 : 44
        anchors.rightMargin: anchors.leftMargin
        spacing: 20

        // The title and subtitle take what the pill leaves; where a narrow window leaves less
        // than they need at their size, they draw smaller rather than run under the pill, and
        // below their smallest size they wrap.
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: true
            spacing: 3

            Text {
                id: headerTitleText
                objectName: "headerTitle"
                Layout.fillWidth: true
                text: window.getPageTitle()
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: twoLines ? minimumPixelSize : 24
                font.weight: Font.Bold
                // Drawn smaller to fit its line; where even its smallest size leaves it wider than
                // the room (a window at 200 % on a laptop screen), on two lines at that size.
                readonly property bool twoLines: titleAtLeast.advanceWidth > width && width > 0
                fontSizeMode: twoLines ? Text.FixedSize : Text.HorizontalFit
                minimumPixelSize: 15
                wrapMode: twoLines ? Text.WordWrap : Text.NoWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                TextMetrics {
                    id: titleAtLeast
                    text: headerTitleText.text
                    font.family: headerTitleText.font.family
                    font.weight: headerTitleText.font.weight
                    font.pixelSize: headerTitleText.minimumPixelSize
                }
            }
            Text {
                id: headerSubtitleText
                objectName: "headerSubtitle"
                Layout.fillWidth: true
                text: window.getPageSubtitle()
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: twoLines ? minimumPixelSize : 12
                font.weight: Font.Medium
                readonly property bool twoLines: subtitleAtLeast.advanceWidth > width && width > 0
                fontSizeMode: twoLines ? Text.FixedSize : Text.HorizontalFit
                minimumPixelSize: 10
                wrapMode: twoLines ? Text.WordWrap : Text.NoWrap
                maximumLineCount: 3
                elide: Text.ElideRight
                TextMetrics {
                    id: subtitleAtLeast
                    text: headerSubtitleText.text
                    font.family: headerSubtitleText.font.family
                    font.weight: headerSubtitleText.font.weight
                    font.pixelSize: headerSubtitleText.minimumPixelSize
                }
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
