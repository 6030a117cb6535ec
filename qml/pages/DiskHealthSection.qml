import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "dashboard.js" as Rules
import "../palette.js" as Palette
import "../components"

// The health of the disks: one card per physical disk from the last scan (name, size, media and
// bus, volumes, uncorrected errors, the health Windows reports, temperature, wear and hours),
// under a header that shows a running scan and offers a new one. A value the scan did not get
// reads "N/A" or leaves its line out.
ColumnLayout {
    id: section
    objectName: "dashDiskHealth"

    readonly property var disks: window.diskHealthData ? window.diskHealthData : []

    spacing: 16

    SectionHeader {
        iconKind: "storage"
        title: window.tr("disk.title")

        Item {
            Layout.fillWidth: true
        }
        BusyIndicator {
            objectName: "diskBusy"
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            visible: window.scanningDisks
            running: window.scanningDisks && dashRoot.visible && window.renderActive
        }
        Text {
            objectName: "diskScanText"
            text: window.scanningDisks ? window.tr("disk.scanning") : ""
            color: window.textMuted
            font.pixelSize: 10
            font.italic: true
        }
        OutlineButton {
            objectName: "diskRefresh"
            enabled: !window.scanningDisks
            disabledOpacity: 0.5
            implicitHeight: 22
            radius: 6
            padding: 12
            fontSize: 9
            ink: window.textSecondary
            hoverBorder: window.borderSubtle
            pressScale: 1
            text: window.lang === "pl" ? "\u21bb  Odśwież" : "\u21bb  Refresh"
            onClicked: backend.scanDiskHealth()
        }
    }

    // Why the last scan lists no disk, when its answer could not be read.
    Text {
        objectName: "diskScanError"
        Layout.fillWidth: true
        visible: text !== ""
        text: window.diskHealthError === "answerTooLarge" ? window.tr("disk.answerTooLarge") : ""
        textFormat: Text.PlainText
        color: window.warningText
        font.pixelSize: 10
        wrapMode: Text.WordWrap
    }

    GridLayout {
        objectName: "diskGrid"
        Layout.fillWidth: true
        visible: section.disks.length > 0
        columns: Rules.diskColumns(section.disks.length)
        rowSpacing: 10
        columnSpacing: 10

        LayoutRepeater {
            model: section.disks
            Rectangle {
                id: diskCard

                required property var modelData
                readonly property string verdict: Rules.verdict(modelData)
                readonly property color verdictColor: window[Rules.verdictColour(verdict)]

                objectName: "diskCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 158
                color: window.bgCard
                radius: 14
                border.width: 1
                border.color: verdict === "Unknown" ? window.borderSubtle : Palette.withAlpha(verdictColor, 0.3)

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 2

                    Text {
                        objectName: "diskName"
                        Layout.fillWidth: true
                        text: Rules.diskValue(diskCard.modelData, "name")
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    RowLayout {
                        spacing: 6

                        Text {
                            objectName: "diskSize"
                            text: Rules.sizeText(diskCard.modelData)
                            textFormat: Text.PlainText
                            color: window.textSecondary
                            font.family: window.fontData
                            font.pixelSize: 10
                        }
                        Rectangle {
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 12
                            color: window.borderSubtle
                        }
                        DiskChip {
                            objectName: "diskMedia"
                            visible: Rules.mediaShown(diskCard.modelData)
                            text: Rules.diskValue(diskCard.modelData, "mediaType")
                            tint: window.neonCyan
                        }
                        DiskChip {
                            objectName: "diskBus"
                            visible: Rules.busShown(diskCard.modelData)
                            text: Rules.diskValue(diskCard.modelData, "busType")
                            tint: window.neonGreen
                        }
                    }
                    Text {
                        objectName: "diskVolumes"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: Rules.volumesText(diskCard.modelData, window.lang)
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 9
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "diskErrors"
                        visible: Rules.errorLineShown(diskCard.modelData)
                        text: Rules.errorText(window.tr, diskCard.modelData)
                        textFormat: Text.PlainText
                        color: window.warningText
                        font.pixelSize: 9
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        Rectangle {
                            objectName: "diskHealthChip"
                            Layout.preferredWidth: diskHealthLbl.implicitWidth + 10
                            Layout.preferredHeight: 18
                            radius: 4
                            color: Palette.withAlpha(diskCard.verdictColor, 0.15)

                            Text {
                                id: diskHealthLbl
                                objectName: "diskHealthLbl"
                                anchors.centerIn: parent
                                text: Rules.healthText(window.tr, diskCard.verdict)
                                color: window.textTone(diskCard.verdictColor)
                                font.pixelSize: 9
                                font.weight: Font.Bold
                            }
                            MouseArea {
                                id: diskHealthMa
                                anchors.fill: parent
                                hoverEnabled: true
                                acceptedButtons: Qt.NoButton
                            }
                            ToolTip.visible: diskHealthMa.containsMouse && !window.dialogOpen
                            ToolTip.text: window.tr("disk.stateTip")
                        }
                        Text {
                            objectName: "diskTemperature"
                            Layout.fillWidth: true
                            text: Rules.temperatureText(window.tr, diskCard.modelData, window.lang)
                            textFormat: Text.PlainText
                            color: window.textMuted
                            font.family: window.fontData
                            font.pixelSize: 9
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        objectName: "diskWear"
                        visible: text !== ""
                        text: Rules.wearText(diskCard.modelData, window.lang)
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 8
                    }
                }
            }
        }
    }

    component DiskChip: Chip {
        implicitHeight: 16
        radius: 4
        padding: 8
        framed: false
        fontSize: 8
        fontWeight: Font.Bold
    }
}
