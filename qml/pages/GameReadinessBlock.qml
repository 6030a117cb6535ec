import QtQuick
import QtQuick.Layouts
import "../components"
import "settings.js" as Rules
import "../palette.js" as Palette

// The game readiness check: the Check button, the score with its verdict and one row per
// finding, with a button to where the finding can be acted on. Findings name displays and
// disks, so their texts show as plain text.
Rectangle {
    id: block

    required property Item page
    readonly property color tone: page.toneColor(page.gameHealthWorst)
    readonly property int checksOk: Number(backend.gameReadinessChecksOk) || 0
    readonly property int checksTotal: Number(backend.gameReadinessChecksTotal) || 0

    objectName: "gameHealthBlock"
    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 14
    implicitHeight: gameHealthCol.implicitHeight + 28
    radius: 14
    color: Palette.withAlpha(window.neonGreen, 0.045)
    border.width: 1
    border.color: Palette.withAlpha(window.neonGreen, 0.24)

    ColumnLayout {
        id: gameHealthCol
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 11
                color: Palette.withAlpha(window.neonGreen, 0.14)
                VectorIcon {
                    anchors.centerIn: parent
                    width: 17
                    height: 17
                    kind: "shield"
                    tint: window.neonGreenText
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 1
                Text {
                    Layout.fillWidth: true
                    text: window.tr("gh.title")
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.bold: true
                }
                Text {
                    objectName: "gameHealthSubtitle"
                    Layout.fillWidth: true
                    text: block.page.gameHealthScanned || block.page.gameHealthReady ? window.tr("gh.scannedD")
                                                                                     : window.tr("gh.introD")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: window.textMuted
                    font.pixelSize: 10
                }
            }
            AccentRowButton {
                objectName: "healthScanButton"
                accent: window.neonGreen
                text: backend.gameReadinessScanning ? window.tr("gh.scanning") : window.tr("gh.check")
                enabled: !backend.gameReadinessScanning
                onClicked: block.page.runGameHealthCheck()
            }
        }

        RowLayout {
            objectName: "gameHealthSummary"
            visible: block.page.gameHealthReady
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                Layout.preferredHeight: 46
                Layout.preferredWidth: Math.max(58, healthCountLbl.implicitWidth + 22)
                radius: 12
                color: Palette.withAlpha(block.tone, 0.14)
                Text {
                    id: healthCountLbl
                    objectName: "healthCountLbl"
                    anchors.centerIn: parent
                    text: Rules.scoreText(block.checksOk, block.checksTotal)
                    textFormat: Text.PlainText
                    color: window.textTone(block.tone)
                    font.pixelSize: 13
                    font.weight: Font.Black
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    visible: block.checksTotal > 0
                    Layout.fillWidth: true
                    text: block.page.trArgs("gh.checksOk", [block.checksOk, block.checksTotal])
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "gameHealthVerdict"
                    Layout.fillWidth: true
                    text: window.tr(Rules.verdictKey(block.page.gameHealthWorst))
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: window.textMuted
                    font.pixelSize: 10
                }
            }
        }

        LayoutRepeater {
            objectName: "findingRepeater"
            model: block.page.gameHealthReady ? block.page.gameHealthFindings() : []
            Rectangle {
                id: findingRow
                objectName: "findingRow"
                readonly property color tone: block.page.toneColor(modelData.tone)
                readonly property bool strong: modelData.tone === "danger" || modelData.tone === "warning"
                Layout.fillWidth: true
                implicitHeight: healthFindingCol.implicitHeight + 14
                radius: 9
                color: Palette.withAlpha(tone, strong ? 0.07 : 0.055)
                border.width: 1
                border.color: Palette.withAlpha(tone, strong ? 0.22 : 0.16)
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 9
                    spacing: 9
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 27
                        Layout.preferredHeight: 27
                        radius: 8
                        color: Palette.withAlpha(findingRow.tone, 0.13)
                        VectorIcon {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            kind: modelData.icon
                            tint: window.textTone(findingRow.tone)
                        }
                    }
                    ColumnLayout {
                        id: healthFindingCol
                        Layout.fillWidth: true
                        spacing: 1
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Text {
                                objectName: "findingTitle"
                                Layout.fillWidth: true
                                text: modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: window.textPrimary
                                font.pixelSize: 10
                                font.bold: true
                            }
                            Rectangle {
                                visible: Rules.badgeKey(modelData.tone) !== ""
                                Layout.preferredHeight: 17
                                Layout.preferredWidth: healthToneLabel.implicitWidth + 10
                                radius: 5
                                color: Palette.withAlpha(findingRow.tone, 0.14)
                                Text {
                                    id: healthToneLabel
                                    objectName: "healthToneLabel"
                                    anchors.centerIn: parent
                                    text: Rules.badgeKey(modelData.tone) === "" ? "" : window.tr(Rules.badgeKey(modelData.tone))
                                    textFormat: Text.PlainText
                                    color: window.textTone(findingRow.tone)
                                    font.pixelSize: 8
                                    font.weight: Font.Black
                                    font.letterSpacing: 0.6
                                }
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: window.textSecondary
                            font.pixelSize: 9
                        }
                        Rectangle {
                            objectName: "findingAction"
                            visible: modelData.action !== ""
                            Layout.topMargin: 4
                            Layout.preferredHeight: 22
                            Layout.preferredWidth: findingActionLbl.implicitWidth + 16
                            radius: 6
                            border.width: 1
                            border.color: Palette.withAlpha(window.neonCyan, 0.5)
                            color: findingActionMa.containsMouse ? Palette.withAlpha(window.neonCyan, 0.18) : "transparent"
                            Text {
                                id: findingActionLbl
                                objectName: "findingActionLbl"
                                anchors.centerIn: parent
                                text: block.page.findingActionLabel(modelData.action)
                                textFormat: Text.PlainText
                                color: window.neonCyanText
                                font.pixelSize: 9
                                font.bold: true
                            }
                            PressArea {
                                id: findingActionMa
                                objectName: "findingActionMa"
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: block.page.openFindingAction(modelData.action)
                            }
                        }
                    }
                }
            }
        }
    }
}
